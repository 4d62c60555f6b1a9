// Messages of recording schedules and holidays.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

using record_messages = MessageList<>;
