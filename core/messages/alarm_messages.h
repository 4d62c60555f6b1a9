// Messages of alarm inputs and outputs.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

using alarm_messages = MessageList<>;
