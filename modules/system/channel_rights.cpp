// The channels a request names, read from its text the way its handler reads them: members by
// the system's rules (an absent integer reads 0, so a request that leaves out its channel acts
// on channel 0 and is checked for it), arrays by their first 64 elements, the query as a number.
#include "modules/system/channel_rights.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/channel_mask.h"
#include "core/json_array.h"
#include "core/json_util.h"
#include "modules/system/access_gate.h"

namespace nvr::system {

namespace {

// Each mask word member covers 32 channels, so word n starts at channel n*32; its value is cut to
// 32 bits before its bits are read.
constexpr int kChannelsPerWord = 32;

// The request's field row of that member, or null.
const JsonField* field_row(const RequestInfo& info, const char* key) {
    // A linear search by key over the request's declared rows; the first row whose key matches
    // wins.
    for (const JsonField& row : info.fields) {
        if (std::strcmp(row.key, key) == 0)
            return &row;
    }
    return nullptr;
}

// A channel that is_channel rejects sets no bit but marks the set as beyond, which
// session_may_name refuses whatever the user's set holds.
void add_channel(NamedChannels& named, int64_t channel) {
    if (is_channel(channel))
        named.channels |= channel_bit(static_cast<int>(channel));
    else
        named.beyond = true;
}

// A required member that is absent: the handler refuses the request itself.
bool required_and_absent(const RequestInfo& info, json_object* request, const char* key) {
    const JsonField* row = field_row(info, key);
    // Only a row declared required counts; a member with no row, or an optional one, is read on
    // and names whatever its reader yields.
    return row && row->required && !json_member_present(request, key);
}

void add_selection(NamedChannels& named, const RequestInfo& info, json_object* request,
                   const char* key) {
    const JsonField* row = field_row(info, key);
    const char* member = json_object_get_string(json_object_object_get(request, key));
    // An absent or non-text member reads as empty and names no channel.
    std::string text = member ? member : "";
    // A text field of width w keeps at most w-1 characters, as the handler's buffer does; with
    // width 65, "1" at index 64 is dropped and never checked.
    if (row && row->type == JsonFieldType::Text && row->width > 0)
        text.resize(std::min(text.size(), row->width - 1));
    // Each '1' at index n names channel n: "0101" names channels 1 and 3; any other character
    // names nothing.
    for (std::size_t n = 0; n < text.size(); ++n) {
        if (text[n] == '1')
            add_channel(named, static_cast<int64_t>(n));
    }
}

void add_array(NamedChannels& named, json_object* request, const char* key) {
    json_object* list = json_array_member(request, key);
    // Only the first kChannelCount elements are read, as the handler reads them; later elements
    // are not checked.
    std::size_t size = std::min<std::size_t>(json_array_size(list), kChannelCount);
    for (std::size_t i = 0; i < size; ++i) {
        add_channel(named, json_object_get_int(json_array_element(list, i)));
    }
}

void add_mask_word(NamedChannels& named, uint64_t word, int first_channel) {
    // The loop stops once no set bit remains: word 0b101 with first_channel 32 names channels 32
    // and 34.
    for (int bit = 0; bit < 64 && (word >> bit) != 0; ++bit) {
        if ((word >> bit) & 1)
            add_channel(named, int64_t{first_channel} + bit);
    }
}

NamedChannels body_channels(const RequestInfo& info, const char* text) {
    json_object* parsed = text ? json_tokener_parse(text) : nullptr;
    // A null text or one that does not parse is unreadable, so the check leaves it to its handler.
    if (json_parse_failed(parsed))
        return {.readable = false};
    JsonPtr request(parsed);
    if (!json_object_is_type(request.get(), json_type_object))
        return {.readable = false};
    NamedChannels named;
    const ChannelPlace& place = info.channels;
    // Mask words are members named key plus an index, "key0", "key1", up to place.words-1.
    if (place.form == ChannelForm::MaskWords) {
        for (int word = 0; word < place.words; ++word) {
            std::string key = place.key + std::to_string(word);
            if (required_and_absent(info, request.get(), key.c_str()))
                return {.readable = false};
            add_mask_word(named, static_cast<uint32_t>(json_member_int(request.get(), key.c_str())),
                          word * kChannelsPerWord);
        }
        return named;
    }
    // The other forms all read the one member at place.key.
    if (required_and_absent(info, request.get(), place.key))
        return {.readable = false};
    switch (place.form) {
        case ChannelForm::Field:
            add_channel(named, json_member_int(request.get(), place.key));
            break;
        case ChannelForm::Array:
            add_array(named, request.get(), place.key);
            break;
        case ChannelForm::Selection:
            add_selection(named, info, request.get(), place.key);
            break;
        case ChannelForm::Mask:
            add_mask_word(
                named, json_object_get_uint64(json_object_object_get(request.get(), place.key)), 0);
            break;
        default:
            break;
    }
    return named;
}

// The query is the channel, read as the handler reads an id: a number at its start.
NamedChannels query_channels(const char* text) {
    if (text == nullptr)
        return {.readable = false};
    // errno is cleared so that an ERANGE left by an earlier call does not make a good number
    // unreadable.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text, &end, 10);
    // No digits at the start, or a value out of range, is unreadable; "12abc" reads channel 12.
    if (end == text || errno != 0)
        return {.readable = false};
    NamedChannels named;
    add_channel(named, number);
    return named;
}

}  // namespace

NamedChannels request_channels(const RequestInfo& info, const char* text) {
    switch (info.channels.form) {
        case ChannelForm::None:
            // A request that names no channels gives a readable, empty set.
            return {};
        case ChannelForm::Query:
            return query_channels(text);
        default:
            return body_channels(info, text);
    }
}

std::optional<uint64_t> session_channels(const RequestSession& session, Access right) {
    // Nothing returned means the session is not limited, and session_may_name lets the request
    // through.
    if (session.from_link() || session.user.type == kAdministratorType)
        return std::nullopt;
    const user_record& user = session.user;
    switch (right) {
        case Access::LiveView:
            return channel_mask_of_text(user.remoteliveview, sizeof user.remoteliveview);
        case Access::Playback:
        // Retrieving recordings is held by the same playback set as playback.
        case Access::Retrieve:
            return channel_mask_of_text(user.remoteplayback, sizeof user.remoteplayback);
        default:
            return std::nullopt;
    }
}

bool session_may_name(const RequestSession& session, const RequestInfo& info, const char* text) {
    if (info.channels.form == ChannelForm::None)
        return true;
    const std::optional<uint64_t> allowed = session_channels(session, info.access);
    if (!allowed)
        return true;
    const NamedChannels named = request_channels(info, text);
    if (!named.readable)
        return true;
    // Every named bit must lie in the allowed set: allowed 0b0011 and named 0b0100 gives 0b0100 &
    // ~0b0011 = 0b0100, so the request is refused.
    return !named.beyond && (named.channels & ~*allowed) == 0;
}

}  // namespace nvr::system
