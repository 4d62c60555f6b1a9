// Messages of disks, RAID, network disks and backups.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

using storage_messages = MessageList<>;
