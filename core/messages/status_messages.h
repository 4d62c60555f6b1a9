// Messages of status pages and packet capture.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

using status_messages = MessageList<>;
