/*
 * Checks that the save-failure message is a fixed prefix followed by the path unchanged, Cyrillic
 * included.
 */
#include <gtest/gtest.h>

#include "baselib/messages.h"

namespace messages_test {

namespace {

TEST(Messages, SaveFailed)
{
    EXPECT_EQ(MakeSaveFailedMessage(L"/tmp/отчет.xlsx"), L"Не удалось сохранить файл: /tmp/отчет.xlsx");
}

}  // namespace

}  // namespace messages_test
