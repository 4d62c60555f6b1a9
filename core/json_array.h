// The one safe road to JSON arrays. json-c aborts the process when its array functions meet a
// member that is missing or not an array, so nothing else in the code calls them: a missing,
// null or wrongly typed member reads as an empty array here.
#pragma once

#include <json-c/json.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The value if it is an array, else null.
json_object* json_as_array(json_object* value);
// Member `key` of an object if it is an array, else null (absent, JSON null, not an array, or
// not an object).
json_object* json_array_member(json_object* object, const char* key);
// Element i of an array, or null (past the end, a JSON null element, or not an array).
json_object* json_array_element(json_object* array, std::size_t i);
// Elements of an array; 0 for null or anything that is not an array.
std::size_t json_array_size(json_object* array);
// A new JSON array; an element that is null is added as JSON null.
void json_array_append(json_object* array, json_object* element);

// The channels (or other ids) named by a batch request: a count member ("cnt", "copyCnt") and a
// list member ("chnid", "copyChn"). At most min(count, list length, 64) entries are read; ids
// outside [0, limit) are skipped; each id is kept once, in request order.
struct BatchList {
    static constexpr std::size_t kMaxEntries = 64;
    uint64_t mask = 0;  // bit n for id n (ids below 64)
    std::array<int32_t, kMaxEntries> ids{};
    std::size_t count = 0;

    std::span<const int32_t> list() const { return {ids.data(), count}; }
    bool empty() const { return count == 0; }
    bool contains(int32_t id) const;
};

enum class MissingEntries {
    Stop,    // a count beyond the list reads only the entries present
    AsZero,  // a count beyond the list adds id 0 once (missing entries read as 0)
};

BatchList batch_list(json_object* request, const char* count_key, const char* list_key,
                     int32_t limit, MissingEntries missing = MissingEntries::Stop);
