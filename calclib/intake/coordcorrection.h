#pragma once

// The correction of the measured absolute coordinate by coordinate markers.
// Each measured marker (a kilometre post, a curve end, a sleeper tag, a GNSS
// point recognised in the measurements) is bound to the matching a-priori
// marker; the pairs (measured coordinate, measured minus a-priori) form a
// window through which a resistant line is fitted, and that line, its jump
// at each change decaying over about a kilometre, is subtracted from every
// later coordinate.
//
// Errors: GetMessage past the count throws std::out_of_range; binding never
// throws on data (a window too small for a line keeps the correction).
// Threads: the process-wide Instance is changed by the ride thread and read
// by the window's on-line graphs: every access, read or write, holds
// CoordCorrectionMutex(). The class itself takes no lock. A recorded ride's
// own object belongs to one thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/markerlist.h"

class VAprinfo;
class VDetectOptions;

// The mutex of the process-wide VCoordCorrection.
std::mutex& CoordCorrectionMutex();

class VCoordCorrection {
public:
    // No limit on the window (compared unsigned).
    static constexpr uint64_t kNoLimit = UINT64_MAX;

    VCoordCorrection() = default;
    VCoordCorrection(const VCoordCorrection&) = default;
    VCoordCorrection& operator=(const VCoordCorrection&) = default;

    // The process-wide object, made on first use.
    static VCoordCorrection& Instance();

    // Stores the limits, empties every sequence and the used set, then takes
    // copies of the passport markers and of the database markers of the
    // a-priori data, searched in that order. The step stays.
    void Init(const VAprinfo& aprinfo, uint64_t minimum, uint64_t maximum);
    // The same with the a-priori lists given, searched in their order, on a
    // way of the length given (none: of any length).
    void Init(std::deque<VMarkerList> lists, uint64_t minimum, uint64_t maximum,
              double wayLength = std::numeric_limits<double>::infinity());
    // Empties every sequence and the used set (the a-priori lists too); the
    // limits and the step stay.
    void Clear();

    // Binds one measured marker: finds the a-priori marker it matches (its
    // coordinate first corrected by the correction in force), adds the pair
    // to the window and, by the options NO_ALL_MARKERS and
    // NO_CORRECTION_DELAY (the ride's), a new correction line. A pair whose
    // correction is larger than the way's length (Init with the a-priori
    // data) is refused with a log line.
    void BindMarkers(const VMarker& measured, const VDetectOptions& options);

    // At least one correction line exists.
    bool HasBindings() const { return !corrections_.empty(); }
    // The newest line at x less its jump decayed by the distance from where it
    // was added; 0 without lines.
    double GetCorrection(double x) const;
    // x less the correction; x itself without lines.
    double Correct(double x) const;
    // With more than 8 points in the window: one line through all of them,
    // without a jump.
    void FinishFit();

    // Mean slope of the lines in metres per kilometre; 0 without lines.
    double GetMeanError() const;
    // (1000 - mean slope × 1000) / 1000; 1 without lines.
    double GetWheelFactor() const;

    // The binding messages, oldest first: (coordinate, "Привязка Км: 3 м").
    size_t GetMessageCount() const { return messages_.size(); }
    std::pair<double, std::wstring> GetMessage(size_t i) const;

    uint64_t GetMinimum() const { return minimum_; }
    uint64_t GetMaximum() const { return maximum_; }
    size_t GetLineCount() const { return corrections_.size(); }
    const std::deque<point_t>& GetWindow() const { return window_; }
    double GetStep() const { return step_; }
    double GetStepCoord() const { return stepCoord_; }

private:
    struct ByCoord {
        bool operator()(const VMarker& a, const VMarker& b) const { return a.abscoord < b.abscoord; }
    };

    // The way's length, when it is a positive number.
    void SetWayLength(double length);
    // The first a-priori marker that matches, list by list; null when none.
    const VMarker* FindMatch(const VMarker& measured) const;

    uint64_t minimum_ = 18;
    uint64_t maximum_ = kNoLimit;
    std::deque<VMarkerList> apriori_;
    std::set<VMarker, ByCoord> used_;
    std::deque<point_t> window_;
    std::deque<line_t> corrections_;
    std::deque<std::pair<double, std::wstring>> messages_;
    double step_ = 0.0;
    double stepCoord_ = 0.0;
    // The length of the way of the a-priori data (infinite when not known):
    // a binding that would move the ride by more is refused.
    double wayLength_ = std::numeric_limits<double>::infinity();
};

// A coordinate correction and the mutex that every access to it holds: the
// one a ride's binder corrects by and the window's graphs read.
struct VCoordCorrectionAccess {
    VCoordCorrection* correction = nullptr;
    std::mutex* mutex = nullptr;
};

// The process-wide correction (VCoordCorrection::Instance) and
// CoordCorrectionMutex(): what a ride started by the program binds through.
VCoordCorrectionAccess ProcessCoordCorrection();

// For tests: while the guard lives the process-wide correction is a fresh
// one; when it ends the one before is put back.
class VScopedCoordCorrection {
public:
    VScopedCoordCorrection();
    ~VScopedCoordCorrection();
    VScopedCoordCorrection(const VScopedCoordCorrection&) = delete;
    VScopedCoordCorrection& operator=(const VScopedCoordCorrection&) = delete;

private:
    VCoordCorrection saved_;
};
