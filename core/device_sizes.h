// The device's sizes, read in one place: how many camera channels the recorder has.
#pragma once

// The most channels any recorder has; channel ids are 0..63.
inline constexpr int kMostChannels = 64;
// The channel count the configuration names ("max_cameras"), 32 when it names none, kept within
// 0..64 (a stored value outside is read as its nearest bound).
int max_cameras();
