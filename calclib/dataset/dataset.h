#pragma once

// The data of one recorded ride held in memory together with its data file:
// one member per parameter code, the description record of the file header,
// the header add-on, which codes are loaded and which were changed since the
// last save, and typed getters that hand out a member by its code.
//
// A data set belongs to one thread at a time and has no lock. The getters
// never load: a caller loads a code, then fetches its container; a getter
// asked for a code it does not serve throws VSimpleException and changes
// nothing.

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/filename.h"
#include "baselib/point.h"
#include "baselib/progress.h"
#include "baselib/speeds.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/dataset/ballast.h"
#include "calclib/dataset/controlarea.h"
#include "calclib/dataset/description.h"
#include "calclib/dataset/diffwidth.h"
#include "calclib/dataset/headeraddon.h"
#include "calclib/dataset/impulse.h"
#include "calclib/dataset/linelist.h"
#include "calclib/dataset/linemarks.h"
#include "calclib/dataset/mainfile.h"
#include "calclib/dataset/prngrareas.h"
#include "calclib/dataset/profilemarks.h"
#include "calclib/dataset/railgaplist.h"
#include "calclib/dataset/railmovement.h"
#include "calclib/dataset/railprofilelists.h"
#include "calclib/dataset/railswitches.h"
#include "calclib/dataset/sideways.h"
#include "calclib/dataset/slopes.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/curveparams.h"
#include "calclib/geometry/plan.h"
#include "calclib/geometry/planelements.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/options/calcoptions.h"
#include "calclib/joints/complexjoint.h"
#include "calclib/joints/jointdataset.h"
#include "calclib/oversteps/corruptflags.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/oversteplist.h"
#include "calclib/situation/situation.h"
#include "vztlib/history.h"
#include "vztlib/indexlist.h"
#include "vztlib/paramio.h"
#include "vztlib/parameters.h"

// The first code past the registry: stands for every code where an
// operation takes it.
inline constexpr int32_t kAllParameterCodes = 266;

// The code is computed from others when it is loaded (a data set made in
// memory derives it without a file).
bool IsDerivedCode(int32_t code);

// What the loader of one code did; the protocol of VDataSet::Load turns it
// into the loaded set and the last message.
enum class VLoadResult {
    Loaded,            // in memory: the code is marked loaded
    Empty,             // a success that holds nothing: not marked, so the
                       // next request computes it again
    Failed,            // the code's own loader failed: its reason is reported
    DependencyFailed,  // a required input failed: its message stays
};

class VStatistics;

// Deviations derived from loaded parameters the first time their code is
// loaded; never stored.
struct VDerivedOverstepQueue {
    bool loaded = false;
    std::deque<std::shared_ptr<VBasicOverstep>> oversteps;
    int32_t side = 0;  // -1 left, 1 right, 0 none
    double base = 0;   // metres, where the list has one
};

class VDataSet : public VJointDataSetAccess {
public:
    // Open modes.
    static constexpr uint32_t NotOpen = 0;
    static constexpr uint32_t OpenedForReading = 1;
    static constexpr uint32_t OpenedForWriting = 2;
    static constexpr uint32_t Created = 3;

    // The option sets' defaults until SetDetectOptions gives the ride's own.
    VDataSet();
    // The same over a data file of another class (tests give one that
    // refuses some blocks).
    explicit VDataSet(std::unique_ptr<VMainFile> file);
    ~VDataSet() override;
    VDataSet(const VDataSet&) = delete;
    VDataSet& operator=(const VDataSet&) = delete;

    VMainFile& GetFile() { return *file_; }
    uint32_t GetOpenMode() const { return openMode_; }
    const VFileName& GetFileName() const { return fileName_; }
    VDataSetDescription& GetDescription() { return description_; }
    const VDataSetDescription& GetDescription() const { return description_; }
    VHeaderAddon& GetHeaderAddon() { return headerAddon_; }

    // ------------------------------------------------------------ typed getters
    // The float parameter of the code; for ANP_REAL and PSI_REAL the entry of
    // the train category.
    VParameter& GetParameter(int32_t code, VTrainCategory category);
    VParameter& GetParameter(int32_t code) override { return GetParameter(code, 0); }
    VTemplateParameter<double>& GetDoubleParameter(int32_t code) override;
    VTemplateParameter<unsigned int>& GetUlongParameter(int32_t code) override;
    VZeroLine& GetZeroLine(int32_t code);
    // PICTURES, PPR_GRAPH, RA_PICTURES and TRACKMEASURE.
    VPictureList& GetPictureList(int32_t code) override;
    VCurveList& GetCurveList(int32_t code) override;
    VPlanElemList& GetPlanElemList(int32_t code) override;
    VPlanElemList& GetAltPlanElemList(int32_t code);
    VIdealPlan& GetIdealPlan(int32_t code) override;
    VIdealPlan& GetAltIdealPlan(int32_t code);
    VPlanOffset& GetPlanOffset(int32_t code);
    // The gap lists; JOINTS_LEFT and JOINTS_RIGHT give the list ZAZOR_SOURCE
    // selects for that rail.
    VZazorList& GetZazorList(int32_t code) override;
    VZazorList& GetLeftZazorList();
    VZazorList& GetRightZazorList();

    // Members without a getter of their own in the code tables.
    VAbsCoordData& GetAbsCoord() override { return absCoord_; }
    VAprinfo& GetAprinfo() override { return aprinfo_; }
    VHistory& GetHistory() { return history_; }
    VRaRailgapList& GetRailgapList() { return railgaps_; }
    VOverstepList& GetOverstepList() { return recordedOversteps_; }
    VSituation& GetSituation() { return situation_; }
    VCorruptFlags& GetCorruptFlags() { return corruptFlags_; }
    VComplexJointList& GetComplexJoints() { return complexJoints_; }
    VJointDefectList& GetJointDefectList() { return jointDefects_; }
    VTextParameter& GetComment() { return comment_; }
    // The option text of the ride (OPTIONS) and the decoding modes read from it.
    VTextParameter& GetOptionsText() { return optionsText_; }
    VDetectOptions& GetRideOptions() { return rideOptions_; }
    VMarkerList& GetWayMarkers() { return wayMarkers_; }
    VCoordCorrection& GetCoordCorrection() { return coordCorrection_; }
    VSpalaMarkerList& GetRfidMarks() { return rfid_; }
    // The derived deviation list of the code; VSimpleException for another code.
    VDerivedOverstepQueue& GetDerivedOversteps(int32_t code);
    // The rail creep pairs (RAIL_MOVEMENT).
    VRailMovement& GetRailMovement() { return railMovement_; }
    // The weakened fastenings with the straights' check (DIFF_WIDTH_OVERSTEP).
    VDiffWidthOverstepList& GetDiffWidthOverstepList() { return diffWidthOversteps_; }
    // The rail cant list of the side with its switch sample.
    VCantingOverstepList& GetCantingOverstepList(int32_t side) { return side < 0 ? cantingLeft_ : cantingRight_; }
    // The per-kilometre statistics of the short irregularities (RAIL_JAGGY_KM_LIST).
    VJaggyKmList& GetJaggyKmList() { return jaggyKms_; }
    // The sleeper list (SLEEPER_LIST), the switches with their frame-rail
    // wear (RAIL_SWITCHES) and the rails of a side (RAILS_LEFT for -1,
    // RAILS_RIGHT for +1).
    VSleeperList& GetSleeperList() { return sleepers_; }
    VRailSwitchList& GetRailSwitches() { return railSwitches_; }
    VRailList& GetRailList(int32_t side) { return side < 0 ? railsLeft_ : railsRight_; }

    // ------------------------------------------------------------ state
    // Loads ABS_COORD first when it is not loaded; 0 when it cannot be.
    uint64_t GetPointCount();
    // The file is open and holds a block of the code's type.
    bool HasBlock(int32_t code) const;
    bool IsLoaded(int32_t code) const;
    bool IsChanged(int32_t code) const;
    // Enters the code as changed and loaded.
    void MarkChanged(int32_t code);
    void AddHistoryRecord(const std::wstring& text);
    void AddHistoryRecord(int32_t kind, const std::wstring& record);
    // Creates the data file; false, with the last message, when it cannot
    // (a failure of the file layer is logged, never thrown).
    bool CreateFile(const VFileName& name);
    // "Не загружен параметр: " + the code's name [+ " (" + reason + ")"].
    static std::wstring MakeNotLoadedMessage(int32_t code, const std::wstring& reason);
    int8_t GetSignFactor() const { return description_.GetI8(VDescriptionField::SignFactor); }
    int32_t GetMovementDirection() const { return movementDirection_; }
    const std::wstring& GetLastMessage() const { return lastMessage_; }

    // ------------------------------------------------------------ access
    // One point of a float parameter with the frame data that goes with it.
    // Throws "Координта не загружена" without ABS_COORD and "Параметр <key>
    // не загружен" when the parameter is not loaded.
    VPoint GetPoint(int32_t code, uint64_t index);
    double GetStartLongitude() const;
    // The add-on's maker of the car, else the option VPS_VENDOR.
    // The decoding options the data set answers by (the gap source, the
    // width source, the vendor): the ride's snapshot, from its context when
    // the ride records, or the one the office opened the file with. Null
    // throws "Null pointer".
    void SetDetectOptions(std::shared_ptr<const VDetectOptions> options);
    const VDetectOptions& GetDetectOptions() const { return *detectOptions_; }
    // The calculation options the derived parameters and the curve marking
    // read: the ride's snapshot, never the process-wide set, which the
    // window may change while a ride is saved.
    void SetCalcOptions(std::shared_ptr<const VCalcOptions> options);
    const VCalcOptions& GetCalcOptions() const { return *calcOptions_; }

    std::wstring GetVendor() const;
    const std::wstring& GetCarNumber() const { return headerAddon_.Get(headerAddon_.VPS); }
    const std::wstring& GetEkasuiCarCode() const { return headerAddon_.GetVpsEkasui(); }
    // The gauge channel WIDTH_SOURCE chooses ("авто": by the movement direction).
    int32_t GetWidthSourceCode() const;
    // The first of PPR_WIDTH, WIDTH_FRONT, WIDTH_BACK and WIDTH whose block the
    // open file holds; 0 when none (or no file).
    int32_t FindStoredWidthCode() const;

    // ------------------------------------------------------------ setters of the description and add-on
    void SetDataSourceText(const std::wstring& text);
    void SetCarNumberText(const std::wstring& text);
    void SetRoadCode(const std::wstring& text);
    void SetDirectionType(uint8_t type);
    void SetTrailType(uint8_t type);
    void SetCoordinateDirection(int direction);
    void SetRideSection(const VRideSection& section);
    // False, changing nothing, when the direction or the track code is empty.
    bool SetWayIdentification(const std::wstring& directionCode, const std::wstring& trackCode,
                              const std::wstring& directionName, const std::wstring& sectionText);
    void SetDfxPath(const std::wstring& text);
    // MACHINE_ID <- machine, SESSION_ID <- guid, RIDE_ID <- fragment.
    void SetRideIds(const std::wstring& machine, const std::wstring& guid, const std::wstring& fragment);
    void SetProgramVersion();
    void SetCarDescription(const std::wstring& vps, const std::wstring& vpsNumber, const std::wstring& vpsEkasui,
                           const std::wstring& vpsVendor, const std::wstring& vpsModel, const std::wstring& chief,
                           const std::wstring& accompanied);
    // The geographic start of the ride from GPS_LATITUDE/GPS_LONGITUDE, else
    // the gyro channels LATITUDE/LONGITUDE, among the first 1000 values in
    // the direction of the ride; finite values other than 0 only. False, the
    // description unchanged, when a coordinate is missing.
    bool SetStartGeoCoordinates(std::wstring& message);

    // ------------------------------------------------------------ opening, loading, saving
    // Opens the data file (mode 1 read, 2 read and write, 3 create) and
    // prepares the data set: the movement direction from SPEED (released
    // again), the header add-on, the file's a-priori data (block 229, else
    // 10). True at once when a file is open. False with the last message
    // when the file does not open, or when it has no a-priori data (the file
    // then stays open and its parameters loadable).
    bool Open(const VFileName& name, int mode);
    // Brings the parameter of the code into memory from its block or through
    // the derived parameters; key: the train category of ANP_REAL, PSI_REAL
    // and ANP_MODEL_PSP, passed on by ZAZOR_*_FROM_CONFIG. False with the
    // last message "Не загружен параметр: <name> (<reason>)", or the message
    // of a required input that failed. Nothing a file holds makes it throw.
    bool Load(int32_t code, uint16_t key);
    bool Load(int32_t code) override { return Load(code, 0); }
    // Releases the code's containers, or those of every handled code for
    // kAllParameterCodes; returns the codes released (loaded or not). A code
    // that is not handled is left as it is.
    std::set<int32_t> Unload(int32_t code);
    // Writes the changed codes into the data file (created at path when the
    // data set has none), brings the header up to date, closes the file and
    // opens it again for reading. False with the last message naming the
    // codes that were not written; a failed write never stops the save.
    bool Save(const std::wstring& path);
    void ClearChanged(int32_t code);
    // The railway section of the ride: 20 and the railway coordinates of the
    // first and the last point (zeros when they are not usable).
    VRideSection GetRideSection();
    // The a-priori data as read from or written to the file.
    VAprinfo& GetFileAprinfo() { return storedAprinfo_; }

    // ------------------------------------------------------------ side tracks and marking rules
    VSidewayList& GetSideways() { return sideways_; }
    // The ride statistics (STATISTICS).
    VStatistics& GetStatistics();
    // The straight sections (LINES).
    VLineList& GetLines() { return lines_; }
    // The profile marks (PROF_MARKS) and the profile element list of a code
    // (PROFILE_SLOPE_ELEMENT to PROFILE_SLOPE_FICTION; "Некорректный код
    // параметра" for another).
    VProfileMarkList& GetProfileMarks() { return profMarks_; }
    VSlopeList& GetSlopeList(int32_t code);
    // The rail cant and head tilt areas (PR_NGR_AREAS).
    VPrNgrAreas& GetPrNgrAreas() { return prNgrAreas_; }
    const VStraightMarkSource& GetStraightMarkSource() override { return lineMarkSource_; }
    const VSidewaySource& GetSidewaySource() override { return sidewaySource_; }
    VControlAreaList& GetControlAreas() { return controlAreas_; }
    VLineMarkList& GetLineMarks() { return lineMarks_; }
    // Whether [first, last] may become a side-track section of the kind
    // against the curve list (22 or 23; another code throws "Некорректный
    // код параметра"), the straight marks and the side tracks.
    bool IsSectionFree(uint64_t first, uint64_t last, int32_t listCode, int32_t kind);
    // Adds the section between the points nearest to the two coordinates;
    // std::runtime_error, the list unchanged, when it is not free.
    void DeclareSideway(double x1, double x2, int32_t kind);
    // Whether a level (plan) mark of the list's selected curve may stand at
    // the point.
    bool CanMoveLevelMark(uint64_t point, int32_t listCode);
    bool CanMovePlanMark(uint64_t point, int32_t listCode);
    // No straight mark lies between the point and the curve's plan marks.
    bool IsMarkFreeOfLineMarks(uint64_t point, const VCurve& curve, int32_t listCode);

    // ------------------------------------------------------------ stored containers without a getter of their own
    // CORRUPT_BLOCK, HAND_CORRUPT_BLOCK, CORRUPT_EXT_BLOCK and code 158.
    VTemplateParameter<unsigned int>& GetCorruptBlock(int32_t code);
    VTemplateParameter<unsigned short>& GetGpsStatus() { return gpsStatus_; }
    // UGON_LEFT, UGON_RIGHT, BEACONS_LEFT, BEACONS_RIGHT, SLEEPERS.
    VUgonList& GetUgonList(int32_t code);
    VMagZazorList& GetMagZazorList() { return magZazor_; }
    VOpMarkList& GetOpMarkList() { return opMarks_; }
    VDataTree& GetRepairEstimation() { return repairEstimation_; }

    // ------------------------------------------------------------ curve marking and what depends on it
    // Marks the curves of the list (22 CURVE_MARKS or 23 MODEL_CURVES) from
    // the ride's plan and level zero lines, optimises them and rebuilds what
    // depends on the marking. The progress may be empty; a cancellation, or
    // any exception, puts the old marking back (the exception goes on).
    // Another code throws "Некорректный код параметра".
    void MarkCurvesByZeroLines(const std::shared_ptr<VProgressInterface>& progress, int32_t code);
    // The first and last point of the ride's curvature (AWMA_CURV when
    // loaded, else MID_CURV) without the curves its ends cut.
    std::pair<uint64_t, uint64_t> GetCurveRange();
    // The plan element lists, straights, ideal plans and plan offset of the
    // curve marking (model: the model curves) computed anew.
    void RebuildPlanChain(bool model);
    // The model unbalanced accelerations of every train category anew.
    void RecalculateModelAnp();
    // Releases one category's entry of ANP_REAL, PSI_REAL or ANP_MODEL_PSP;
    // returns no codes.
    std::set<int32_t> UnloadAnpEntry(int32_t code, VTrainCategory category);
    // The level deviation from the marking (model: the model curves) over
    // every point.
    void UpdateLevelDeviation(bool model);
    // Automatic side-track sections (kind 2) at the ends of the ride where
    // the course turns between an end and the curve span [first, last] by
    // more than the least curve angle. The list is put back when the
    // program's own exception stops the work.
    void MarkSidewaysAtEnds(const std::pair<uint64_t, uint64_t>& range);
    // Makes the curve list of the code (22 or 23) a copy of the other one
    // and rebuilds what depends on it.
    void CopyCurveMarking(int32_t target);
    // The model unbalanced acceleration of the category; null when none
    // was computed.
    VAnpModel* FindAnpModel(VTrainCategory category);

    // ------------------------------------------------------------ the geometry's and the joints' view
    bool CanPlacePlanMark(uint64_t index, int32_t listCode) override;
    bool CanPlaceLevelMark(uint64_t index, int32_t listCode) override;
    double GetReferenceLongitude() override { return GetStartLongitude(); }
    // Plan elements are built with the plan element list, not here.
    bool BuildDetailedPlanElemList(int32_t curveListCode, VPlanElemList& list) override;
    VPlan& GetPlan() override { return plan_; }
    const VOpMarkList& GetOpMarks() override { return opMarks_; }
    const std::vector<VRfidEntry>& GetRfidList() override;
    VTime GetRideTime() override { return description_.GetTime(VDescriptionField::RideTime); }
    int GetMoveDirection() override { return movementDirection_ < 0 ? -1 : 1; }
    VBaseDataFile* GetDataFile() override { return file_->IsOpen() ? file_.get() : nullptr; }
    const std::vector<VOverstepAnalysis>& GetRecordedOversteps() override;
    const VTrackSituation& GetTrackSituation() override { return situation_; }
    const VJointDefectList& GetJointDefects() override { return jointDefects_; }

    // For the loader: the movement direction found in SPEED.
    void SetMovementDirection(int32_t direction) { movementDirection_ = direction; }

private:
    // The calculators of the derived codes (datasetderived.cpp).
    friend class VDerivedCalculators;

    // The steps of Load: a stored code's loader, and the dispatch point of
    // the derived codes (datasetderived.cpp).
    VLoadResult LoadStored(int32_t code, uint16_t key, std::wstring& reason, bool& stored);
    VLoadResult LoadDerived(int32_t code, uint16_t key, std::wstring& reason);
    // Loads a required input; false when it failed (its message stays).
    bool Require(int32_t code) { return Load(code, 0); }
    // Releases the containers of one handled code; false when the code
    // cannot be released (nothing to release for it).
    bool Release(int32_t code);
    // Empties a derived deviation list and whatever list stands behind it.
    void ReleaseDerivedOversteps(int32_t code, VDerivedOverstepQueue& queue);
    void MarkLoaded(int32_t code);
    void ForgetLoaded(int32_t code);
    // One code's write of the save; false when the code's writer failed.
    bool SaveCode(int32_t code);
    // The curve list's selected curve; null when none is selected.
    const VCurve* GetSelectedCurve(const VCurveList& list) const;

    std::unique_ptr<VMainFile> file_;
    uint32_t openMode_ = NotOpen;
    VFileName fileName_;
    VDataSetDescription description_;
    int32_t movementDirection_ = 0;
    VHeaderAddon headerAddon_;
    std::shared_ptr<const VDetectOptions> detectOptions_ = std::make_shared<const VDetectOptions>();
    std::shared_ptr<const VCalcOptions> calcOptions_ = std::make_shared<const VCalcOptions>();

    // Float parameters: the generic ones shared by code, the members of a
    // class of their own, the per-category ones; floats_ finds any of them by code.
    std::map<int32_t, std::shared_ptr<VParameter>> genericFloats_;
    std::map<int32_t, std::unique_ptr<VParameter>> memberFloats_;
    std::map<VTrainCategory, std::shared_ptr<VParameter>> anpReal_;
    std::map<VTrainCategory, std::shared_ptr<VAnpModel>> anpModel_;
    // STATISTICS; made on first use.
    std::shared_ptr<VStatistics> statistics_;
    std::map<VTrainCategory, std::shared_ptr<VParameter>> psiReal_;
    std::array<VParameter*, kAllParameterCodes> floats_{};
    VPlanOffset* planOffset_ = nullptr;
    VPlanOffset* modelPlanOffset_ = nullptr;

    VAbsCoordData absCoord_;
    std::map<int32_t, VTemplateParameter<double>> doubles_;
    VTemplateParameter<unsigned short> gpsStatus_;
    std::map<int32_t, std::unique_ptr<VTemplateParameter<unsigned int>>> ulongs_;
    std::map<int32_t, VTemplateParameter<unsigned int>> corruptBlocks_;
    // What GetPoint reads besides the parameter.
    const VTemplateParameter<unsigned int>* dpp_ = nullptr;
    const VTemplateParameter<unsigned int>* pprFrameCode_ = nullptr;
    const VTemplateParameter<unsigned int>* pprFileCode_ = nullptr;
    const VTemplateParameter<double>* gpsLatitude_ = nullptr;
    const VTemplateParameter<double>* gpsLongitude_ = nullptr;
    const VTemplateParameter<double>* gpsAltitude_ = nullptr;

    VOpMarkList opMarks_;
    VMagZazorList magZazor_;
    std::map<int32_t, VUgonList> ugonLists_;
    VSpalaMarkerList rfid_;
    VCurveList curveMarks_;
    VCurveList modelCurves_;
    std::map<int32_t, VZazorList> zazorLists_;
    VPlanElemList planElems_;
    VPlanElemList modelPlanElems_;
    VPlanElemList altPlanElems_;
    VPlanElemList altModelPlanElems_;
    std::map<int32_t, VPictureList> pictureLists_;
    VRaRailgapList railgaps_;
    VSidewayList sideways_;
    VControlAreaList controlAreas_;
    VLineMarkList lineMarks_;
    VLineList lines_;
    VLineMarkSource lineMarkSource_{lineMarks_};
    VProfileMarkList profMarks_;
    std::map<int32_t, VSlopeList> slopeLists_;
    VPrNgrAreas prNgrAreas_;
    VSidewayListSource sidewaySource_{sideways_};

    VAprinfo aprinfo_{1};
    VAprinfo aprinfo2_{2};
    VAprinfo storedAprinfo_{1};
    VSituation situation_;
    VCorruptFlags corruptFlags_;
    VTextParameter comment_;
    VTextParameter optionsText_;
    VDetectOptions rideOptions_;
    VMarkerList wayMarkers_;
    VCoordCorrection coordCorrection_;
    VOverstepList recordedOversteps_;
    VHistory history_;
    VPlan plan_;
    VIdealPlanReal idealPlan_;
    VIdealPlanModel modelIdealPlan_;
    VIdealPlanReal altIdealPlan_;
    VIdealPlanModel altModelIdealPlan_;
    std::map<int32_t, VDerivedOverstepQueue> derivedOversteps_;
    VRailMovement railMovement_;
    VDiffWidthOverstepList diffWidthOversteps_;
    VCantingOverstepList cantingLeft_{-1};
    VCantingOverstepList cantingRight_{1};
    VJaggyKmList jaggyKms_;
    VSleeperList sleepers_;
    VRailSwitchList railSwitches_;
    VRailList railsLeft_;
    VRailList railsRight_;
    VComplexJointList complexJoints_;
    VJointDefectList jointDefects_;
    std::map<int32_t, VZeroLine> zeroLines_;
    VDataTree repairEstimation_;
    std::wstring repairEstimationStatus_;

    std::map<int32_t, uint32_t> loaded_;
    // The keys of loaded_ again, for the per-point queries.
    std::bitset<kAllParameterCodes> loadedBits_;
    std::set<int32_t> changed_;
    std::wstring lastMessage_;

    // Views handed out by the joint and marker interfaces.
    std::vector<VRfidEntry> rfidEntries_;
    std::vector<VOverstepAnalysis> recordedCopy_;
};

// The data file of a ride: the ride file name (MakeRideFileName) and ".vzt"
// in the folder.
VFileName MakeDataFileName(const std::wstring& folder, const VAprinfo& aprinfo, time64_t startTime,
                           const VDetectOptions& options);

// Tuning values of the ".debug" file.
double GetCurveDetectionRange();
double GetMeanParameterBase();
