/*
 * Checks VPrintHandOver, which holds at most two pages waiting for the printer. It logs
 * kPrintErrorText when it drops a page, gets an empty page, has no printer, or is told a print
 * failed. Dropped pages are logged on every put, while the no-printer and print-failure reports
 * are logged once per ride until NewRide resets them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "mv/core/printhandover.h"

namespace printhandover_test {

namespace {

VSheetPagePtr Page() { return std::make_shared<VSheetPage>(); }

}  // namespace

TEST(PrintHandOverTest, HoldsTwoPagesAndDropsTheThird)
{
    testing_support::LogCapture log;
    VPrintHandOver handOver;
    const VSheetPagePtr first = Page();
    EXPECT_TRUE(handOver.Put(first));
    EXPECT_TRUE(handOver.Put(Page()));
    EXPECT_EQ(log.Count(VLOG_ERROR, kPrintErrorText), 0u);
    // The third waiting page is refused, and each page refused this way logs one error.
    EXPECT_FALSE(handOver.Put(Page()));
    EXPECT_EQ(log.Count(VLOG_ERROR, kPrintErrorText), 1u);
    const std::vector<VSheetPagePtr> pages = handOver.TakeAll();
    ASSERT_EQ(pages.size(), 2u);
    // The page itself, not a copy.
    EXPECT_EQ(pages[0], first);
    EXPECT_EQ(handOver.GetWaiting(), 0u);
    // TakeAll frees both places, so a new page is taken.
    EXPECT_TRUE(handOver.Put(Page()));
}

TEST(PrintHandOverTest, EmptyPageIsAPrintError)
{
    testing_support::LogCapture log;
    VPrintHandOver handOver;
    EXPECT_FALSE(handOver.Put(nullptr));
    EXPECT_EQ(log.Count(VLOG_ERROR, kPrintErrorText), 1u);
    EXPECT_EQ(handOver.GetWaiting(), 0u);
}

TEST(PrintHandOverTest, WithoutAPrinterEveryPageIsDroppedAndLoggedOncePerRide)
{
    testing_support::LogCapture log;
    VPrintHandOver handOver;
    handOver.Put(Page());
    // SetNoPrinter discards the page already waiting. Later puts are refused, but the error is
    // logged only once in this ride.
    handOver.SetNoPrinter();
    EXPECT_EQ(handOver.GetWaiting(), 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(handOver.Put(Page()));
    handOver.SetNoPrinter();
    EXPECT_EQ(log.Count(VLOG_ERROR, kPrintErrorText), 1u);
    // NewRide clears the no-printer state: pages are taken again, and another SetNoPrinter logs a
    // second error.
    handOver.NewRide();
    EXPECT_TRUE(handOver.Put(Page()));
    handOver.SetNoPrinter();
    EXPECT_EQ(log.Count(VLOG_ERROR, kPrintErrorText), 2u);
}

TEST(PrintHandOverTest, FailedPrintsAreLoggedOncePerRideAndTheNextPageIsTaken)
{
    testing_support::LogCapture log;
    VPrintHandOver handOver;
    // A reported failure does not block the next page; repeated failures in one ride log once.
    handOver.ReportFailure();
    EXPECT_TRUE(handOver.Put(Page()));
    handOver.ReportFailure();
    EXPECT_EQ(log.Count(VLOG_ERROR, kPrintErrorText), 1u);
    handOver.NewRide();
    handOver.ReportFailure();
    EXPECT_EQ(log.Count(VLOG_ERROR, kPrintErrorText), 2u);
}

}  // namespace printhandover_test
