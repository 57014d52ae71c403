#include "calclib/ridecontrol/coordprocessor.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <utility>

#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/vtime.h"

namespace {

constexpr const wchar_t* kPrefix = L"Сообщение Сервера Координат: ";

// A number of an answer cut to a whole one for the log; 0 for what is no
// finite number.
long long Truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double limit = 9.0e18;
    return static_cast<long long>(std::fmax(-limit, std::fmin(limit, value)));
}

template <class V>
V Get(const uint8_t* at)
{
    V value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

bool IsCoordPointPairValid(const VMvCoordPointPair& p)
{
    if (!std::isfinite(p.dpp1) || !std::isfinite(p.abs1) || !std::isfinite(p.dpp2) || !std::isfinite(p.abs2))
        return false;
    // Equal DPPs define no line, whatever the coordinates: the pair after a
    // reset (all zero) and a pair with two coordinates for one count alike.
    return !IsNearlyEqual(p.dpp1, p.dpp2);
}

double CoordAtDpp(const VMvCoordPointPair& p, double dpp)
{
    return line_t(point_t(p.dpp1, p.abs1), point_t(p.dpp2, p.abs2)).GetY(dpp);
}

VCoordRequestProcessor::VCoordRequestProcessor(VCoordPublishedValues& values, int verbose)
    : values_(values), verbose_(verbose)
{
}

void VCoordRequestProcessor::PickUpChanges()
{
    const bool log = verbose_ > 0;
    if (values_.aprinfo.changed()) {
        values_.aprinfo.clear_changed();
        // Copied under the holder's lock, moved in outside it: the ride
        // thread waits only for the copy.
        VAprinfo fresh = values_.aprinfo.get();
        aprinfo_ = std::move(fresh);
        if (log)
            VLogStream(VLOG_INFO) << kPrefix << L"априорная информация " << aprinfo_.GetWayText() << L" "
                                  << aprinfo_.GetSectionRangeText();
    }
    if (values_.points.get_if_changed(points_) && log)
        VLogStream(VLOG_INFO) << kPrefix << L"пара точек " << std::fixed << std::setprecision(0)
                              << L" dpp1=" << points_.dpp1 << L" abs1=" << points_.abs1 << L" dpp2=" << points_.dpp2
                              << L" abs2=" << points_.abs2;
    if (values_.rideTime.get_if_changed(context_.rideTime) && log)
        VLogStream(VLOG_INFO) << kPrefix << L"время поездки " << FormatTimeIsoW(VTime(context_.rideTime), 2);
    if (values_.direction.get_if_changed(context_.direction) && log)
        VLogStream(VLOG_INFO) << kPrefix << L"направление поездки " << context_.direction;
    // Not through a VHostInfo of its own: constructing one reads the
    // network adapters, far too much for every request.
    if (values_.host.changed()) {
        values_.host.clear_changed();
        const VHostInfo host = values_.host.get();
        context_.hostId = host.hostId;
        context_.fragment = host.fragment;
        if (log)
            VLogStream(VLOG_INFO) << kPrefix << L"ID " << context_.hostId << L":" << context_.fragment;
    }
    VMvCarPair car;
    if (values_.car.get_if_changed(car)) {
        context_.carName = car.name;
        context_.carCode = car.code;
        if (log)
            VLogStream(VLOG_INFO) << kPrefix << L"ВПС " << context_.carName << L" (ЕКАСУИ " << context_.carCode
                                  << L")";
    }
}

bool VCoordRequestProcessor::PointsValid() const { return IsCoordPointPairValid(points_); }

bool VCoordRequestProcessor::ProcessRequest(VCoordRequestKind kind, uint32_t dpp, float offset, int32_t selector,
                                            CoordAnswer& old, CoordAnswerEx& ex, const std::wstring& client)
{
    const bool newForm = kind == VCoordRequestKind::New || (kind == VCoordRequestKind::Selected && selector > 0);
    PickUpChanges();
    if (verbose_ > 1)
        VLogStream(VLOG_DEBUG) << kPrefix << L"входящий запрос: DPP=" << dpp << L"; IP=" << client << L"; смещение "
                               << offset << (newForm ? L"; новый формат ответа" : L"; старый формат ответа");

    const bool loaded = aprinfo_.isLoaded;
    const bool valid = PointsValid();
    if (verbose_ > 1) {
        if (!valid)
            VLogStream(VLOG_INFO) << kPrefix << L"нулевой DPP";
        if (!loaded)
            VLogStream(VLOG_INFO) << kPrefix << L"отсутствует Априорная информаци";
    }

    // An offset that is no number counts as not 0.
    const bool requested = dpp != 0 || !(offset == 0.0f);
    if (!requested) {
        if (newForm) {
            ex = values_.currentEx.get();
            // The car texts go only into an answer the ride side built. The
            // zero bytes of a reset stay zero: the car texts picked up before
            // a reset that lands during this request would otherwise make an
            // answer with no signature and the old car in it.
            if (ex[0] != 0) {
                static const VCoordFieldSpec& name = FindCoordField(CoordAnswerExLayout(), VCoordField::CarName);
                static const VCoordFieldSpec& code = FindCoordField(CoordAnswerExLayout(), VCoordField::CarCode);
                WriteCoordText(ex.data() + name.offset, name.size, context_.carName);
                WriteCoordText(ex.data() + code.offset, code.size, context_.carCode);
            }
        } else {
            old = values_.current.get();
        }
        return newForm;
    }

    double x = std::numeric_limits<double>::quiet_NaN();
    if (loaded && valid) {
        // DPP 0 with an offset: the offset is measured from the current
        // position.
        const uint32_t from = dpp != 0 ? dpp : ReadCoordAnswerDpp(values_.current.get());
        x = CoordAtDpp(points_, static_cast<double>(from)) + static_cast<double>(offset);
    }
    if (std::isfinite(x)) {
        if (newForm)
            ex = BuildCoordAnswerEx(dpp, x, context_, aprinfo_);
        else
            old = BuildCoordAnswer(dpp, x, context_, aprinfo_);
    } else {
        // No data, or an offset that leaves no position to give.
        if (newForm)
            ex = BuildNoDataAnswerEx(dpp, valid, loaded);
        else
            old = BuildNoDataAnswer(dpp, valid, loaded);
    }
    return newForm;
}

void VCoordRequestProcessor::LogAnswer(uint32_t dpp, bool newForm, const CoordAnswer& old,
                                       const CoordAnswerEx& ex) const
{
    if (verbose_ <= 1)
        return;
    const uint8_t* a = newForm ? ex.data() : old.data();
    VLogStream(VLOG_DEBUG) << kPrefix << L"DPP=" << dpp << L"; координата " << Get<int32_t>(a + 21) << L"km"
                           << Truncated(Get<float>(a + 25)) << L"m (" << Truncated(Get<double>(a + 13)) << L")"
                           << (newForm ? L"; новый формат ответа" : L"");
}
