#include <cmath>

#include "baselib/singleton.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/situation_internal.h"

namespace {

constexpr double kChordFactor = 1.4017381553125878;

double Rounded(double v)
{
    return std::floor(v + 0.5);
}

// A versine on the 20 m chord as a radius in metres.
double VersineToRadius(double v)
{
    return std::fabs(v) <= 1.0 ? 50000.0 : 50000.0 / v;
}

// The passport plan line's largest versine at x as a radius.
double PassportRadius(const VSituation::Data& d, double x)
{
    const double m = d.passportPlanLine.GetMaxAbsValue(x);
    return Rounded(std::fabs(VersineToRadius(100.0 / (17.4 * 4.1) * m)));
}

}  // namespace

int32_t VSituation::GetCurveSide(double x) const
{
    const auto d = Picture();
    if (!d->aprinfo.IsInDirection(x))
        return 0;
    const double value = GetWorkingPlanLine()->GetValue(x);
    if (value > 0)
        return -1;
    if (value < 0)
        return 1;
    return d->aprinfo.GetStraightThread(x);
}

bool VSituation::IsInPlanCurve(double x) const
{
    return GetWorkingPlanLine()->GetSign(x) != 0;
}

double VSituation::GetCurveRadius(double x) const
{
    return PassportRadius(*Picture(), x);
}

double VSituation::GetZeroLineRadius(double x) const
{
    const double m = GetWorkingPlanLine()->GetMaxAbsPoint(x).y;
    return Rounded(VersineToRadius(m * kChordFactor));
}

bool VSituation::IsPrjCurve(double x) const
{
    const auto options = VSingleton<VDetectOptions>::Snapshot();
    if (options->IsInstructionCDI436() || options->GetOption(L"ENABLE_PRJ").IsValue(L"Нет"))
        return false;
    const auto d = Picture();
    const double radius = PassportRadius(*d, x);
    int32_t type = -1;
    if (d->aprinfo.IsInDirection(x)) {
        type = d->aprinfo.GetSpalaType(x);
        if (type == 3 && !options->IsInstructionCP617())
            type = 0;
    }
    if (!(d->speedList.Find([x](const VAprinfoBasicRecord& r) { return r.base <= x && x <= r.end; })
              .spd.GetSpeed(2) > 60))
        return false;
    return radius <= (type == 2 ? 850.0 : 650.0);
}

double VSituation::GetMaxNormWidth(double x) const
{
    const auto d = Picture();
    return std::max(static_cast<double>(d->aprinfo.GetNormWidthStraight(x)), d->gaugeNormLine.GetMaxAbsValue(x));
}

double VSituation::GetMinNormWidth(double x) const
{
    const auto d = Picture();
    return std::max(static_cast<double>(d->aprinfo.GetNormWidthStraight(x)), d->gaugeNormLine.GetMinAbsValue(x));
}

double VSituation::GetWearNorm(double x) const
{
    const auto d = Picture();
    const point_t at = d->passportPlanLine.GetMaxAbsPoint(x);
    return Rounded(d->wearNormLine.GetValue(at.x));
}

bool VSituation::IsGauge1520OnSpala(double x) const
{
    const auto d = Picture();
    if (d->gaugeNormLine.GetValue(x) != 1520.0)
        return false;
    const int32_t type = d->aprinfo.GetSpalaType(x);
    return type == 1 || (type == 3 && VSingleton<VDetectOptions>::Snapshot()->IsInstructionCP617());
}
