#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/markerlist.h"

class VAprinfoKmRecord;
class VMvImportedParameter;
class VMvParameter;

// The answer of a switch search: a switch was found, and one was found
// whose place needed no correction.
struct VSwitchFound {
    bool found = false;
    bool foundUncorrected = false;

    explicit operator bool() const { return found; }
};

// A measured position of one part of a switch, reported by the switch
// detector.
struct VSwitchCorrectionEvent {
    int32_t part = 0;        // 1 switch point (o), 2 frog (x), else the base
    double coord = 0.0;      // measured absolute coordinate of that part
    int32_t side = 0;        // side the detector saw (-1, 0, 1)
    void* data = nullptr;    // the detector's own reference, carried only

    VSwitchCorrectionEvent() = default;
    VSwitchCorrectionEvent(int32_t part_, double coord_, int32_t side_, void* data_ = nullptr)
        : part(part_), coord(coord_), side(side_), data(data_)
    {
    }
};

// The track situation as the deviation model and the ride's stages ask it:
// the a-priori facts of the way at a coordinate. The deviation model lies
// below the library that builds the situation, so it declares here what it
// asks, and the situation answers it. The questions come in roles, so that a
// stage takes only the role it asks and a fake answers only that.
// Coordinates are absolute, in metres; sides are -1 left, 1 right, 0 none.

// Speeds and norms.
class VSituationSpeeds {
public:
    virtual ~VSituationSpeeds() = default;

    // The permitted speeds at the absolute coordinate: a reference that stays
    // valid while the situation lives, taken without a copy, a lock or an
    // allocation.
    virtual const VSpeeds& GetSpeeds(double coord) const = 0;
    // Smallest, largest and temporary permitted speeds over [a, b].
    virtual VSpeeds GetMinSpeeds(double a, double b) const = 0;
    virtual VSpeeds GetMaxSpeeds(double a, double b) const = 0;
    virtual VSpeeds GetTempSpeedsInRange(double a, double b) const = 0;
    // The speed of one category at x: an override speed where the situation
    // holds one, else the a-priori speed.
    virtual VSpeed GetSpeed(double coord, VTrainCategory category) const = 0;
    // The largest speeds over the picket and the temporary speeds at x; a
    // reference valid as that of GetSpeeds, so a per-frame caller copies
    // nothing.
    virtual const VSpeeds& GetPkSpeeds(double coord) const = 0;
    virtual VSpeeds GetTempSpeeds(double coord) const = 0;
    // Whether the order speeds come from a repair project.
    virtual bool HasRepairProjectSpeeds() const = 0;
    // Whether the a-priori data hold speeds at all.
    virtual bool HasSpeeds() const = 0;
    // Half the unbalanced-acceleration base (m) of the greatest speed at x,
    // and of the larger of the passenger and freight speeds.
    virtual double GetAnpNorm(double coord) const = 0;
    virtual double GetAnpNormPassFreight(double coord) const = 0;

    // Gauge norms for widening and for narrowing, the side-wear norm, all in
    // mm, and whether the 1520 mm gauge on the sleepers that call for it
    // holds at x.
    virtual double GetMaxNormWidth(double coord) const = 0;
    virtual double GetMinNormWidth(double coord) const = 0;
    virtual double GetWearNorm(double coord) const = 0;
    virtual bool IsGauge1520OnSpala(double coord) const = 0;
    // The rail type code at x, and the wear correction of that type whether
    // or not the ride enables it (the caller reads its own setting).
    virtual int32_t GetRailType(double coord) const = 0;
    virtual double GetRailWearCorrection(double coord) const = 0;
};

// Curves and zero lines.
class VSituationCurves {
public:
    virtual ~VSituationCurves() = default;

    // The side of the outer rail of the curve at x (0 outside the way's
    // direction), and whether x lies in a curve of the working plan.
    virtual int32_t GetCurveSide(double coord) const = 0;
    virtual bool IsInPlanCurve(double coord) const = 0;
    // The passport curve radius at x (50000 on straight track) and the
    // radius of the working plan zero line at x, in metres.
    virtual double GetCurveRadius(double coord) const = 0;
    virtual double GetZeroLineRadius(double coord) const = 0;
    // Whether the curve at x falls under the rule of project curves.
    virtual bool IsPrjCurve(double coord) const = 0;
    // The passport level (mm) of the curve at x: the larger absolute value of
    // the passport level line there, rounded.
    virtual double GetCurveLevel(double coord) const = 0;
    // The element of the working plan zero line that holds x.
    virtual VInterval GetPlanElementRange(double coord) const = 0;
    // The cant of the curve at x: the working level zero line's larger |value|
    // of the neighbouring break points, rounded.
    virtual double GetZeroLineLevel(double coord) const = 0;
    // Whether x lies in a stretch where the zero lines count as measured.
    virtual bool FindExclusion(double coord) const = 0;
    // The working plan line (versines of the 4.1 m + 17.4 m chord, mm), the
    // level the cross level is compared to on the working and on the
    // passport level line, and the sign of the passport plan line at x.
    virtual double GetPlanZeroLine(double coord) const = 0;
    virtual double GetLevelZero(double coord) const = 0;
    virtual double GetPassportLevelZero(double coord) const = 0;
    virtual int GetPassportPlanSign(double coord) const = 0;
    // The element of the gauge norm line at x: 0 outside the line, 4 where
    // the norm changes over the stretch, 3 where it is constant.
    virtual int GetNormWidthElementKind(double coord) const = 0;
    // Whether the passport plan zero line has a break point of the sign
    // within the range: a passport curve of that side lies there.
    virtual bool HasPassportPlanBreakPoint(const VInterval& range, int sign) const = 0;
};

// Switches, joints and objects.
class VSituationObjects {
public:
    virtual ~VSituationObjects() = default;

    // A switch on the given side whose extended range meets the interval
    // (intersect) or holds both its ends (not intersect).
    virtual VSwitchFound FindSwitchBySide(const VInterval& range, int32_t side, bool intersect) const = 0;
    // A switch of the given side whose range meets the interval (intersect)
    // or holds both its ends (not intersect).
    virtual VSwitchFound FindSwitchInRange(const VInterval& range, int32_t side, bool intersect) const = 0;
    // Whether the zone of a switch (the 1/22 crossings) meets the interval.
    virtual bool FindSwitchZone(const VInterval& range) const = 0;
    // A switch whose range meets the interval.
    virtual VSwitchFound HasSwitchInRange(const VInterval& range) const = 0;
    // A bridge or a tunnel at x at least 25 m long.
    virtual bool IsLongBridgeOrTunnel(double coord) const = 0;
    // An a-priori point object within 6 m of the interval; an interval
    // object meeting the interval widened by 10 m; the kind of the object
    // described at x, 0 for none.
    virtual bool HasPointObjectNear(const VInterval& range) const = 0;
    virtual bool HasIntervalObjectNear(const VInterval& range) const = 0;
    virtual uint8_t GetObjectKind(double coord) const = 0;
    // The code of the a-priori section record at x, 0 where there is none.
    virtual int32_t GetSectionCode(double coord) const = 0;
    // Whether x lies in a control area of the kind (0 level, 1 gauge), and
    // the passport mean and deviation of the area of that parameter index at
    // x (0 where there is none).
    virtual bool IsCheckSection(int type, double coord) const = 0;
    virtual float GetCheckSectionMoWidth(int type, double coord) const = 0;
    virtual float GetCheckSectionSkoWidth(int type, double coord) const = 0;
    // Whether x (the interval) lies clear of every switch's frog zone.
    virtual bool IsOutsideFrogZone(double coord) const = 0;
    virtual bool IsOutsideFrogZone(const VInterval& range) const = 0;
    // An expansion device within 10 m of the interval.
    virtual bool HasChamJointNear(const VInterval& range) const = 0;
    // A switch point of a switch whose direction-and-side sign is opposite
    // to the side lies in the interval.
    virtual bool HasSwitchPointInRange(const VInterval& range, int side) const = 0;
    // The bolt-hole diameter norm (mm) at x, 36 where none is described.
    virtual int32_t GetHoleDiameter(double coord) const = 0;
};

// Kilometres, their place and the texts of the way.
class VSituationTexts {
public:
    virtual ~VSituationTexts() = default;

    // The railway coordinate of the absolute coordinate.
    virtual VWayCoord GetRealCoord(double coord) const = 0;
    // The kilometre index in the low and the division index in the high 32
    // bits; all bits set where none is found.
    virtual uint64_t GetKmDivisionIndex(double coord) const = 0;
    // The number of the kilometre at the coordinate.
    virtual int32_t GetKmNum(double coord) const = 0;
    // The a-priori record of the kilometre of that number, with its pickets.
    virtual VAprinfoKmRecord GetKm(double km) const = 0;
    // Whether the kilometre is the first or the last of the way's list.
    virtual bool IsFirstKm(int32_t km) const = 0;
    virtual bool IsLastKm(int32_t km) const = 0;
    // The smallest line class above 0 of the line-class records over
    // [a, b]; 0 when there is none.
    virtual int32_t GetLineClass(double a, double b) const = 0;
    // Whether a-priori data of the way are held at all.
    virtual bool HasAprinfo() const = 0;
    // Place texts at the coordinate.
    virtual std::wstring GetRoadName(double coord) const = 0;
    virtual std::wstring GetStationText(double coord) const = 0;
    virtual std::wstring GetPchNum(double coord) const = 0;
    virtual std::wstring GetPchuNum(double coord) const = 0;
    virtual std::wstring GetDistantionType(double coord) const = 0;
    virtual std::wstring GetAdminSectionString(double coord) const = 0;
    virtual std::wstring GetAdminSectionPostfix(double coord) const = 0;
    virtual std::wstring GetRoadCodeText(double coord) const = 0;
    // The way's texts and class.
    virtual std::wstring GetDirName() const = 0;
    virtual std::wstring GetDirCode() const = 0;
    virtual std::wstring GetWayName() const = 0;
    virtual int32_t GetWayClass(double coord) const = 0;
    // The repair project's name and the date it starts.
    virtual std::wstring GetRepairProjectName() const = 0;
    virtual VTime GetRepairProjectDate() const = 0;
    // The situation's own text.
    virtual std::wstring GetText() const = 0;
};

// What the ride itself set: its direction, the car, its time base.
class VSituationRide {
public:
    virtual ~VSituationRide() = default;

    // +1 or -1 for the ride.
    virtual int32_t GetMoveDirection() const = 0;
    virtual int32_t GetCarOrientation() const = 0;
    // The time of a frame in seconds since 1970, from the stamp the ride's
    // time source names.
    virtual uint32_t GetFrameTime(const VMvImportedParameter& frame) const = 0;
    // The time of the ride's first frame, seconds since 1970, and the GPS
    // time of its start.
    virtual uint32_t GetRideTime() const = 0;
    virtual double GetStartGpsTime() const = 0;
    // Whether the geometry point of the frame (pits, gauge, alignments,
    // level) is corrupt.
    virtual bool IsGeometryCorrupt(const VMvParameter& frame) const = 0;
};

// Where the way runs and what marks its coordinate: what the stages that
// check and correct the coordinate ask.
class VSituationMarks {
public:
    virtual ~VSituationMarks() = default;

    // Whether x lies within the way's direction.
    virtual bool IsInDirection(double coord) const = 0;
    // The kilometre whose start lies nearest to x.
    virtual VAprinfoKmRecord FindNearestKm(double coord) const = 0;
    // The kilometre nearest to the GNSS label nearest to the position
    // (radians), when that label lies within 100 m; else an empty record
    // (number 0, length 0).
    virtual VAprinfoKmRecord FindKmByGnss(double latitude, double longitude) const = 0;
    // The a-priori marker lists (passport, then database) the coordinate
    // correction binds measured marks to.
    virtual std::deque<VMarkerList> GetMarkerLists() const = 0;
    // The length of the way of the a-priori data (its end less its base),
    // m; 0 without a-priori data.
    virtual double GetWayLength() const = 0;
    // The passport plan zero line at x (versines of the asymmetric chord, mm).
    virtual double GetPassportPlanZeroLine(double coord) const = 0;
};

// Every reading role.
class VTrackSituation : public VSituationSpeeds,
                        public VSituationCurves,
                        public VSituationObjects,
                        public VSituationTexts,
                        public VSituationRide,
                        public VSituationMarks {
public:
    ~VTrackSituation() override = default;
};

class VZeroLine;

// The one writing role of the frame stages: the measured corrections of
// switches and joints, the working zero lines refitted over a curve, and the
// ride's direction, car orientation and time base.
class VSituationWriter {
public:
    virtual ~VSituationWriter() = default;

    virtual void SetMoveDirection(int32_t value) = 0;
    virtual void SetCarOrientation(int32_t value) = 0;
    virtual void SetStartGpsTime(double value) = 0;
    virtual void SetRideTime(uint32_t value) = 0;
    // Ties a measured switch part to the nearest switch.
    virtual void AddSwitchCorrection(const VSwitchCorrectionEvent& event) = 0;
    // Moves the insulated joint near a measured rail gap to it, once.
    virtual void CorrectJoint(double coord, int side) = 0;
    // The working zero lines after a curve fit.
    virtual void SetWorkingLevelLine(const VZeroLine& line) = 0;
    virtual void SetWorkingPlanLine(const VZeroLine& line) = 0;
    // Refits the working level (plan) zero line over one curve from the
    // frames measured on it, in ride order; side is the curve's (-1 or 1),
    // the flag lets the fit use the passport curves.
    virtual void BuildCurveLevelZeroLine(const std::deque<std::shared_ptr<VMvParameter>>& frames, int32_t side,
                                         bool flag) = 0;
    virtual void BuildCurvePlanZeroLine(const std::deque<std::shared_ptr<VMvParameter>>& frames, int32_t side,
                                        bool flag) = 0;
};
