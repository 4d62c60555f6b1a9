// Messages of camera channels, camera parameters, quick settings.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

using camera_messages = MessageList<>;
