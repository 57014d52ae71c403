/*
 * Writes the coordinate-correction summary at the end of a ride and then clears the correction.
 * The figures are copied into a local value under the mutex, so the log records are written after
 * the lock is released.
 */
#include "calclib/oversteps/coordcorrectionsummary.h"

#include <mutex>
#include <optional>
#include <string>

#include "baselib/log.h"
#include "baselib/textformat.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/oversteps/stagereports.h"

namespace {

struct Figures {
    double meanError;
    double startError;
    // The start error is kept as the negated correction at coordinate 0.
    double wheelFactor;
};

void WriteInfo(const wchar_t* pattern, double value)
{
    VLog::Instance().Write(VLogRecord(FormatText(pattern, {value}), VLOG_INFO));
}

}  // namespace

void WriteCoordCorrectorEnd(bool outputHeld) noexcept
{
    try {
        // Stays empty without bindings, so no summary record is written.
        std::optional<Figures> figures;
        {
            std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
            const VCoordCorrection& correction = VCoordCorrection::Instance();
            if (correction.HasBindings())
                figures = Figures{correction.GetMeanError(), -correction.Correct(0), correction.GetWheelFactor()};
        }
        if (figures) {
            WriteInfo(L"Ошибка координаты: %f м/км", figures->meanError);
            WriteInfo(L"Ошибка старта: %f", figures->startError);
            WriteInfo(L"Коэффициент поправки диаметра колеса: %f", figures->wheelFactor);
        }
    } catch (...) {
        // A summary that cannot be written is lost; the clearing below still runs.
    }
    // Runs outside both try blocks, whatever became of the summary.
    ReportStageUnprocessed(L"VCoordCorrector", outputHeld);
    // The clearing has its own try block, so a failure there still leaves the function without
    // throwing.
    try {
        std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
        VCoordCorrection::Instance().Clear();
    } catch (...) {
        // Locking a standard mutex fails only on a system error.
    }
}
