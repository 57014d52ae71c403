#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "baselib/interval.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

// Fakes of the owners that the deviation model asks through its interfaces:
// the track situation and the condition makers. Each answers from a small
// description the test can read.

class VAprinfo;

namespace testing_support {

// ---------------------------------------------------------------------------
// Track situation, answering from a small description of a way: its
// kilometres, the objects along it, and what each query answers where.
//
// A test describes the way with kms (or SetKms(MakeWay(...))), objects and
// Set(&VTrackSituation::GetCurveRadius, 650.0, 1000): from 1000 on the
// radius is 650; a range instead of 1000 bounds it, none makes it way-wide.
// A new query is one line here: Fact(&VTrackSituation::Query, x, fallback)
// for a fact, or one line over kms or objects; no new field.

// What lies along the way, each over its range.
enum class FakeObjectKind {
    Switch,          // found by side for its side (0: every side), in range for the other; zone: a 1/22 crossing
    BridgeOrTunnel,  // long at 25 m and more
    PointObject,     // at range.begin; near within 6 m
    IntervalObject,  // near when it meets the asked range widened by 10 m
    Described,       // an object description: code is its kind
    Section,         // a coded section record: code is its code
    Exclusion,       // a stretch where the zero lines count as measured
    ControlArea,     // a control area: code is its kind (0 level, 1 gauge)
    FrogZone,        // a switch's frog zone: a place or interval meeting it is not outside
    ExpansionDevice, // near when it meets the asked range widened by 10 m
    SwitchPoint,     // at range.begin; found for its side (0: every side)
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

// A GNSS label (radians) and the kilometre it names.
struct FakeGnssLabel {
    double latitude = 0;
    double longitude = 0;
    int32_t km = 0;
};

class FakeTrackSituation : public VTrackSituation {
public:
    // The way's kilometres by number. The one that starts lowest is the
    // first of the way's list, the one that starts highest the last.
    std::map<int32_t, VAprinfoKmRecord> kms;
    std::vector<FakeObject> objects;
    // A position within 100 m of a label (the nearest) finds its kilometre.
    std::vector<FakeGnssLabel> gnssLabels;

    // The kilometres of a way of MakeWay.
    void SetKms(const VAprinfo& way);

    // What the query answers over the range of its first argument (a
    // coordinate; a kilometre number for IsFirstKm and IsLastKm; the start
    // for a query over [a, b]). Of the ranges holding the argument the one
    // that begins last answers (of equal ones, the one set last); a range set
    // again is replaced. Queries without an argument answer the value set
    // last. Where nothing is set, the fallback of the query below answers.
    template <class C, class R, class... A>
    void Set(R (C::*query)(A...) const, std::type_identity_t<std::decay_t<R>> value,
             const VInterval& range = WholeWay())
    {
        SetAs<std::decay_t<R>>(query, std::move(value), range);
    }
    template <class C, class R, class... A>
    void Set(R (C::*query)(A...) const, std::type_identity_t<std::decay_t<R>> value, double from)
    {
        SetAs<std::decay_t<R>>(query, std::move(value), From(from));
    }
    // Stretches, each from its key up to the next (the last one on and on).
    template <class C, class R, class... A>
    void SetStretches(R (C::*query)(A...) const, const std::map<double, std::decay_t<R>>& stretches)
    {
        for (auto it = stretches.begin(); it != stretches.end(); ++it) {
            const auto next = std::next(it);
            Set(query, it->second,
                next == stretches.end() ? From(it->first) : VInterval(it->first, next->first, true, false));
        }
    }
    // A fact held as another type than the query answers (the override
    // speeds of GetSpeed are VSpeeds).
    template <class V, class C, class R, class... A>
    void SetAs(R (C::*query)(A...) const, V value, const VInterval& range = WholeWay())
    {
        static_assert(std::is_base_of_v<C, VTrackSituation>, "ask the query of VTrackSituation");
        const Key<R, A...> key = query;
        std::vector<Entry>& entries = Entries(IdOf(key));
        for (Entry& e : entries)
            if (e.range.begin == range.begin && e.range.end == range.end &&
                e.range.beginClosed == range.beginClosed && e.range.endClosed == range.endClosed) {
                e.value = std::move(value);
                return;
            }
        entries.push_back(Entry{range, std::any(std::move(value))});
    }

    static constexpr VInterval WholeWay() { return VInterval(-kFar, kFar, true, true); }
    static constexpr VInterval From(double x) { return VInterval(x, kFar, true, true); }
    static constexpr VInterval Only(double x) { return VInterval(x, x, true, true); }

    const VSpeeds& GetSpeeds(double x) const override { return Fact(&VTrackSituation::GetSpeeds, x, NoSpeeds()); }
    // Kilometre 1 + whole kilometres of x, the rest in metres.
    VWayCoord GetRealCoord(double x) const override;
    int32_t GetCurveSide(double x) const override { return Fact(&VTrackSituation::GetCurveSide, x, 0); }
    bool IsInPlanCurve(double x) const override { return Fact(&VTrackSituation::IsInPlanCurve, x, false); }
    double GetCurveRadius(double x) const override { return Fact(&VTrackSituation::GetCurveRadius, x, 50000.0); }
    double GetZeroLineRadius(double x) const override { return Fact(&VTrackSituation::GetZeroLineRadius, x, 50000.0); }
    bool IsPrjCurve(double x) const override { return Fact(&VTrackSituation::IsPrjCurve, x, false); }
    double GetMaxNormWidth(double x) const override { return Fact(&VTrackSituation::GetMaxNormWidth, x, 1520.0); }
    double GetMinNormWidth(double x) const override { return Fact(&VTrackSituation::GetMinNormWidth, x, 1520.0); }
    double GetWearNorm(double x) const override { return Fact(&VTrackSituation::GetWearNorm, x, 0.0); }
    bool IsGauge1520OnSpala(double x) const override { return Fact(&VTrackSituation::IsGauge1520OnSpala, x, false); }
    // A switch of no side or of the side, meeting the range.
    VSwitchFound FindSwitchBySide(const VInterval& range, int32_t side, bool intersect) const override;
    // A switch of a side, not the one given, meeting the range.
    VSwitchFound FindSwitchInRange(const VInterval& range, int32_t side, bool intersect) const override;
    bool FindSwitchZone(const VInterval& range) const override;

    // All bits set where nothing is set.
    uint64_t GetKmDivisionIndex(double x) const override
    {
        return Fact(&VTrackSituation::GetKmDivisionIndex, x, ~uint64_t{0});
    }
    // The record of that number; a fresh record numbered km when none is held.
    VAprinfoKmRecord GetKm(double km) const override;
    bool IsFirstKm(int32_t km) const override { return Fact(&VTrackSituation::IsFirstKm, km, km == EdgeKm(false)); }
    bool IsLastKm(int32_t km) const override { return Fact(&VTrackSituation::IsLastKm, km, km == EdgeKm(true)); }
    int32_t GetLineClass(double a, double) const override { return Fact(&VTrackSituation::GetLineClass, a, 0); }
    bool HasAprinfo() const override { return Fact(&VTrackSituation::HasAprinfo, !kms.empty()); }
    VSpeeds GetMinSpeeds(double a, double) const override { return Fact(&VTrackSituation::GetMinSpeeds, a, VSpeeds()); }
    VSpeeds GetMaxSpeeds(double a, double) const override { return Fact(&VTrackSituation::GetMaxSpeeds, a, VSpeeds()); }
    VSpeeds GetTempSpeedsInRange(double a, double) const override
    {
        return Fact(&VTrackSituation::GetTempSpeedsInRange, a, VSpeeds());
    }
    std::wstring GetRoadName(double x) const override { return Fact(&VTrackSituation::GetRoadName, x, L"Дорога"); }
    std::wstring GetStationText(double x) const override
    {
        return Fact(&VTrackSituation::GetStationText, x, L"Станция");
    }
    std::wstring GetPchNum(double x) const override { return Fact(&VTrackSituation::GetPchNum, x, L"ПЧ-1"); }
    std::wstring GetPchuNum(double x) const override { return Fact(&VTrackSituation::GetPchuNum, x, L"ПЧУ-2"); }
    std::wstring GetDistantionType(double x) const override
    {
        return Fact(&VTrackSituation::GetDistantionType, x, L"ПЧ");
    }
    std::wstring GetAdminSectionString(double x) const override
    {
        return Fact(&VTrackSituation::GetAdminSectionString, x, L"Участок");
    }
    std::wstring GetAdminSectionPostfix(double x) const override
    {
        return Fact(&VTrackSituation::GetAdminSectionPostfix, x, L"постфикс");
    }
    std::wstring GetDirName() const override { return Fact(&VTrackSituation::GetDirName, L"Направление"); }
    std::wstring GetDirCode() const override { return Fact(&VTrackSituation::GetDirCode, L"12345"); }
    std::wstring GetWayName() const override { return Fact(&VTrackSituation::GetWayName, L"1"); }
    int32_t GetWayClass(double x) const override { return Fact(&VTrackSituation::GetWayClass, x, 0); }
    bool HasRepairProjectSpeeds() const override { return Fact(&VTrackSituation::HasRepairProjectSpeeds, false); }
    std::wstring GetRepairProjectName() const override { return Fact(&VTrackSituation::GetRepairProjectName, L""); }
    VTime GetRepairProjectDate() const override { return Fact(&VTrackSituation::GetRepairProjectDate, VTime::Zero()); }
    bool FindExclusion(double x) const override { return Holding(FakeObjectKind::Exclusion, x) != nullptr; }
    std::wstring GetRoadCodeText(double x) const override
    {
        return Fact(&VTrackSituation::GetRoadCodeText, x, L"17");
    }
    double GetCurveLevel(double x) const override { return Fact(&VTrackSituation::GetCurveLevel, x, 0.0); }
    // A switch of any side meeting the range.
    VSwitchFound HasSwitchInRange(const VInterval& range) const override;
    int32_t GetMoveDirection() const override { return Fact(&VTrackSituation::GetMoveDirection, 1); }
    int32_t GetCarOrientation() const override { return Fact(&VTrackSituation::GetCarOrientation, -1); }
    // The frame's start-of-ride stamp.
    uint32_t GetFrameTime(const VMvImportedParameter& frame) const override;
    // The override speeds set for it (SetAs<VSpeeds>) where any is set, else
    // those of GetSpeeds.
    VSpeed GetSpeed(double x, VTrainCategory category) const override;
    // The whole way where nothing is set.
    VInterval GetPlanElementRange(double x) const override
    {
        return Fact(&VTrackSituation::GetPlanElementRange, x, VInterval(-kFar, kFar, true, false));
    }
    double GetZeroLineLevel(double x) const override { return Fact(&VTrackSituation::GetZeroLineLevel, x, 0.0); }
    int32_t GetRailType(double x) const override { return Fact(&VTrackSituation::GetRailType, x, 0); }
    // Those of GetSpeeds where nothing is set.
    const VSpeeds& GetPkSpeeds(double x) const override { return Fact(&VTrackSituation::GetPkSpeeds, x, GetSpeeds(x)); }
    VSpeeds GetTempSpeeds(double x) const override { return Fact(&VTrackSituation::GetTempSpeeds, x, VSpeeds()); }
    std::wstring GetText() const override { return Fact(&VTrackSituation::GetText, L"ВПС"); }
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
    bool IsCheckSection(int type, double x) const override;
    // The passport values set for x, whatever the parameter index.
    float GetCheckSectionMoWidth(int, double x) const override
    {
        return Fact(&VTrackSituation::GetCheckSectionMoWidth, x, 0.0f);
    }
    float GetCheckSectionSkoWidth(int, double x) const override
    {
        return Fact(&VTrackSituation::GetCheckSectionSkoWidth, x, 0.0f);
    }
    // The number of the held kilometre whose [base, end) holds x; else the
    // number set, else 0.
    int32_t GetKmNum(double x) const override;
    bool HasSwitchPointInRange(const VInterval& range, int side) const override
    {
        for (const FakeObject& o : objects)
            if (o.kind == FakeObjectKind::SwitchPoint && (o.side == 0 || o.side == side) && range.Contains(o.range.begin))
                return true;
        return false;
    }
    int32_t GetHoleDiameter(double x) const override { return Fact(&VTrackSituation::GetHoleDiameter, x, 36); }
    // Corrupt when the frame's corrupt word is not 0.
    bool IsGeometryCorrupt(const VMvParameter& frame) const override;
    uint32_t GetRideTime() const override { return Fact(&VTrackSituation::GetRideTime, 0u); }
    double GetStartGpsTime() const override { return Fact(&VTrackSituation::GetStartGpsTime, 0.0); }
    double GetRailWearCorrection(double x) const override
    {
        return Fact(&VTrackSituation::GetRailWearCorrection, x, 0.0);
    }
    double GetPlanZeroLine(double x) const override { return Fact(&VTrackSituation::GetPlanZeroLine, x, 0.0); }
    double GetLevelZero(double x) const override { return Fact(&VTrackSituation::GetLevelZero, x, 0.0); }
    double GetPassportLevelZero(double x) const override
    {
        return Fact(&VTrackSituation::GetPassportLevelZero, x, 0.0);
    }
    int GetPassportPlanSign(double x) const override { return Fact(&VTrackSituation::GetPassportPlanSign, x, 0); }
    // The passport plan's sign at either end of the range is the sign.
    bool HasPassportPlanBreakPoint(const VInterval& range, int sign) const override
    {
        return GetPassportPlanSign(range.begin) == sign || GetPassportPlanSign(range.end) == sign;
    }
    bool HasSpeeds() const override { return Fact(&VTrackSituation::HasSpeeds, true); }
    // Half the unbalanced-acceleration bases (m).
    double GetAnpNorm(double x) const override { return Fact(&VTrackSituation::GetAnpNorm, x, 20.0); }
    double GetAnpNormPassFreight(double x) const override
    {
        return Fact(&VTrackSituation::GetAnpNormPassFreight, x, 20.0);
    }
    // Everywhere where nothing is set.
    bool IsInDirection(double x) const override { return Fact(&VTrackSituation::IsInDirection, x, true); }
    // The held record whose start (base) lies nearest to x; an empty record
    // when none is held.
    VAprinfoKmRecord FindNearestKm(double x) const override;
    VAprinfoKmRecord FindKmByGnss(double latitude, double longitude) const override;
    std::deque<VMarkerList> GetMarkerLists() const override
    {
        return Fact(&VTrackSituation::GetMarkerLists, std::deque<VMarkerList>());
    }
    double GetWayLength() const override { return Fact(&VTrackSituation::GetWayLength, 0.0); }
    double GetPassportPlanZeroLine(double x) const override
    {
        return Fact(&VTrackSituation::GetPassportPlanZeroLine, x, 0.0);
    }
    int GetNormWidthElementKind(double x) const override
    {
        return Fact(&VTrackSituation::GetNormWidthElementKind, x, 0);
    }
    bool IsOutsideFrogZone(double x) const override { return IsOutsideFrogZone(VInterval(x, x, true, true)); }
    bool IsOutsideFrogZone(const VInterval& range) const override
    {
        return !Meeting(FakeObjectKind::FrogZone, range, 0, [](const FakeObject& o) { return o.range; });
    }
    bool HasChamJointNear(const VInterval& range) const override
    {
        return Meeting(FakeObjectKind::ExpansionDevice, range, 10, [](const FakeObject& o) { return o.range; });
    }

    // What the fake's own look-ups cost a benchmark that times a detector
    // reading it (the fake is test code, not the program): the queries asked
    // since the last call, counted as they are asked, and the thread's
    // processor seconds as many look-ups of each query take when timed apart
    // here (a sample of each, at the place it was last asked). The counts
    // start again.
    struct VLookupCost {
        uint64_t queries = 0;
        double seconds = 0;
    };
    VLookupCost TakeLookupCost() const;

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

    // The value set for the query whose range holds x (see Set), as V;
    // the fallback where none is. Throws when the value set is of another
    // type, so a mistyped Set never passes unseen.
    template <class V, class C, class R, class... A>
    const V* FindAs(R (C::*query)(A...) const, double x) const
    {
        const Key<R, A...> key = query;
        const std::any* value = Find(IdOf(key), x);
        if (value == nullptr)
            return nullptr;
        const V* typed = std::any_cast<V>(value);
        if (typed == nullptr)
            throw std::logic_error("FakeTrackSituation: a fact set as another type than it is asked");
        return typed;
    }

private:
    static constexpr double kFar = std::numeric_limits<double>::max();

    template <class R, class... A>
    using Key = R (VTrackSituation::*)(A...) const;

    // A query's key: the bytes of its member pointer (unequal for unequal
    // queries) and its type. Lookups compare the bytes first: comparing
    // types, by name, at every lookup cost more than the detectors asking.
    struct KeyId {
        std::array<unsigned char, sizeof(Key<int>)> bytes;
        const std::type_info* type;

        bool operator==(const KeyId& other) const { return bytes == other.bytes && *type == *other.type; }
    };
    template <class K>
    static KeyId IdOf(const K& key)
    {
        static_assert(sizeof(K) == sizeof(KeyId::bytes), "member pointers of one size");
        KeyId id{{}, &typeid(K)};
        std::memcpy(id.bytes.data(), &key, sizeof(K));
        return id;
    }

    struct Entry {
        VInterval range;
        std::any value;
    };
    struct Query {
        KeyId key;
        std::vector<Entry> entries;
        // Asked since the last TakeLookupCost, and where last.
        mutable uint64_t asked = 0;
        mutable double lastX = 0;
    };

    template <class C, class R, class... A>
    const std::decay_t<R>& Fact(R (C::*query)(A...) const, double x, const std::decay_t<R>& fallback) const
    {
        const auto* value = FindAs<std::decay_t<R>>(query, x);
        return value != nullptr ? *value : fallback;
    }
    // A query without an argument: the value set last.
    template <class C, class R>
    const std::decay_t<R>& Fact(R (C::*query)() const, const std::decay_t<R>& fallback) const
    {
        const auto* value = FindAs<std::decay_t<R>>(query, kLast);
        return value != nullptr ? *value : fallback;
    }
    // Texts: the fallback becomes a string only when it answers.
    template <class C>
    std::wstring Fact(std::wstring (C::*query)(double) const, double x, const wchar_t* fallback) const
    {
        const auto* value = FindAs<std::wstring>(query, x);
        return value != nullptr ? *value : std::wstring(fallback);
    }
    template <class C>
    std::wstring Fact(std::wstring (C::*query)() const, const wchar_t* fallback) const
    {
        const auto* value = FindAs<std::wstring>(query, kLast);
        return value != nullptr ? *value : std::wstring(fallback);
    }
    static const VSpeeds& NoSpeeds();
    // The number of the kilometre that starts lowest (false) or highest
    // (true); none when no kilometre is held.
    std::optional<int32_t> EdgeKm(bool last) const;

    // kLast as x: the entry set last, whatever its range.
    static constexpr double kLast = std::numeric_limits<double>::quiet_NaN();
    std::vector<Entry>& Entries(const KeyId& key)
    {
        for (Query& q : queries_)
            if (q.key == key)
                return q.entries;
        queries_.push_back(Query{key, {}});
        return queries_.back().entries;
    }
    const std::any* Find(const KeyId& key, double x) const
    {
        for (const Query& q : queries_)
            if (q.key == key) {
                ++q.asked;
                q.lastX = x;
                return Pick(q.entries, x);
            }
        ++unsetAsked_;
        return nullptr;
    }
    static const std::any* Pick(const std::vector<Entry>& entries, double x);

    std::vector<Query> queries_;
    // Queries asked that nothing was set for: each a scan of all of them.
    mutable uint64_t unsetAsked_ = 0;
};

// ---------------------------------------------------------------------------
// Conditions: a condition of degree d holds when its measure lies in
// [10 d, 10 d + 10) and its speed set holds some speed. The measure is the
// value, for widening the value less the widening norm, for narrowing the
// narrowing norm less the value. The high-degree units of a gauge deviation
// are its length / 4; the level-150 core spans the run (type 84, value the
// largest |value|, length from first to last point). The curve conditions
// are the program's own under the decoding modes the makers are given (the
// built-in defaults unless the ride's are).
class FakeConditionMakers : public VConditionMakers {
public:
    FakeConditionMakers();
    explicit FakeConditionMakers(std::shared_ptr<const VDetectOptions> options);

    Condition MakeRichCondition(int64_t degree, const VSpeeds& speeds, double, bool) const override;
    Condition MakeDistortionCondition(int64_t degree, const VSpeeds& speeds, double, bool) const override;
    Condition MakeLevelCondition(int64_t degree, const VSpeeds& speeds) const override;
    Condition MakePitCondition(int64_t degree, const VSpeeds& speeds) const override;
    Condition MakeWidenCondition(int64_t degree, const VSpeeds& speeds, double radius, double widenNorm,
                                 double wearNorm, bool gauge1520OnSleepers) const override;
    Condition MakeNarrowCondition(int64_t degree, const VSpeeds& speeds, double radius, double narrowNorm,
                                  bool gauge1520OnSleepers) const override;
    Condition MakeJaggyProfileCondition(int64_t degree, const VSpeeds& speeds) const override;
    // The program's own curve conditions.
    Condition MakeAnpHorizontalCondition(VTrainCategory category, double radius) const override;
    Condition MakePsiCondition(VTrainCategory category) const override;
    Condition MakeWearCondition(int64_t degree, const VSpeeds& speeds, double radius,
                                int32_t railType) const override;
    double CountHighDegreeUnits(const VBasicOverstep& gaugeOverstep, const VSpeeds& speeds) const override;
    VOverstepData CalculateLevel150(const std::deque<VPoint>& run, const VTrackSituation& situation) const override;
    // Spans the run as the level-150 core does (type and degree kept).
    void CalculateGauge(VBasicOverstep& gaugeOverstep, const VTrackSituation& situation) const override;

private:
    std::shared_ptr<const VDetectOptions> options_;
    VRideSettings settings_;
};

// Installs the process-wide penalty tables (the real ones) and
// FakeConditionMakers for the process (once; later calls change nothing).
void InstallOverstepFakes();

}  // namespace testing_support
