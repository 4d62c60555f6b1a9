// The storage area's messages.
#include "tools/daemon_standin/answer_table.h"

namespace {

const AnswerRows kStorageAnswers{};

}  // namespace
