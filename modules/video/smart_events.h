// What the smart-event (VCA) pages share: the dialog save with its copy to other channels, and
// the conversion between the browser's drawing area and a camera's picture.
#pragma once

#include <json-c/json.h>

#include <cstdint>
#include <string>

namespace nvr::video {

// Saves the smart-event dialog of index `index` (0..8; any other index, -1 included, saves
// nothing) for the dialog's "chnid" (0..63): the schedules, the light and HTTP parameters, the
// PTZ moves and the members of the action record, in one transaction; then copies the channel's
// smart event to the channels of copy_mask and tells the daemon (1412) which channels changed:
// the channel's own, with the copy targets when the copy was stored. Returns the number of
// changes made to the action record and the PTZ moves; 0 for a null dialog or a bad index or
// channel (nothing stored or sent).
int save_smart_event_dialog_data(int index, json_object* dialog, uint64_t copy_mask);

// The browser draws on a 460 x 260 area; a camera's picture is width x height.
inline constexpr int32_t kDrawingWidth = 460;
inline constexpr int32_t kDrawingHeight = 260;

// A drawing-area coordinate in a picture of `size` along the same axis (`area` the drawing
// area's): (size x value + area / 2) / area, at least 1 and at most INT32_MAX. Computed in 64
// bits: no size or value overflows it.
int32_t to_camera(int64_t value, int64_t size, int64_t area);
// A picture coordinate on the drawing area: (value x area + size / 2) / size; 0 when size is 0
// or less; within the int32 range, and at least 1 when `at_least_one`.
int32_t to_browser(int64_t value, int64_t size, int64_t area, bool at_least_one);

// The two points of a line as a position text "x1;y1;x2;y2".
struct LinePoints {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};
// Reads at most 31 characters of the text; missing values read 0, each value as atoi reads it
// (within the int32 range). A null text reads all 0.
LinePoints parse_position(const char* text);
std::string position_text(const LinePoints& points);
// The points converted from the drawing area to a width x height picture, and back.
LinePoints points_to_camera(const LinePoints& points, int64_t width, int64_t height);
LinePoints points_to_browser(const LinePoints& points, int64_t width, int64_t height,
                             bool at_least_one);

}  // namespace nvr::video
