/*
 * Turns a rules text into per-type overrides of the answer table and picks the answer for each
 * message. parse_rules drops everything after a '#', skips blank lines, and parses each remaining
 * line into a Rule: a message type followed by name=value options. Lines it cannot parse are
 * reported in the errors text and left out, while the other lines still count. decide_answer runs
 * an accepted message's action and builds the table's reply, then lays the last rule for that type
 * over the result.
 */
#include "tools/daemon_standin/rules.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

#include "tools/daemon_standin/answer_table.h"

namespace {

// from_chars must consume the whole text, so "12x", " 12", "+12" and "" all fail rather than
// yielding a partial number.
bool parse_int(std::string_view text, long long* value) {
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parse_int32(std::string_view text, int32_t* value) {
    long long wide = 0;
    // Parsing wide first lets an out-of-range value such as 3000000000 be rejected instead of
    // wrapping into an int32.
    if (!parse_int(text, &wide) || wide < INT32_MIN || wide > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(wide);
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each pair of hex digits gives one byte, in either letter case: "0aFF" gives {0x0a, 0xff}. An odd
// length or a non-hex character rejects the value, and empty text gives an empty payload.
bool parse_hex(std::string_view text, std::vector<uint8_t>* bytes) {
    if (text.size() % 2 != 0)
        return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hex_digit(text[i]);
        int low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes->push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

// A comma-separated list of int32 values becomes 4-byte words through int32_words, in order. An
// empty item, as in "1,,2" or an empty value, fails the whole list.
bool parse_words(std::string_view text, std::vector<uint8_t>* bytes) {
    bytes->clear();
    while (true) {
        size_t comma = text.find(',');
        int32_t word = 0;
        if (!parse_int32(text.substr(0, comma), &word))
            return false;
        std::vector<uint8_t> one = int32_words({word});
        bytes->insert(bytes->end(), one.begin(), one.end());
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

// The silent and nopayload flags ignore any value. payload, int and zeros all fill the same
// payload, so the last of them on a line wins. delay and repeat must not be negative, and an
// unknown option name rejects the whole line.
bool apply_option(std::string_view option, Rule* rule) {
    size_t equals = option.find('=');
    std::string_view name = option.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? "" : option.substr(equals + 1);
    if (name == "silent")
        return rule->silent = true;
    if (name == "nopayload")
        return rule->no_payload = true;
    if (name == "reply")
        return parse_int32(value, &rule->reply_type.emplace());
    if (name == "delay")
        return parse_int32(value, &rule->delay_ms) && rule->delay_ms >= 0;
    if (name == "repeat")
        return parse_int32(value, &rule->repeat) && rule->repeat >= 0;
    if (name == "payload")
        return parse_hex(value, &rule->payload.emplace());
    if (name == "int")
        return parse_words(value, &rule->payload.emplace());
    if (name == "zeros") {
        int32_t size = 0;
        if (!parse_int32(value, &size) || size < 0)
            return false;
        // zeros=8 gives an 8-byte payload of zeros. zeros=0 gives an empty payload, which is still
        // a payload that replaces the built one.
        rule->payload.emplace(static_cast<size_t>(size), 0);
        return true;
    }
    return false;
}

bool parse_line(const std::string& line, Rule* rule) {
    std::istringstream words(line);
    std::string word;
    // The first word must be the message type; a line such as "reply=5" alone is rejected.
    if (!(words >> word) || !parse_int32(word, &rule->type))
        return false;
    while (words >> word) {
        if (!apply_option(word, rule))
            return false;
    }
    return true;
}

}  // namespace

std::vector<Rule> parse_rules(const std::string& text, std::string* errors) {
    std::vector<Rule> rules;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A '#' ends the line wherever it appears, including inside an option value.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        Rule rule;
        if (parse_line(line, &rule)) {
            rules.push_back(std::move(rule));
        } else if (errors != nullptr) {
            *errors += "rule not understood: " + line + "\n";
        }
    }
    return rules;
}

// An unreadable or missing file gives no rules and adds nothing to errors.
std::vector<Rule> load_rules(const std::string& path, std::string* errors) {
    std::ifstream file(path);
    if (!file)
        return {};
    std::stringstream text;
    text << file.rdbuf();
    return parse_rules(text.str(), errors);
}

Answer decide_answer(int32_t type, std::span<const uint8_t> message_payload,
                     const std::vector<Rule>& rules) {
    // When several rules name the same type, the loop keeps the last one.
    const Rule* rule = nullptr;
    for (const Rule& candidate : rules) {
        if (candidate.type == type)
            rule = &candidate;
    }
    Answer answer;
    // An accepted row's action runs before any rule is looked at, so its side effect, such as
    // stored settings, happens even when a rule makes the answer silent.
    const AnswerRow* accepted = find_answer(type);
    if (accepted != nullptr && accepted->reply_type == kNoReply && accepted->build != nullptr)
        accepted->build(message_payload);  // an accepted message's action
    if (const AnswerRow* row = find_answer(type); row != nullptr && row->reply_type != kNoReply) {
        answer.reply = true;
        answer.reply_type = row->reply_type;
        // A payload given by a rule replaces the built one: no need to build it.
        bool built = row->build != nullptr && !(rule != nullptr && rule->payload);
        answer.payload = built ? row->build(message_payload) : row->payload;
    }
    if (rule == nullptr)
        return answer;
    if (rule->reply_type) {
        answer.reply = true;
        answer.reply_type = *rule->reply_type;
    }
    if (rule->payload)
        answer.payload = *rule->payload;
    answer.no_payload = rule->no_payload;
    answer.delay_ms = rule->delay_ms;
    answer.repeat = rule->repeat;
    // silent is applied last, so it cancels a reply even when the same rule also gives reply=.
    if (rule->silent)
        answer.reply = false;
    return answer;
}
