#pragma once

// A zero line: the ideal shape of a curve's level (cant, mm) or plan
// curvature along the track, a polyline of break points whose x is the
// absolute coordinate in metres. Lines built from curve records (and the
// default line) keep their break points in ascending x between two sentinels,
// (-DBL_MAX, 0) and (+DBL_MAX, 0); each curve is a run 0, h1, h1, ..., hk,
// hk, 0. The line also keeps two repositories of passport point lists from
// which a line is fitted for a curve stretch.
//
// Queries by coordinate allocate nothing and change none of the line's
// values, so several threads may query a line nobody modifies. They come in
// rising coordinate nearly always, so the line remembers the break point the
// last one found and tries it and the next before halving; the remembered
// index is one atomic word, only ever a guess that is checked, so threads
// sharing a line cost each other a search at most and the answers never
// depend on the order of the queries.
// Only GetTag with an index past the break points throws (std::out_of_range).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baselib/interval.h"
#include "baselib/mathlib.h"

class VAprinfoLevelCurve;
class VAprinfoPlanCurve;
class VAprinfoWidthRecord;
class VZeroLineTraits;
struct VZeroLineSwitches;
class VSpeeds;
class VBaseDataFile;
class VDataBlock;

using VPointList = std::deque<point_t>;

// The candidate fits of a curve stretch.
enum VZeroLineSource : int {
    AutoMarking = 1,
    MainRepository = 2,
    AdditionalRepository = 3,
};

// Break points of a fit and its value.
using VZeroLineVariant = std::pair<VPointList, double>;
// Results by source, in key order.
using VZeroLineVariants = std::map<int, VZeroLineVariant>;

// Brings passport points (sorted by x) onto the stretch between the first and
// last marking points: points within it stay; a list shorter than the stretch
// is shifted so that its nearer end meets the stretch's; a longer one is
// mapped linearly onto the stretch.
void AlignToStretch(VPointList& start, const VPointList& marking);
// "aвторазметка" (a Latin a), "основной репозиторий", "дополнительный
// репозиторий".
const std::wstring& GetZeroLineSourceName(int source);

// The two break points around a coordinate.
struct VZeroLineLocation {
    bool located = false;
    size_t left = 0;
    size_t right = 0;
};

class VZeroLine {
public:
    // The two sentinels, constant 0, base traits.
    VZeroLine();
    // The points exactly as given: no sentinels, no sorting; no traits.
    explicit VZeroLine(const VPointList& points);
    // The marks of the curves whose flag is set. direct: they become the break
    // points, sorted by x between the sentinels; otherwise each curve's marks
    // go to the main repository and the line keeps only the sentinels.
    VZeroLine(const std::vector<VAprinfoLevelCurve>& levelCurves, bool direct);
    // As above with the plan values turned into versines of the measuring
    // chord (divided by 1.4017381553125878).
    VZeroLine(const std::vector<VAprinfoPlanCurve>& planCurves, bool direct);
    // Sentinels; the plan marks go to the main repository.
    VZeroLine(const std::vector<VAprinfoPlanCurve>& planCurves, std::shared_ptr<VZeroLineTraits> traits);
    // Sentinels; level marks to the main, plan marks to the additional
    // repository.
    VZeroLine(const std::vector<VAprinfoLevelCurve>& levelCurves, const std::vector<VAprinfoPlanCurve>& planCurves,
              std::shared_ptr<VZeroLineTraits> traits);
    // One point (start coordinate, startField) per record and a closing point
    // (the last record's end, endField); no sentinels. Answers the constant
    // outside its points.
    VZeroLine(const std::vector<VAprinfoWidthRecord>& records, double constant,
              float VAprinfoWidthRecord::*startField, float VAprinfoWidthRecord::*endField);

    // Appends a copy of the list, without the points nearly equal to the one
    // before them.
    void AddToMainRepository(const VPointList& points);
    void AddToAdditionalRepository(const VPointList& points);
    // Frames the break points with (-DBL_MAX, 0) and (+DBL_MAX, 0).
    void AddSentinels();

    // Not located on an empty line or outside the first and last x. Otherwise
    // right is the first point whose x is not below x and left the one before
    // it (right itself at the first point): a coordinate on a break point
    // belongs to the segment that ends there.
    VZeroLineLocation Locate(double x) const;
    // On the segment between adjacent, differing neighbours the line's value;
    // elsewhere the constant.
    double GetValue(double x) const;
    // 1 when a neighbour is above 0, else -1 when one is below, else 0.
    int GetSign(double x) const;
    // 0 not located, 1 straight, 2 transition next to a straight, 3 circular
    // part, 4 transition between two curve parts; |y| <= 1 counts as straight.
    int GetElementKind(double x) const;
    double GetMaxAbsValue(double x) const;
    double GetMinAbsValue(double x) const;
    // The neighbour with the larger |y| (the left one on a tie).
    point_t GetMaxAbsPoint(double x) const;
    line_t GetSegmentLine(double x) const;
    // Closed [left x, right x]; open (0, 0) when not located.
    VInterval GetSegmentRange(double x) const;
    double GetSegmentLength(double x) const;
    int64_t CountBreakPoints(const VInterval& interval) const;
    // A break point in the interval has the sign (-1, 0, 1) of its y.
    bool HasSignInRange(const VInterval& interval, int sign) const;
    // More than the two sentinels.
    bool HasBreakPoints() const { return breakPoints_.size() > 2; }
    // One list per curve, each from the zero point that starts it to the one
    // that ends it; curves sharing their joining zero stay in one list.
    std::deque<VPointList> SplitIntoCurves() const;
    // The tag kept for the exact x of break point index; 0 when none.
    int32_t GetTag(size_t index) const;
    void SetTag(double x, int32_t tag) { tags_[x] = tag; }

    // ---- Fitting a curve stretch. The inputs: marking points (where the
    // automatic marking starts and the stretch's range for the repositories),
    // measured points (what the fits follow), direction pairs (x, curve side
    // -1/0/1 per measurement record), check points (curvature of the
    // stretch), the minimum transition and circular lengths of the automatic
    // variant, the permitted speeds, the switch flag (a switch lies on the
    // stretch). The variants only read the line, so they may run at once.

    // [min, max] of the first and last x of the measured points.
    static VInterval GetFitRange(const VPointList& measured);
    VZeroLineVariant FitAutomaticMarking(const VPointList& marking, const VPointList& measured,
                                         const VPointList& directionPairs, const VPointList& checkPoints,
                                         const std::pair<double, double>& lengths, const VSpeeds& speeds,
                                         bool switchFlag) const;
    VZeroLineVariant FitRepository(const VPointList& marking, const VPointList& measured,
                                   const VPointList& directionPairs, const VPointList& checkPoints,
                                   const VSpeeds& speeds, bool switchFlag, bool additional) const;
    // The automatic marking with the points of the wrong side (when side is
    // not 0) put to 0.
    VPointList MarkAutomatically(const VPointList& marking, int side) const;
    // The repository lists of the side whose middle lies over the marking
    // points, joined and sorted; empty (and a debug record) unless they make
    // at least 4 points that start and end at 0.
    VPointList SelectRepositoryPoints(const VPointList& marking, int side, bool additional) const;

    // Fits the stretch with up to three variants at once (automatic marking;
    // with the repository flag the main repository, and without the switch
    // flag the additional one), chooses the best and merges it into the break
    // points, each new point tagged with the y of the nearest tag pair.
    // Returns the chosen points; empty, with the line unchanged, when no
    // variant gave any. A variant that fails is logged and left out. Not to be
    // run twice at once on one line.
    VPointList Build(const VPointList& marking, const VPointList& measured, const VPointList& directionPairs,
                     const VPointList& tagPairs, const VPointList& checkPoints,
                     const std::pair<double, double>& lengths, const VSpeeds& speeds, bool switchFlag,
                     bool repositoryFlag);
    // One worker thread per variant, all joined before it returns; results
    // with points, by source.
    VZeroLineVariants RunVariants(const VPointList& marking, const VPointList& measured,
                                  const VPointList& directionPairs, const VPointList& checkPoints,
                                  const std::pair<double, double>& lengths, const VSpeeds& speeds, bool switchFlag,
                                  bool repositoryFlag) const;
    // The smallest fit value after the passport bonus (the smaller source on
    // a tie), applied to the line.
    VPointList ChooseVariant(const VZeroLineVariants& variants, const VPointList& tagPairs, bool switchFlag);
    // Merges the points and tags them.
    void ApplyVariant(const VPointList& points, const VPointList& tagPairs);
    // Puts a curve of at least 4 points next to those in the line: an end
    // that overlaps the line's first or last curve is pulled together with
    // it; then sentinels and ascending x.
    void MergeBreakPoints(const VPointList& points);

    // ---- Stored forms. The block of a parameter holds the break points as
    // 16-byte records (x, y doubles) with the kind as the header's tag value.

    // Writes the block of the parameter's code; the block writer's result.
    bool Save(VBaseDataFile& file, int code) const;
    // Reads the block into a line without break points of its own (a line
    // that has them answers true and reads nothing). False, with the break
    // points untouched, when the file is not open or the block is missing,
    // empty, of another record size or shorter than its records.
    bool Load(VBaseDataFile& file, int code);
    // The break points of a block: the kind from its tag, the points from its
    // records. False (nothing set) for a block Load refuses.
    static bool ReadBlock(const VDataBlock& block, int32_t& kind, VPointList& points);
    // The point file of a ride's working line: (tag, y) doubles per break
    // point, no header. False, and an error record naming the path, when the
    // file cannot be opened, written or closed.
    bool SaveBinary(const std::filesystem::path& path) const;

    int32_t GetKind() const { return kind_; }
    void SetKind(int32_t kind) { kind_ = kind; }
    const VPointList& GetBreakPoints() const { return breakPoints_; }
    void SetBreakPoints(const VPointList& points);
    const std::deque<VPointList>& GetMainRepository() const { return mainRepository_; }
    const std::deque<VPointList>& GetAdditionalRepository() const { return additionalRepository_; }
    double GetConstant() const { return constant_; }
    const std::shared_ptr<VZeroLineTraits>& GetTraits() const { return traits_; }
    // The same rules (the neutral ones for a line without any) with the
    // switches given: a ride's refit reads the ride's switches.
    void SetSwitches(const VZeroLineSwitches& switches);

private:
    // The moves of MergeBreakPoints: the new points as merged (in sorted
    // order), and the line's end points it moved (old x, new x).
    struct MergeResult {
        VPointList merged;
        std::vector<std::pair<double, double>> moved;
    };
    MergeResult Merge(const VPointList& points);
    // The marks of the curves whose flag is set: the break points (direct)
    // or one main-repository list per curve between the sentinels.
    template <class Curve>
    void FromCurves(const std::vector<Curve>& curves, bool plan, bool direct);
    // The traits, or the neutral root for a line without any.
    const VZeroLineTraits& Traits() const;
    // The neighbours are adjacent and not nearly equal.
    bool HasSegment(const VZeroLineLocation& at) const;
    // First break point whose x is not below x: the remembered one or the
    // next where they are that point, else SearchLowerBound.
    size_t LowerBound(double x) const;
    // Break point i is that first point (a searchable line only).
    bool IsLowerBound(size_t i, double x) const;
    // The halving over the break points; remembers what it found.
    size_t SearchLowerBound(double x) const;
    void UpdateOrder();

    // The break point the last search found. Copies start from the first:
    // the guess is checked before it is used, so any start is right.
    struct SearchHint {
        mutable std::atomic<size_t> index{0};
        SearchHint() = default;
        SearchHint(const SearchHint&) {}
        SearchHint& operator=(const SearchHint&)
        {
            index.store(0, std::memory_order_relaxed);
            return *this;
        }
    };

    int32_t kind_ = 2;
    std::deque<VPointList> mainRepository_;
    std::deque<VPointList> additionalRepository_;
    VPointList breakPoints_;
    std::unordered_map<double, int32_t> tags_;
    double constant_ = 0;
    std::shared_ptr<VZeroLineTraits> traits_;
    bool ascending_ = true;  // the interval scans may stop at the interval's end
    // Ascending and no x is NaN: the first point not below a coordinate is
    // then one and the same however it is searched, and a remembered one can
    // be checked against its neighbour.
    bool searchable_ = true;
    // The break points again in one block for the queries by coordinate, and
    // for each one whether it ends a segment (HasSegment: it differs from the
    // one before it by more than nearly); made again with the order.
    std::vector<point_t> points_;
    std::vector<uint8_t> segmentEnds_;
    SearchHint hint_;
};

// The steps of every query by coordinate, here so that each query inlines
// them.

inline bool VZeroLine::IsLowerBound(size_t i, double x) const
{
    return points_[i].x >= x && (i == 0 || points_[i - 1].x < x);
}

inline size_t VZeroLine::LowerBound(double x) const
{
    // The remembered point or the next one answers nearly every query of a
    // ride; on a line out of order only the halving gives the answer the
    // line always gave.
    if (searchable_) {
        const size_t hint = hint_.index.load(std::memory_order_relaxed);
        if (hint < points_.size() && IsLowerBound(hint, x))
            return hint;
        if (hint + 1 < points_.size() && IsLowerBound(hint + 1, x)) {
            hint_.index.store(hint + 1, std::memory_order_relaxed);
            return hint + 1;
        }
    }
    return SearchLowerBound(x);
}

inline VZeroLineLocation VZeroLine::Locate(double x) const
{
    VZeroLineLocation at;
    if (points_.empty() || x < points_.front().x || x > points_.back().x)
        return at;
    const size_t right = LowerBound(x);
    if (right == points_.size())
        return at;  // only on a line out of order
    at.located = true;
    at.right = right;
    at.left = right == 0 ? 0 : right - 1;
    return at;
}

inline bool VZeroLine::HasSegment(const VZeroLineLocation& at) const
{
    return at.located && at.right == at.left + 1 && segmentEnds_[at.right] != 0;
}
