#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/errorreport.h"

namespace errorreport_tsan_test {

namespace {

// Keeps the boxes' texts; only the GUI thread may call it.
class BoxRecorder : public VHeadlessPrompter {
public:
    void ShowMessage(const std::wstring&, const std::wstring& text, VPromptIcon) override { boxes.push_back(text); }
    std::vector<std::wstring> boxes;
};

// Workers report at once; the boxes come when the main thread, the
// application's, runs its pending calls.
TEST(ErrorReport, WorkersPostTheirBoxes)
{
    wxInitializer initializer;
    ASSERT_TRUE(initializer.IsOk());
    ASSERT_NE(wxTheApp, nullptr);
    BoxRecorder recorder;
    const VOperatorPrompterScope scope(recorder);
    testing_support::LogCapture log;

    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([i] {
            for (int k = 0; k < 25; ++k)
                ReportStdException(std::runtime_error("Сбой " + std::to_string(i)));
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 100u);
    EXPECT_TRUE(recorder.boxes.empty());

    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(recorder.boxes.size(), 100u);
}

}  // namespace

}  // namespace errorreport_tsan_test
