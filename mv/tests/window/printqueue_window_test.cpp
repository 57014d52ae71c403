// The print queue of the kilometre sheets: pages handed over from another
// thread and printed on the window's, rendered here on a bitmap in place of
// the printer.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/options/testing/scopedoptions.h"
#include "mv/printqueue.h"
#include "sheetlib/sheetimage.h"
#include "uilib/testing/wxtestenv.h"

namespace printqueue_window_test {

namespace {

// Wider than high, which makes a landscape page; the sheet pages are stretched to these pixels.
constexpr int kPageWidth = 300;
constexpr int kPageHeight = 200;

// Prints on a bitmap of a landscape page, or fails as it is told.
class BitmapSink : public VPageSink {
public:
    // The thread and title are recorded before the outcome is checked, so refused attempts still
    // count in titles and threads. The tests count calls that way.
    VPrintOutcome Print(wxPrintout& printout) override
    {
        threads.push_back(std::this_thread::get_id());
        titles.push_back(printout.GetTitle().ToStdWstring());
        if (outcome != VPrintOutcome::Printed)
            return outcome;
        wxBitmap page(kPageWidth, kPageHeight);
        wxMemoryDC dc(page);
        // A black background shows any part of the page the printout left uncovered.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        printout.SetDC(&dc);
        printout.SetPageSizePixels(kPageWidth, kPageHeight);
        const bool printed = printout.OnPrintPage(1);
        // The printout is detached before the local DC goes away, so it holds no dangling pointer.
        printout.SetDC(nullptr);
        // The bitmap is deselected from the memory DC before ConvertToImage reads it.
        dc.SelectObject(wxNullBitmap);
        if (printed)
            pages.push_back(page.ConvertToImage());
        return printed ? VPrintOutcome::Printed : VPrintOutcome::Failed;
    }

    VPrintOutcome outcome = VPrintOutcome::Printed;
    std::vector<wxImage> pages;
    std::vector<std::wstring> titles;
    std::vector<std::thread::id> threads;
};

// A sheet page of two colours, left half red, right half blue.
VSheetPagePtr Sheet(int width = 40, int height = 20)
{
    VRGBImage image(width, height);
    uint8_t* p = image.GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3) {
            // With the default width 40, columns 0 to 19 get red 200 and blue 0, and columns 20 to
            // 39 get red 0 and blue 220. Green is 30 everywhere.
            p[0] = x < width / 2 ? 200 : 0;
            p[1] = 30;
            p[2] = x < width / 2 ? 0 : 220;
        }
    return std::make_shared<VSheetImage>(std::move(image));
}

class PrintQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(wxtestenv::Frame(), nullptr);
        auto sink = std::make_unique<BitmapSink>();
        sink_ = sink.get();
        queue_ = std::make_unique<VPrintQueue>(kSheetDocumentName, std::move(sink));
    }

    testing_support::ScopedOptions options_;
    testing_support::LogCapture log_;
    BitmapSink* sink_ = nullptr;
    std::unique_ptr<VPrintQueue> queue_;
};

}  // namespace

TEST_F(PrintQueueTest, EmptyPageIsAPrintErrorAndNothingIsPrinted)
{
    queue_->Put(nullptr);
    // Neither a null page nor an empty image reaches the sink. Each one logs the print error on
    // its own, which makes two.
    queue_->Put(std::make_shared<VSheetImage>(VRGBImage()));
    queue_->PrintWaiting();
    EXPECT_TRUE(sink_->titles.empty());
    EXPECT_EQ(log_.Count(VLOG_ERROR, kPrintErrorText), 2u);
}

TEST_F(PrintQueueTest, PageFillsTheLandscapePageUnderTheDocumentName)
{
    testing_support::SetDetectOption(L"FORCE_GREYSCALE_PRINTING", L"Нет");
    queue_->Put(Sheet());
    queue_->PrintWaiting();
    ASSERT_EQ(sink_->pages.size(), 1u);
    EXPECT_EQ(sink_->titles[0], L"Путеизмерительная лента");
    const wxImage& page = sink_->pages[0];
    // Stretched over the whole page: no black of the page is left, the
    // colours kept, the halves where they were.
    for (int x : {0, kPageWidth / 4, kPageWidth / 2 - 2, kPageWidth - 1})
        for (int y : {0, kPageHeight / 2, kPageHeight - 1}) {
            // The x samples include 148 (kPageWidth / 2 - 2) so the check stays just left of the
            // seam at 150 after stretching 40 columns to 300.
            const bool left = x < kPageWidth / 2;
            EXPECT_EQ(page.GetRed(x, y), left ? 200 : 0) << x << "," << y;
            EXPECT_EQ(page.GetBlue(x, y), left ? 0 : 220) << x << "," << y;
        }
}

TEST_F(PrintQueueTest, GreyWhenTheDecodingModesSaySo)
{
    testing_support::SetDetectOption(L"FORCE_GREYSCALE_PRINTING", L"Да");
    queue_->Put(Sheet());
    queue_->PrintWaiting();
    ASSERT_EQ(sink_->pages.size(), 1u);
    const wxImage& page = sink_->pages[0];
    for (int x : {10, kPageWidth - 10}) {
        // Greyscale means equal red, green and blue.
        EXPECT_EQ(page.GetRed(x, 50), page.GetGreen(x, 50));
        EXPECT_EQ(page.GetGreen(x, 50), page.GetBlue(x, 50));
    }
    // The two halves still print as different grey levels.
    EXPECT_NE(page.GetRed(10, 50), page.GetRed(kPageWidth - 10, 50));
}

TEST_F(PrintQueueTest, FailingPrintsAreLoggedOncePerRideAndTheNextPageIsTaken)
{
    sink_->outcome = VPrintOutcome::Failed;
    queue_->Put(Sheet());
    queue_->PrintWaiting();
    queue_->Put(Sheet());
    queue_->PrintWaiting();
    // Both pages reached the sink, but only the first failure was logged. NewRide then resets
    // that, and the next page prints.
    EXPECT_EQ(sink_->titles.size(), 2u);
    EXPECT_EQ(log_.Count(VLOG_ERROR, kPrintErrorText), 1u);
    queue_->NewRide();
    sink_->outcome = VPrintOutcome::Printed;
    queue_->Put(Sheet());
    queue_->PrintWaiting();
    EXPECT_EQ(sink_->pages.size(), 1u);
}

TEST_F(PrintQueueTest, WithoutAPrinterEveryPageIsDroppedAtOnce)
{
    // With no printer, the first page is tried and every waiting page is dropped without calling
    // the sink. Later pages are dropped too, and the error is logged once.
    sink_->outcome = VPrintOutcome::NoPrinter;
    queue_->Put(Sheet());
    queue_->Put(Sheet());
    queue_->PrintWaiting();
    EXPECT_EQ(sink_->titles.size(), 1u);
    for (int i = 0; i < 3; ++i)
        queue_->Put(Sheet());
    queue_->PrintWaiting();
    EXPECT_EQ(sink_->titles.size(), 1u);
    EXPECT_EQ(log_.Count(VLOG_ERROR, kPrintErrorText), 1u);
}

TEST_F(PrintQueueTest, PagesPutByTheRideThreadArePrintedOnTheWindowsThread)
{
    // Put only hands pages over; nothing prints on this thread.
    std::thread ride([this] {
        queue_->Put(Sheet());
        queue_->Put(Sheet());
        // Beyond the room of the hand-over.
        queue_->Put(Sheet());
    });
    ride.join();
    EXPECT_TRUE(sink_->threads.empty());
    // The hand-over keeps two pages; the third is refused with one print error.
    EXPECT_EQ(queue_->GetHandOver().GetWaiting(), 2u);
    EXPECT_EQ(log_.Count(VLOG_ERROR, kPrintErrorText), 1u);
    queue_->PrintWaiting();
    ASSERT_EQ(sink_->threads.size(), 2u);
    // PrintWaiting printed both pages on the calling thread, which stands for the window's thread.
    for (const std::thread::id& id : sink_->threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace printqueue_window_test
