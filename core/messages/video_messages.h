// Messages of video analytics and events.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

using video_messages = MessageList<>;
