/*
 * Writes the end-of-ride summaries of a few stages to the program log, each at a fixed level, and
 * writes a ride's three workbooks one after another. Write is the only route to the log and drops
 * any exception it meets. Where the formatting of numbers is wrapped in a try, a failure logs a
 * short error record instead of the summary.
 */
#include "calclib/oversteps/stagesummaries.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/textformat.h"

namespace {

void Write(std::wstring text, int level) noexcept
{
    try {
        VLog::Instance().Write(VLogRecord(std::move(text), level));
    } catch (...) {
        // The log is the last resort: nothing is left to tell.
    }
}

std::wstring Fixed(const wchar_t* pattern, double value) { return FormatText(pattern, {value}); }

}  // namespace

void VCoordStepStats::AddStep(double step)
{
    // The field defaults (lowest for the maximum, largest for the minimum) make the first step set
    // both extremes. After steps 2.0 and 0.5: max 2.0, min 0.5, sum 2.5, count 2.
    maxStep = std::max(maxStep, step);
    minStep = std::min(minStep, step);
    ++count;
    sum += step;
}

void WriteVerificationSummary(const VCoordStepStats& stats) noexcept
{
    try {
        Write(L"Оценка качества привязки координат.", VLOG_DEBUG);
        Write(Fixed(L"Корреляция: %f", stats.correlation.GetCoefficient()), VLOG_DEBUG);
        Write(Fixed(L"Максимальный шаг координаты: %f", stats.maxStep), VLOG_DEBUG);
        Write(Fixed(L"Минимальный шаг координаты: %f", stats.minStep), VLOG_DEBUG);
        // With no step, count is 0 and 0.0 / 0.0 gives NaN, which is printed rather than trapped.
        Write(Fixed(L"Средний шаг координаты: %f", stats.sum / static_cast<double>(stats.count)), VLOG_DEBUG);
    } catch (const std::exception&) {
        Write(L"Оценка качества привязки координат: сводка не записана", VLOG_ERROR);
    }
}

void WriteTimeStampSummary(uint64_t frames, uint64_t computerErrors, uint64_t gnssErrors) noexcept
{
    // With no frames nothing is written, which also keeps the divisions below from dividing by
    // zero.
    if (frames == 0)
        return;
    if (computerErrors > 0)
        Write(L"Ошибки отметок времени ПЭВМ-1: " + std::to_wstring(computerErrors * 100 / frames) + L"%", VLOG_WARN);
    if (gnssErrors > 0)
        Write(L"Ошибки отметок времени GPS: " + std::to_wstring(gnssErrors * 100 / frames) + L"%", VLOG_WARN);
}

void WriteJointPhasingSummary(const std::array<VRunningStats, 12>& channels) noexcept
{
    Write(L"Фазировка стыков:", VLOG_DEBUG);
    try {
        for (const VRunningStats& channel : channels) {
            const uint64_t n = channel.GetCount();
            // An empty channel prints 0 for both the mean and the spread instead of dividing by
            // zero.
            const double mean = n ? channel.GetSum() / static_cast<double>(n) : 0.0;
            const double spread = n ? std::sqrt(channel.GetVariance() / static_cast<double>(n)) : 0.0;
            VLogStream(VLOG_DEBUG) << n << L" " << mean << L" " << spread;
        }
    } catch (...) {
        Write(L"Фазировка стыков: сводка не записана", VLOG_ERROR);
    }
}

void WriteRideWorkbooks(VOverstepWorkbookWriter& writer) noexcept
{
    using Step = void (VOverstepWorkbookWriter::*)();
    // Member-function pointers run the three workbooks in a fixed order, each in its own try, so a
    // failure in one still lets the next be written.
    for (Step step : {&VOverstepWorkbookWriter::WriteOverstepsWorkbook, &VOverstepWorkbookWriter::WriteControlWorkbook,
                      &VOverstepWorkbookWriter::WriteKmWorkbook}) {
        try {
            (writer.*step)();
        } catch (const std::exception& e) {
            // Converting the message or joining the text may itself throw; the inner catch then
            // logs the text without the message.
            try {
                Write(L"Не удалось записать отчёт XLSX: " + Utf8ToWString(e.what()), VLOG_ERROR);
            } catch (...) {
                Write(L"Не удалось записать отчёт XLSX", VLOG_ERROR);
            }
        } catch (...) {
            Write(L"Не удалось записать отчёт XLSX", VLOG_ERROR);
        }
    }
}
