#include "core/device_sizes.h"

#include <algorithm>

#include "platform/qvdb/qvdb.h"

namespace {

constexpr int kDefaultAlarmInputs = 16;
constexpr int kDefaultAlarmOutputs = 4;

// A named count within 0..most, its default when the configuration names none.
int count_parameter(const char* key, int fallback, int most) {
    return std::clamp(get_param_int(kConfigDbPath, key, fallback), 0, most);
}

}  // namespace

int max_cameras() {
    return count_parameter("max_cameras", kDefaultMaxCameras, kMostChannels);
}

int alarm_inputs() {
    return count_parameter("alarm_in", kDefaultAlarmInputs, kMaxAlarmIns);
}

int alarm_outputs() {
    return count_parameter("alarm_out", kDefaultAlarmOutputs, kMaxAlarmOuts);
}
