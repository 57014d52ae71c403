/*
 * Builds the six status-bar texts from a copy of the ride's values, either all at once or step by
 * step. VRideStatusTexts keeps the last input and texts, remakes a field only when one of its
 * input values differs, and returns a bit mask of the fields whose text actually changed. Fields 4
 * and 5 depend only on the records the input points to, and an input without them leaves their
 * texts as they were.
 */
#include "mv/core/ridestatus.h"

#include "baselib/speeds.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/ridestate.h"
#include "mv/core/fixednumber.h"

namespace {

// A replay's mean speed is shown once the ride is long enough to give one.
constexpr int64_t kSpeedMinSeconds = 10;
constexpr double kSpeedMinMetres = 500.0;
constexpr double kKilometreFromMetres = 10000.0;

std::wstring PositionText(int kmDirection, int moveDirection)
{
    if (kmDirection == 0 && moveDirection == 0)
        return L"Положение: " + GetKmDirectionName(0);
    return L"Положение: " + GetKmDirectionName(kmDirection) + L" / " + GetMoveDirectionName(moveDirection);
}

std::wstring SourceText(const VRideStatusInput& in)
{
    // Any source other than the network is shown as a frame-file replay, with its file name and
    // its progress to one decimal.
    if (in.dataSource != kDataSourceNetwork)
        return std::wstring(in.inmFileName) + L" [" + FormatFixed(in.progress, 1) + L"%]";
    const bool original = in.linkKind == 1;
    if (in.developer)
        return std::wstring(L"Сеть / ") + (original ? L"оригинал" : L"дубликат") + L" [Q=" +
               std::to_wstring(in.framesHeld) + L"]";
    return std::wstring(L"Сеть ") + (original ? L"[оригинал]" : L"[дубликат]");
}

std::wstring DistanceText(const VRideStatusInput& in)
{
    const double d = in.distance;
    std::wstring text = d < kKilometreFromMetres ? L"Пройдено: " + FormatFixed(d, 0) + L" м"
                                                 : L"Пройдено: " + FormatFixed(d / 1000.0, 1) + L" км";
    const int64_t t = in.rideSeconds;
    if (t > 0) {
        text += L" / " + FormatDuration(t);
        if (in.developer && t > kSpeedMinSeconds && d > kSpeedMinMetres)
            text += L" [" + FormatFixed(d * 3.6 / static_cast<double>(t), 0) + L" км/ч]";
    }
    return text;
}

std::wstring FieldText(const VRideStatusInput& input, int field)
{
    switch (field) {
    case 0:
        return GetRideStateText(input.rideState);
    case 1:
        return PositionText(input.kmDirection, input.moveDirection);
    case 2:
        return SourceText(input);
    case 3:
        return DistanceText(input);
    case 4:
        return input.rideDate ? L"Дата поездки: " + FormatTimeRuW(*input.rideDate, 2) : std::wstring();
    case 5:
        return input.rideId ? input.rideId->GetGuidText() : std::wstring();
    default:
        return {};
    }
}

}  // namespace

std::array<std::wstring, 6> MakeRideStatusTexts(const VRideStatusInput& input)
{
    std::array<std::wstring, 6> fields;
    for (int field = 0; field < 6; ++field)
        fields[field] = FieldText(input, field);
    return fields;
}

unsigned VRideStatusTexts::Update(const VRideStatusInput& in)
{
    const VRideStatusInput& was = last_;
    // Before the first Update, or after Reset, fields 0 to 3 are remade whatever their values;
    // fields 4 and 5 still wait for their records.
    const bool all = !made_;
    const bool changed[kFields] = {
        all || in.rideState != was.rideState,
        all || in.kmDirection != was.kmDirection || in.moveDirection != was.moveDirection,
        all || in.dataSource != was.dataSource || in.inmFileName != lastInmFileName_ || in.progress != was.progress ||
            in.linkKind != was.linkKind || in.framesHeld != was.framesHeld || in.developer != was.developer,
        all || in.distance != was.distance || in.rideSeconds != was.rideSeconds || in.developer != was.developer,
        in.rideDate && (!lastDate_ || *in.rideDate != *lastDate_),
        in.rideId && (!lastId_ || in.rideId->guid != lastId_->first || in.rideId->fragment != lastId_->second),
    };
    unsigned named = 0;
    for (int field = 0; field < kFields; ++field) {
        if (changed[field]) {
            std::wstring text = FieldText(in, field);
            // A changed input whose text comes out the same names nothing.
            if (text != texts_[field]) {
                texts_[field] = std::move(text);
                named |= 1u << field;
                continue;
            }
        }
        // After a reset a field keeping the same text is still named when it has text, so the
        // caller rewrites a status bar that something else overwrote.
        if (all && !texts_[field].empty())
            named |= 1u << field;
    }
    last_ = in;
    // The record pointers are not kept past the call; lastDate_ and lastId_ hold their values
    // instead.
    last_.rideDate = nullptr;
    last_.rideId = nullptr;
    if (in.inmFileName != lastInmFileName_)
        lastInmFileName_ = in.inmFileName;
    // The view is pointed at the kept copy, so it stays valid after the caller's string is gone.
    last_.inmFileName = lastInmFileName_;
    if (in.rideDate)
        lastDate_ = *in.rideDate;
    // changed[5] can be true only when a rideId is given.
    if (changed[5])
        lastId_.emplace(in.rideId->guid, in.rideId->fragment);
    made_ = true;
    return named;
}
