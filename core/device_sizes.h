// The device's sizes, read in one place: how many camera channels, alarm inputs and alarm
// outputs the recorder has.
#pragma once

// The most channels any recorder has; channel ids are 0..63.
inline constexpr int kMostChannels = 64;
// The channel count when the configuration names none.
inline constexpr int kDefaultMaxCameras = 32;
// The channel count the configuration names ("max_cameras"), 32 when it names none, kept within
// 0..64 (a stored value outside is read as its nearest bound).
int max_cameras();
// The recorder's alarm inputs ("alarm_in", 16 when not named) and alarm outputs ("alarm_out", 4
// when not named), kept within 0..16 and 0..4 in the same way.
int alarm_inputs();
int alarm_outputs();
