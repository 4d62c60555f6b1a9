// Fisheye cameras: the answers of the relayed requests that a field table cannot say.
#include "modules/video/fisheye_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

namespace fisheye_fields {

void write_mode_set_status(const int32_t& status) {
    answer_text(status == 0 ? "OK" : "FAILED");
}

void write_probe_answer(const fisheye_probe_reply& reply) {
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "support", json_object_new_int(reply.support == 1));
    json_object_object_add(answer.get(), "transfer", json_object_new_int(reply.transfer));
    json_object_object_add(answer.get(), "install", json_object_new_int(reply.install));
    json_object_object_add(answer.get(), "display", json_object_new_int(reply.display));
    json_object_object_add(answer.get(), "streamCnt", json_object_new_int(reply.stream_count));
    answer_json(answer.get());
}

}  // namespace fisheye_fields

}  // namespace nvr::video
