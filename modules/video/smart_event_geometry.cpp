// The conversion between the browser's 460 x 260 drawing area and a camera's picture.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "modules/video/smart_events.h"

namespace nvr::video {

namespace {

// The most characters parse_position reads. strnlen stops there, so text longer than 31 characters
// loses its tail, even in the middle of a value.
constexpr std::size_t kPositionCharacters = 31;

// Clamps a 64-bit result into [low, INT32_MAX]. to_camera passes 1 as the floor and to_browser
// passes INT32_MIN.
int32_t within_int32(int64_t value, int64_t low) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, low, INT32_MAX));
}

// A value as atoi reads it (leading blanks, a sign, digits), kept within the int32 range.
int32_t position_value(std::string_view piece) {
    // Copied into a std::string because strtoll needs a terminated text, and a piece of a
    // string_view is not terminated at the ';'. An empty piece reads 0.
    std::string text(piece);
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Rounds to the nearest value. For example, 230 on a 1920-wide picture gives (1920 x 230 + 230) /
// 460 = 960. A value of 0 gives 0, which is raised to 1, so a camera coordinate is never below 1.
int32_t to_camera(int64_t value, int64_t size, int64_t area) {
    if (area <= 0)
        return 1;
    return within_int32((size * value + area / 2) / area, 1);
}

// This reverses to_camera with the same rounding. For example, 960 in 1920 gives (960 x 460 + 960)
// / 1920 = 230.
int32_t to_browser(int64_t value, int64_t size, int64_t area, bool at_least_one) {
    if (size <= 0)
        return 0;
    int32_t converted = within_int32((value * area + size / 2) / size, INT32_MIN);
    return at_least_one ? std::max(converted, 1) : converted;
}

// Splits on ';' into at most four values in order. "10;20" gives {10, 20, 0, 0}, and anything
// after a fourth ';' is ignored.
LinePoints parse_position(const char* text) {
    int32_t values[4] = {0, 0, 0, 0};
    if (text != nullptr) {
        std::string_view rest(text, strnlen(text, kPositionCharacters));
        for (int32_t& value : values) {
            std::size_t end = rest.find(';');
            value = position_value(rest.substr(0, end));
            // With no ';' left, this piece was the last one; the values not reached keep their 0.
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
    }
    return {values[0], values[1], values[2], values[3]};
}

// Writes the same "x1;y1;x2;y2" form that parse_position reads.
std::string position_text(const LinePoints& points) {
    return std::to_string(points.x1) + ";" + std::to_string(points.y1) + ";" +
           std::to_string(points.x2) + ";" + std::to_string(points.y2);
}

// x values scale with width against kDrawingWidth, and y values with height against
// kDrawingHeight.
LinePoints points_to_camera(const LinePoints& points, int64_t width, int64_t height) {
    return {
        to_camera(points.x1, width, kDrawingWidth), to_camera(points.y1, height, kDrawingHeight),
        to_camera(points.x2, width, kDrawingWidth), to_camera(points.y2, height, kDrawingHeight)};
}

LinePoints points_to_browser(const LinePoints& points, int64_t width, int64_t height,
                             bool at_least_one) {
    return {to_browser(points.x1, width, kDrawingWidth, at_least_one),
            to_browser(points.y1, height, kDrawingHeight, at_least_one),
            to_browser(points.x2, width, kDrawingWidth, at_least_one),
            to_browser(points.y2, height, kDrawingHeight, at_least_one)};
}

}  // namespace nvr::video
