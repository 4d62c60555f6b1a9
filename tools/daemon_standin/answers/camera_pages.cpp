// The camera pages kept in the configuration: the daemon takes note of each change and answers
// result 0; the face detection switch is recorded only.
#include "core/messages/camera_page_messages.h"
#include "tools/daemon_standin/answer_table.h"

namespace {

const AnswerRows kCameraPageAnswers{
    answer<peoplecnt_settings_changed_msg>(int32_words({0})),
    answer<peoplecnt_db_reset_msg>(int32_words({0})),
    answer<peoplecnt_liveview_reset_msg>(int32_words({0})),
    answer<peoplecnt_action_changed_msg>(int32_words({0})),
    answer<pos_changed_msg>(int32_words({0})),
    answer<report_backup_changed_msg>(int32_words({0})),
    accept<face_enable_msg>(),
    answer<face_config_msg>(int32_words({0})),
};

}  // namespace
