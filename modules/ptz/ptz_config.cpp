// PTZ configuration: the serial PTZ port and the stored PTZ speeds of each channel, the PTZ
// support query, and the definition and clearing of tours (8 tours of 48 rows per channel).
#include <algorithm>

#include "modules/ptz/ptz_module.h"

namespace nvr::ptz {

using namespace ptz_fields;

namespace {

// The rows of a tour request's "path": entry i of the array, or zeros where it has none.
void read_tour_rows(json_object* request, int rows, ptz_tour_stop* stops) {
    json_object* path = json_array_member(request, "path");
    for (int row = 0; row < rows; ++row) {
        json_object* entry = json_array_element(path, std::size_t(row));
        stops[row] = {json_member_int(entry, "preset"), json_member_int(entry, "time"),
                      json_member_int(entry, "speed")};
    }
}

void log_ptz_change(int32_t channel) {
    kPtzLink.log_channel(LogOperation::PtzControl, LogArea::Ptz, channel);
}

}  // namespace

int check_ptzport_info(json_object* request) {
    return json_check_fields(request, kPortRequest);
}

// "/6050": a channel's PTZ port settings.
int on_get_ptzport_info(char* text) {
    std::optional<ptz_port_record> request =
        decode_checked<ptz_port_record>(text, kPortChannelRequest);
    if (!request) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    ptz_port_record port{};
    read_ptz_port(kConfigDbPath, &port, request->channel);
    port.channel = request->channel;
    answer_fields(kPortAnswer, port);
    return 0;
}

// "/6051": the same port settings for the first "cnt" channels of "chnid" (those of 0..63
// present in the array); each is stored, told and logged.
int on_set_ptzport_info(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<port_request> settings =
        decode_checked<port_request>(request.get(), kPortRequest);
    if (!settings)
        return 0;
    BatchList channels = batch_list(request.get(), "cnt", "chnid", kChannelCount);
    for (int32_t channel : channels.list()) {
        ptz_port_record port = settings->port;
        port.channel = channel;
        write_ptz_port(kConfigDbPath, &port);
    }
    answer_text("OK");
    for (int32_t channel : channels.list()) {
        kPtzLink.tell(ptz_port_changed_msg{channel});
        log_ptz_change(channel);
    }
    return 0;
}

void ptz_fields::answer_ptz_support(const int32_t& support) {
    answer_text(support == -1 ? "-1" : "0");
}

// "/6053": a channel's stored PTZ speeds.
int on_get_ptz_speed(char* text) {
    std::optional<ptz_speed_record> request =
        decode_checked<ptz_speed_record>(text, kSpeedChannelRequest);
    if (!request)
        return 0;
    ptz_speed_record speeds{};
    read_ptz_speed(kConfigDbPath, &speeds, request->channel);
    answer_fields(kStoredSpeeds, speeds);
    return 0;
}

// "/6054": the four speeds of a channel, each 0 when not given.
int on_set_ptz_speed(char* text) {
    std::optional<ptz_speed_record> speeds =
        decode_checked<ptz_speed_record>(text, kSetSpeedsRequest);
    if (!speeds)
        return 0;
    write_ptz_speed(kConfigDbPath, &*speeds);
    answer_text("OK");
    log_ptz_change(speeds->channel);
    return 0;
}

// "/6055": rows 0..rowsize-1 of a tour take the request's path; the tour's other rows and the
// other tours stay as stored. The daemon gets the tour's given rows.
int on_set_ptz_tour_set(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<tour_request> tour = decode_checked<tour_request>(request.get(), kTourSetRequest);
    if (!tour)
        return 0;
    ptz_tour_set_msg definition{tour->channel, tour->tour_id, tour->rows, {}};
    read_tour_rows(request.get(), tour->rows, definition.stops);
    qvdb::update(kConfigDbPath, qvdb::kPtzTour, {tour->channel, 0}, [&](ptz_tour_record& tours) {
        std::copy_n(definition.stops, tour->rows, tours.tours[tour->tour_id].stops);
        return true;
    });
    answer_text("OK");
    kPtzLink.tell(definition);
    log_ptz_change(tour->channel);
    return 0;
}

// "/6056": a fisheye camera's tour "tourid" (1..8), told to the daemon only.
int on_set_fish_ptz_tour_set(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<tour_request> tour =
        decode_checked<tour_request>(request.get(), kFisheyeTourSetRequest);
    if (!tour)
        return 0;
    ptz_tour_stop stops[kPtzTourRows] = {};
    read_tour_rows(request.get(), tour->rows, stops);
    fisheye_tour_set_msg definition{};
    definition.channel = tour->channel;
    definition.stream_id = tour->stream_id;
    definition.tour_index = tour->tour_id - 1;
    ptz_tour_columns& columns = definition.tours[definition.tour_index];
    for (int row = 0; row < tour->rows; ++row) {
        columns.presets[row] = stops[row].preset;
        columns.times[row] = stops[row].time;
        columns.speeds[row] = stops[row].speed;
    }
    answer_text("OK");
    kPtzLink.tell(definition);
    log_ptz_change(tour->channel);
    return 0;
}

// "/6057": every row of a tour loses its preset (the tour is empty).
int on_set_ptz_tour_clear(char* text) {
    std::optional<tour_request> tour = decode_checked<tour_request>(text, kTourClearRequest);
    if (!tour)
        return 0;
    qvdb::update(kConfigDbPath, qvdb::kPtzTour, {tour->channel, 0}, [&](ptz_tour_record& tours) {
        for (ptz_tour_stop& stop : tours.tours[tour->tour_id].stops) stop.preset = 0;
        return true;
    });
    answer_text("OK");
    ptz_tour_key key{};
    key.channel = tour->channel;
    key.tour_id = tour->tour_id;
    key.fisheye_type = tour->fisheye_type;
    key.stream_id = tour->stream_id;
    kPtzLink.tell(ptz_tour_clear_msg{key});
    log_ptz_change(tour->channel);
    return 0;
}

}  // namespace nvr::ptz
