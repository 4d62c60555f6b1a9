// How a record is declared: one field list gives the C++ struct (the exact layout the handlers
// and the daemon exchange), the field table that the stored body is written and read from, and
// the kinds that say under which keys the record is stored and what it holds when never written.
//
//   #define QVDB_TIME_FIELDS(X, R) X(R, int32_t, ntp_enable, 1) X(R, char, time_zone, 32) ...
//   QVDB_RECORD(time_record, QVDB_TIME_FIELDS)
//   static_assert(sizeof(time_record) == 148);
//   inline constexpr auto kTime = qvdb::declare<time_record>({.name = "time", ...});
//
// A field is X(R, type, name, count): `count` elements of `type` (count 1: a single value).
// Types: int32_t, uint32_t, int64_t, uint64_t, double, uint8_t (numbers); char (a text of count
// bytes, NUL-terminated, at most count-1 characters stored); qvdb::pad_byte (alignment or
// reserved bytes: not stored, read back as zero); or another declared record (nested entries,
// e.g. the 48 segments of a schedule day). Every byte of the struct belongs to exactly one field,
// which the declaration checks at compile time, so the compiler adds no hidden padding and the
// layout is the same on 32- and 64-bit targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace qvdb {

// A byte of alignment or reserved space inside a record.
enum pad_byte : unsigned char {};

enum class field_kind : uint8_t { I32, U32, I64, U64, F64, U8, TEXT, PAD, RECORDS };

struct layout_def;

// One field of a record: its stored name (the record field's own name), where it lives in the
// struct and what it holds.
struct field_def {
    const char* name;
    uint32_t offset;
    uint32_t size;  // bytes in the struct
    field_kind kind;
    uint32_t count;             // elements (a text is one element of `size` bytes)
    const layout_def* element;  // RECORDS: the layout of one element
};

// The fields of one record struct, in struct order.
struct layout_def {
    const char* name;
    uint32_t size;
    std::span<const field_def> fields;
};

// layout_of<R>::value is the layout of a declared record; QVDB_RECORD specialises it.
template <class T>
struct layout_of;

template <class T>
concept declared_record = requires {
    layout_of<T>::value;
};

template <class T, size_t N>
struct member_type {
    using type = T[N];
};
template <class T>
struct member_type<T, 1> {
    using type = T;
};
// The member type of a field: T for one element, T[N] for N.
template <class T, size_t N>
using member_t = typename member_type<T, N>::type;

template <class T>
constexpr field_kind number_kind() {
    if constexpr (std::is_same_v<T, int32_t>)
        return field_kind::I32;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return field_kind::U32;
    else if constexpr (std::is_same_v<T, int64_t>)
        return field_kind::I64;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return field_kind::U64;
    else if constexpr (std::is_same_v<T, double>)
        return field_kind::F64;
    else {
        static_assert(std::is_same_v<T, uint8_t>, "record fields use fixed-width types");
        return field_kind::U8;
    }
}

// The field table entry of member type M at offset.
template <class M>
constexpr field_def make_field(const char* name, size_t offset) {
    using E = std::remove_all_extents_t<M>;
    constexpr uint32_t count = sizeof(M) / sizeof(E);
    const auto at = static_cast<uint32_t>(offset);
    if constexpr (std::is_same_v<E, char>) {
        static_assert(std::rank_v<M> == 1, "a text is a one-dimensional char array");
        return {name, at, sizeof(M), field_kind::TEXT, 1, nullptr};
    } else if constexpr (std::is_same_v<E, pad_byte>) {
        return {name, at, sizeof(M), field_kind::PAD, count, nullptr};
    } else if constexpr (declared_record<E>) {
        return {name, at, sizeof(M), field_kind::RECORDS, count, &layout_of<E>::value};
    } else {
        return {name, at, sizeof(M), number_kind<E>(), count, nullptr};
    }
}

// True when the fields follow each other without gap or overlap and end at the struct's end.
constexpr bool fields_cover_record(std::span<const field_def> fields, size_t size) {
    size_t end = 0;
    for (const field_def& field : fields) {
        if (field.offset != end)
            return false;
        end += field.size;
    }
    return end == size;
}

}  // namespace qvdb

#define QVDB_MEMBER(R, type, name, count) ::qvdb::member_t<type, count> name;
#define QVDB_FIELD(R, type, name, count) \
    ::qvdb::make_field<decltype(R::name)>(#name, offsetof(R, name)),

// Declares struct `record` from its field list and the layout its stored body follows.
#define QVDB_RECORD(record, FIELDS)                                                               \
    struct record {                                                                               \
        FIELDS(QVDB_MEMBER, record)                                                               \
    };                                                                                            \
    template <>                                                                                   \
    struct qvdb::layout_of<record> {                                                              \
        static constexpr ::qvdb::field_def fields[] = {FIELDS(QVDB_FIELD, record)};               \
        static constexpr ::qvdb::layout_def value{#record, sizeof(record), fields};               \
    };                                                                                            \
    static_assert(::qvdb::fields_cover_record(::qvdb::layout_of<record>::fields, sizeof(record)), \
                  #record ": every byte must belong to one declared field (add pad_byte)");

namespace qvdb {

// The key of a stored record: a slot, channel or other number, and a second number where the
// record has one (the smart-event index of a channel, the camera alarm input of a channel...).
struct key {
    int32_t id = 0;
    int32_t sub = 0;
};

// The values a key number takes, first to last inclusive.
struct range {
    int32_t first = 0;
    int32_t last = 0;
    constexpr bool holds(int32_t value) const { return value >= first && value <= last; }
    constexpr int32_t size() const { return last - first + 1; }
};

inline constexpr range kOne{0, 0};

// What "read all" of a kind returns: a row for every key of the table (factory values where
// nothing was stored), or only the stored rows (lists such as the users or the holidays).
enum class listing : uint8_t { every_key, stored_only };
// What reading a key that was never written gives: the factory values (0), or a failure (-1).
enum class when_missing : uint8_t { factory, fails };
// What a factory reset does with a kind: reset it, keep it when the network settings are kept,
// keep it when the users are kept, or always keep it (what the device is, not a setting).
enum class on_reset : uint8_t { clear, keep_with_network, keep_with_users, keep };
// The database file a kind lives in.
enum class file_kind : uint8_t { config, factory_users, plates };

// A record kind: one record layout stored under one kind name. A name holding "%d" declares a
// family of stores, one per number of `variants` ("alarm_chnIn%d_whiteled_esche", 0 to 3).
struct kind_def {
    const char* name = nullptr;
    const layout_def* layout = nullptr;
    range ids = kOne;
    range subs = kOne;
    range variants = kOne;
    const char* id_field = nullptr;   // record field that carries the id (set on read)
    const char* sub_field = nullptr;  // record field that carries the sub key
    // JSON text of the factory values; fields it does not name start at zero or "".
    const char* factory = nullptr;
    // Factory values that depend on the key (a channel name "CAM3"), applied after `factory`.
    void (*keyed_factory)(void* record, key k) = nullptr;
    listing rows = listing::every_key;
    when_missing missing = when_missing::factory;
    on_reset reset = on_reset::clear;
    file_kind file = file_kind::config;
    const char* about = nullptr;  // one line: what the record is
};

// A kind of record type R.
template <class R>
struct kind : kind_def {};

template <class R>
constexpr kind<R> declare(kind_def def) {
    def.layout = &layout_of<R>::value;
    return kind<R>{def};
}

// Adapts a typed keyed factory function for kind_def::keyed_factory.
template <class R, void (*F)(R&, key)>
void keyed_factory(void* record, key k) {
    F(*static_cast<R*>(record), k);
}

inline constexpr range kChannels{0, 63};

}  // namespace qvdb
