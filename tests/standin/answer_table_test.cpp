// Every declared message has its row in the stand-in's answer table: a waited one is answered
// with its declared reply type, one sent without waiting is accepted without answer.
#include "tools/daemon_standin/answer_table.h"

#include <gtest/gtest.h>

#include "core/messages/catalog.h"

namespace {

TEST(StandinAnswers, EveryDeclaredMessageHasItsRow) {
    for (const MessageInfo& info : kAllMessages) {
        const AnswerRow* row = find_answer(info.facts.type);
        ASSERT_NE(row, nullptr) << "no stand-in row for " << info.facts.type << " ("
                                << info.facts.name << ")";
        if (info.facts.reply == kNoReply)
            EXPECT_EQ(row->reply_type, kNoReply) << info.facts.type;
        else
            EXPECT_TRUE(info.answered_by(row->reply_type)) << info.facts.type;
    }
}

TEST(StandinAnswers, NoTypeHasTwoRows) {
    for (const AnswerRow& row : answer_table()) {
        EXPECT_EQ(find_answer(row.type), &row) << row.type;
    }
}

}  // namespace
