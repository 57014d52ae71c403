#include <gtest/gtest.h>

#include "baselib/messages.h"

namespace {

TEST(Messages, SaveFailed)
{
    EXPECT_EQ(MakeSaveFailedMessage(L"/tmp/отчет.xlsx"), L"Не удалось сохранить файл: /tmp/отчет.xlsx");
}

}  // namespace
