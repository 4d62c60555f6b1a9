// Test rules: per message type, how the stand-in departs from its answer table. Read from the
// rules file before every message, so a test changes them by rewriting the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct Rule {
    int32_t type = 0;
    std::optional<int32_t> reply_type;            // reply=<type>
    std::optional<std::vector<uint8_t>> payload;  // payload=<hex>, int=<n>[,<n>...], zeros=<n>
    bool no_payload = false;                      // nopayload: reply flagged "no payload"
    bool silent = false;                          // silent: no reply at all
    int delay_ms = 0;                             // delay=<ms> before the reply
    int repeat = 1;                               // repeat=<n> replies
    std::string mode;                             // mode=<word>: a stream builder's variant
};

// One rule per line: "<type> <option>..."; "#" starts a comment. Lines that do not parse are
// described in *errors and skipped.
std::vector<Rule> parse_rules(const std::string& text, std::string* errors);
std::vector<Rule> load_rules(const std::string& path, std::string* errors);

// What to do with one received message: the answer table's row, changed by the last rule that
// names the type.
struct Answer {
    bool reply = false;
    int32_t reply_type = 0;
    std::vector<uint8_t> payload;
    bool no_payload = false;
    int delay_ms = 0;
    int repeat = 1;
    std::vector<std::vector<uint8_t>> stream;  // several replies, sent in order (not repeated)
};
Answer decide_answer(int32_t type, std::span<const uint8_t> message_payload,
                     const std::vector<Rule>& rules);
