// What the configuration store costs a request, without a page around it: a CGI program built
// and linked like nvr.cgi that does the storage work of a request named by PATH_INFO and answers
// a small JSON object (json-c), as the floor CGI answers its one row.
//   "/camera"  reads the camera record of channel 5 and answers its fields ("/2000" reads it)
//   "/page"    reads the 12 records of a motion dialog of channel 5 ("/6010"): the motion
//              record, its effective, audible, e-mail, PTZ, white-LED, warning-light and HTTP
//              schedules, white-LED, warning-light and HTTP parameters and its PTZ moves
//   "/write"   stores the motion record of channel 5 built from zero ("/6012") and answers "OK"
//   "/plates"  reads a page of 50 plates from the middle of the 10,000 of the plate lists
//              ("anpr.db") and answers the page's first and last plate and their count
#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qvdb/qvdb.h"

namespace {

constexpr int kChannel = 5;

void add_int(json_object* answer, const char* key, int value) {
    json_object_object_add(answer, key, json_object_new_int(value));
}

void add_text(json_object* answer, const char* key, const char* text) {
    json_object_object_add(answer, key, json_object_new_string(text));
}

int set_plans(const schedule_record& schedule) {
    int plans = 0;
    for (const schedule_day& day : schedule.days) {
        for (const schedule_segment& plan : day.plans) plans += plan.start[0] != '\0';
    }
    return plans;
}

void answer_camera(json_object* answer) {
    camera_record camera;
    read_camera(kConfigDbPath, &camera, kChannel);
    add_int(answer, "id", camera.id);
    add_text(answer, "ipAddr", camera.ip_addr);
    add_int(answer, "managePort", camera.manage_port);
    add_int(answer, "protocol", camera.protocol);
    add_text(answer, "userName", camera.user_name);
    add_text(answer, "password", camera.password);
    add_int(answer, "transmitProtocol", camera.transmit_protocol);
    add_int(answer, "mainRtspPort", camera.main_rtsp_port);
    add_text(answer, "mainSourcePath", camera.main_source_path);
    add_int(answer, "subRtspEnable", camera.sub_stream_enable);
    add_int(answer, "subRtspPort", camera.sub_rtsp_port);
    add_text(answer, "subSourcePath", camera.sub_source_path);
    add_int(answer, "syncTime", camera.sync_time);
    add_text(answer, "mainRtspUrl", camera.main_rtsp_url);
    add_text(answer, "subRtspUrl", camera.sub_rtsp_url);
    add_int(answer, "physicalport", camera.physical_port);
    add_int(answer, "poechannel", camera.poe_channel);
    add_text(answer, "mac_addr", camera.mac_addr);
    add_int(answer, "minorid", camera.minor_id);
    add_text(answer, "ddns", camera.ddns);
    add_int(answer, "httpsPort", camera.https_port);
}

void answer_page(json_object* answer) {
    motion_record motion;
    read_motion(kConfigDbPath, &motion, kChannel);
    add_int(answer, "chnid", motion.chnid);
    add_int(answer, "enable", motion.enable);
    add_int(answer, "sensitivity", motion.sensitivity);
    add_text(answer, "triChannels", motion.tri_channels);
    add_text(answer, "motionTable", motion.motion_table);
    schedule_record schedule;
    struct {
        const char* key;
        int (*read)(const char*, schedule_record*, int);
    } schedules[] = {{"effective", read_motion_effective_schedule},
                     {"audible", read_motion_audible_schedule},
                     {"email", read_motion_email_schedule},
                     {"ptz", read_motion_ptz_schedule}};
    for (const auto& s : schedules) {
        s.read(kConfigDbPath, &schedule, kChannel);
        add_int(answer, s.key, set_plans(schedule));
    }
    read_whiteled_effective_schedule(kConfigDbPath, &schedule, kChannel, "motion_whiteled_esche");
    add_int(answer, "white", set_plans(schedule));
    read_warning_light_effective_schedule(kConfigDbPath, &schedule, kChannel,
                                          "motion_warning_light_esche");
    add_int(answer, "warningLight", set_plans(schedule));
    read_http_notification_schedule(kConfigDbPath, &schedule, kChannel,
                                    "motion_http_notification_sche");
    add_int(answer, "httpSche", set_plans(schedule));
    whiteled_params_record white;
    read_whiteled_params(kConfigDbPath, &white, kChannel, "motion_white_led_params");
    add_int(answer, "whiteInfo", white.entries[0].chnid);
    warning_light_params_record warning;
    read_warning_light_params(kConfigDbPath, &warning, kChannel, "motion_warning_light_params");
    add_int(answer, "warningLightInfo", warning.entries[0].chnid);
    http_notification_record http;
    read_http_notification_params(kConfigDbPath, &http, kChannel,
                                  "motion_http_notification_params");
    add_text(answer, "httpParams", http.url);
    ptz_action_entry moves[64];
    int count = 0;
    read_ptz_params(kConfigDbPath, moves, kPtzEventMotion, kChannel, &count);
    add_int(answer, "ptzParams", count);
}

void answer_write(json_object* answer) {
    motion_record motion{};
    motion.chnid = kChannel;
    motion.enable = 1;
    motion.sensitivity = 3;
    motion.interval = 20;
    std::snprintf(motion.motion_table, sizeof motion.motion_table, "%s", "1111000011110000");
    std::memset(motion.tri_channels, '0', 64);
    motion.tri_channels[kChannel] = '1';
    motion.tri_channel_mask = uint64_t{1} << kChannel;
    add_text(answer, "status", write_motion(kConfigDbPath, &motion) == 0 ? "OK" : "ERROR");
}

void answer_plates(json_object* answer) {
    constexpr int kFirst = 5000;
    constexpr int kPage = 50;
    anpr_list_entry page[kPage];
    int read = read_anpr_list_page(kAnprDbPath, page, kFirst, kPage);
    add_int(answer, "count", read);
    if (read > 0) {
        add_text(answer, "first", page[0].plate);
        add_text(answer, "last", page[read - 1].plate);
    }
}

}  // namespace

int main() {
    const char* path = std::getenv("PATH_INFO");
    path = path ? path : "";
    json_object* answer = json_object_new_object();
    if (std::strcmp(path, "/camera") == 0)
        answer_camera(answer);
    else if (std::strcmp(path, "/page") == 0)
        answer_page(answer);
    else if (std::strcmp(path, "/write") == 0)
        answer_write(answer);
    else if (std::strcmp(path, "/plates") == 0)
        answer_plates(answer);
    std::fputs("Content-type: application/json\r\n\r\n", stdout);
    std::fputs(json_object_to_json_string(answer), stdout);
    std::fflush(stdout);
    json_object_put(answer);
    return 0;
}
