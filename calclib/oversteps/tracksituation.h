#pragma once

#include <cstdint>
#include <string>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"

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

// The track situation as the deviation model asks it: the a-priori facts of
// the way at a coordinate. The deviation model lies below the library that
// builds the situation, so it declares here what it asks, and the situation
// answers it. Coordinates are absolute, in metres; sides are -1 left, 1
// right, 0 none.
class VTrackSituation {
public:
    virtual ~VTrackSituation() = default;

    // The permitted speeds at the absolute coordinate.
    virtual VSpeeds GetSpeeds(double coord) const = 0;
    // The railway coordinate of the absolute coordinate.
    virtual VWayCoord GetRealCoord(double coord) const = 0;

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

    // Gauge norms for widening and for narrowing, the side-wear norm, all in
    // mm, and whether the 1520 mm gauge on the sleepers that call for it
    // holds at x.
    virtual double GetMaxNormWidth(double coord) const = 0;
    virtual double GetMinNormWidth(double coord) const = 0;
    virtual double GetWearNorm(double coord) const = 0;
    virtual bool IsGauge1520OnSpala(double coord) const = 0;

    // A switch on the given side whose extended range meets the interval
    // (intersect) or holds both its ends (not intersect).
    virtual VSwitchFound FindSwitchBySide(const VInterval& range, int32_t side, bool intersect) const = 0;
    // A switch of the given side whose range meets the interval (intersect)
    // or holds both its ends (not intersect).
    virtual VSwitchFound FindSwitchInRange(const VInterval& range, int32_t side, bool intersect) const = 0;
    // Whether the zone of a switch (the 1/22 crossings) meets the interval.
    virtual bool FindSwitchZone(const VInterval& range) const = 0;

    // ---------------------------------------------- kilometres and their place
    // The kilometre index in the low and the division index in the high 32
    // bits; all bits set where none is found.
    virtual uint64_t GetKmDivisionIndex(double coord) const = 0;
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
    // Smallest, largest and temporary permitted speeds over [a, b].
    virtual VSpeeds GetMinSpeeds(double a, double b) const = 0;
    virtual VSpeeds GetMaxSpeeds(double a, double b) const = 0;
    virtual VSpeeds GetTempSpeedsInRange(double a, double b) const = 0;
    // Place texts at the coordinate.
    virtual std::wstring GetRoadName(double coord) const = 0;
    virtual std::wstring GetStationText(double coord) const = 0;
    virtual std::wstring GetPchNum(double coord) const = 0;
    virtual std::wstring GetPchuNum(double coord) const = 0;
    virtual std::wstring GetDistantionType(double coord) const = 0;
    virtual std::wstring GetAdminSectionString(double coord) const = 0;
    virtual std::wstring GetAdminSectionPostfix(double coord) const = 0;
    // The way's texts and class.
    virtual std::wstring GetDirName() const = 0;
    virtual std::wstring GetDirCode() const = 0;
    virtual std::wstring GetWayName() const = 0;
    virtual int32_t GetWayClass(double coord) const = 0;
    // Whether the order speeds come from a repair project, its name and the
    // date it starts.
    virtual bool HasRepairProjectSpeeds() const = 0;
    virtual std::wstring GetRepairProjectName() const = 0;
    virtual VTime GetRepairProjectDate() const = 0;
    // Whether x lies in a stretch where the zero lines count as measured.
    virtual bool FindExclusion(double coord) const = 0;
    // ------------------------------------------------ facts a deviation copies
    virtual std::wstring GetRoadCodeText(double coord) const = 0;
    // The passport level (mm) of the curve at x: the larger absolute value of
    // the passport level line there, rounded.
    virtual double GetCurveLevel(double coord) const = 0;
    // A switch whose range meets the interval.
    virtual VSwitchFound HasSwitchInRange(const VInterval& range) const = 0;
    // +1 or -1 for the ride.
    virtual int32_t GetMoveDirection() const = 0;
    virtual int32_t GetCarOrientation() const = 0;

    // The time of a frame in seconds since 1970, from the stamp the ride's
    // time source names.
    virtual uint32_t GetFrameTime(const VMvImportedParameter& frame) const = 0;

    // ------------------------------------------- curve runs and side wear
    // The speed of one category at x: an override speed where the situation
    // holds one, else the a-priori speed.
    virtual VSpeed GetSpeed(double coord, VTrainCategory category) const = 0;
    // The element of the working plan zero line that holds x.
    virtual VInterval GetPlanElementRange(double coord) const = 0;
    // The cant of the curve at x: the working level zero line's larger |value|
    // of the neighbouring break points, rounded.
    virtual double GetZeroLineLevel(double coord) const = 0;
    // The rail type code, the largest speeds over the picket and the
    // temporary speeds at x.
    virtual int32_t GetRailType(double coord) const = 0;
    virtual VSpeeds GetPkSpeeds(double coord) const = 0;
    virtual VSpeeds GetTempSpeeds(double coord) const = 0;
    // --------------------- further facts a deviation copies; kilometre close
    // The situation's own text.
    virtual std::wstring GetText() const = 0;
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
    // Whether the geometry point of the frame (pits, gauge, alignments,
    // level) is corrupt.
    virtual bool IsGeometryCorrupt(const VMvParameter& frame) const = 0;
    // The time of the ride's first frame, seconds since 1970.
    virtual uint32_t GetRideTime() const = 0;
};
