#include "calclib/norms/closetolimittable.h"

#include "calclib/norms/normlines.h"

namespace {

// Every band of this table is closed at both ends.
constexpr auto B = ClosedBand;

}  // namespace

// The last record's freight band starts at 16, its passenger band at 15.
constexpr std::array<VCloseToLimitRecord, 4> CloseToLimitTable = {{
    // Rich, ShortRich, Pit, Distortion, Level, FreightSpeeds, PassengerSpeeds
    {B(24, 25), B(15, 15), B(15, 15), B(12, 12), B(15, 16), NoSpeedBand, SpeedBand(121, 140)},
    {B(33, 35), B(24, 25), B(19, 20), B(15, 16), B(19, 20), SpeedBand(61, 90), SpeedBand(61, 120)},
    {B(37, 40), B(33, 35), B(24, 25), B(19, 20), B(24, 25), SpeedBand(41, 60), SpeedBand(41, 60)},
    {B(46, 50), B(37, 40), B(28, 30), B(24, 25), B(28, 30), SpeedBand(16, 40), SpeedBand(15, 40)},
}};

const VCloseToLimitRecord* FindCloseToLimitRecord(const VSpeeds& speeds)
{
    const VSpeed& passenger = speeds.GetSpeed(0);
    const VSpeed& freight = speeds.GetSpeed(1);
    for (const VCloseToLimitRecord& record : CloseToLimitTable) {
        if (record.PassengerSpeeds.Contains(passenger) || record.FreightSpeeds.Contains(freight))
            return &record;
    }
    return nullptr;
}
