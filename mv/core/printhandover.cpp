/*
 * Passes sheet pages from one thread to another under a single mutex. Put queues a page while the
 * queue is below capacity, and TakeAll drains the queue in insertion order. SetNoPrinter empties
 * the queue and refuses later pages until NewRide, which also rearms the one-shot error logs. Each
 * method decides under the lock whether to log, and writes the log line only after the lock is
 * released.
 */
#include "mv/core/printhandover.h"

#include "baselib/log.h"

namespace {

void LogPrintError() { VLog::Instance().Write(VLogRecord(kPrintErrorText, VLOG_ERROR)); }

}  // namespace

bool VPrintHandOver::Put(VSheetPagePtr page)
{
    bool log = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (noPrinter_) {
            // While no printer is known, a dropped page stays silent once the missing printer has
            // already been logged.
            log = !noPrinterLogged_;
            noPrinterLogged_ = true;
        } else if (page && pages_.size() < capacity_) {
            pages_.push_back(std::move(page));
            return true;
        } else {
            // A null page or a full queue logs on every drop, with no once-per-ride limit.
            log = true;
        }
    }
    // The log write happens outside the critical section, so the other thread never waits on it.
    if (log)
        LogPrintError();
    return false;
}

std::vector<VSheetPagePtr> VPrintHandOver::TakeAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<VSheetPagePtr> pages(pages_.begin(), pages_.end());
    pages_.clear();
    return pages;
}

void VPrintHandOver::SetNoPrinter()
{
    bool log = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_.clear();
        noPrinter_ = true;
        log = !noPrinterLogged_;
        noPrinterLogged_ = true;
    }
    if (log)
        LogPrintError();
}

void VPrintHandOver::ReportFailure()
{
    bool log = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log = !failureLogged_;
        failureLogged_ = true;
    }
    if (log)
        LogPrintError();
}

void VPrintHandOver::NewRide()
{
    std::lock_guard<std::mutex> lock(mutex_);
    noPrinter_ = false;
    noPrinterLogged_ = false;
    failureLogged_ = false;
}

std::size_t VPrintHandOver::GetWaiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pages_.size();
}
