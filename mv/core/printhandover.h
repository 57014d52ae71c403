#pragma once

// The hand-over of the kilometre sheets' pages from the ride thread to the
// window's thread, which prints them: the ride thread only puts the page's
// shared pointer in (the pixels are not copied, and no window object is
// made on that thread); the window's timer takes them out. It holds at most
// a few pages: a page beyond them is dropped with "Ошибка печати", and once
// the printer is known to be missing every page is dropped at once, with one
// "Ошибка печати" per ride.
//
// Threads: Put on the ride thread, the rest on the window's thread; every
// member takes the one lock for a moment.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "calclib/ride/sheetaccess.h"

inline constexpr const wchar_t* kPrintErrorText = L"Ошибка печати";
inline constexpr std::size_t kPrintHandOverPages = 2;

class VPrintHandOver {
public:
    explicit VPrintHandOver(std::size_t capacity = kPrintHandOverPages) : capacity_(capacity) {}

    // True when the page was taken for printing; a dropped page is logged.
    bool Put(VSheetPagePtr page);
    // The pages waiting, oldest first.
    std::vector<VSheetPagePtr> TakeAll();
    // A print failed for want of a printer: what waits and what comes is
    // dropped, logged once until the next ride.
    void SetNoPrinter();
    // A print failed: logged once until the next ride; the next page is
    // taken as before.
    void ReportFailure();
    // A new ride: the printer is tried again.
    void NewRide();
    std::size_t GetWaiting() const;

private:
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<VSheetPagePtr> pages_;
    bool noPrinter_ = false;
    bool noPrinterLogged_ = false;
    bool failureLogged_ = false;
};
