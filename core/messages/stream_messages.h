// Messages of live view, playback and recording download.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

using stream_messages = MessageList<>;
