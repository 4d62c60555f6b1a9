/*
 * Reads JSON arrays and batch id lists so that anything that is not an array behaves as an empty
 * one. json_as_array is the single gate the other helpers pass through, and batch_list builds a
 * BatchList from a request's count member and list member with add_id.
 */
#include "core/json_array.h"

#include <algorithm>

json_object* json_as_array(json_object* value) {
    return value != nullptr && json_object_is_type(value, json_type_array) ? value : nullptr;
}

json_object* json_array_member(json_object* object, const char* key) {
    if (object == nullptr || key == nullptr || !json_object_is_type(object, json_type_object))
        return nullptr;
    return json_as_array(json_object_object_get(object, key));
}

std::size_t json_array_size(json_object* array) {
    return json_as_array(array) ? json_object_array_length(array) : 0;
}

json_object* json_array_element(json_object* array, std::size_t i) {
    if (i >= json_array_size(array))
        return nullptr;
    return json_object_array_get_idx(array, i);
}

// An element that cannot be added is released with json_object_put, so the caller's reference is
// consumed either way.
void json_array_append(json_object* array, json_object* element) {
    if (json_as_array(array))
        json_object_array_add(array, element);
    else
        json_object_put(element);
}

bool BatchList::contains(int32_t id) const {
    std::span<const int32_t> present = list();
    return std::find(present.begin(), present.end(), id) != present.end();
}

namespace {

// Drops ids outside [0, limit), repeats and anything past 64 entries. The mask only records ids
// below 64, even when limit is larger.
void add_id(BatchList& batch, int32_t id, int32_t limit) {
    if (id < 0 || id >= limit || batch.count == BatchList::kMaxEntries || batch.contains(id))
        return;
    batch.ids[batch.count++] = id;
    if (id < 64)
        batch.mask |= uint64_t{1} << id;
}

}  // namespace

BatchList batch_list(json_object* request, const char* count_key, const char* list_key,
                     int32_t limit, MissingEntries missing) {
    BatchList batch;
    if (request == nullptr || !json_object_is_type(request, json_type_object))
        return batch;
    int64_t wanted = json_object_get_int64(json_object_object_get(request, count_key));
    if (wanted <= 0)
        return batch;
    json_object* list = json_array_member(request, list_key);
    std::size_t present = json_array_size(list);
    // Example: cnt 5, list [3, 3, 9], limit 8. Window 5 and present 3 read three entries: 3 is
    // kept, the second 3 is a repeat and 9 is out of range. With AsZero, 5 > 3 adds id 0, giving
    // ids [3, 0] and mask 0x9.
    auto window = static_cast<std::size_t>(std::min<int64_t>(wanted, BatchList::kMaxEntries));
    for (std::size_t i = 0; i < std::min(window, present); ++i) {
        add_id(batch, json_object_get_int(json_array_element(list, i)), limit);
    }
    if (missing == MissingEntries::AsZero && window > present)
        add_id(batch, 0, limit);
    return batch;
}
