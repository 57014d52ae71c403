#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "baselib/interval.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/tracksituation.h"

// Fakes of the owners that the deviation model asks through its interfaces:
// the track situation and the condition makers. Each answers from a small
// table the test can read.

namespace testing_support {

// ---------------------------------------------------------------------------
// Track situation, answering from a small description of a way: the facts
// of its stretches (speeds, curves, norms), each from its key up to the next
// key, nothing before the first; the objects along it (switches, bridges,
// point and interval objects, descriptions, sections, exclusions), each over
// its range; its kilometres and way-wide facts. A query about objects is one
// line over the objects, so a new kind of object needs no new field.

struct FakeTrackFacts {
    VSpeeds speeds;
    int32_t curveSide = 0;
    bool inPlanCurve = false;
    double curveRadius = 50000;
    double zeroLineRadius = 50000;
    bool prjCurve = false;
    double maxNormWidth = 1520;
    double minNormWidth = 1520;
    double wearNorm = 0;
    bool gauge1520OnSpala = false;
    // The category speeds GetSpeed answers when any is set (else those of
    // speeds); the picket speeds are speeds.
    VSpeeds overrideSpeeds;
    VSpeeds tempSpeeds;
    double zeroLineLevel = 0;
    int32_t railType = 0;
    double railWearCorrection = 0;
    double planZeroLine = 0;
    double levelZero = 0;
    double passportLevelZero = 0;
    int passportPlanSign = 0;
    double passportPlanZeroLine = 0;
    // Half the unbalanced-acceleration bases (m).
    double anpNorm = 20;
    double anpNormPassFreight = 20;
};

// What lies along the way, each over its range.
enum class FakeObjectKind {
    Switch,          // found by side for its side (0: every side), in range for the other; zone: a 1/22 crossing
    BridgeOrTunnel,  // long at 25 m and more
    PointObject,     // at range.begin; near within 6 m
    IntervalObject,  // near when it meets the asked range widened by 10 m
    Described,       // an object description: code is its kind
    Section,         // a coded section record: code is its code
    Exclusion,       // a stretch where the zero lines count as measured
};

struct FakeObject {
    FakeObjectKind kind = FakeObjectKind::Switch;
    VInterval range;
    int32_t side = 0;
    bool zone = false;
    int32_t code = 0;
    // A switch whose place took a measured correction.
    bool corrected = false;
};

// A switch over the range.
inline FakeObject FakeSwitch(const VInterval& range, int32_t side = 0, bool zone = false)
{
    return FakeObject{FakeObjectKind::Switch, range, side, zone, 0};
}

// The kilometre facts: one kilometre record per number, the km index of
// stretches (from a key up to the next; all bits set before the first), the
// speeds and texts of the whole way.
struct FakeKmFacts {
    std::map<int32_t, VAprinfoKmRecord> kms;
    std::map<double, uint64_t> kmIndex;
    int32_t firstKm = 0;
    int32_t lastKm = 0;
    int32_t lineClass = 0;
    VSpeeds minSpeeds;
    VSpeeds maxSpeeds;
    VSpeeds tempSpeeds;
    std::wstring roadName = L"Дорога";
    std::wstring stationText = L"Станция";
    std::wstring pchNum = L"ПЧ-1";
    std::wstring pchuNum = L"ПЧУ-2";
    std::wstring distantionType = L"ПЧ";
    std::wstring sectionText = L"Участок";
    std::wstring sectionPostfix = L"постфикс";
    std::wstring dirName = L"Направление";
    std::wstring dirCode = L"12345";
    std::wstring wayName = L"1";
    int32_t wayClass = 0;
    bool repairSpeeds = false;
    std::wstring repairName;
    VTime repairDate = VTime::Zero();
    std::wstring roadCodeText = L"17";
    double curveLevel = 0;
    int32_t moveDirection = 1;
    int32_t carOrientation = -1;
    std::wstring text = L"ВПС";
    uint32_t rideTime = 0;
    double startGpsTime = 0;
    // The way's direction: the absolute coordinates it holds.
    VInterval direction = VInterval(-1e12, 1e12, true, true);
    // GNSS labels (radians) and the kilometre each names; a position within
    // 100 m of one (the nearest) finds that kilometre's record.
    struct GnssLabel {
        double latitude = 0;
        double longitude = 0;
        int32_t km = 0;
    };
    std::vector<GnssLabel> gnssLabels;
    std::deque<VMarkerList> markerLists;
    bool hasSpeeds = true;
};

class FakeTrackSituation : public VTrackSituation {
public:
    std::map<double, FakeTrackFacts> stretches;
    std::vector<FakeObject> objects;
    FakeKmFacts kmFacts;

    // The facts of the stretch holding x (the defaults before the first).
    const FakeTrackFacts& At(double x) const;

    const VSpeeds& GetSpeeds(double x) const override { return At(x).speeds; }
    // Kilometre 1 + whole kilometres of x, the rest in metres.
    VWayCoord GetRealCoord(double x) const override;
    int32_t GetCurveSide(double x) const override { return At(x).curveSide; }
    bool IsInPlanCurve(double x) const override { return At(x).inPlanCurve; }
    double GetCurveRadius(double x) const override { return At(x).curveRadius; }
    double GetZeroLineRadius(double x) const override { return At(x).zeroLineRadius; }
    bool IsPrjCurve(double x) const override { return At(x).prjCurve; }
    double GetMaxNormWidth(double x) const override { return At(x).maxNormWidth; }
    double GetMinNormWidth(double x) const override { return At(x).minNormWidth; }
    double GetWearNorm(double x) const override { return At(x).wearNorm; }
    bool IsGauge1520OnSpala(double x) const override { return At(x).gauge1520OnSpala; }
    // A switch of no side or of the side, meeting the range.
    VSwitchFound FindSwitchBySide(const VInterval& range, int32_t side, bool intersect) const override;
    // A switch of a side, not the one given, meeting the range.
    VSwitchFound FindSwitchInRange(const VInterval& range, int32_t side, bool intersect) const override;
    bool FindSwitchZone(const VInterval& range) const override;

    uint64_t GetKmDivisionIndex(double x) const override;
    // The record of that number; a fresh record numbered km when none is held.
    VAprinfoKmRecord GetKm(double km) const override;
    bool IsFirstKm(int32_t km) const override { return km == kmFacts.firstKm; }
    bool IsLastKm(int32_t km) const override { return km == kmFacts.lastKm; }
    int32_t GetLineClass(double, double) const override { return kmFacts.lineClass; }
    bool HasAprinfo() const override { return !kmFacts.kms.empty(); }
    VSpeeds GetMinSpeeds(double, double) const override { return kmFacts.minSpeeds; }
    VSpeeds GetMaxSpeeds(double, double) const override { return kmFacts.maxSpeeds; }
    VSpeeds GetTempSpeedsInRange(double, double) const override { return kmFacts.tempSpeeds; }
    std::wstring GetRoadName(double) const override { return kmFacts.roadName; }
    std::wstring GetStationText(double) const override { return kmFacts.stationText; }
    std::wstring GetPchNum(double) const override { return kmFacts.pchNum; }
    std::wstring GetPchuNum(double) const override { return kmFacts.pchuNum; }
    std::wstring GetDistantionType(double) const override { return kmFacts.distantionType; }
    std::wstring GetAdminSectionString(double) const override { return kmFacts.sectionText; }
    std::wstring GetAdminSectionPostfix(double) const override { return kmFacts.sectionPostfix; }
    std::wstring GetDirName() const override { return kmFacts.dirName; }
    std::wstring GetDirCode() const override { return kmFacts.dirCode; }
    std::wstring GetWayName() const override { return kmFacts.wayName; }
    int32_t GetWayClass(double) const override { return kmFacts.wayClass; }
    bool HasRepairProjectSpeeds() const override { return kmFacts.repairSpeeds; }
    std::wstring GetRepairProjectName() const override { return kmFacts.repairName; }
    VTime GetRepairProjectDate() const override { return kmFacts.repairDate; }
    bool FindExclusion(double x) const override { return Holding(FakeObjectKind::Exclusion, x) != nullptr; }
    std::wstring GetRoadCodeText(double) const override { return kmFacts.roadCodeText; }
    double GetCurveLevel(double) const override { return kmFacts.curveLevel; }
    // A switch of any side meeting the range.
    VSwitchFound HasSwitchInRange(const VInterval& range) const override;
    int32_t GetMoveDirection() const override { return kmFacts.moveDirection; }
    int32_t GetCarOrientation() const override { return kmFacts.carOrientation; }
    // The frame's start-of-ride stamp.
    uint32_t GetFrameTime(const VMvImportedParameter& frame) const override;
    VSpeed GetSpeed(double x, VTrainCategory category) const override;
    // The stretch holding x, from its key up to the next key.
    VInterval GetPlanElementRange(double x) const override;
    double GetZeroLineLevel(double x) const override { return At(x).zeroLineLevel; }
    int32_t GetRailType(double x) const override { return At(x).railType; }
    VSpeeds GetPkSpeeds(double x) const override { return At(x).speeds; }
    VSpeeds GetTempSpeeds(double x) const override { return At(x).tempSpeeds; }
    std::wstring GetText() const override { return kmFacts.text; }
    bool IsLongBridgeOrTunnel(double x) const override
    {
        const FakeObject* o = Holding(FakeObjectKind::BridgeOrTunnel, x);
        return o != nullptr && o->range.end - o->range.begin >= 25;
    }
    bool HasPointObjectNear(const VInterval& range) const override
    {
        return Meeting(FakeObjectKind::PointObject, range, 6, [](const FakeObject& o) {
            return VInterval(o.range.begin, o.range.begin, true, true);
        });
    }
    bool HasIntervalObjectNear(const VInterval& range) const override
    {
        return Meeting(FakeObjectKind::IntervalObject, range, 10, [](const FakeObject& o) { return o.range; });
    }
    uint8_t GetObjectKind(double x) const override { return static_cast<uint8_t>(CodeAt(FakeObjectKind::Described, x)); }
    int32_t GetSectionCode(double x) const override { return CodeAt(FakeObjectKind::Section, x); }
    // Corrupt when the frame's corrupt word is not 0.
    bool IsGeometryCorrupt(const VMvParameter& frame) const override;
    uint32_t GetRideTime() const override { return kmFacts.rideTime; }
    double GetStartGpsTime() const override { return kmFacts.startGpsTime; }
    double GetRailWearCorrection(double x) const override { return At(x).railWearCorrection; }
    double GetPlanZeroLine(double x) const override { return At(x).planZeroLine; }
    double GetLevelZero(double x) const override { return At(x).levelZero; }
    double GetPassportLevelZero(double x) const override { return At(x).passportLevelZero; }
    int GetPassportPlanSign(double x) const override { return At(x).passportPlanSign; }
    bool HasSpeeds() const override { return kmFacts.hasSpeeds; }
    double GetAnpNorm(double x) const override { return At(x).anpNorm; }
    double GetAnpNormPassFreight(double x) const override { return At(x).anpNormPassFreight; }
    bool IsInDirection(double x) const override { return kmFacts.direction.Contains(x); }
    // The held record whose start (base) lies nearest to x; an empty record
    // when none is held.
    VAprinfoKmRecord FindNearestKm(double x) const override;
    VAprinfoKmRecord FindKmByGnss(double latitude, double longitude) const override;
    std::deque<VMarkerList> GetMarkerLists() const override { return kmFacts.markerLists; }
    double GetPassportPlanZeroLine(double x) const override { return At(x).passportPlanZeroLine; }

    // The first object of the kind whose range holds x; null for none.
    const FakeObject* Holding(FakeObjectKind kind, double x) const;
    // The code of that object, 0 for none.
    int32_t CodeAt(FakeObjectKind kind, double x) const
    {
        const FakeObject* o = Holding(kind, x);
        return o != nullptr ? o->code : 0;
    }
    // Whether an object of the kind, its range taken by place(), meets the
    // range widened by margin on both sides.
    template <class Place>
    bool Meeting(FakeObjectKind kind, const VInterval& range, double margin, Place place) const
    {
        const VInterval widened(range.begin - margin, range.end + margin, true, true);
        for (const FakeObject& o : objects)
            if (o.kind == kind && place(o).Intersects(widened))
                return true;
        return false;
    }

private:
    FakeTrackFacts defaults_;
};

// ---------------------------------------------------------------------------
// Conditions: a condition of degree d holds when its measure lies in
// [10 d, 10 d + 10) and its speed set holds some speed. The measure is the
// value, for widening the value less the widening norm, for narrowing the
// narrowing norm less the value. The high-degree units of a gauge deviation
// are its length / 4; the level-150 core spans the run (type 84, value the
// largest |value|, length from first to last point).
class FakeConditionMakers : public VConditionMakers {
public:
    Condition MakeRichCondition(int64_t degree, const VSpeeds& speeds, double, bool) const override;
    Condition MakeDistortionCondition(int64_t degree, const VSpeeds& speeds, double, bool) const override;
    Condition MakeLevelCondition(int64_t degree, const VSpeeds& speeds) const override;
    Condition MakePitCondition(int64_t degree, const VSpeeds& speeds) const override;
    Condition MakeWidenCondition(int64_t degree, const VSpeeds& speeds, double radius, double widenNorm,
                                 double wearNorm, bool gauge1520OnSleepers) const override;
    Condition MakeNarrowCondition(int64_t degree, const VSpeeds& speeds, double narrowNorm) const override;
    Condition MakeJaggyProfileCondition(int64_t degree, const VSpeeds& speeds) const override;
    // The program's own curve conditions.
    Condition MakeAnpHorizontalCondition(VTrainCategory category, double radius) const override;
    Condition MakePsiCondition(VTrainCategory category) const override;
    Condition MakeWearCondition(int64_t degree, const VSpeeds& speeds, double radius,
                                int32_t railType) const override;
    double CountHighDegreeUnits(const VBasicOverstep& gaugeOverstep, const VSpeeds& speeds) const override;
    VOverstepData CalculateLevel150(const std::deque<VPoint>& run, const VTrackSituation& situation) const override;
};

// Installs the process-wide penalty tables (the real ones) and
// FakeConditionMakers for the process (once; later calls change nothing).
void InstallOverstepFakes();

}  // namespace testing_support
