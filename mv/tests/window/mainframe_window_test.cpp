// The main window on a real display (a virtual X server under CTest).
#include <gtest/gtest.h>

#include "mv/mainframe.h"
#include "uilib/testing/wxtestenv.h"

namespace mainframe_window_test {

namespace {

TEST(MainFrameTest, OpensWithTheProgramTitle)
{
    ASSERT_NE(wxtestenv::Frame(), nullptr);
    auto* frame = new VMvMainFrame(nullptr);
    EXPECT_EQ(frame->GetTitle(), L"Мирвал");
    frame->Destroy();
}

}  // namespace

}  // namespace mainframe_window_test
