// Fills the configuration database of the device root in NVR_ROOT as a fully configured
// 64-channel recorder: a record for every key of every declared kind (every channel, alarm
// input, smart event, store...), a few entries of each list. Every field holds a value; nested
// entries (schedule days and plans, action rows) have their first four entries set. Prints the
// number of records written. The plate lists ("anpr.db") get 10,000 plates in one import.
//   bench_fill_config
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qvdb/qvdb_engine.h"

namespace {

// Entries of each list a configured recorder has (the lists hold only what was added).
constexpr int kListEntries = 8;
constexpr int kUsers = 3;
// Nested entries set per array: the first days of a schedule, plans of a day, LEDs of a row.
constexpr uint32_t kSetEntries = 4;

template <class T>
void put(char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

void fill(const qvdb::layout_def& layout, char* record, int seed) {
    int n = 0;
    for (const qvdb::field_def& field : layout.fields) {
        char* at = record + field.offset;
        int value = (seed + ++n) % 7 + 1;
        switch (field.kind) {
            case qvdb::field_kind::PAD:
                break;
            case qvdb::field_kind::TEXT:
                std::snprintf(at, field.size, "%s-%d", field.name, seed);
                break;
            case qvdb::field_kind::RECORDS:
                for (uint32_t i = 0; i < field.count && i < kSetEntries; ++i)
                    fill(*field.element, at + i * (field.size / field.count), seed + i);
                break;
            default:
                for (uint32_t i = 0; i < field.count; ++i) {
                    char* element = at + i * (field.size / field.count);
                    switch (field.kind) {
                        case qvdb::field_kind::I32:
                        case qvdb::field_kind::U32:
                            put<int32_t>(element, value);
                            break;
                        case qvdb::field_kind::I64:
                        case qvdb::field_kind::U64:
                            put<int64_t>(element, value);
                            break;
                        case qvdb::field_kind::F64:
                            put<double>(element, value / 4.0);
                            break;
                        default:
                            put<uint8_t>(element, static_cast<uint8_t>(value));
                    }
                }
        }
    }
}

std::vector<std::string> stores_of(const qvdb::kind_def& kind) {
    if (!std::strstr(kind.name, "%d"))
        return {kind.name};
    std::vector<std::string> stores;
    for (int variant = kind.variants.first; variant <= kind.variants.last; ++variant) {
        char name[128];
        std::snprintf(name, sizeof name, kind.name, variant);
        stores.push_back(name);
    }
    return stores;
}

// Plates a recorder at a busy gate keeps: "P00000" to "P09999", every third on the block list.
constexpr int kPlates = 10000;

int fill_plates() {
    std::vector<anpr_list_entry> plates(kPlates);
    for (int n = 0; n < kPlates; ++n) {
        std::snprintf(plates[n].type, sizeof plates[n].type, "%s", n % 3 ? "white" : "black");
        std::snprintf(plates[n].plate, sizeof plates[n].plate, "P%05d", n);
    }
    return write_anpr_list_replace_batch(kAnprDbPath, plates.data(), kPlates);
}

int ids_to_fill(const qvdb::kind_def& kind) {
    if (kind.rows == qvdb::listing::every_key)
        return kind.ids.size();
    return &kind == &qvdb::kUser ? kUsers : kListEntries;
}

}  // namespace

int main() {
    long written = 0;
    std::vector<char> record;
    for (const qvdb::kind_def* kind : qvdb::all_kinds()) {
        if (kind->file != qvdb::file_kind::config)
            continue;
        record.assign(kind->layout->size, 0);
        for (const std::string& store : stores_of(*kind)) {
            int rc = qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
                for (int sub = kind->subs.first; sub <= kind->subs.last; ++sub) {
                    for (int i = 0; i < ids_to_fill(*kind); ++i) {
                        int id = kind->ids.first + i;
                        std::memset(record.data(), 0, record.size());
                        fill(*kind->layout, record.data(), id + sub);
                        if (t.write(*kind, store.c_str(), {id, sub}, record.data()) != 0)
                            return -1;
                        ++written;
                    }
                }
                return 0;
            });
            if (rc != 0) {
                std::fprintf(stderr, "bench_fill_config: cannot write %s\n", store.c_str());
                return 1;
            }
        }
    }
    if (fill_plates() != 0) {
        std::fprintf(stderr, "bench_fill_config: cannot write the plate lists\n");
        return 1;
    }
    std::printf("%ld\n", written + kPlates);
    return 0;
}
