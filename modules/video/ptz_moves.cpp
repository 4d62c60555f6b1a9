// The PTZ moves events trigger: one list per event source and event type ("type": 0 alarm
// input, 1 motion, 2 video loss, 5-13 smart events, 15 and up number-plate lists, 20 a
// people-counting group, whose lists are kept apart), at most 64 moves, one per PTZ camera.
#include "core/events/event_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace event_fields;

namespace {

constexpr int kPtzPreset = 1;
constexpr int kPtzPatrol = 2;
constexpr int kPtzPattern = 3;
constexpr std::size_t kMaxDeletedCameras = 64;

// The request's move. Nothing for bad JSON; the text error (and nothing) for an event type,
// source or PTZ camera outside its range.
std::optional<ptz_move_request> checked_move(json_object* request) {
    if (request == nullptr)
        return std::nullopt;
    std::optional<ptz_move_request> move =
        decode_checked<ptz_move_request>(request, kPtzMoveRequest);
    if (!move)
        cgi_error_to_webserver(kTextResponse);
    return move;
}

std::optional<ptz_move_request> checked_move(const char* text) {
    JsonPtr request = parse_request(text);
    return checked_move(request.get());
}

// The stored entry: the value of the action kind only (a preset, a patrol or a pattern).
ptz_action_entry entry_of(const ptz_move_request& move) {
    ptz_action_entry entry{};
    entry.chn_id = move.chn_id;
    entry.acto_ptz_channel = move.acto_ptz_channel;
    entry.acto_ptz_type = move.acto_ptz_type;
    if (move.acto_ptz_type == kPtzPreset)
        entry.acto_ptz_preset = move.acto_ptz_preset;
    else if (move.acto_ptz_type == kPtzPatrol)
        entry.acto_ptz_patrol = move.acto_ptz_patrol;
    else if (move.acto_ptz_type == kPtzPattern)
        entry.acto_ptz_pattern = move.acto_ptz_pattern;
    return entry;
}

bool of_people_counting(const ptz_move_request& move) {
    return move.type == kPtzEventPeopleCount;
}

void delete_move(const ptz_move_request& move, int32_t camera) {
    ptz_action_entry entry{};
    entry.chn_id = move.chn_id;
    entry.acto_ptz_channel = camera;
    if (of_people_counting(move))
        delete_peoplecnt_ptz_params(kConfigDbPath, &entry);
    else
        delete_ptz_params(kConfigDbPath, &entry, move.type);
}

}  // namespace

// "/6160": {"type", "chn_id", "acto_ptz_channel", "acto_ptz_type", the kind's value} → "OK":
// the move is added to the source's list (or replaces that camera's move).
int on_set_ptz_params(char* text) {
    std::optional<ptz_move_request> move = checked_move(text);
    if (!move)
        return 0;
    ptz_action_entry entry = entry_of(*move);
    if (of_people_counting(*move))
        write_peoplecnt_ptz_params(kConfigDbPath, &entry);
    else
        write_ptz_params(kConfigDbPath, &entry, move->type);
    answer_text("OK");
    return 0;
}

// "/6161": {"type", "chn_id"} → {"ptzInfo": [the source's moves]} (JSON).
int on_get_ptz_params(char* text) {
    std::optional<ptz_move_request> move = checked_move(text);
    if (!move)
        return 0;
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "ptzInfo",
                           get_ptz_params_json_object(move->type, move->chn_id).release());
    answer_json(answer.get());
    return 0;
}

// "/6162": {"type", "chn_id", "acto_ptz_channel"} → "OK": that camera's move is removed.
int on_delete_ptz_params(char* text) {
    std::optional<ptz_move_request> move = checked_move(text);
    if (!move)
        return 0;
    delete_move(*move, move->acto_ptz_channel);
    answer_text("OK");
    return 0;
}

// "/6163": the move of "/6160" with "old_chn_id" → "OK": the camera's move leaves the list of
// old_chn_id for the list of chn_id, in one transaction.
int on_update_ptz_params(char* text) {
    std::optional<ptz_move_request> move = checked_move(text);
    if (!move)
        return 0;
    ptz_action_entry entry = entry_of(*move);
    if (of_people_counting(*move))
        update_peoplecnt_ptz_params(kConfigDbPath, &entry, move->old_chn_id);
    else
        update_ptz_params(kConfigDbPath, &entry, move->type, move->old_chn_id);
    answer_text("OK");
    return 0;
}

// "/6164": {"type", "chn_id", "ptzChannel": [cameras]} → "OK": the moves of those cameras are
// removed (at most 64; cameras outside 0..64 are skipped).
int on_delete_ptz_params_batch(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<ptz_move_request> move = checked_move(request.get());
    if (!move)
        return 0;
    json_object* cameras = json_array_member(request.get(), "ptzChannel");
    for (std::size_t i = 0; i < std::min(json_array_size(cameras), kMaxDeletedCameras); ++i) {
        int32_t camera = json_object_get_int(json_array_element(cameras, i));
        if (camera >= 0 && camera <= kLastPtzCamera)
            delete_move(*move, camera);
    }
    answer_text("OK");
    return 0;
}

}  // namespace nvr::video
