// Sessions of signed-in browsers and the delay of failed sign-ins. Both live in the
// configuration database (platform/qvdb/records/system.h), so they hold across the processes of
// one browser's requests.
//
// A session id is 32 decimal digits: the first three name the owner (a user slot 0..99, or 100
// for an e-mail link), the fourth the owner's session number 0..7, the other 28 come from the
// system's random source. Only a hash of the id is stored, with the user, the client address and
// the times. A session ends after an idle time; an owner keeps at most 8, the first opened dropped.
#pragma once

#include <optional>
#include <string>

#include "platform/qvdb/qvdb.h"

namespace nvr::system {

// Named parameters. The request check: 1 (the factory value) checks every request against its
// session and right; 0 checks nothing, as the old pages expect (a configuration database that
// cannot be read leaves the check on). The idle time in minutes after which a session ends.
inline constexpr char kSessionCheckParam[] = "session_check";
inline constexpr char kSessionIdleParam[] = "session_idle_minutes";
inline constexpr int kDefaultSessionIdleMinutes = 30;

inline constexpr int kSessionIdDigits = 32;

// Opens a session for `user` of slot `owner` (kLinkSessionOwner: an e-mail link) from the
// request's client address, in place of an ended session of the owner or else its oldest. Its id,
// or "" when it could not be stored.
std::string open_session(int owner, const char* user);

// A valid session of the request, with its user's record (zeros for an e-mail link's session).
struct RequestSession {
    session_record session;
    user_record user;
    bool from_link() const { return session.owner == kLinkSessionOwner; }
};

// The session named by the request's "sessionId" cookie, when it is valid: stored with the hash
// of that id, opened from the request's client address, not idle for longer than the idle time,
// and, for a user's session, that user still enabled in its slot under the same name and allowed
// on the web. Its last-seen time is brought up to date (at most once a minute).
std::optional<RequestSession> find_request_session();

// Ends the session the request's "sessionId" cookie names; false when it names none.
bool close_request_session();

// Ends every session of an owner (a deleted user, a changed password or rights) but the one the
// request was admitted with.
void close_sessions_of(int owner);

// What a sign-in attempt came to.
struct SigninOutcome {
    bool signed_in = false;
    std::string session_id;   // of the session opened ("" when it could not be stored)
    int64_t retry_after = 0;  // seconds until the next attempt is checked (0: no delay runs)
};

// One sign-in attempt of `user` in slot `slot` (-1: no such user) from the request's client
// address, whose digest did or did not match, in one transaction. Failures are counted exactly
// per address (whatever the name), per name from that address, and per name alone. While a
// delay of the address, of the name from that address, or (for an address that has failed
// itself) of the name alone runs, the attempt is refused whatever the digest, and not counted.
// Otherwise a failure is counted, and a success forgets the failures of the address and the name
// and opens a session. A run delays the next attempt once it reaches its free failures (5 for a
// name from one address, 10 for an address, 100 for a name alone): 5 s, then twice as long each
// time, at most 5 minutes; a run is forgotten 15 minutes after its last failure. Counts stop at
// 1000.
SigninOutcome sign_in(int slot, const char* user, bool digest_matches);

}  // namespace nvr::system
