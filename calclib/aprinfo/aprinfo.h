#pragma once

// The a-priori (passport) data of one way: the identification of the way, its
// bounds, and the typed record lists that every part of the program asks about
// the track. A plain value: copies are deep, nothing is shared.
//
// Errors: a look-up outside the data answers its fixed fallback; asking for a
// record that is not there (a missing kilometre, a circular part beyond a
// curve's) throws (VException family). Stored forms are user data: their
// readers return false, with the reason in the load message and the log, and
// never throw.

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
#include "calclib/aprinfo/aprinfoparameter.h"

class VAprinfo;
class VBaseDataFile;
class VUtf8TextBuffer;
class VDataBlock;
class VDataTree;
class VFileName;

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

    // Defined in aprinfo.cpp: inline, the copies and the destruction of the
    // seven lists would be compiled again in every unit that holds a set.
    VAprinfoCurveSet();
    VAprinfoCurveSet(const VAprinfoCurveSet&);
    VAprinfoCurveSet(VAprinfoCurveSet&&) noexcept;
    VAprinfoCurveSet& operator=(const VAprinfoCurveSet&);
    VAprinfoCurveSet& operator=(VAprinfoCurveSet&&) noexcept;
    ~VAprinfoCurveSet();

    // Removes the records of the seven lists; their flags and the source stay.
    void Clear();

    // ------------------------- present curves, completion and passport lines

    // Number of present plan curves; highest end minus lowest base of them (m).
    size_t GetPlanCurveCount() const;
    double GetPlanCurveExtent() const;
    // Fill the gaps of the curve list over [a, b] with absent curves and sort
    // it; the result holds the warnings (overlapping curves, plan curves
    // lacking circular parts).
    std::vector<std::wstring> CompleteLevelCurves(double a, double b);
    std::vector<std::wstring> CompletePlanCurves(double a, double b);
    // Rebuild the level zero line, or the plan and alignment zero lines with
    // the gauge norms and the alignment rail, from the curves and the
    // straight-track norms of the a-priori data; the result holds the
    // warnings about overlapping line elements.
    std::vector<std::wstring> BuildLevelLine(double a, double b, const VAprinfo& aprinfo);
    std::vector<std::wstring> BuildPlanLine(double a, double b, const VAprinfo& aprinfo);
    // Completion, then the line.
    std::vector<std::wstring> CheckPlan(double a, double b, const VAprinfo& aprinfo);
    std::vector<std::wstring> CheckLevel(double a, double b, const VAprinfo& aprinfo);
    // Completion of an empty set over [begin, end], flagged as defaults.
    void AddDefaultPlan(double begin, double end, const VAprinfo& aprinfo);
    void AddDefaultLevel(double begin, double end, const VAprinfo& aprinfo);
    void AddDefaultWidth(double begin, double end);

    // Keyed form under the prefix: the seven lists, then prefix + ".dataSource".
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix) const;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix);
};

// The plan-curve, superelevation and gauge-norm tables of a curve set, each
// when its flag is set, under its anchor; passport names the set's source in
// the headings (passport or measured curves).
void WriteAprinfoCurveSections(const VAprinfoCurveSet& set, VUtf8TextBuffer& buffer, bool showPlan,
                               const std::wstring& planAnchor, bool showLevel, const std::wstring& levelAnchor,
                               bool showNorms, const std::wstring& normsAnchor, bool passport,
                               const VAprinfo& aprinfo);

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
    // Defined in aprinfo.cpp: inline, the copies and the destruction of some
    // forty lists would be compiled again in every unit that holds a data set.
    VAprinfo(const VAprinfo&);
    VAprinfo& operator=(const VAprinfo&);
    ~VAprinfo();

    // ------------------------------------------------------ stored forms
    // (aprinfo_tree.cpp, aprinfo_storage.cpp)

    // The whole data set as flat keys of the tree, which is emptied first;
    // the order of the keys is the stored order. Always true.
    bool SaveToTree(VDataTree& tree) const;
    // Fills the data set from the keys (the caller empties it first) and
    // marks it loaded; a missing key reads as its default, a damaged count
    // makes at most as many records as the tree has entries. Always true.
    bool LoadFromTree(const VDataTree& tree);
    // Writes the data set as the a-priori block of the type into the data
    // file; a type-229 block goes only once the new block is written and
    // read back. On failure the file keeps the blocks it had and the status
    // text is "Не удалось записать блок в файл".
    bool SaveToDataFile(VBaseDataFile& file, int typeCode);
    // Reads an unpacked a-priori block: the tree form, or the older binary
    // form ("APRINFO " and a version). true at once when already loaded.
    bool LoadFromBlock(const VDataBlock& block, const VTime& rideTime);
    // Empties the data set and reads the block of the type; the parameter
    // code becomes the one of that block type. true at once when loaded.
    bool LoadFromDataFile(VBaseDataFile& file, const VTime& rideTime, int typeCode);
    // The a-priori file: the u32 count of keys, then the tree's entries,
    // written whole beside the name and renamed into place.
    bool SaveToFile(const VFileName& file) const;
    // false, the data set untouched, for a missing or empty file; false with
    // an error in the log for a damaged one, whose entries read before the
    // damage are loaded.
    bool LoadFromFile(const VFileName& file);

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

    // ------------- speeds, passport curves, selections, normalisation, defaults

    // Speeds at x: order speeds, temporary restrictions, test runs.
    VSpeeds GetSpeeds(double x) const;
    VSpeed GetSpeed(VTrainCategory category, double x) const;
    VSpeeds GetTempSpeeds(double x) const;
    VSpeeds GetTestrunSpeeds(double x) const;
    // Extremes over the records lying against (a, b) (touching does not count).
    VSpeed GetMaxSpeed(VTrainCategory category, double a, double b) const;
    VSpeed GetMinSpeed(VTrainCategory category, double a, double b) const;
    VSpeed GetMinTempSpeed(VTrainCategory category, double a, double b) const;
    VSpeeds GetMaxSpeeds(double a, double b) const;
    VSpeeds GetMinSpeeds(double a, double b) const;
    VSpeeds GetMinTempSpeeds(double a, double b) const;
    // Over a set of categories (any ordered set of VTrainCategory).
    template <class Categories>
    VSpeed GetMaxSpeedOf(const Categories& categories, double a, double b) const
    {
        VSpeed result;
        for (VTrainCategory category : categories)
            result = VSpeed::Max(result, GetMaxSpeed(category, a, b));
        return result;
    }
    template <class Categories>
    VSpeed GetMinSpeedOf(const Categories& categories, double a, double b) const
    {
        VSpeed result;
        for (VTrainCategory category : categories) {
            const VSpeed speed = GetMinSpeed(category, a, b);
            if (speed < result)
                result = speed;
        }
        return result;
    }
    bool HasSpeeds() const;
    // Records touching the range count here.
    bool HasSpeedsInRange(double a, double b) const;
    // The order speed at x limited by the ramps into and out of faster sections.
    VSpeed GetTransitionSpeed(VTrainCategory category, double x) const;

    // The passport plan curve at x and its zero lines.
    int64_t GetCurveId(double x) const;
    int32_t GetCurveOrientation(double x) const;
    int32_t GetOppositeCurveOrientation(double x) const;
    size_t GetCurveRadiusCount(double x) const;
    // Radius at x; 50000 off the curves and for circular parts the curve lacks.
    float GetPassportRadius(double x) const;
    // The circular part holding x; throws when there is none.
    const VAprinfoPlanRadius& GetCircularPart(double x) const;
    int32_t GetZLLevelType(double x) const;
    int32_t GetZLPlanType(double x) const;
    float GetZLValue(double x) const;
    bool IsOnPassportCurve(double x) const;

    // Record selections over a range; Section* over the whole section.
    std::vector<VAprinfoIndexRecord> SelectBridges(double a, double b, bool withApproaches) const;
    std::vector<VAprinfoIndexRecord> SelectSectionBridges(bool withApproaches) const;
    std::vector<VAprinfoIndexRecord> SelectTunnels(double a, double b, bool withApproaches) const;
    std::vector<VAprinfoIndexRecord> SelectSectionTunnels(bool withApproaches) const;
    std::vector<VAprinfoChamJointRecord> SelectChamJoints(double a, double b) const;
    std::vector<VAprinfoChamJointRecord> SelectSectionChamJoints() const;
    std::vector<VAprinfoObjectDescrRecord> SelectSubgrades(double a, double b) const;
    std::vector<VAprinfoDivisionRecord> SelectDivisions(double a, double b, int clip) const;
    std::vector<VAprinfoDivisionRecord> SelectSectionDivisions() const;
    std::vector<VAprinfoGNSSLabel> SelectGnssLabels(double a, double b) const;
    std::vector<VAprinfoGNSSLabel> SelectSectionGnssLabels() const;
    std::vector<VAprinfoBasicLabel> SelectSectionInsJoints() const;
    std::vector<VAprinfoProfLabel> SelectProfLabels(double a, double b) const;
    std::vector<VAprinfoPlanCurve> SelectPassportPlanCurves(double a, double b) const;
    std::vector<VAprinfoPlanCurve> SelectSectionPassportPlanCurves() const;
    std::vector<VAprinfoLevelCurve> SelectSectionPassportLevelCurves() const;
    std::vector<VAprinfoWidthRecord> SelectSectionPassportWidths() const;
    std::vector<VAprinfoPntRecord> SelectStations(double a, double b) const;
    std::vector<VAprinfoIndexDescrRecord> SelectRailBraces(double a, double b, int clip) const;
    std::vector<VAprinfoRailRecord> SelectRailTypes(double a, double b, int clip) const;
    std::vector<VAprinfoRepairRecord> SelectRepairs(double a, double b, int clip) const;
    std::vector<VAprinfoSpeedRecord> SelectSpeeds(double a, double b, int clip) const;
    std::vector<VAprinfoSpeedRecord> SelectSectionSpeeds() const;
    std::vector<VAprinfoTempSpeedRecord> SelectTempSpeeds(double a, double b, int clip) const;
    std::vector<VAprinfoTestrunRecord> SelectTestruns(double a, double b) const;
    std::vector<VAprinfoIndexRecord> SelectLevelNorms(double a, double b, int clip) const;
    std::vector<VAprinfoWobRecord> SelectWobLeft(double a, double b) const;
    std::vector<VAprinfoWobRecord> SelectWobRight(double a, double b) const;
    std::vector<VAprinfoSwitchRecord> GetValidSwitches() const;
    std::vector<VAprinfoLineClassRecord> SelectLineClasses(double a, double b) const;
    // Crossings with begin <= coord <= end; without arguments over the section.
    std::vector<VAprinfoCrossing> GetCrossings(double begin, double end) const;
    std::vector<VAprinfoCrossing> GetCrossings() const;

    // A loaded label or record belongs to the section [absCoordBase, absCoordEnd].
    bool IsInSection(const VAprinfoBasicLabel& label) const;
    bool IsInSection(const VAprinfoBasicRecord& record) const;

    // Stretches without order speeds or without a division, and their text
    // for the operator (empty when nothing is missing).
    std::vector<VCoordRange> GetMissingSpeedRanges(const VCoordRange& range) const;
    std::vector<VCoordRange> GetMissingDivisionRanges(const VCoordRange& range) const;
    std::wstring GetMissingDataText(const VCoordRange& range) const;

    // Completes the lists that the load left empty with one record spanning
    // the way (flagged as defaults); nothing when there are no kilometres.
    void AddDefaults();
    // chrouteList becomes: value 1 before x, -1 from x on.
    void SetChangeOfTrackPoint(double x);
    // Logs each warning as an error and appends it with a line feed to text;
    // true when there were none.
    bool AppendWarnings(const std::vector<std::wstring>& warnings, std::wstring& text);

    // ------------------------------------- the report (aprinfo_report.cpp)

    // The HTML report of the data: identification, sources and one table per
    // list, with a contents list linking to the tables. withPage writes the
    // page frame around it; showDefaults also shows the lists that
    // AddDefaults filled. The text is UTF-8; save it with SaveWithBom.
    VUtf8TextBuffer MakeHtmlReport(bool withPage, bool showDefaults) const;
    // One control-area table: the records of checkSections under the type.
    void WriteControlAreaSection(VUtf8TextBuffer& buffer, int type, const std::wstring& anchor,
                                 const std::wstring& heading) const;

    // ------------------------------ the older binary form of earlier versions

    // Readers of the data behind "APRINFO " and the version, from payload
    // position 12 on (oldformat.h). Version 1 sets isLoaded and message
    // itself; version 2 leaves both to its caller. A read that would pass
    // the payload's end fails the reader; what was read before stays.
    bool LoadOldFormatV1(const VDataBlock& block, uint64_t& position);
    bool LoadOldFormatV2(const VDataBlock& block, uint64_t& position);
    // Version 2 with its debug lines on or off in place of the setting
    // DEBUG_APRINFO_READ.
    bool LoadOldFormatV2(const VDataBlock& block, uint64_t& position, bool debugLines);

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
