#include "core/device_sizes.h"

#include <algorithm>

#include "platform/qvdb/qvdb.h"

namespace {

constexpr int kDefaultMaxCameras = 32;

}  // namespace

int max_cameras() {
    return std::clamp(get_param_int(kConfigDbPath, "max_cameras", kDefaultMaxCameras), 0,
                      kMostChannels);
}
