#include "calclib/norms/jointpitnormtable.h"

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"

namespace {

constexpr VJointPitNormRecord Row(VSpeedInterval speeds, VSpeedInterval freight, int64_t degree, VInterval pit)
{
    return VJointPitNormRecord{pit, freight, speeds, degree};
}

// Degree 3 closed at both ends, degree 4 open below.
constexpr VInterval Closed(double a, double b)
{
    return VInterval(a, b, true, true);
}

constexpr VInterval Above(double a)
{
    return VInterval(a, kNormTop, false, true);
}

}  // namespace

constexpr std::array<VJointPitNormRecord, 10> JointPitNormTable = {
    Row(SpeedBand(121, 140), SpeedBand(81, 90), 3, Closed(11, 15)),
    Row(SpeedBand(121, 140), SpeedBand(81, 90), 4, Above(15)),
    Row(SpeedBand(61, 120), SpeedBand(61, 80), 3, Closed(11, 20)),
    Row(SpeedBand(61, 120), SpeedBand(61, 80), 4, Above(20)),
    Row(SpeedBand(41, 60), SpeedBand(41, 60), 3, Closed(13, 25)),
    Row(SpeedBand(41, 60), SpeedBand(41, 60), 4, Above(25)),
    Row(SpeedBand(16, 40), SpeedBand(16, 40), 3, Closed(16, 30)),
    Row(SpeedBand(16, 40), SpeedBand(16, 40), 4, Above(30)),
    Row(SpeedBand(0, 15), SpeedBand(0, 15), 3, Closed(19, 35)),
    Row(SpeedBand(0, 15), SpeedBand(0, 15), 4, Above(35)),
};

static_assert(DegreeBandsJoin(
    JointPitNormTable, [](const VJointPitNormRecord& r) -> const VInterval& { return r.Pit; },
    [](const VJointPitNormRecord& a, const VJointPitNormRecord& b) { return a.Speeds == b.Speeds; }));

const VInterval& FindJointPitNorm(int64_t degree, const VSpeeds& speeds)
{
    const VJointPitNormRecord* row =
        ScanNormRows(std::span<const VJointPitNormRecord>(JointPitNormTable), 0, degree, speeds.GetMaxSpeed(),
                     speeds.GetSpeed(1), true, [](const VJointPitNormRecord&) { return true; });
    return row ? row->Pit : EmptyNormInterval;
}
