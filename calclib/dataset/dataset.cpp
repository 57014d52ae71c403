/*
 * Holds one ride's parameters in typed containers keyed by parameter code and hands them out
 * through getters that throw when a code belongs to another kind of container. The constructor
 * creates every container up front. It also fills floats_, an array indexed by code that points
 * into memberFloats_ and genericFloats_, and caches pointers to the coordinate's companion
 * channels. Loaded and changed marks are kept per code: a bitset for codes below
 * kAllParameterCodes and a map for the rest. GetPoint combines the coordinate, the parameter and
 * whichever companion channels are loaded. The setters write into the description and the header
 * addon, and the header-addon setters mark HEADER_ADDON changed.
 */
#include "calclib/dataset/dataset.h"

#include <cmath>
#include <sstream>
#include <iomanip>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/version.h"
#include "calclib/aprinfo/ridefilename.h"
#include "calclib/dataset/comfort.h"
#include "calclib/dataset/curvfromkurs.h"
#include "calclib/dataset/datasetcodes.h"
#include "calclib/dataset/jaggyprofile.h"
#include "calclib/dataset/levelfrommarking.h"
#include "calclib/dataset/profile.h"
#include "calclib/geometry/curveparams.h"
#include "calclib/geometry/datasources.h"
#include "calclib/geometry/jaggyplan.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "vztlib/paramtypes.h"

using namespace dataset_codes;

namespace {

// Derived deviation lists: code, side, base.
struct DerivedRow {
    int32_t code;
    int32_t side;
    double base;
};
// Each row gives its code a derived overstep queue in the constructor, with the side (-1, 0 or 1)
// and the base copied into it; GetDerivedOversteps throws for any code not listed here.
constexpr DerivedRow kDerivedListRows[] = {
    {125, 0, 0},  {126, 0, 0},  {127, 0, 0},  {128, 0, 0},   {129, 0, 0},  {141, -1, 0}, {142, 1, 0},
    {143, 0, 0},  {149, -1, 0}, {150, 1, 0},  {151, -1, 0},  {152, 1, 0},  {153, 0, 0},  {154, 0, 0},
    {181, 0, 0},  {184, 0, 0},  {199, -1, 2}, {200, 1, 2},   {201, -1, 7}, {202, 1, 7},  {203, -1, 10},
    {204, 1, 10}, {205, -1, 15}, {206, 1, 15}, {207, 0, 0},
};

std::wstring Key(int32_t code)
{
    return GetParameterKey(code);
}

// "Параметр <key> не может быть возвращен как <type>", no details.
[[noreturn]] void ThrowWrongKind(int32_t code, const wchar_t* type)
{
    throw VSimpleException(L"Параметр " + Key(code) + L" не может быть возвращен как " + type, L"");
}

// The code goes into the details in parentheses, e.g. 42 gives "(42)".
#define V_THROW_BAD_CODE(code) V_THROW(L"Некорректный код параметра", L"(" + std::to_wstring(code) + L")")

}  // namespace

// Delegates with a fresh, unopened main file.
VDataSet::VDataSet() : VDataSet(std::make_unique<VMainFile>()) {}

// A null file is refused here because the destructor and HasBlock dereference file_ without a
// check.
VDataSet::VDataSet(std::unique_ptr<VMainFile> file) : file_(std::move(file))
{
    if (!file_)
        V_THROW(L"Null pointer", L"");
    // Each member float code gets either its specialised calculator class or a plain VParameter.
    // The raw pointer goes into floats_ at index code, and ownership stays in memberFloats_, so
    // GetParameter reaches any of them by a single array index.
    for (const int32_t code : kMemberFloatCodes) {
        std::unique_ptr<VParameter> p;
        switch (code) {
        case SPEED:
            p = std::make_unique<VSpeedData>();
            break;
        case COURSE:
            p = std::make_unique<VCourse>();
            break;
        case COURSE_LEFT:
        case COURSE_RIGHT:
            p = std::make_unique<VCourseRich>();
            break;
        case IDEAL_COURSE:
            p = std::make_unique<VIdealCourse>(1);
            break;
        case PLAN_OFFSET: {
            auto offset = std::make_unique<VPlanOffsetReal>();
            // The typed pointer is kept besides floats_ so GetPlanOffset can return VPlanOffset
            // without a cast; ownership still moves into memberFloats_ below.
            planOffset_ = offset.get();
            p = std::move(offset);
            break;
        }
        case MODEL_PLAN_OFFSET: {
            auto offset = std::make_unique<VPlanOffsetModel>();
            modelPlanOffset_ = offset.get();
            p = std::move(offset);
            break;
        }
        case JAGGY_PLAN:
            p = std::make_unique<VJaggyPlan>();
            break;
        case JAGGY_ACCELERATION_HORIZONTAL:
            p = std::make_unique<VAccelerationHorizontal>();
            break;
        case CURV_FROM_KURS:
            p = std::make_unique<VCurvFromKurs>();
            break;
        case DIFF_LEVEL:
        case DIFF_LEVEL_MODEL:
            // UpdateLevelDeviation static_casts both of these codes to VDiffLevel, which holds
            // because they are created as VDiffLevel here.
            p = std::make_unique<VDiffLevel>();
            break;
        case LEVEL_ZLINE:
            p = std::make_unique<VZLine>();
            break;
        case CLIMBING_SPEED:
            p = std::make_unique<VClimbingSpeed>();
            break;
        case CURVE_SECTIONS:
            p = std::make_unique<VCurveSections>();
            break;
        case LEVEL_WEIGHT:
            p = std::make_unique<VLevelWeight>();
            break;
        case WEIGHTED_LEVEL:
            p = std::make_unique<VWeightedLevel>();
            break;
        case KRIV_L_SDMI:
        case KRIV_R_SDMI:
            p = std::make_unique<VKrivSDMI>();
            break;
        case KRIV_L_F_SDMI:
        case KRIV_R_F_SDMI:
            p = std::make_unique<VKrivFSDMI>();
            break;
        case PROFILE:
            p = std::make_unique<VProfile>();
            break;
        case APROX_PROFILE:
            p = std::make_unique<VAproxProfile>();
            break;
        case DIFF_PROFILE:
            p = std::make_unique<VDiffProfile>();
            break;
        case JAGGY_PROFILE:
            p = std::make_unique<VJaggyProfile>();
            break;
        case JAGGY_ACCELERATION_VERTICAL:
            p = std::make_unique<VAccelerationVertical>();
            break;
        case DIFF_WIDTH:
            p = std::make_unique<VDiffWidth>();
            break;
        case NSHAB_SDMI:
            p = std::make_unique<VNshabSDMI>();
            break;
        case ZSHP_SDMI:
            p = std::make_unique<VZshpSDMI>();
            break;
        case TILT:
            p = std::make_unique<VTilt>();
            break;
        case USK_SUMMARY:
            p = std::make_unique<VSummaryAcceleration>();
            break;
        case USK_INTEGRAL:
            p = std::make_unique<VIntegralAcceleration>();
            break;
        case COMFORT_INDICATOR_DISCRETE:
            p = std::make_unique<VComfortIndicatorDiscrete>();
            break;
        case BALLAST_DEPTH_PERCENT:
            p = std::make_unique<VBallastDepthPercent>();
            break;
        default:
            // Their calculators come with the derived parameters.
            p = std::make_unique<VParameter>();
            break;
        }
        // The pointer is taken before the move, since p is null afterwards.
        floats_[static_cast<size_t>(code)] = p.get();
        memberFloats_.emplace(code, std::move(p));
    }
    // operator[] default-constructs each entry, so the find in GetDoubleParameter succeeds for
    // these codes from now on; the same holds for the maps filled below.
    for (const int32_t code : kDoubleCodes)
        doubles_[code];
    // Pulse codes get VDPPData and the other unsigned codes a plain template parameter, both
    // stored in ulongs_, so GetUlongParameter serves either kind.
    for (const int32_t code : kPulseCodes)
        ulongs_.emplace(code, std::make_unique<VDPPData>());
    for (const int32_t code : kUlongCodes)
        ulongs_.emplace(code, std::make_unique<VTemplateParameter<unsigned int>>());
    for (const int32_t code : kCorruptBlockCodes)
        corruptBlocks_[code];
    for (const int32_t code : kUgonCodes)
        ugonLists_[code];
    for (const int32_t code : kZazorCodes)
        zazorLists_[code];
    for (const int32_t code : kPictureCodes)
        pictureLists_[code];
    for (const int32_t code : kZeroLineCodes)
        zeroLines_[code];
    for (const DerivedRow& row : kDerivedListRows) {
        VDerivedOverstepQueue& list = derivedOversteps_[row.code];
        list.side = row.side;
        list.base = row.base;
    }
    // Generic floats are shared-owned but are also registered in floats_, just like the member
    // floats.
    for (const int32_t code : kGenericFloatCodes) {
        auto p = std::make_shared<VParameter>();
        floats_[static_cast<size_t>(code)] = p.get();
        genericFloats_.emplace(code, std::move(p));
    }
    // at() throws std::out_of_range unless the code lists above include DPP, PPR_KADR_CODE,
    // PPR_FILE_CODE and the three GPS codes. MarkCurvesByZeroLines static_casts dpp_ to VDPPData,
    // which relies on DPP being one of the pulse codes.
    dpp_ = ulongs_.at(DPP).get();
    pprFrameCode_ = ulongs_.at(PPR_KADR_CODE).get();
    pprFileCode_ = ulongs_.at(PPR_FILE_CODE).get();
    gpsLatitude_ = &doubles_.at(GPS_LATITUDE);
    gpsLongitude_ = &doubles_.at(GPS_LONGITUDE);
    gpsAltitude_ = &doubles_.at(GPS_ALTITUDE);
}

// Closing is wrapped so that no exception leaves the destructor; a failure is only logged.
VDataSet::~VDataSet()
{
    try {
        if (file_->IsOpen())
            file_->Close();
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(std::string("Файл данных не закрыт: ") + e.what(), VLOG_ERROR));
    }
}

// ------------------------------------------------------------ typed getters

VParameter& VDataSet::GetParameter(int32_t code, VTrainCategory category)
{
    // These two are kept per train category. A missing category throws, and the details name that
    // category.
    if (code == ANP_REAL || code == PSI_REAL) {
        auto& map = code == ANP_REAL ? anpReal_ : psiReal_;
        const auto found = map.find(category);
        if (found == map.end()) {
            const wchar_t* form = code == ANP_REAL ? L"Фактическое Анп для скорости " : L"Скорость нарастания Анп для скорости ";
            V_THROW(L"Некорректный код параметра", form + GetTrainCategoryName(category));
        }
        return *found->second;
    }
    // Codes at or below 0, codes at or beyond kAllParameterCodes, and in-range codes with an empty
    // slot all fall through to the throw.
    if (code > 0 && code < kAllParameterCodes && floats_[static_cast<size_t>(code)])
        return *floats_[static_cast<size_t>(code)];
    ThrowWrongKind(code, L"VParameter");
}

VTemplateParameter<double>& VDataSet::GetDoubleParameter(int32_t code)
{
    const auto found = doubles_.find(code);
    if (found == doubles_.end())
        ThrowWrongKind(code, L"VDoubleParameter");
    return found->second;
}

VTemplateParameter<unsigned int>& VDataSet::GetUlongParameter(int32_t code)
{
    const auto found = ulongs_.find(code);
    if (found == ulongs_.end())
        ThrowWrongKind(code, L"VUlongParameter");
    return *found->second;
}

VTemplateParameter<unsigned int>& VDataSet::GetCorruptBlock(int32_t code)
{
    const auto found = corruptBlocks_.find(code);
    if (found == corruptBlocks_.end())
        ThrowWrongKind(code, L"VUlongParameter");
    return found->second;
}

VUgonList& VDataSet::GetUgonList(int32_t code)
{
    const auto found = ugonLists_.find(code);
    if (found == ugonLists_.end())
        ThrowWrongKind(code, L"VUgonList");
    return found->second;
}

VZeroLine& VDataSet::GetZeroLine(int32_t code)
{
    const auto found = zeroLines_.find(code);
    if (found == zeroLines_.end())
        ThrowWrongKind(code, L"VZeroLine");
    return found->second;
}

// Unlike its neighbours, this getter throws the error built by MakeNotPictureListError.
VPictureList& VDataSet::GetPictureList(int32_t code)
{
    const auto found = pictureLists_.find(code);
    if (found == pictureLists_.end())
        throw MakeNotPictureListError(code);
    return found->second;
}

// Only the two curve lists exist; any other code throws with the code in the details.
VCurveList& VDataSet::GetCurveList(int32_t code)
{
    if (code == CURVE_MARKS)
        return curveMarks_;
    if (code == MODEL_CURVES)
        return modelCurves_;
    V_THROW_BAD_CODE(code);
}

VPlanElemList& VDataSet::GetPlanElemList(int32_t code)
{
    if (code == PLAN_ELEM_LIST)
        return planElems_;
    if (code == MODEL_PLAN_ELEM_LIST)
        return modelPlanElems_;
    V_THROW_BAD_CODE(code);
}

VPlanElemList& VDataSet::GetAltPlanElemList(int32_t code)
{
    if (code == PLAN_ELEM_LIST)
        return altPlanElems_;
    if (code == MODEL_PLAN_ELEM_LIST)
        return altModelPlanElems_;
    V_THROW_BAD_CODE(code);
}

VIdealPlan& VDataSet::GetIdealPlan(int32_t code)
{
    if (code == IDEAL_PLAN)
        return idealPlan_;
    if (code == MODEL_IDEAL_PLAN)
        return modelIdealPlan_;
    V_THROW_BAD_CODE(code);
}

VIdealPlan& VDataSet::GetAltIdealPlan(int32_t code)
{
    if (code == IDEAL_PLAN)
        return altIdealPlan_;
    if (code == MODEL_IDEAL_PLAN)
        return altModelIdealPlan_;
    V_THROW_BAD_CODE(code);
}

VPlanOffset& VDataSet::GetPlanOffset(int32_t code)
{
    if (code == PLAN_OFFSET)
        return *planOffset_;
    if (code == MODEL_PLAN_OFFSET)
        return *modelPlanOffset_;
    V_THROW_BAD_CODE(code);
}

VZazorList& VDataSet::GetZazorList(int32_t code)
{
    // The left and right joint codes are redirected to the source list that the detect options
    // pick for side -1 or 1, so detectOptions_ must be set before this is called.
    if (code == JOINTS_LEFT || code == JOINTS_RIGHT)
        code = ::GetZazorSourceCode(code == JOINTS_LEFT ? -1 : 1, *detectOptions_);
    const auto found = zazorLists_.find(code);
    if (found == zazorLists_.end())
        ThrowWrongKind(code, L"VZazorList");
    return found->second;
}

VZazorList& VDataSet::GetLeftZazorList()
{
    return GetZazorList(JOINTS_LEFT);
}

VZazorList& VDataSet::GetRightZazorList()
{
    return GetZazorList(JOINTS_RIGHT);
}

VSlopeList& VDataSet::GetSlopeList(int32_t code)
{
    // Any code inside the inclusive range is accepted, and operator[] creates its list on first
    // request.
    if (code < PROFILE_SLOPE_ELEMENT || code > PROFILE_SLOPE_FICTION)
        V_THROW_BAD_CODE(code);
    return slopeLists_[code];
}

VDerivedOverstepQueue& VDataSet::GetDerivedOversteps(int32_t code)
{
    const auto found = derivedOversteps_.find(code);
    if (found == derivedOversteps_.end())
        V_THROW_BAD_CODE(code);
    return found->second;
}

// ------------------------------------------------------------ state

uint64_t VDataSet::GetPointCount()
{
    // Loads the coordinate on demand, so a ride without one reports whatever count absCoord_ holds
    // after the attempt.
    if (!IsLoaded(ABS_COORD))
        Load(ABS_COORD);
    return absCoord_.GetCount();
}

bool VDataSet::HasBlock(int32_t code) const
{
    // Gives false when the file is closed or when the code maps to block type 0.
    if (!file_->IsOpen())
        return false;
    const int type = GetParameterBlockType(code);
    return type != 0 && file_->HasBlockOfType(type);
}

bool VDataSet::IsLoaded(int32_t code) const
{
    // Codes inside the bitset's range are answered from the bitset only; all other codes are
    // answered from the map.
    if (code >= 0 && code < kAllParameterCodes)
        return loadedBits_.test(static_cast<size_t>(code));
    return loaded_.count(code) != 0;
}

bool VDataSet::IsChanged(int32_t code) const
{
    return changed_.count(code) != 0;
}

// A changed code is marked as loaded too, with value 1 in the map. For example, after
// MarkChanged(HISTORY), both IsChanged(HISTORY) and IsLoaded(HISTORY) are true.
void VDataSet::MarkChanged(int32_t code)
{
    changed_.insert(code);
    loaded_[code] = 1;
    if (code >= 0 && code < kAllParameterCodes)
        loadedBits_.set(static_cast<size_t>(code));
}

void VDataSet::ClearChanged(int32_t code)
{
    changed_.erase(code);
}

void VDataSet::MarkLoaded(int32_t code)
{
    // A code made in memory keeps its mark.
    loaded_.emplace(code, 0);
    if (code >= 0 && code < kAllParameterCodes)
        loadedBits_.set(static_cast<size_t>(code));
}

// Clears the loaded mark in both stores but leaves the changed mark alone; ClearChanged removes
// that separately.
void VDataSet::ForgetLoaded(int32_t code)
{
    loaded_.erase(code);
    if (code >= 0 && code < kAllParameterCodes)
        loadedBits_.reset(static_cast<size_t>(code));
}

// Both overloads mark HISTORY changed, and with it loaded, so the new record counts as data made
// in memory.
void VDataSet::AddHistoryRecord(const std::wstring& text)
{
    history_.Add(text);
    MarkChanged(HISTORY);
}

void VDataSet::AddHistoryRecord(int32_t kind, const std::wstring& record)
{
    history_.Add(kind, record);
    MarkChanged(HISTORY);
}

// Open failures are only logged; success is judged by IsOpen afterwards. On failure lastMessage_
// names the path. On success the name, the creation time and the Created mode are set and the last
// message is cleared.
bool VDataSet::CreateFile(const VFileName& name)
{
    const std::wstring path = name.GetPath();
    try {
        file_->Open(path, VBaseDataFile::Create);
    } catch (const VException& e) {
        VLog::Instance().Write(VLogRecord(e.FormatFull(), VLOG_ERROR));
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(std::string(e.what()), VLOG_ERROR));
    }
    if (!file_->IsOpen()) {
        lastMessage_ = L"Не удалось создать файл (" + path + L")";
        return false;
    }
    fileName_ = name;
    description_.SetTime(VDescriptionField::CreationTime, VTime());
    openMode_ = Created;
    lastMessage_.clear();
    return true;
}

// The reason is added in parentheses only when it is not empty.
std::wstring VDataSet::MakeNotLoadedMessage(int32_t code, const std::wstring& reason)
{
    std::wstring text = L"Не загружен параметр: " + std::wstring(GetParameterName(code));
    if (!reason.empty())
        text += L" (" + reason + L")";
    return text;
}

// ------------------------------------------------------------ access

VPoint VDataSet::GetPoint(int32_t code, uint64_t index)
{
    // The coordinate is checked first. GetParameter then throws for a code of the wrong kind
    // before the loaded check is reached.
    if (!IsLoaded(ABS_COORD))
        throw VSimpleException(L"Координта не загружена", L"");
    VParameter& parameter = GetParameter(code);
    if (!IsLoaded(code))
        throw VSimpleException(L"Параметр " + Key(code) + L" не загружен", L"");
    // Companion channels that are not loaded read as 0, so a point can still be built from the
    // coordinate and the parameter alone. Unsigned values are converted to int32_t.
    const auto ulongAt = [&](int32_t c, const VTemplateParameter<unsigned int>& p) -> int32_t {
        return IsLoaded(c) ? static_cast<int32_t>(p.GetItem(index)) : 0;
    };
    const auto doubleAt = [&](int32_t c, const VTemplateParameter<double>& p) -> double {
        return IsLoaded(c) ? p.GetItem(index) : 0.0;
    };
    const VParameter& time = *floats_[TIMESTAMP];
    return VPoint(absCoord_.GetItem(index), parameter.GetItem(index), parameter.GetCorrupt(index), false,
                  ulongAt(DPP, *dpp_), ulongAt(PPR_KADR_CODE, *pprFrameCode_), ulongAt(PPR_FILE_CODE, *pprFileCode_),
                  doubleAt(GPS_LATITUDE, *gpsLatitude_), doubleAt(GPS_LONGITUDE, *gpsLongitude_),
                  doubleAt(GPS_ALTITUDE, *gpsAltitude_), IsLoaded(TIMESTAMP) ? time.GetItem(index) : 0.0);
}

double VDataSet::GetStartLongitude() const
{
    // The double field wins unless it is exactly 0; in that case the float field is read.
    const double value = description_.GetDouble(VDescriptionField::StartLongitude);
    if (value != 0)
        return value;
    return description_.GetFloat(VDescriptionField::StartLongitudeFloat);
}

// Both option setters refuse null, because the getters dereference the stored options without a
// check.
void VDataSet::SetDetectOptions(std::shared_ptr<const VDetectOptions> options)
{
    if (!options)
        V_THROW(L"Null pointer", L"");
    detectOptions_ = std::move(options);
}

void VDataSet::SetCalcOptions(std::shared_ptr<const VCalcOptions> options)
{
    if (!options)
        V_THROW(L"Null pointer", L"");
    calcOptions_ = std::move(options);
}

std::wstring VDataSet::GetVendor() const
{
    // The vendor stored in the header addon wins; the VPS_VENDOR option is used only when that is
    // empty.
    const std::wstring& vendor = headerAddon_.GetVpsVendor();
    if (!vendor.empty())
        return vendor;
    return detectOptions_->GetOption(L"VPS_VENDOR").GetValue();
}

int32_t VDataSet::GetWidthSourceCode() const
{
    // An explicit option value picks the channel. Otherwise the movement direction decides:
    // positive gives WIDTH_BACK, negative gives WIDTH_FRONT and 0 gives WIDTH.
    const VOption& source = detectOptions_->GetOptionByHash(HashName(L"WIDTH_SOURCE"));
    if (source.IsValue(L"ППР"))
        return PPR_WIDTH;
    if (source.IsValue(L"спереди"))
        return WIDTH_FRONT;
    if (source.IsValue(L"сзади"))
        return WIDTH_BACK;
    if (source.IsValue(L"стандарт"))
        return WIDTH;
    if (movementDirection_ > 0)
        return WIDTH_BACK;
    if (movementDirection_ < 0)
        return WIDTH_FRONT;
    return WIDTH;
}

int32_t VDataSet::FindStoredWidthCode() const
{
    // Returns the first code in this order that has a block in the open file, or 0 when none has.
    for (const int32_t code : {PPR_WIDTH, WIDTH_FRONT, WIDTH_BACK, WIDTH})
        if (HasBlock(code))
            return code;
    return 0;
}

// ------------------------------------------------------------ setters

void VDataSet::SetDataSourceText(const std::wstring& text)
{
    description_.SetText(VDescriptionField::DataSource, text);
}

void VDataSet::SetCarNumberText(const std::wstring& text)
{
    description_.SetText(VDescriptionField::CarNumber, text);
}

void VDataSet::SetRoadCode(const std::wstring& text)
{
    // The numeric road code is reset to 0 whenever the text code is set.
    description_.SetU32(VDescriptionField::RoadNumericCode, 0);
    description_.SetText(VDescriptionField::RoadCode, text);
}

void VDataSet::SetDirectionType(uint8_t type)
{
    // The flag byte is set to 1 together with the type.
    description_.SetByte(VDescriptionField::DirectionTypeFlag, 1);
    description_.SetByte(VDescriptionField::DirectionType, type);
}

void VDataSet::SetTrailType(uint8_t type)
{
    description_.SetByte(VDescriptionField::TrailType, type);
}

void VDataSet::SetCoordinateDirection(int direction)
{
    // The direction is narrowed to int8_t; SetStartGeoCoordinates later treats a value of 1 or
    // more as forward.
    description_.SetI8(VDescriptionField::SignFactor, static_cast<int8_t>(direction));
}

void VDataSet::SetRideSection(const VRideSection& section)
{
    description_.SetRideSection(section);
}

bool VDataSet::SetWayIdentification(const std::wstring& directionCode, const std::wstring& trackCode,
                                    const std::wstring& directionName, const std::wstring& sectionText)
{
    // When either code is empty the method returns false and the description is left unchanged.
    if (directionCode.empty() || trackCode.empty())
        return false;
    // The numeric codes and the station code are cleared. The track code is written to both track
    // fields, and the name and section text are written only when given.
    description_.SetU32(VDescriptionField::WayNumericCode, 0);
    description_.SetU32(VDescriptionField::StationNumericCode, 0);
    description_.Clear(VDescriptionField::StationCode);
    description_.SetText(VDescriptionField::WayCode, directionCode);
    description_.SetText(VDescriptionField::ShortTrack, trackCode);
    description_.SetText(VDescriptionField::TrackNumber, trackCode);
    if (!directionName.empty())
        description_.SetText(VDescriptionField::DirectionName, directionName);
    if (!sectionText.empty())
        description_.SetText(VDescriptionField::SectionText, sectionText);
    return true;
}

void VDataSet::SetDfxPath(const std::wstring& text)
{
    headerAddon_.SetDfxPath(text);
}

void VDataSet::SetRideIds(const std::wstring& machine, const std::wstring& guid, const std::wstring& fragment)
{
    headerAddon_.SetMachineId(machine);
    headerAddon_.SetSessionId(guid);
    headerAddon_.SetRideId(fragment);
}

void VDataSet::SetProgramVersion()
{
    headerAddon_.SetProgVersion(GetFullVersion());
    MarkChanged(HEADER_ADDON);
}

void VDataSet::SetCarDescription(const std::wstring& vps, const std::wstring& vpsNumber, const std::wstring& vpsEkasui,
                                 const std::wstring& vpsVendor, const std::wstring& vpsModel, const std::wstring& chief,
                                 const std::wstring& accompanied)
{
    headerAddon_.SetVps(vps);
    headerAddon_.SetVpsNumber(vpsNumber);
    headerAddon_.SetVpsEkasui(vpsEkasui);
    headerAddon_.SetChief(chief);
    headerAddon_.SetAccompanied(accompanied);
    headerAddon_.SetVpsVendor(vpsVendor);
    headerAddon_.SetVpsModel(vpsModel);
    MarkChanged(HEADER_ADDON);
}

namespace {

// The first finite value other than 0 among the first 1000 in scan order.
template <class Array>
bool FindStartValue(const Array& values, bool forward, double& found)
{
    // Reads at most 1000 values, from the front when forward or from the back otherwise. For
    // example, with 5 values read backwards the indices are 4, 3, 2, 1, 0. An empty array gives
    // false.
    const uint64_t count = values.GetCount();
    const uint64_t n = std::min<uint64_t>(count, 1000);
    for (uint64_t k = 0; k < n; ++k) {
        const double v = static_cast<double>(values.GetItem(forward ? k : count - 1 - k));
        if (std::isfinite(v) && v != 0) {
            found = v;
            return true;
        }
    }
    return false;
}

std::wstring Degrees(double radians)
{
    std::wostringstream out;
    // For example, 0.5 rad gives "28.648".
    out << std::fixed << std::setprecision(3) << radians * 180.0 / M_PI;
    return out.str();
}

}  // namespace

bool VDataSet::SetStartGeoCoordinates(std::wstring& message)
{
    // Scanning starts at the front when SignFactor is 1 or more and at the back otherwise. Each
    // coordinate prefers GPS and falls back to the gyroscope channel on its own, so the two may
    // come from different sources.
    const bool forward = description_.GetI8(VDescriptionField::SignFactor) >= 1;
    double latitude = 0, longitude = 0;
    std::wstring latitudeSource, longitudeSource;
    if (FindStartValue(doubles_.at(GPS_LATITUDE), forward, latitude))
        latitudeSource = L"GPS";
    else if (FindStartValue(*floats_[LATITUDE], forward, latitude))
        latitudeSource = L"гироскоп";
    if (FindStartValue(doubles_.at(GPS_LONGITUDE), forward, longitude))
        longitudeSource = L"GPS";
    else if (FindStartValue(*floats_[LONGITUDE], forward, longitude))
        longitudeSource = L"гироскоп";
    // Both the double and the float fields are written only when both values were found; otherwise
    // the description stays as it was and the message names what is missing.
    if (!latitudeSource.empty() && !longitudeSource.empty()) {
        description_.SetDouble(VDescriptionField::StartLatitude, latitude);
        description_.SetFloat(VDescriptionField::StartLatitudeFloat, static_cast<float>(latitude));
        description_.SetDouble(VDescriptionField::StartLongitude, longitude);
        description_.SetFloat(VDescriptionField::StartLongitudeFloat, static_cast<float>(longitude));
        message = L"Источник данных географических к-т начала поездки: широта - " + latitudeSource + L" (" +
                  Degrees(latitude) + L"); долгота - " + longitudeSource + L" (" + Degrees(longitude) + L")";
        return true;
    }
    if (!latitudeSource.empty())
        message = L"В файле отсутствуют измерения долготы";
    else if (!longitudeSource.empty())
        message = L"В файле отсутствуют измерения широты";
    else
        message = L"В файле отсутствуют измерения широты и долготы";
    return false;
}

// ------------------------------------------------------------ the geometry's and the joints' view

bool VDataSet::CanPlacePlanMark(uint64_t index, int32_t listCode)
{
    return CanMovePlanMark(index, listCode);
}

bool VDataSet::CanPlaceLevelMark(uint64_t index, int32_t listCode)
{
    return CanMoveLevelMark(index, listCode);
}

// The list is cleared first, and the third load flag is true here, unlike the plan chain's
// rebuild.
bool VDataSet::BuildDetailedPlanElemList(int32_t curveListCode, VPlanElemList& list)
{
    list.Clear();
    return list.Load(*this, curveListCode == MODEL_CURVES, true, false);
}

const std::vector<VRfidEntry>& VDataSet::GetRfidList()
{
    // The vector is rebuilt on each call, so the returned reference shows the current RFID marks
    // only until the next call.
    rfidEntries_.clear();
    for (const VSpalaMarker& mark : rfid_.GetItems())
        rfidEntries_.push_back(VRfidEntry{mark.index, static_cast<uint32_t>(mark.value)});
    return rfidEntries_;
}

const std::vector<VOverstepAnalysis>& VDataSet::GetRecordedOversteps()
{
    recordedCopy_.clear();
    // Null entries are skipped; the others are copied by value into the member vector.
    for (const VOverstepAnalysisPtr& overstep : recordedOversteps_.GetOversteps())
        if (overstep)
            recordedCopy_.push_back(*overstep);
    return recordedCopy_;
}

// ------------------------------------------------------------ free functions

VFileName MakeDataFileName(const std::wstring& folder, const VAprinfo& aprinfo, time64_t startTime,
                           const VDetectOptions& options)
{
    VFileName name;
    name.SetFolder(folder);
    // The ride file name gets the ".vzt" extension and is placed in the given folder.
    name.SetName(MakeRideFileName(aprinfo, startTime, options) + L".vzt");
    return name;
}

double GetCurveDetectionRange()
{
    // Both free functions read the value held by their singleton at the time of the call.
    return CURVE_DETECTION_RANGE::Instance().value;
}

double GetMeanParameterBase()
{
    return MEAN_PARAMETER_BASE::Instance().value;
}
