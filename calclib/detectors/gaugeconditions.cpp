/*
 * Implements the threshold predicates of the gauge family. Widening and narrowing each look up the
 * norm band of their degree, shift or cut it by the instruction's rules, and test the rounded
 * deviation from the base width. The run-off, transition-width and width-difference conditions
 * round the absolute value and compare it with a band or a limit. Conditions hold references to
 * the context and the speeds, so they are built per frame and used at once.
 */
#include "calclib/detectors/gaugeconditions.h"

#include <cmath>
#include <limits>

#include "calclib/norms/narrownormtable.h"
#include "calclib/norms/otvodwidthnormtable.h"
#include "calclib/norms/speedinterval.h"
#include "calclib/norms/widennormtable.h"
#include "calclib/options/calcoptions.h"

namespace {

// The greatest speed as a number; -1 (VSpeed::NotSet) when it is not set.
int32_t TopSpeed(const VSpeeds& speeds)
{
    return speeds.GetMaxSpeed().GetValue();
}

// The band where the side wear is allowed for: over 60 up to 140 km/h.
constexpr VSpeedInterval kWearSpeeds{VSpeed(60), false, VSpeed(140), true};

}  // namespace

// For example, [2, 8) and (2, 10] give (2, 8): the begins are equal and one is open, and the
// smaller end 8 keeps its open flag. The result is only meaningful when the intervals meet, and
// the code does not check that.
VInterval CommonPart(const VInterval& a, const VInterval& b)
{
    VInterval r;
    if (a.begin != b.begin) {
        const VInterval& from = a.begin > b.begin ? a : b;
        r.begin = from.begin;
        r.beginClosed = from.beginClosed;
    } else {
        r.begin = a.begin;
        r.beginClosed = a.beginClosed && b.beginClosed;
    }
    if (a.end != b.end) {
        const VInterval& to = a.end < b.end ? a : b;
        r.end = to.end;
        r.endClosed = to.endClosed;
    } else {
        r.end = a.end;
        r.endClosed = a.endClosed && b.endClosed;
    }
    return r;
}

// Branch order matters: "ЦП-617" returns before the wear rules, so the wear allowance never
// applies under it. Under "ЦП-617" only degree 2 is adjusted.
bool VWidenCondition::AdjustedBand(VInterval& band) const
{
    const bool cp617 = context_.IsCp617();
    band = FindWidenNorm(cp617, kind_, speeds_, normWidth_, radius_);
    if (cp617) {
        if (kind_ != 2)
            return true;
        if (radius_ < 1200)
            return false;
        // For example, a top speed of 40 km/h on a 1520 mm norm makes the degree-2 band begin at
        // 10 mm. A speed that is not set (-1) also falls here.
        if (TopSpeed(speeds_) <= 50 && normWidth_ != 1540)
            band.begin = 10;
        return true;
    }
    // The wear rules apply only under "ЦДИ-436/р", with the greatest speed above 60 and up to 140
    // km/h, and on a 1520 or 1524 mm norm. Otherwise the table band stands.
    if (!context_.IsCdi436() || !kWearSpeeds.Contains(speeds_.GetMaxSpeed()) ||
        (normWidth_ != 1520 && normWidth_ != 1524))
        return true;
    if (context_.tuning.wearExperimental) {
        // The degree-4 lower end caps the stretched upper end. For example, end 10, wear 4 and
        // degree-4 start 12 give min(14, 12) = 12.
        const double top = FindWidenNorm(cp617, 4, speeds_, normWidth_, radius_).begin;
        if (kind_ == 1 || kind_ == 2)
            band.end = std::min(band.end + wear_, top);
        if (kind_ == 2 || kind_ == 3)
            band.begin += wear_;
        return true;
    }
    // Under the standard rule, degree 1 only stretches its upper end by the wear.
    if (kind_ == 1) {
        band.end += wear_;
        return true;
    }
    // Degrees 2 and 3 are cut to the wear band, which runs from the degree-2 start plus wear to
    // the degree-4 end. A band outside it leaves no degree. Degree 4 keeps its table band.
    if (kind_ == 2 || kind_ == 3) {
        const VInterval& second = FindWidenNorm(cp617, 2, speeds_, normWidth_, radius_);
        const VInterval& fourth = FindWidenNorm(cp617, 4, speeds_, normWidth_, radius_);
        const VInterval wearBand(second.begin + wear_, fourth.end, second.beginClosed, fourth.endClosed);
        if (!band.Intersects(wearBand))
            return false;
        band = CommonPart(band, wearBand);
    }
    return true;
}

bool VWidenCondition::Check(double value, double extent) const
{
    if (!speeds_.HasPassOrFreight())
        return false;
    // The 1548 test comes before the band lookup, so a gauge over 1548 mm is degree 4 even where
    // the norm table or the instruction gives no band.
    const double w = context_.RoundWiden(value);
    // Wider than this is the worst widening whatever the norm says.
    if (w > 1548)
        return kind_ == 4;
    VInterval band;
    if (!AdjustedBand(band))
        return false;
    // The band is in millimetres over the base width. The extent may reach 300 m inclusive.
    return band.Contains(w - baseWidth_) && extent <= 300;
}

bool VNarrowCondition::Check(double value, double extent) const
{
    if (!speeds_.HasPassOrFreight())
        return false;
    const double w = context_.RoundNarrow(value);
    // The table band is looked up first, and the instruction's shifts are then added to it.
    VInterval band = FindNarrowNorm(context_.IsCp617(), kind_, speeds_, normWidth_);
    if (context_.IsCp617()) {
        if (kind_ == 2 && radius_ < 1200)
            return false;
        if (sleepers_) {
            band.begin += 2;
            band.end += 2;
        }
    } else if (context_.IsCdi436() && sleepers_) {
        // Millimetres added to the lower and the upper bound, by the band of
        // the greatest speed (up to 140, up to 160, up to 200, above) and the
        // degree 1 to 4.
        struct Shift {
            int8_t lower;
            int8_t upper;
        };
        static constexpr Shift kShifts[4][4] = {
            {{0, 0}, {0, 0}, {0, 2}, {2, 0}},
            {{0, 1}, {1, 1}, {1, 2}, {2, 0}},
            {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
            {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
        };
        const int32_t v = TopSpeed(speeds_);
        // A speed that is not set (-1) falls into row 0. For example, 150 km/h gives row 1, and
        // degree 2 there moves both ends by 1 mm.
        const int row = v <= 140 ? 0 : v <= 160 ? 1 : v <= 200 ? 2 : 3;
        if (kind_ >= 1 && kind_ <= 4) {
            const Shift& s = kShifts[row][kind_ - 1];
            band.begin += s.lower;
            band.end += s.upper;
        }
    }
    // The deviation here is the base width minus the gauge. The extent must stay strictly below
    // 300 m.
    return band.Contains(baseWidth_ - w) && extent < 300;
}

bool VOtvodWidthCondition::Check(double value, double) const
{
    const VInterval& row = FindOtvodWidthNorm(context_.IsCp617(), speeds_);
    // The absolute run-off is rounded half-up to hundredths before the offset is added. For
    // example, -1.234 becomes 1.23 plus the offset.
    const double c = std::floor(std::fabs(value) * 100 + 0.5) / 100 + offset_;
    return row.Contains(c);
}

bool VTransitionWidthCondition::Check(double value, double) const
{
    // The absolute value is rounded half-up to tenths. For example, 1.04 becomes 1.0, which fails,
    // and 1.06 becomes 1.1, which passes.
    return std::floor(std::fabs(value) * 10 + 0.5) / 10 > 1.0;
}

VDiffWidthCondition::VDiffWidthCondition(double limit)
    : interval_(limit, std::numeric_limits<double>::max(), false, false)
{
}

double VDiffWidthCondition::ReadLimit(const VOption& option)
{
    // Only these two exact texts keep the default. Every other text goes to the option's number
    // conversion.
    const std::wstring& text = option.GetValue();
    // The option's default names the instruction whose limit it is.
    if (text == L"-" || text == L"ЦДИ-436/р")
        return kDefaultLimit;
    return option.GetDouble();
}

// When the default is wanted, the option is not read at all, so a malformed MAX_DIFF_WIDTH cannot
// throw.
VDiffWidthCondition::VDiffWidthCondition(bool defaultWanted, const VCalcOptions& options)
    : VDiffWidthCondition(defaultWanted ? kDefaultLimit : ReadLimit(options.GetOption(L"MAX_DIFF_WIDTH")))
{
}

bool VDiffWidthCondition::Check(double value, double) const
{
    // The absolute value is rounded half-up to whole millimetres. With limit 5, a value of 5.4
    // becomes 5 and fails, and 5.5 becomes 6 and passes.
    return interval_.Contains(std::floor(std::fabs(value) + 0.5));
}
