/*
 * Holds the joint-pit degree norms as ten rows, two per speed pair (degree 3, then degree 4). It
 * finds a degree's band for a set of speeds through ScanNormRows, using an index by degree built
 * at compile time.
 */
#include "calclib/norms/jointpitnormtable.h"

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"

namespace {

// Takes the arguments in the order the table reads and builds the record in its field order.
constexpr VJointPitNormRecord Row(VSpeedInterval speeds, VSpeedInterval freight, int64_t degree, VInterval pit)
{
    return VJointPitNormRecord{pit, freight, speeds, degree};
}

}  // namespace

constexpr std::array<VJointPitNormRecord, 10> JointPitNormTable = {
    Row(SpeedBand(121, 140), SpeedBand(81, 90), 3, ClosedBand(11, 15)),
    Row(SpeedBand(121, 140), SpeedBand(81, 90), 4, BandAbove(15)),
    Row(SpeedBand(61, 120), SpeedBand(61, 80), 3, ClosedBand(11, 20)),
    Row(SpeedBand(61, 120), SpeedBand(61, 80), 4, BandAbove(20)),
    Row(SpeedBand(41, 60), SpeedBand(41, 60), 3, ClosedBand(13, 25)),
    Row(SpeedBand(41, 60), SpeedBand(41, 60), 4, BandAbove(25)),
    Row(SpeedBand(16, 40), SpeedBand(16, 40), 3, ClosedBand(16, 30)),
    Row(SpeedBand(16, 40), SpeedBand(16, 40), 4, BandAbove(30)),
    Row(SpeedBand(0, 15), SpeedBand(0, 15), 3, ClosedBand(19, 35)),
    Row(SpeedBand(0, 15), SpeedBand(0, 15), 4, BandAbove(35)),
};

// Within each speed pair, degree 4 must begin, open, where degree 3 ends, e.g. [11, 15] then (15,
// kNormTop]; a gap or an overlap fails the build.
static_assert(DegreeBandsJoin(
    JointPitNormTable, [](const VJointPitNormRecord& r) -> const VInterval& { return r.Pit; },
    [](const VJointPitNormRecord& a, const VJointPitNormRecord& b) { return a.Speeds == b.Speeds; }));

namespace {

constexpr auto kIndex = IndexByDegree(JointPitNormTable);

}  // namespace

// A scan from the first row, no halving.
const VInterval& FindJointPitNorm(int64_t degree, const VSpeeds& speeds)
{
    // The predicate accepts every row: pits have no key beyond degree and speeds.
    const VJointPitNormRecord* row =
        ScanNormRows(std::span<const VJointPitNormRecord>(JointPitNormTable), kIndex.Of(degree), 0,
                     speeds.GetMaxSpeed(), speeds.GetSpeed(1), true, [](const VJointPitNormRecord&) { return true; });
    return row ? row->Pit : EmptyNormInterval;
}
