// The operation log records: kept (see standin.cpp), never answered.
#include "tools/daemon_standin/answer_table.h"

namespace {

const AnswerRows kLogAnswers{
    accept<op_log_msg>(),
    accept<op_log_mask_msg>(),
};

}  // namespace
