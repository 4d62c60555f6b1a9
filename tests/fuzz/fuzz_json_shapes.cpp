// Random JSON shapes through the safe array reader, the batch lists and the field tables: no
// abort, no read past anything, and the batch list's own limits always hold.
#include <json-c/json.h>

#include <array>
#include <string>

#include "core/json_array.h"
#include "core/json_fields.h"
#include "core/json_util.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A fixed-size record for the field table; name has eight bytes, and the check after decoding
// requires the last one to stay NUL.
struct sample_record {
    int32_t id;
    char name[8];
    uint64_t mask;
};

// id is required within the range given to required_in, name is required and must be non-empty,
// and mask has no requirement attached.
constexpr std::array kSampleFields{
    JSON_INT_FIELD(sample_record, id, "id").required_in(0, 63),
    JSON_TEXT_FIELD(sample_record, name, "name").required_non_empty(),
    JSON_U64_FIELD(sample_record, mask, "mask"),
};

// Tried at every level walked, including the count and list keys that check_batch uses below.
const char* const kKeys[] = {"cnt", "chnid", "copyCnt", "copyChn", "schedule", "id", "list"};

void walk_arrays(json_object* value) {
    for (const char* key : kKeys) {
        json_object* array = json_array_member(value, key);
        std::size_t size = json_array_size(array);
        fuzz::require(array != nullptr || size == 0, "a missing array has elements");
        // Goes up to i == size, so one read just past the end is always tried and must give null;
        // 100 bounds the walk over long arrays.
        for (std::size_t i = 0; i <= size && i < 100; ++i) {
            json_object* element = json_array_element(array, i);
            fuzz::require(i < size || element == nullptr, "an element past the end");
            // These results are ignored; the calls, including on a null element, only have to
            // return without aborting.
            json_array_size(element);
            json_array_member(element, key);
        }
    }
}

void check_batch(json_object* value, const char* count_key, const char* list_key, int limit,
                 MissingEntries missing) {
    BatchList batch = batch_list(value, count_key, list_key, limit, missing);
    fuzz::require(batch.count <= BatchList::kMaxEntries, "more than 64 batch entries");
    uint64_t mask = 0;
    for (std::size_t i = 0; i < batch.count; ++i) {
        int32_t id = batch.ids[i];
        fuzz::require(id >= 0 && id < limit, "a batch id outside its range");
        for (std::size_t j = 0; j < i; ++j) fuzz::require(batch.ids[j] != id, "a repeated id");
        // Ids of 64 or more would have no bit; with the limits 64 and 16 used here, no checked id
        // reaches that.
        if (id < 64)
            mask |= uint64_t{1} << id;
    }
    // The mask must hold exactly the bits of the ids, no more and no fewer.
    fuzz::require(mask == batch.mask, "the mask differs from the ids");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    JsonPtr value(get_request_tokener_json_object(text.c_str()));
    walk_arrays(value.get());
    // The second walk starts at the first element when the top value is an array, and at null
    // otherwise, which tests the null paths.
    walk_arrays(json_as_array(value.get()) ? json_array_element(value.get(), 0) : nullptr);
    // The same value read as two batch lists with different keys, limits and MissingEntries
    // choices.
    check_batch(value.get(), "cnt", "chnid", 64, MissingEntries::Stop);
    check_batch(value.get(), "copyCnt", "copyChn", 16, MissingEntries::AsZero);
    // Only input that passes the field check is decoded and then encoded again.
    if (json_check_fields(value.get(), kSampleFields) == 0) {
        sample_record record{};
        json_decode_fields(value.get(), kSampleFields, record);
        fuzz::require(record.name[sizeof record.name - 1] == '\0', "an unterminated text");
        JsonPtr answer(json_object_new_object());
        json_encode_fields(answer.get(), kSampleFields, record);
    }
    return 0;
}
