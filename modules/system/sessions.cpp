// Sessions and the sign-in delay over the configuration database. Times are seconds of the boot
// clock: setting the recorder's clock ("/7001") neither ends sessions nor lifts a delay.
#include "modules/system/sessions.h"

#include <nettle/sha2.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>

#include "frontend/cgic.h"
#include "frontend/request_state.h"

namespace nvr::system {

namespace {

constexpr int kOwnerDigits = 3;
constexpr int kRandomDigits = kSessionIdDigits - kOwnerDigits - 1;
constexpr int64_t kLastSeenStep = 60;  // a session's last-seen time is written at most this often
constexpr int kFreeFailures = 5;       // of one name from one address
constexpr int kFreeAddressFailures = 10;  // from one address, whatever the names
constexpr int kFreeNameFailures = 100;    // of one name from any addresses
constexpr int64_t kFirstDelay = 5;
constexpr int64_t kLongestDelay = 300;
constexpr int64_t kFailureMemory = 900;
constexpr int kMostFailuresCounted = 1000;

int64_t boot_seconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<int64_t>(now.tv_sec);
}

int64_t idle_seconds() {
    int minutes = get_param_int(kConfigDbPath, kSessionIdleParam, kDefaultSessionIdleMinutes);
    return static_cast<int64_t>(std::max(minutes, 1)) * 60;
}

// `count` decimal digits from the system's random source, each equally likely.
bool random_digits(char* out, int count) {
    unsigned char bytes[64];
    int made = 0;
    while (made < count) {
        ssize_t got = getrandom(bytes, sizeof bytes, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t i = 0; i < got && made < count; ++i) {
            if (bytes[i] < 250)  // 250 = 25 x 10: the bytes above would favour the low digits
                out[made++] = static_cast<char>('0' + bytes[i] % 10);
        }
    }
    return true;
}

using IdHash = char[sizeof session_record::id_hash];

// SHA-256 of the id text, as 64 hexadecimal digits.
void hash_id(const char* id, IdHash& hash) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, std::strlen(id), reinterpret_cast<const uint8_t*>(id));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    for (std::size_t i = 0; i < sizeof digest; ++i) {
        std::snprintf(hash + 2 * i, 3, "%02x", digest[i]);
    }
}

// Compares every byte whatever the first difference, so the time taken tells nothing.
bool same_hash(const IdHash& stored, const IdHash& presented) {
    unsigned char difference = 0;
    for (std::size_t i = 0; i < sizeof(IdHash); ++i) {
        difference |= static_cast<unsigned char>(stored[i] ^ presented[i]);
    }
    return difference == 0 && presented[0] != '\0';
}

// A new id for the session (owner, number): its key digits, then the random ones.
std::optional<std::string> new_session_id(qvdb::key key) {
    char id[kSessionIdDigits + 1];
    std::snprintf(id, sizeof id, "%03d%d", key.id, key.sub);
    if (!random_digits(id + kOwnerDigits + 1, kRandomDigits))
        return std::nullopt;
    id[kSessionIdDigits] = '\0';
    return std::string(id);
}

// The key an id names, when it is 32 digits whose key digits are in the session table.
std::optional<qvdb::key> key_of_id(const char* id) {
    if (std::strlen(id) != kSessionIdDigits)
        return std::nullopt;
    for (const char* digit = id; *digit; ++digit) {
        if (*digit < '0' || *digit > '9')
            return std::nullopt;
    }
    qvdb::key key{(id[0] - '0') * 100 + (id[1] - '0') * 10 + (id[2] - '0'), id[3] - '0'};
    if (!qvdb::kSession.ids.holds(key.id) || !qvdb::kSession.subs.holds(key.sub))
        return std::nullopt;
    return key;
}

// The client address as the record stores it.
void copy_address(char (&to)[sizeof session_record::address]) {
    std::snprintf(to, sizeof to, "%s", cgiRemoteAddr);
}

// Never opened, idle too long, or seen later than now (a time of an earlier boot).
bool session_ended(const session_record& session, int64_t now, int64_t idle) {
    return session.id_hash[0] == '\0' || session.last_seen > now || now - session.last_seen > idle;
}

bool session_valid(const RequestSession& found, const IdHash& hash, int64_t now) {
    const session_record& session = found.session;
    char address[sizeof session.address];
    copy_address(address);
    if (!same_hash(session.id_hash, hash) || std::strcmp(session.address, address) != 0 ||
        session_ended(session, now, idle_seconds()))
        return false;
    if (found.from_link())
        return true;
    const user_record& user = found.user;
    return user.enable != 0 && user.type != 3 &&
           std::strncmp(user.name, session.user, sizeof session.user) == 0;
}

void touch_session(qvdb::key key, const IdHash& hash, int64_t now) {
    qvdb::update(kConfigDbPath, qvdb::kSession, key, [&](session_record& session) {
        if (!same_hash(session.id_hash, hash))
            return false;  // replaced meanwhile by a new session of the owner
        session.last_seen = now;
        return true;
    });
}

// ---- Sign-in failures ----

// A run of failures that ended long ago, or whose times belong to an earlier boot, is forgotten.
template <typename Record>
void forget_old_failures(Record& record, int64_t now) {
    bool earlier_boot = record.last_failure > now || record.blocked_until > now + kLongestDelay;
    if (earlier_boot || now - record.last_failure > kFailureMemory) {
        record.failures = 0;
        record.blocked_until = 0;
    }
}

int64_t delay_after(int failures, int free_failures) {
    int doublings = std::clamp(failures - free_failures, 0, 16);
    return std::min(kFirstDelay << doublings, kLongestDelay);
}

// One more failure (the count stops at its highest value instead of wrapping); from the
// free_failures-th on, each delays the next attempt.
template <typename Record>
void count_failure(Record& record, int64_t now, int free_failures) {
    if (record.failures < 0 || record.failures >= kMostFailuresCounted)
        record.failures = kMostFailuresCounted;
    else
        ++record.failures;
    record.last_failure = now;
    if (record.failures >= free_failures)
        record.blocked_until = now + delay_after(record.failures, free_failures);
}

bool delay_runs(int64_t blocked_until, int64_t now) {
    return now < blocked_until;
}

// The failures from the request's client address: of any name, and of one user's name.
class AddressFailures {
  public:
    // Reads the stored runs; false on a failed read.
    bool read(qvdb::txn& t) {
        count_ = 0;
        return t.read_all(qvdb::kSigninFailureAddress, rows_.data(), kSigninAddressSlots,
                          &count_) == 0;
    }
    // The run of (address, user), a new one when none is stored.
    address_failure_record find(int user) const {
        for (const address_failure_record& row : stored()) {
            if (row.user == user && std::strcmp(row.address, cgiRemoteAddr) == 0)
                return row;
        }
        address_failure_record fresh{};
        fresh.id = -1;
        fresh.user = user;
        std::snprintf(fresh.address, sizeof fresh.address, "%s", cgiRemoteAddr);
        return fresh;
    }
    // Stores the run in its slot, or in a free one, or in place of the oldest run.
    int save(qvdb::txn& t, address_failure_record& run) {
        if (run.id < 0) {
            run.id = free_slot();
            keep_row(run);
        }
        return t.write(qvdb::kSigninFailureAddress, {run.id, 0}, run);
    }
    static int forget(qvdb::txn& t, const address_failure_record& run) {
        return run.id < 0 ? 0 : t.erase(qvdb::kSigninFailureAddress, nullptr, {run.id, 0});
    }

  private:
    std::span<const address_failure_record> stored() const {
        return std::span(rows_.data(),
                         static_cast<std::size_t>(std::clamp(count_, 0, kSigninAddressSlots)));
    }
    // A run given a slot takes it among the stored ones (in place of the run it replaces).
    void keep_row(const address_failure_record& run) {
        for (address_failure_record& row : std::span(rows_.data(), stored().size())) {
            if (row.id == run.id) {
                row = run;
                return;
            }
        }
        if (count_ < kSigninAddressSlots)
            rows_[static_cast<std::size_t>(count_++)] = run;
    }
    int free_slot() const {
        std::array<bool, kSigninAddressSlots> taken{};
        int oldest = 0;
        int64_t oldest_time = INT64_MAX;
        for (const address_failure_record& row : stored()) {
            if (row.id < 0 || row.id >= kSigninAddressSlots)
                continue;
            taken[row.id] = true;
            if (row.last_failure < oldest_time) {
                oldest_time = row.last_failure;
                oldest = row.id;
            }
        }
        for (int slot = 0; slot < kSigninAddressSlots; ++slot) {
            if (!taken[slot])
                return slot;
        }
        return oldest;
    }

    std::array<address_failure_record, kSigninAddressSlots> rows_{};
    int count_ = 0;
};

// Opens a session in place of an ended one of the owner, else of its oldest (the lowest serial:
// sessions opened in the same second still have an order); its id.
std::optional<std::string> open_session_in(qvdb::txn& t, int owner, const char* user, int64_t now,
                                           int64_t idle) {
    qvdb::key chosen{owner, 0};
    bool ended_found = false;
    int32_t oldest = INT32_MAX;
    int32_t newest = 0;
    for (int number = 0; number < kSessionsPerOwner; ++number) {
        session_record session;
        if (t.read(qvdb::kSession, {owner, number}, &session) < 0)
            return std::nullopt;
        newest = std::max(newest, session.serial);
        if (ended_found)
            continue;
        if (session_ended(session, now, idle)) {
            chosen.sub = number;
            ended_found = true;
        } else if (session.serial < oldest) {
            oldest = session.serial;
            chosen.sub = number;
        }
    }
    std::optional<std::string> id = new_session_id(chosen);
    if (!id)
        return std::nullopt;
    session_record session{};
    session.created = now;
    session.last_seen = now;
    session.serial = newest < INT32_MAX ? newest + 1 : newest;
    hash_id(id->c_str(), session.id_hash);
    std::snprintf(session.user, sizeof session.user, "%s", user);
    copy_address(session.address);
    if (t.write(qvdb::kSession, chosen, session) != 0)
        return std::nullopt;
    return id;
}

// The session the request was admitted with (find_request_session), if any.
std::optional<qvdb::key> g_request_session;

void forget_request_session() {
    g_request_session.reset();
}
NVR_RESET_AFTER_REQUEST(forget_request_session);

}  // namespace

std::string open_session(int owner, const char* user) {
    const int64_t idle = idle_seconds();
    std::string opened;
    int rc = qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        // Read under the write lock: no other writer can have stored a later time.
        const int64_t now = boot_seconds();
        std::optional<std::string> id = open_session_in(t, owner, user, now, idle);
        opened = id.value_or("");
        return id ? 0 : -1;
    });
    return rc == 0 ? opened : std::string();
}

std::optional<RequestSession> find_request_session() {
    char id[kSessionIdDigits + 2];
    if (cgiCookieString("sessionId", id, sizeof id) != cgiFormSuccess)
        return std::nullopt;
    std::optional<qvdb::key> key = key_of_id(id);
    if (!key)
        return std::nullopt;
    IdHash hash;
    hash_id(id, hash);
    RequestSession found{};
    int rc = qvdb::read_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        if (t.read(qvdb::kSession, *key, &found.session) != 1)
            return -1;
        if (key->id != kLinkSessionOwner && t.read(qvdb::kUser, {key->id, 0}, &found.user) < 0)
            return -1;
        return 0;
    });
    const int64_t now = boot_seconds();
    if (rc != 0 || !session_valid(found, hash, now))
        return std::nullopt;
    if (now - found.session.last_seen >= kLastSeenStep)
        touch_session(*key, hash, now);
    g_request_session = key;
    return found;
}

bool close_request_session() {
    char id[kSessionIdDigits + 2];
    if (cgiCookieString("sessionId", id, sizeof id) != cgiFormSuccess)
        return false;
    std::optional<qvdb::key> key = key_of_id(id);
    if (!key)
        return false;
    IdHash hash;
    hash_id(id, hash);
    bool closed = false;
    qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        session_record session;
        // Only the session the cookie names ends: a slot taken meanwhile by another stays.
        if (t.read(qvdb::kSession, *key, &session) != 1 || !same_hash(session.id_hash, hash))
            return 0;
        closed = t.erase(qvdb::kSession, nullptr, *key) == 0;
        return closed ? 0 : -1;
    });
    return closed;
}

void close_sessions_of(int owner) {
    qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        for (int number = 0; number < kSessionsPerOwner; ++number) {
            const qvdb::key key{owner, number};
            if (g_request_session && g_request_session->id == owner &&
                g_request_session->sub == number)
                continue;
            if (t.erase(qvdb::kSession, nullptr, key) != 0)
                return -1;
        }
        return 0;
    });
}

SigninOutcome sign_in(int slot, const char* user, bool digest_matches) {
    const int64_t idle = idle_seconds();
    const bool known_user = qvdb::kSigninFailureUser.ids.holds(slot);
    // Large (about 40 KB): kept off the stack.
    auto from_address = std::make_unique<AddressFailures>();
    SigninOutcome outcome;
    int rc = qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        // The time is read under the write lock: a time read before it could be older than the
        // one a concurrent attempt stored meanwhile, and a stored time later than now reads as a
        // time of an earlier boot, which forgets the failures.
        const int64_t now = boot_seconds();
        outcome = SigninOutcome{};
        signin_failure_record of_name{};
        if (!from_address->read(t) ||
            (known_user && t.read(qvdb::kSigninFailureUser, {slot, 0}, &of_name) < 0))
            return -1;
        address_failure_record of_address = from_address->find(kAnyUser);
        address_failure_record of_pair = from_address->find(known_user ? slot : kAnyUser);
        forget_old_failures(of_address, now);
        forget_old_failures(of_pair, now);
        forget_old_failures(of_name, now);
        // The name alone delays only addresses that have failed themselves: the owner signing
        // in from an address of its own is never refused for what others tried.
        const bool address_failed = of_address.failures > 0 || of_pair.failures > 0;
        int64_t blocked_until = of_address.blocked_until;
        if (known_user)
            blocked_until = std::max(blocked_until, of_pair.blocked_until);
        if (address_failed)
            blocked_until = std::max(blocked_until, of_name.blocked_until);
        if (delay_runs(blocked_until, now)) {
            outcome.retry_after = blocked_until - now;
            return 0;  // refused unchecked; nothing is counted
        }
        if (digest_matches) {
            outcome.signed_in = true;
            outcome.session_id = open_session_in(t, slot, user, now, idle).value_or("");
            if (AddressFailures::forget(t, of_address) != 0 ||
                (known_user && AddressFailures::forget(t, of_pair) != 0))
                return -1;
            return known_user ? t.erase(qvdb::kSigninFailureUser, nullptr, {slot, 0}) : 0;
        }
        count_failure(of_address, now, kFreeAddressFailures);
        if (from_address->save(t, of_address) != 0)
            return -1;
        if (!known_user)
            return 0;
        count_failure(of_pair, now, kFreeFailures);
        count_failure(of_name, now, kFreeNameFailures);
        if (from_address->save(t, of_pair) != 0)
            return -1;
        return t.write(qvdb::kSigninFailureUser, {slot, 0}, of_name);
    });
    // A database that cannot be written locks nobody out: the delay is a second line of defence.
    if (rc != 0)
        return SigninOutcome{digest_matches, ""};
    return outcome;
}

}  // namespace nvr::system
