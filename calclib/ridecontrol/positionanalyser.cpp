/*
 * Tracks the car's position frame by frame and derives what is reported about it.
 * VPositionAnalyser holds the current frame, a VKeptFrame copy of the previous one and the last
 * handed-over frame. For each frame the caller sets it, computes directions (against previous_),
 * updates the position texts from the route data (which reads systemDirection), may build answers
 * or the exchange packet, and then hands the frame over or keeps it as previous. Texts in
 * VPositionInfo are recomputed only when a lookup key changes, and each change bumps a revision so
 * the previous-info copy is refreshed only when needed.
 */
#include "calclib/ridecontrol/positionanalyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "baselib/version.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

// Copies into an existing text, so that a text of the same length or shorter
// as the one before reuses its room; true when the text changed.
bool Assign(std::wstring& to, const std::wstring& from)
{
    // Equal texts return early, so a frame whose texts did not change does not count as a change.
    if (to == from)
        return false;
    to.assign(from);
    return true;
}

// The speed set of the list's record at x (none where no record is), copied
// into the frame's set only when it differs: a frame whose speeds did not
// change costs no allocation.
template <class T>
void AssignSpeedsAt(VSpeeds& to, const VAprinfoParameter<T>& list, double x)
{
    // A function-local static lets a missing record be returned by reference without making a
    // temporary.
    static const VSpeeds none;
    const size_t index = list.FindIndex(x);
    // FindIndex yields an index at or past Size when no record covers x.
    const VSpeeds& speeds = index < list.Size() ? list.At(index).spd : none;
    if (to != speeds)
        to = speeds;
}

template <class V>
void PutRaw(std::span<uint8_t> answer, std::span<const VCoordFieldSpec> layout, VCoordField field, const V* values,
            size_t count)
{
    const VCoordFieldSpec& spec = FindCoordField(layout, field);
    // Copies at most the field's size; a 24-byte field, for example, would take only three of four
    // doubles.
    std::memcpy(answer.data() + spec.offset, values, std::min(spec.size, count * sizeof(V)));
}

}  // namespace

VPositionInfo::VPositionInfo()
{
    Clear();
}

void VPositionInfo::Clear()
{
    for (std::wstring* text : {&dirCode, &pchText, &roadCode, &roadName, &dirName, &wayName, &pchName, &stationText,
                               &stationTextLong, &ekasuiWayCode, &weldedRailLeftNum, &weldedRailRightNum,
                               &testRunKind, &wayClassText, &waySpecText, &rideId.hostId, &rideId.guid,
                               &rideId.fragment})
        text->clear();
    // Every text is emptied and the scalars are reset, so a cleared record carries nothing from
    // the route.
    stationCode = 0;
    weldedRailLeft = false;
    weldedRailRight = false;
    testRunSpeed = -1;
    sideTrack = 0;
}

VPositionAnalyser::VPositionAnalyser()
{
    rideId_.hostId.clear();
}

VPositionAnalyser::~VPositionAnalyser() = default;

VKeptFrame::VKeptFrame()
{
    // Keeping a default-made frame gives previous_ defined values before the first real frame, and
    // the first ComputeDirections compares against them.
    Keep(VMvParameter());
}

void VKeptFrame::Keep(const VMvParameter& frame)
{
    absCoord = frame.absCoord;
    boundAbsCoord = frame.boundAbsCoord;
    correctedAbsCoord = frame.correctedAbsCoord;
    wayPassed = frame.wayPassed;
    wayCoord = frame.wayCoord;
    frameNumber = frame.frameNumber;
    systemDirection = frame.systemDirection;
    section = frame.section;
    crossover = frame.crossover;
    rfidTag = frame.rfidTag;
    richLeft = frame.richLeft;
    richRight = frame.richRight;
    orderSpeeds = frame.orderSpeeds;
    tempSpeeds = frame.tempSpeeds;
    normWidth = frame.normWidth;
    normLevel = frame.normLevel;
    spalaType = frame.spalaType;
    bridge = frame.bridge;
    tunnel = frame.tunnel;
    straightThread = frame.straightThread;
    passportPlanElement = frame.passportPlanElement;
    passportLevelElement = frame.passportLevelElement;
}

void VPositionAnalyser::KeepPreviousFrame()
{
    // A frame already handed over was kept then.
    if (current_) {
        previous_.Keep(*current_);
        last_ = *current_;
        lastWhole_ = true;
    }
    // hasPrevious_ follows hasCurrent_, which HandOverFrame leaves true, so a handed-over frame
    // still counts as a previous one.
    hasPrevious_ = hasCurrent_;
    // Copying info_ only when the revision has moved avoids copying every text on every frame.
    if (previousInfoRevision_ != infoRevision_) {
        previousInfo_ = info_;
        previousInfoRevision_ = infoRevision_;
    }
}

void VPositionAnalyser::SetFrame(std::shared_ptr<VMvParameter> frame)
{
    current_ = std::move(frame);
    hasCurrent_ = current_ != nullptr;
}

void VPositionAnalyser::ComputeDirections()
{
    if (!current_)
        return;
    VMvParameter& f = *current_;
    // Example: a previous absCoord of 1000 and a current one of 998 give -1; an equal coordinate
    // gives 1.
    f.systemDirection = previous_.absCoord > f.absCoord ? -1 : 1;
    f.boundDirection = previous_.boundAbsCoord > f.boundAbsCoord ? -1 : 1;
    f.speedSign = f.speed > 0 ? 1 : (f.speed < 0 ? -1 : 0);
    // The frame is mirrored when the absolute and bound coordinates moved in opposite senses.
    if (f.systemDirection * f.boundDirection < 0)
        f.Mirror();
}

void VPositionAnalyser::UpdatePositionTexts(const VAprinfo& a)
{
    if (!current_)
        return;
    VMvParameter& f = *current_;
    // All route lookups below use the corrected coordinate.
    const double x = f.correctedAbsCoord;
    f.crossover = a.GetChrouteValue(x);
    AssignSpeedsAt(f.orderSpeeds, a.speedList, x);
    AssignSpeedsAt(f.tempSpeeds, a.speedTmpList, x);
    AssignSpeedsAt(f.testRunSpeeds, a.testrunList, x);
    f.passportPlanElement = a.GetZLPlanType(x);
    f.passportLevelElement = a.GetZLLevelType(x);
    f.passportLevelTransition =
        f.passportLevelElement == 2 || f.passportLevelElement == 3 || f.passportLevelElement == 4;
    f.normLevel = static_cast<float>(a.GetNormLevelStraight(x));
    f.normWidth = static_cast<float>(a.GetNormWidthStraight(x));
    f.spalaType = a.GetSpalaType(x);
    f.straightThread = a.GetStraightThread(x);
    f.bridge = a.GetBridgeValue(x);
    // Lengths are looked up only where the value is 1; otherwise they are 0.
    f.bridgeLength = f.bridge == 1 ? static_cast<int32_t>(a.GetBridgeLength(x)) : 0;
    f.tunnel = a.GetTunnelValue(x);
    f.tunnelLength = f.tunnel == 1 ? static_cast<int32_t>(a.GetTunnelLength(x)) : 0;

    VPositionInfo& p = info_;
    const int sideTrack = f.sideway ? 1 : 0;
    // The side-track flag and the ride id texts also feed the change flag, although they sit
    // outside the text key.
    bool changed = p.sideTrack != sideTrack;
    p.sideTrack = sideTrack;
    changed |= Assign(p.rideId.hostId, rideId_.hostId);
    changed |= Assign(p.rideId.guid, rideId_.guid);
    changed |= Assign(p.rideId.fragment, rideId_.fragment);

    // The key holds the record index of each list the texts depend on, plus the direction and the
    // route data's address. While it matches the previous frame's key, the texts are left
    // untouched.
    TextKey key;
    key.aprinfo = &a;
    key.station = a.pntList.FindIndex(x);
    key.distance = a.pchList.FindIndex(x);
    key.weldedLeft = a.wobLeftList.FindIndex(x);
    key.weldedRight = a.wobRightList.FindIndex(x);
    key.testRun = a.testrunList.FindIndex(x);
    key.lineClass = a.lineClassList.FindIndex(x);
    key.direction = f.systemDirection;
    // hasKey_ is false on the first frame and after ClearPositionInfo, which forces a recompute.
    if (!hasKey_ || !(key == textKey_)) {
        Assign(p.dirCode, a.dirCode);
        Assign(p.dirName, a.dirName);
        Assign(p.wayName, a.wayName);
        p.stationCode = a.GetStationCode(x);
        Assign(p.pchText, a.GetPchText(x));
        Assign(p.pchName, a.GetPchName(x));
        // pchCode_ is kept outside info_; only the answers read it.
        Assign(pchCode_, a.GetPchCode(x));
        Assign(p.roadCode, a.GetRoadCodeText(x));
        Assign(p.roadName, a.GetRoadName(x));
        Assign(p.stationText, a.GetStationText(x, f.systemDirection, false));
        // Must follow the assignment of roadCode above, since it reads that value.
        Assign(p.ekasuiWayCode, a.GetEkasuiWayCode(p.roadCode));
        p.weldedRailLeft = a.IsWobLeft(x);
        p.weldedRailRight = a.IsWobRight(x);
        Assign(p.weldedRailLeftNum, p.weldedRailLeft ? a.GetWobLeftNum(x) : std::wstring());
        Assign(p.weldedRailRightNum, p.weldedRailRight ? a.GetWobRightNum(x) : std::wstring());
        Assign(p.testRunKind, GetTestrunMachineText(a.GetTestrunMachine(x)));
        p.testRunSpeed = a.GetTestrunSpeeds(x).GetSpeed(0).GetValue();
        Assign(p.wayClassText, a.GetLineClassText(x));
        Assign(p.waySpecText, a.GetLineSpecText(x));
        textKey_ = key;
        // Any recompute counts as a change, even if every text came out the same.
        changed = true;
    }

    // The station text with the way left to the station's end changes only
    // where that way, as the text rounds it, changes.
    LongStationKey longKey;
    longKey.station = key.station;
    longKey.direction = key.direction;
    if (key.station != static_cast<size_t>(-1)) {
        const VAprinfoPntRecord& pnt = a.pntList.At(key.station);
        // g is the distance in km to the station's end in direction 1, and from its base
        // otherwise.
        const double g = (key.direction == 1 ? std::fabs(pnt.end - x) : std::fabs(x - pnt.base)) / 1000.0;
        // Example: with end 12345, x 10000 and direction 1, g is 2.345, which gives one decimal
        // and a rounded value of 23. The long text is rebuilt only when that rounded value moves
        // away from 23.
        longKey.decimals = g > 5 ? 0 : (g > 1 ? 1 : 2);
        longKey.rounded = std::llround(g * std::pow(10.0, longKey.decimals));
    }
    if (!hasKey_ || !(longKey == longStationKey_)) {
        Assign(p.stationTextLong, a.GetStationText(x, f.systemDirection, true));
        longStationKey_ = longKey;
        changed = true;
    }
    // Set only after both keys are stored, so the next frame compares against them.
    hasKey_ = true;
    // infoRevision_ moves at most once per frame, whatever the number of texts that changed.
    if (changed)
        ++infoRevision_;
}

bool VPositionAnalyser::IsPartEndAhead() const
{
    if (!hasCurrent_ || !hasPrevious_)
        return false;
    const VMvParameter& f = Current();
    // True when the crossover value changed while the section stayed the same.
    return f.section == previous_.section && f.crossover != previous_.crossover;
}

namespace {

VCoordAnswerValues AnswerValues(const VMvParameter& f, const VPositionInfo& p, const std::wstring& pchCode,
                                int64_t partTime, int32_t orientation)
{
    VCoordAnswerValues v;
    v.dpp = f.dpp;
    // Every answer built here is marked valid.
    v.valid = 1;
    v.absCoord = f.correctedAbsCoord;
    v.km = f.wayCoord.km;
    v.metre = f.wayCoord.m;
    v.dirCodeNumber = ReadCoordCodeNumber(p.dirCode);
    v.dirCodeText = p.dirCode;
    v.wayName = p.wayName;
    v.dirName = p.dirName;
    v.stationText = p.stationText;
    v.pchCodeNumber = ReadCoordCodeNumber(pchCode);
    v.pchName = p.pchName;
    v.pchText = p.pchText;
    v.speed = f.speed;
    v.rideTime = partTime;
    v.direction = orientation;
    return v;
}

}  // namespace

CoordAnswer VPositionAnalyser::BuildOldCoordAnswer(const VAprinfo&, int64_t partTime, int32_t orientation) const
{
    CoordAnswer answer{};
    // The old answer carries only the common values, under the "CXANSWER" signature.
    WriteCoordAnswer(answer, CoordAnswerLayout(), "CXANSWER",
                     AnswerValues(Current(), info_, pchCode_, partTime, orientation));
    return answer;
}

CoordAnswerEx VPositionAnalyser::BuildCoordAnswer(const VAprinfo& aprinfo, int64_t partTime, int32_t orientation,
                                                  const std::wstring& carName, const std::wstring& carCode) const
{
    const VMvParameter& f = Current();
    VCoordAnswerValues v = AnswerValues(f, info_, pchCode_, partTime, orientation);
    v.roadCode = info_.roadCode;
    v.roadName = info_.roadName;
    v.ekasuiRoadCode = info_.ekasuiWayCode;
    v.carName = carName;
    v.carCode = carCode;
    // The extended answer adds road, car, version, picket and ride id values to the common ones.
    v.version = GetFullVersionA();
    v.picket = aprinfo.GetPk(f.correctedAbsCoord).pk;
    v.dirType = aprinfo.dirType;
    v.hostId = rideId_.hostId;
    // The ride's own answer names the session where the server's names the
    // fragment.
    v.fragment = rideId_.guid;
    CoordAnswerEx answer{};
    WriteCoordAnswer(answer, CoordAnswerExLayout(), "CXANSWRX", v);
    const double values[4] = {f.gpsLatitude.value, f.gpsLongitude.value, f.gpsAltitude.value, f.absCoord};
    // Written after WriteCoordAnswer, so these raw values overwrite whatever it left in the field.
    PutRaw(answer, CoordAnswerExLayout(), VCoordField::RideValues, values, 4);
    const int32_t codes[2] = {f.pprFileCode.value, f.pprKadrCode.value};
    PutRaw(answer, CoordAnswerExLayout(), VCoordField::RideInts, codes, 2);
    return answer;
}

void VPositionAnalyser::BuildExchangePacket(VCoordExchangePacket& packet, int64_t partTime)
{
    const VMvParameter& f = Current();
    VExchangeValues v;
    v.km = f.wayCoord.km;
    v.metre = f.wayCoord.m;
    v.dirCode = ReadCoordCodeNumber(info_.dirCode);
    // For converts only when the text has changed. The pointers refer to member caches that
    // outlive the WriteExchangePacket call.
    v.wayName = &wayNameField_.For(info_.wayName);
    v.stationText = &stationTextField_.For(info_.stationText);
    v.absCoord = f.correctedAbsCoord;
    v.course = f.kurs.value;
    v.speed = f.speed;
    v.width = f.width.value;
    v.level = f.level.value;
    v.roll = f.kren.value;
    v.pitch = f.tangage.value;
    // The odometer count is narrowed to the packet's 32-bit field.
    v.dpp = static_cast<int32_t>(f.dpp);
    v.corrected = f.corrected;
    v.partTime = partTime;
    WriteExchangePacket(packet, v);
}

std::shared_ptr<VMvParameter> VPositionAnalyser::HandOverFrame(bool whole)
{
    if (!current_)
        return nullptr;
    // Kept as the previous frame before the move, because afterwards current_ is null and
    // KeepPreviousFrame would skip it.
    previous_.Keep(*current_);
    // last_ is copied only for whole frames, and lastWhole_ records which kind was handed over.
    if (whole)
        last_ = *current_;
    lastWhole_ = whole;
    return std::move(current_);
}

void VPositionAnalyser::ClearPositionInfo()
{
    info_.Clear();
    previousInfo_.Clear();
    // Setting previousInfoRevision_ to the new revision stops KeepPreviousFrame from copying the
    // cleared info again, while the bump still marks a change. Clearing hasKey_ forces the next
    // update to recompute every text.
    previousInfoRevision_ = ++infoRevision_;
    hasKey_ = false;
}
