// Messages of PTZ control and configuration.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

using ptz_messages = MessageList<>;
