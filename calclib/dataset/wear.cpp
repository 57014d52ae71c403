// Wear of the rails on curves and the active gauge channel. The rail that
// carries the load in a curve is the outer one: orientation -1 loads the
// right rail, any other turn the left one.

#include "calclib/dataset/wear.h"

#include <algorithm>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

namespace {

const wchar_t* const kWearMissingInput = L"Необходимый параметр не загружен";

void WearLog(const std::wstring& text, VLogLevel level)
{
    VLog::Instance().Write(VLogRecord(text, level));
}

// Coordinates and corrupt marks, which every wear calculation needs.
bool LoadBase(VDataSet& ds, std::wstring& status)
{
    if (!ds.Load(ABS_COORD) || !ds.Load(CORRUPT)) {
        status = kWearMissingInput;
        return false;
    }
    return true;
}

// The turn of the curve at each point: the marked curves when they load,
// else the passport curves.
class VOrientation {
public:
    explicit VOrientation(VDataSet& ds) : ds_(ds)
    {
        marked_ = ds.Load(CURVE_MARKS);
        if (!marked_)
            WearLog(L"Объединенный износ: кривые на загружены", VLOG_WARN);
    }
    int At(uint64_t i)
    {
        if (marked_)
            return ds_.GetCurveList(CURVE_MARKS).GetSideAt(i);
        return ds_.GetAprinfo().GetCurveOrientation(ds_.GetAbsCoord().GetItem(i));
    }

private:
    VDataSet& ds_;
    bool marked_ = false;
};

// The channel's point, or nothing when the channel is not loaded or ends
// before the point.
const VParameter* Usable(VDataSet& ds, int32_t code, uint64_t i)
{
    const VParameter& p = ds.GetParameter(code);
    return p.IsLoaded() && i < p.GetCount() ? &p : nullptr;
}

// Fills the wear of the rail the chooser names for each point in a curve:
// the channel's value less the correction of the lighter rail types, never
// below 0 while WEAR_FORCE_OVER_ZERO is on; a missing channel gives 0 and a
// corrupt flag; straight track 0 and no flag.
template <class Choose>
void FillWear(VDataSet& ds, int32_t code, Choose choose)
{
    static const bool forceOverZero = WEAR_FORCE_OVER_ZERO::Instance().value;
    const bool p50 = ds.GetDetectOptions().GetOption(L"USE_P50_CORRECTION").IsValue(L"Да");
    VOrientation orientation(ds);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const uint64_t n = abs.GetCount();
    VParameter& target = ds.GetParameter(code);
    target.Create(n, 0, 0.0f);
    for (uint64_t i = 0; i < n; ++i) {
        const int o = orientation.At(i);
        if (o == 0)
            continue;
        const VParameter* channel = Usable(ds, choose(o), i);
        if (!channel) {
            target.SetCorrupt(i, true);
            continue;
        }
        double value = channel->GetItem(i);
        target.SetCorrupt(i, channel->GetCorrupt(i));
        if (p50)
            value -= ds.GetAprinfo().GetRailCorrection(abs.GetItem(i));
        if (forceOverZero)
            value = std::max(value, 0.0);
        target.GetItem(i) = static_cast<float>(value);
    }
    target.ResetCaches();
}

}  // namespace

bool VWear::Calculate(VDataSet& ds, bool unloaded, bool total, std::wstring& status)
{
    if (!LoadBase(ds, status))
        return false;
    const int32_t code = total ? SUM_WEAR : (unloaded ? UNI_WEAR_UNLOADED : UNI_WEAR);
    const bool ppr = total || ds.GetDetectOptions().GetOption(L"WEAR_SOURCE").IsValue(L"ППР");
    const int32_t left = ppr ? PPR_IZN_LEFT : PPR_IZN_INT_LEFT;
    const int32_t right = ppr ? PPR_IZN_RIGHT : PPR_IZN_INT_RIGHT;
    const std::wstring rail = unloaded ? L"Износ по ненагруженной нити" : L"Износ по нагруженной нити";
    WearLog(rail + (ppr ? L": используются данные ППР суммарного износа" : L": используются данные ППР износа внутренней грани"),
        VLOG_DEBUG);
    for (const int32_t c : {left, right})
        if (!ds.Load(c))
            WearLog(L"Не загружен износ: " + std::wstring(GetParameterName(c)), VLOG_WARN);
    FillWear(ds, code, [&](int o) {
        const bool rightRail = unloaded ? o != -1 : o == -1;
        return rightRail ? right : left;
    });
    status = ds.GetParameter(code).GetStatus();
    return true;
}

bool VWidthCorrectionWear::Calculate(VDataSet& ds, std::wstring& status)
{
    if (!LoadBase(ds, status))
        return false;
    const VOption& source = ds.GetCalcOptions().GetOption(L"WIDTH_CORRECTION_WEAR_SOURCE");
    if (source.GetValue() != ds.GetDetectOptions().GetOption(L"WEAR_SOURCE").GetValue())
        WearLog(L"Настройка источника износа для вычисления поправки к ШК отличается от основной настройки.", VLOG_WARN);
    const auto loadAll = [&](std::initializer_list<int32_t> codes) {
        for (const int32_t c : codes)
            if (!ds.Load(c))
                return false;
        return true;
    };
    int32_t left = 0, right = 0;
    if (source.IsValue(L"ППР") && loadAll({PPR_IZN_LEFT, PPR_IZN_RIGHT})) {
        left = PPR_IZN_LEFT;
        right = PPR_IZN_RIGHT;
    } else if (source.IsValue(L"ППР по рабочей грани") &&
               loadAll({PPR_IZN_EXT_LEFT, PPR_IZN_EXT_RIGHT, PPR_IZN_INT_LEFT, PPR_IZN_INT_RIGHT})) {
        left = PPR_IZN_INT_LEFT;
        right = PPR_IZN_INT_RIGHT;
    } else if (loadAll({WEAR_LEFT, WEAR_RIGHT})) {
        left = WEAR_LEFT;
        right = WEAR_RIGHT;
    } else {
        status = kWearMissingInput;
        return false;
    }
    FillWear(ds, WIDTH_CORRECTION_WEAR, [&](int o) { return o == -1 ? right : left; });
    status = ds.GetParameter(WIDTH_CORRECTION_WEAR).GetStatus();
    return true;
}

bool VReducedWear::Calculate(VDataSet& ds, int side, std::wstring& status)
{
    const bool left = side < 0;
    const int32_t vertical = left ? PPR_IZN_VERT_LEFT : PPR_IZN_VERT_RIGHT;
    const int32_t totalCode = left ? PPR_IZN_LEFT : PPR_IZN_RIGHT;
    if (!ds.Load(CORRUPT) || !ds.Load(vertical) || !ds.Load(totalCode)) {
        status = kWearMissingInput;
        return false;
    }
    const VParameter& v = ds.GetParameter(vertical);
    const VParameter& total = ds.GetParameter(totalCode);
    VParameter& target = ds.GetParameter(left ? REDUCED_WEAR_LEFT : REDUCED_WEAR_RIGHT);
    const uint64_t n = total.GetCount();
    target.Create(n, 0, 0.0f);
    // A vertical channel shorter than the total wear leaves the rest at 0,
    // flagged: no value is read past its end.
    for (uint64_t i = 0; i < n; ++i) {
        if (i >= v.GetCount()) {
            target.SetCorrupt(i, true);
            continue;
        }
        target.GetItem(i) = static_cast<float>(v.GetItem(i) + total.GetItem(i) * 0.5);
        target.SetCorrupt(i, v.GetCorrupt(i) || total.GetCorrupt(i));
    }
    target.ResetCaches();
    status = target.GetStatus();
    return true;
}

bool VWidth::CalculateActive(VDataSet& ds, std::wstring& status)
{
    if (!LoadBase(ds, status))
        return false;
    const int32_t code = ds.GetWidthSourceCode();
    WearLog(L"Активный канал ШК: " + std::wstring(GetParameterName(code)), VLOG_DEBUG);
    if (!ds.Load(code)) {
        status = kWearMissingInput;
        return false;
    }
    const VParameter& source = ds.GetParameter(code);
    VParameter& target = ds.GetParameter(ACTIVE_WIDTH);
    const uint64_t n = ds.GetAbsCoord().GetCount();
    target.Create(n, 0, 0.0f);
    const uint64_t m = std::min(n, source.GetCount());
    for (uint64_t i = 0; i < m; ++i) {
        target.GetItem(i) = source.GetItem(i);
        target.SetCorrupt(i, source.GetCorrupt(i));
    }
    target.ResetCaches();
    status = target.GetStatus();
    return true;
}
