// System administration: sign-in, user accounts, maintenance options.
#include "tools/daemon_standin/answer_table.h"

namespace {

const AnswerRows kSystemAnswers{
    answer<mail_login_msg>(int32_words({0})),    // verdict: 0 = accepted
    accept<users_changed_msg>(),                 // with or without a user id
    answer<poe_password_msg>(int32_words({0})),  // the daemon's result number
    accept<poe_password_notice_msg>(),
    accept<web_language_msg>(),
};

}  // namespace
