// Snapshots: the snapshot schedule and parameters of channels, and the batch start and stop.
#include <memory>
#include <vector>

#include "core/schedule_codec.h"
#include "modules/video/snapshot_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace snapshot_fields;

namespace {

// A channel list (stored or told): the ids of a batch list, each once.
template <typename M>
M channel_list_message(const BatchList& channels) {
    M message{};
    for (int32_t channel : channels.list()) message.channel[message.count++] = channel;
    return message;
}

// The channel a getter's text names (0..63); the text error otherwise.
std::optional<int32_t> channel_or_text_error(const char* text) {
    std::optional<int32_t> channel = std::nullopt;
    if (text != nullptr && text[0] != '\0')
        channel = request_id(text, kChannelCount);
    if (!channel)
        cgi_error_to_webserver(kTextResponse);
    return channel;
}

}  // namespace

// "/6174": the snapshot schedule of the channel the text names (0..63), as 8 arrays of 12 plans;
// the text error for an empty text or another number.
int on_get_snapshot_schedule(char* text) {
    std::optional<int32_t> channel = channel_or_text_error(text);
    if (!channel)
        return 0;
    auto schedule = std::make_unique<snapshot_schedule_record>();
    if (read_snapshot_schedule(kConfigDbPath, schedule.get(), *channel) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    answer_json(get_schedule_json_object(&schedule->schedule).get());
    return 0;
}

// "/6175": one schedule stored for the channels of "cnt" and "chnid" (each once, 0..63), in one
// transaction; tells the daemon the list (1312, even when empty) and answers "OK". Bad JSON: the
// text error.
int on_set_snapshot_schedule(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    auto schedule = std::make_unique<schedule_record>();
    get_schedule_by_json(request.get(), "schedule", schedule.get());
    BatchList channels = batch_list(request.get(), "cnt", "chnid", kChannelCount);
    std::vector<snapshot_schedule_record> table(kChannelCount);
    for (int32_t channel : channels.list()) table[channel].schedule = *schedule;
    auto stored = channel_list_message<snapshot_channel_list>(channels);
    if (write_snapshot_schedules(kConfigDbPath, table.data(), &stored) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    kVideoLink.tell(channel_list_message<snapshot_schedule_changed_msg>(channels));
    answer_text("OK");
    return 0;
}

// "/6176": the snapshot parameters of the channel the text names (0..63); the text error
// otherwise.
int on_get_snapshot_setting_params(char* text) {
    std::optional<int32_t> channel = channel_or_text_error(text);
    if (!channel)
        return 0;
    snapshot_record params{};
    if (read_snapshot(kConfigDbPath, &params, *channel) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    answer_fields(kSnapshotParams, params);
    return 0;
}

// "/6177": the five parameters stored for the channels of "cnt" and "chnid" (0..63, each once)
// in one transaction; tells the daemon the list (1311) and answers "OK". Bad JSON or a member of
// the wrong type: the text error.
int on_set_snapshot_setting_params(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request || json_check_fields(request.get(), kSnapshotParams) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    snapshot_record params{};
    json_decode_fields(request.get(), kSnapshotParams, params);
    BatchList channels = batch_list(request.get(), "cnt", "chnid", kChannelCount);
    if (copy_snapshots(kConfigDbPath, &params, channels.mask) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    kVideoLink.tell(channel_list_message<snapshot_params_changed_msg>(channels));
    answer_text("OK");
    return 0;
}

namespace {

snapshot_switch_msg snapshot_switch(int32_t action, const BatchList& channels) {
    snapshot_switch_msg message{};
    message.action = action;
    for (int32_t channel : channels.list()) message.flag[channel] = 1;
    return message;
}

}  // namespace

// "/6178": starts snapshots on the channels of "snapshotCnt"/"snapshotChnId" (1313, action 1)
// when its count is above 0, then stops them on those of "stopCnt"/"stopChnId" (action 0) when
// its count is; "OK". Bad JSON: the text error.
int on_set_snapshot_batch_setting(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    if (json_member_int(request.get(), "snapshotCnt") > 0) {
        kVideoLink.tell(snapshot_switch(
            1, batch_list(request.get(), "snapshotCnt", "snapshotChnId", kChannelCount)));
    }
    if (json_member_int(request.get(), "stopCnt") > 0) {
        kVideoLink.tell(
            snapshot_switch(0, batch_list(request.get(), "stopCnt", "stopChnId", kChannelCount)));
    }
    answer_text("OK");
    return 0;
}

}  // namespace nvr::video
