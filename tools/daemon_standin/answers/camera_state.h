// What the camera area keeps, for the other camera answers: whether a channel holds a camera
// (one stored in the configuration database, or added since).
#pragma once

#include <cstdint>

bool camera_on_channel(int32_t channel);
