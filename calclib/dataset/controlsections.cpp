#include "calclib/dataset/controlsections.h"

#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideend.h"
#include "calclib/detectors/servicedetectors.h"
#include "vztlib/paramtypes.h"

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

VControlSectionOversteps::VControlSectionOversteps(std::shared_ptr<const VDetectOptions> options, bool forceSko)
    : options_(std::move(options)), forceSko_(forceSko)
{
}

bool VControlSectionOversteps::Calculate(VDataSet& ds)
{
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
    const uint64_t n = ds.GetAbsCoord().GetCount();
    for (uint64_t i = 0; i < n; ++i)
        for (size_t k = 0; k < kControlSectionFeeds.size(); ++k)
            Feed(kControlSectionFeeds[k].kind, codes[k], i, ds, situation, accumulators[k]);
    // A section measured to the last point of the ride is judged like any other.
    CloseAtRideEnd([&] {
        for (VControlSectionAccumulator& accumulator : accumulators)
            Assess(situation, accumulator);
    });
    loaded_ = true;
    return true;
}

void VControlSectionOversteps::Feed(int kind, int32_t code, uint64_t i, VDataSet& ds,
                                    const VTrackSituation& situation, VControlSectionAccumulator& accumulator)
{
    if (!ds.IsLoaded(code))
        return;
    if (situation.IsCheckSection(kind, ds.GetAbsCoord().GetItem(i)))
        accumulator.points.push_back(ds.GetPoint(code, i));
    else
        Assess(situation, accumulator);
}

void VControlSectionOversteps::Assess(const VTrackSituation& situation, VControlSectionAccumulator& accumulator)
{
    if (accumulator.points.empty())
        return;
    std::deque<VPoint> points;
    points.swap(accumulator.points);
    for (VOverstepPtr& record : AssessControlSection(std::move(points), situation, accumulator.parameterCode,
                                                     accumulator.meanType, accumulator.deviationType, options_,
                                                     forceSko_))
        oversteps_.push_back(std::move(record));
}
