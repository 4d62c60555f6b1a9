/*
 * Custom encoders and decoders for the storage field tables. Each encoder reads the raw bytes of
 * one record field. Each decoder fills a fixed-size struct from a JSON array, always returns 0 and
 * copies the whole struct into the field at once.
 */
#include "modules/storage/storage_fields.h"

#include <cstdio>
#include <cstring>

#include "core/json_array.h"
#include "platform/qvstd/qvstd.h"

namespace nvr::storage {

namespace storage_fields {

namespace {

constexpr int kUrlTextSize = 128;  // an encoded 32-character text fits with room to spare

template <typename T>
T load(const void* field) {
    // memcpy reads the field whatever its alignment inside the record.
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// The text of an array element as the system reads texts ("%s": "(null)" for none).
void element_text(json_object* element, char* out, std::size_t size) {
    const char* text = json_object_get_string(element);
    std::snprintf(out, size, "%s", text ? text : "(null)");
}

}  // namespace

json_object* encode_mib(const void* field) {
    // Shifting by 20 divides by 1 MiB, e.g. 3221225472 bytes gives 3072.
    return json_object_new_int(static_cast<int32_t>(load<uint64_t>(field) >> 20));
}

json_object* encode_url_text33(const void* field) {
    char text[34] = {};
    // The 34th byte stays zero, so a full 33-byte field is still terminated.
    std::memcpy(text, field, 33);
    char encoded[kUrlTextSize];
    get_url_encode(text, encoded, sizeof encoded);
    return json_object_new_string(encoded);
}

json_object* encode_byte(const void* field) {
    return json_object_new_int(load<uint8_t>(field));
}

json_object* encode_percent_text(const void* field) {
    char text[64];
    // One decimal place: 12.5 gives "12.5" and 7 gives "7.0".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(load<float>(field)));
    return json_object_new_string(text);
}

int decode_id_array(json_object* member, void* field) {
    id_array ids{};
    // Elements past the 64th are ignored, and present counts only those read.
    std::size_t present = std::min<std::size_t>(json_array_size(member), std::size(ids.ids));
    for (std::size_t i = 0; i < present; ++i) {
        ids.ids[i] = json_object_get_int(json_array_element(member, i));
    }
    ids.present = static_cast<int32_t>(present);
    std::memcpy(field, &ids, sizeof ids);
    return 0;
}

int decode_group_texts(json_object* member, void* field) {
    group_texts groups{};
    std::size_t present = std::min<std::size_t>(json_array_size(member), std::size(groups.texts));
    for (std::size_t i = 0; i < present; ++i) {
        // snprintf cuts each text to 64 characters plus its terminator.
        element_text(json_array_element(member, i), groups.texts[i], sizeof groups.texts[i]);
    }
    groups.present = static_cast<int32_t>(present);
    std::memcpy(field, &groups, sizeof groups);
    return 0;
}

int decode_quota_entries(json_object* member, void* field) {
    quota_entries quotas{};
    std::size_t present = std::min<std::size_t>(json_array_size(member), kQuotaEntries);
    for (std::size_t i = 0; i < present; ++i) {
        json_object* element = json_array_element(member, i);
        quota_entry_request entry{};
        if (json_check_fields(element, kQuotaEntryRequest) != 0 ||
            json_decode_fields(element, kQuotaEntryRequest, entry) != 0)
            continue;
        // Refused entries are skipped without leaving gaps, so present counts only accepted ones;
        // e.g. three elements where the second has channel 70 store the first and third, with
        // present 2.
        quotas.entries[quotas.present++] = entry;
    }
    std::memcpy(field, &quotas, sizeof quotas);
    return 0;
}

}  // namespace storage_fields

}  // namespace nvr::storage
