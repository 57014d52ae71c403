/*
 * Finds deviations of track parameters inside a-priori check sections. Each row of
 * kControlSectionFeeds gives a section kind, the parameter read (0 meaning the data set's gauge
 * source), the parameter its accumulator reports, and the mean and deviation record types.
 * Calculate walks the ride once. Points inside a section of a row's kind gather in that row's
 * accumulator, and the row's first point outside hands them to Assess. Assess judges them with
 * AssessControlSection and appends the records. Feed and FeedAt do the same for a single point and
 * code, looking the section up through the track situation.
 */
#include "calclib/dataset/controlsections.h"

#include <map>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideend.h"
#include "calclib/detectors/servicedetectors.h"
#include "vztlib/paramtypes.h"

// Rows of one kind share one section test but fill their own accumulators; e.g. the five gauge
// rows of kind 1 all gather from the same sections.
const std::array<VControlSectionFeed, 17> kControlSectionFeeds{{
    {1, 0, WIDTH, 29, 44},
    {1, WIDTH, WIDTH, 10036, 10037},
    {1, PPR_WIDTH, WIDTH, 10016, 10019},
    {1, WIDTH_FRONT, WIDTH, 10017, 10020},
    {1, WIDTH_BACK, WIDTH, 10018, 10021},
    {0, LEVEL, LEVEL, 30, 45},
    {2, PPR_POD_LEFT, PPR_POD_LEFT, 10051, 10053},
    {3, PPR_POD_RIGHT, PPR_POD_RIGHT, 10052, 10054},
    {6, PPR_IZN_EXT_LEFT, PPR_IZN_EXT_LEFT, 10047, 10049},
    {7, PPR_IZN_EXT_RIGHT, PPR_IZN_EXT_RIGHT, 10048, 10050},
    {4, WEAR_LEFT, WEAR_LEFT, 10055, 10070},
    {4, PPR_IZN_LEFT, PPR_IZN_LEFT, 10057, 10072},
    {5, WEAR_RIGHT, WEAR_RIGHT, 10056, 10071},
    {5, PPR_IZN_RIGHT, PPR_IZN_RIGHT, 10058, 10073},
    {8, BALLAST_ARM_LEFT, BALLAST_ARM_LEFT, 10066, 10068},
    {9, BALLAST_ARM_RIGHT, BALLAST_ARM_RIGHT, 10067, 10069},
    {10, BALLAST_DEPTH_PERCENT, BALLAST_DEPTH_PERCENT, 10074, 10075},
}};

namespace {

// Whether rising coordinates lie in a check section of one kind: the
// a-priori list of the kind walked alongside the points (the answer of
// VAprinfo::IsCheckSection, without a search at every point).
class SectionCursor {
public:
    explicit SectionCursor(const VAprinfoParameter<VAprinfoControlAreaRecord>* list) : list_(list) {}

    bool At(double x)
    {
        // Without an a-priori list of the kind, no point lies in a section.
        if (!list_)
            return false;
        const auto& records = list_->records;
        if (x < last_) {
            // Not rising: start again.
            next_ = 0;
        }
        last_ = x;
        // While the coordinates rise, next_ only moves forward, so the records are walked once
        // over the ride; records ending before x are passed over.
        while (next_ < records.size() && records[next_].end < x)
            ++next_;
        // From next_ on, the first record that begins at or before x and ends after x decides; the
        // scan stops at the first record that begins after x. E.g. with [100, 200) and [200, 300)
        // at x = 200, the first record is kept but fails x < 200, and the second answers.
        for (size_t k = next_; k < records.size() && records[k].base <= x; ++k)
            if (x < records[k].end)
                return records[k].isThere;
        return false;
    }

private:
    const VAprinfoParameter<VAprinfoControlAreaRecord>* list_;
    size_t next_ = 0;
    double last_ = 0;
};

}  // namespace

VControlSectionOversteps::VControlSectionOversteps(std::shared_ptr<const VDetectOptions> options, bool forceSko)
    : options_(std::move(options)), forceSko_(forceSko)
{
}

bool VControlSectionOversteps::Calculate(VDataSet& ds)
{
    // Each call starts from an empty result.
    oversteps_.clear();
    std::array<VControlSectionAccumulator, kControlSectionFeeds.size()> accumulators;
    std::array<int32_t, kControlSectionFeeds.size()> codes{};
    const int32_t width = ds.GetWidthSourceCode();
    for (size_t k = 0; k < kControlSectionFeeds.size(); ++k) {
        const VControlSectionFeed& row = kControlSectionFeeds[k];
        accumulators[k].parameterCode = row.accumulatorParameter;
        accumulators[k].meanType = row.meanType;
        accumulators[k].deviationType = row.deviationType;
        codes[k] = row.parameter == 0 ? width : row.parameter;
    }
    const VTrackSituation& situation = ds.GetSituation();
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const uint64_t n = abs.GetCount();
    // Only the rows whose parameter is loaded take part; each kind is
    // looked up once a point.
    std::vector<size_t> rows;
    std::map<int, SectionCursor> cursors;
    const VAprinfo& aprinfo = ds.GetAprinfo();
    for (size_t k = 0; k < kControlSectionFeeds.size(); ++k) {
        if (!ds.IsLoaded(codes[k]))
            continue;
        rows.push_back(k);
        const int kind = kControlSectionFeeds[k].kind;
        const auto found = aprinfo.checkSections.find(kind);
        // emplace keeps the first cursor of a kind, so all rows of that kind share it.
        cursors.emplace(kind, SectionCursor(found == aprinfo.checkSections.end() ? nullptr : &found->second));
    }
    std::array<const VParameter*, kControlSectionFeeds.size()> parameters{};
    for (const size_t k : rows)
        parameters[k] = &ds.GetParameter(codes[k]);
    // The section state per kind, indexed by kind modulo 16; the table's kinds 0 to 10 each have a
    // slot of their own.
    std::array<bool, 16> inSection{};
    // With no loaded row the walk is skipped. Every cursor advances at every point, so each one
    // sees the coordinates in order.
    for (uint64_t i = 0; i < n && !rows.empty(); ++i) {
        const double x = abs.GetItem(i);
        for (auto& [kind, cursor] : cursors)
            inSection[static_cast<size_t>(kind) % inSection.size()] = cursor.At(x);
        // The rows of one point differ only in the value and its corrupt
        // flag: the rest of the point (counters, position, time) is read
        // once for all of them.
        bool shared = false;
        VPoint point;
        for (const size_t k : rows) {
            VControlSectionAccumulator& accumulator = accumulators[k];
            if (!inSection[static_cast<size_t>(kControlSectionFeeds[k].kind) % inSection.size()]) {
                // A row outside its section closes its run: the points gathered so far are judged.
                // With none gathered, Assess does nothing.
                Assess(situation, accumulator);
                continue;
            }
            if (!shared) {
                point = ds.GetPoint(codes[k], i);
                shared = true;
            } else {
                point.value = parameters[k]->GetItem(i);
                point.corrupt = parameters[k]->GetCorrupt(i);
            }
            accumulator.points.push_back(point);
        }
    }
    // A section measured to the last point of the ride is judged like any other.
    CloseAtRideEnd([&] {
        for (VControlSectionAccumulator& accumulator : accumulators)
            Assess(situation, accumulator);
    });
    // Set even when no row's parameter was loaded; the result is then empty.
    loaded_ = true;
    return true;
}

void VControlSectionOversteps::Feed(int kind, int32_t code, uint64_t i, VDataSet& ds,
                                    const VTrackSituation& situation, VControlSectionAccumulator& accumulator)
{
    if (!ds.IsLoaded(code))
        return;
    // Unlike Calculate, this looks the section up through the track situation on every call.
    FeedAt(situation.IsCheckSection(kind, ds.GetAbsCoord().GetItem(i)), code, i, ds, situation, accumulator);
}

void VControlSectionOversteps::FeedAt(bool inSection, int32_t code, uint64_t i, VDataSet& ds,
                                      const VTrackSituation& situation, VControlSectionAccumulator& accumulator)
{
    if (inSection)
        accumulator.points.push_back(ds.GetPoint(code, i));
    else
        Assess(situation, accumulator);
}

void VControlSectionOversteps::Assess(const VTrackSituation& situation, VControlSectionAccumulator& accumulator)
{
    if (accumulator.points.empty())
        return;
    // The points are swapped out first, so the accumulator is empty for the next section. The
    // records are appended in the order AssessControlSection returns them.
    std::deque<VPoint> points;
    points.swap(accumulator.points);
    for (VOverstepPtr& record : AssessControlSection(std::move(points), situation, accumulator.parameterCode,
                                                     accumulator.meanType, accumulator.deviationType, options_,
                                                     forceSko_))
        oversteps_.push_back(std::move(record));
}
