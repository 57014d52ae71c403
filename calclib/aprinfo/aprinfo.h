#pragma once

// The a-priori (passport) data of one way: the identification of the way, its
// bounds, and the typed record lists that every part of the program asks about
// the track. A plain value: copies are deep, nothing is shared.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/aprinfo/repairproject.h"
#include "calclib/aprinfoparameter.h"

// The curves of one source with the zero lines, norms and alignment rail built
// from them.
class VAprinfoCurveSet {
public:
    VAprinfoParameter<VAprinfoPlanCurve> curvePlanList;
    VAprinfoParameter<VAprinfoLevelCurve> curveLevelList;
    VAprinfoParameter<VAprinfoZLRecord> zlLevelList;
    VAprinfoParameter<VAprinfoZLRecord> zlPlanList;
    VAprinfoParameter<VAprinfoZLRecord> zlRichList;
    VAprinfoParameter<VAprinfoWidthRecord> widthList;
    VAprinfoParameter<VAprinfoIndexRecord> threadList;
    std::wstring dataSource;

    VAprinfoCurveSet() = default;

    // Removes the records of the seven lists; their flags and the source stay.
    void Clear();
};

class VAprinfo {
public:
    bool isLoaded = false;
    std::wstring message;
    bool error = false;
    std::wstring mode;
    int32_t dirType = -1;
    int32_t defaultKmLength = 1000;
    int32_t paramCode = 1;
    std::wstring dirCode;
    std::wstring dirName;
    std::wstring stName;
    std::wstring stCode;
    std::wstring parkName;
    std::wstring fileName;
    std::wstring wayName;
    std::set<int32_t> checkSectionTypes;
    std::map<std::wstring, std::wstring> ekasuiWayCode;
    VWayRange section;
    double absCoordBase = 0.0;
    double absCoordEnd = 0.0;
    VTime dateComp;
    VTime dateRide;
    VTime dateMakeinfo;
    VAprinfoParameter<VAprinfoKmRecord> kmList;
    VAprinfoParameter<VAprinfoDistRecord> pchList;
    VAprinfoParameter<VAprinfoDivisionRecord> divisionList;
    VAprinfoParameter<VAprinfoIndexRecord> wayCatList;
    VAprinfoParameter<VAprinfoLineClassRecord> lineClassList;
    VAprinfoParameter<VAprinfoPntRecord> pntList;
    VAprinfoParameter<VAprinfoIndexRecord> bridgeList;
    VAprinfoParameter<VAprinfoIndexRecord> tonnelList;
    VAprinfoParameter<VAprinfoSwitchRecord> switchList;
    VAprinfoParameter<VAprinfoSpeedRecord> speedList;
    VAprinfoParameter<VAprinfoSpeedRecord> speedExpList;
    VAprinfoParameter<VAprinfoTempSpeedRecord> speedTmpList;
    VAprinfoParameter<VAprinfoSpeedRecord> speedProjList;
    int32_t speedStatus = 0;
    std::wstring speedDescription;
    VAprinfoParameter<VAprinfoIndexRecord> nwidthStraightList;
    VAprinfoParameter<VAprinfoIndexRecord> nlevelStraightList;
    VAprinfoParameter<VAprinfoIndexRecord> threadStraightList;
    VAprinfoParameter<VAprinfoSpalaRecord> spalaList;
    VAprinfoParameter<VAprinfoIndexRecord> holeList;
    VAprinfoParameter<VAprinfoBasicRecord> routeList;
    VAprinfoParameter<VAprinfoWobRecord> wobLeftList;
    VAprinfoParameter<VAprinfoWobRecord> wobRightList;
    VAprinfoParameter<VAprinfoProfLabel> profList;
    VAprinfoParameter<VAprinfoRepairRecord> repairList;
    VAprinfoParameter<VAprinfoCrossing> crossingList;
    VAprinfoParameter<VAprinfoChamJointRecord> chamJointList;
    VAprinfoParameter<VAprinfoTestrunRecord> testrunList;
    VAprinfoParameter<VAprinfoIndexRecord> chrouteList;
    VAprinfoParameter<VAprinfoRailRecord> railsType;
    VAprinfoParameter<VAprinfoIndexDescrRecord> railsBrace;
    VAprinfoParameter<VAprinfoBasicLabel> insJointList;
    VAprinfoParameter<VAprinfoTrafficRecord> trafficList;
    VAprinfoParameter<VAprinfoRFID> rfidList;
    VAprinfoParameter<VAprinfoObjectDescrRecord> subgradeList;
    VAprinfoParameter<VAprinfoIndexRecord> wayClassList;
    std::map<int32_t, VAprinfoParameter<VAprinfoControlAreaRecord>> checkSections;
    VMarkerList markers;
    VMarkerList markers_passport;
    VAprinfoParameter<VAprinfoGNSSLabel> gnssList;
    VRepairProject repairProject;
    VAprinfoCurveSet crvFact;
    VAprinfoCurveSet crvPassport;

    // paramCode: the registry code the data are stored under (1 or 2).
    explicit VAprinfo(int paramCode);
    VAprinfo(const VAprinfo&) = default;
    VAprinfo& operator=(const VAprinfo&) = default;
    ~VAprinfo() = default;

    // Back to the unloaded state: every loaded member emptied or reset, so
    // the next way loaded into the object carries nothing of this one. The
    // configuration stays: parameter code, default kilometre length, the
    // check-section types with their (emptied) lists, the lists' default flags.
    void Clear();
    // Adds the control-area types 0 to 10.
    void SetDefaultCheckSectionTypes();
    // Gives every type of checkSectionTypes a list in checkSections.
    void CreateCheckSectionLists();
    // A track distance record holds x.
    bool IsInDirection(double x) const;

    // ------------------------------------------------ coordinate conversion

    // Railway coordinate of an absolute one; record, when given, receives the
    // kilometre used (the list's or an extrapolated one).
    VWayCoord GetRealCoord(double x, VAprinfoKmRecord* record = nullptr) const;
    // Absolute coordinate of a railway one. Without allowOutside a metre
    // beyond the kilometre is held at its nearer end.
    double GetAbsCoord(const VWayCoord& wc, bool allowOutside) const;
    // The kilometre of that number: the list's record with its pickets, or
    // one placed beyond the list without pickets.
    VAprinfoKmRecord GetKm(int km) const;
    // +1 when kilometre numbers rise with the absolute coordinate, -1 when
    // they fall, 0 for an empty list.
    int GetKmDirection() const;
    float GetKmLength(int km) const;
    VPkInfo GetPk(double x) const;
    std::vector<VPkInfo> GetKmPkInfos(int km) const;
    std::vector<VPkInfo> GetPkInfos(double begin, double end, bool clip) const;
    VWayRange GetWayRange(double begin, double end, VAprinfoKmRecord* record = nullptr) const;
    std::wstring GetSectionRangeText() const;
    std::vector<VAprinfoKmRecord> SelectKms(double begin, double end, int clip) const;
    std::vector<VAprinfoKmRecord> GetSectionKms() const;
    bool IsFirstKm(int km) const;
    bool IsLastKm(int km) const;
    double GetDefaultKmLength() const;
    // Index of the kilometre of that number in kmList, or size_t(-1).
    size_t FindKmIndex(int km) const;
    // The number lies between the first and last numbers of the list.
    bool HasKm(int km) const;

    // --------------------------------------------------- look-ups by coordinate

    int GetBridgeValue(double x) const;
    double GetBridgeLength(double x) const;
    int GetTunnelValue(double x) const;
    double GetTunnelLength(double x) const;
    int GetChrouteValue(double x) const;
    int GetHoleDiameter(double x) const;
    int GetNormWidthStraight(double x) const;
    int GetNormLevelStraight(double x) const;
    int GetStraightThread(double x) const;
    int GetThread(double x) const;
    int GetWayClass(double x) const;
    int GetSpalaType(double x) const;
    int GetSpalaDbType(double x) const;
    double GetSpalaHeight(double x) const;
    int GetRailType(double x) const;
    double GetRailCorrection(double x) const;
    double GetRailHeight(double x) const;
    bool IsSwitch(double x) const;
    bool IsWobLeft(double x) const;
    bool IsWobRight(double x) const;
    std::wstring GetWobLeftNum(double x) const;
    std::wstring GetWobRightNum(double x) const;
    bool IsSubgrade(double x) const;
    int GetStationCode(double x) const;
    int GetTestrunMachine(double x) const;
    int GetTempSpeedReason(double x) const;
    std::wstring GetPchCode(double x) const;
    std::wstring GetPchName(double x) const;
    std::wstring GetPchText(double x) const;
    std::wstring GetRoadName(double x) const;
    std::wstring GetRoadCodeText(double x) const;
    std::wstring GetLineClassText(double x) const;
    std::wstring GetLineSpecText(double x) const;

    // The station or stretch at x, with the way left to its end in the
    // direction of travel when withDistance is set.
    std::wstring GetStationText(double x, int direction, bool withDistance) const;
    // The stations at or around the two ends of a ride, "A - B".
    std::wstring GetStationRangeText(double begin, double end) const;
    // "dirCode-wayName (dirName)"
    std::wstring GetWayText() const;
    std::wstring GetEkasuiVersion() const;
    std::wstring GetEkasuiWayCode(const std::wstring& key) const;

    // Control-area type of a measured parameter; throws for a parameter
    // without control areas.
    static int GetCheckSectionType(int paramCode);
    bool IsCheckSection(int type, double x) const;
    float GetCheckSectionMo(int type, double x) const;
    float GetCheckSectionSko(int type, double x) const;

    // The first insulated joint with x - r <= coord < x + r.
    VWayCoord FindInsJoint(double x, double r) const;
    bool HasInsJoint(double x, double r) const;

private:
    // Index of the kilometre record holding x, or size_t(-1); stops at the
    // first record beginning beyond x.
    size_t FindKmRecordIndex(double x) const;
    // The kilometre of that number: a reference into the list, or temp filled
    // with the kilometre placed beyond it (no pickets, so no allocation).
    const VAprinfoKmRecord& KmByNumber(int km, VAprinfoKmRecord& temp) const;
    // A kilometre outside the list: 1000 m from base, numbered km, its length
    // signed by the direction rule.
    VAprinfoKmRecord MakeOutsideKm(double base, int64_t km, int direction) const;
};
