// Network settings: the clock.
#include "tools/daemon_standin/answer_table.h"

namespace {

const AnswerRows kNetworkAnswers{
    answer<set_time_msg>(int32_words({0})),  // payload present, not read
    accept<time_changed_msg>(),
};

}  // namespace
