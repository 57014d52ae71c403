/*
 * Holds one way's a-priori picture as an immutable Data block built aside by SetAprinfo, beside a
 * mutable RideState of ride values, corrected switches, joints and working zero lines. Readers
 * either take a counted reference through Picture(), or, on per-frame paths, load raw atomic
 * pointers published by InstallPicture and PublishWorkingLines. Replaced blocks, lines and
 * settings are parked by Retire for kGracePeriod, so a raw pointer loaded just before a swap stays
 * valid. Each place here that replaces data_ or a working line publishes the new pointer under
 * mutex_ in the same locked section.
 */
#include "calclib/situation/situation.h"

#include <algorithm>

#include "baselib/log.h"
#include "baselib/messages.h"
#include "baselib/singleton.h"
#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "calclib/geometry/zerolinetraits.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation_internal.h"

namespace {

// Filter for Select that keeps only records reporting themselves valid.
template <class T>
bool IsValidRecord(const T& record)
{
    return record.IsValid();
}

// Filter for Select that keeps every record.
template <class T>
bool AnyRecord(const T&)
{
    return true;
}

// The text of a marker in the ride's marker log.
std::wstring MarkerText(const VMarker& m)
{
    // The identity is written as printf's "%x" writes it: its low 32 bits.
    const auto id = static_cast<uint32_t>(static_cast<uint64_t>(m.id));
    // Radians to degrees: a latitude of 1.0 rad is written as about 57.2958.
    constexpr double kDegrees = 180.0 / 3.141592653589793;
    // Coordinate-only texts take the identity and the absolute coordinate.
    auto plain = [&](const wchar_t* format) { return FormatText(format, {id, m.abscoord}); };
    // The three satellite kinds also print latitude and longitude, converted to degrees.
    auto geo = [&](const wchar_t* format) {
        return FormatText(format, {id, m.abscoord, m.latitude * kDegrees, m.longitude * kDegrees});
    };
    // Each known type has a format of its own; type 4 carries no identity or coordinate.
    switch (m.type) {
    case 1: return plain(L"км столб 0x%x с координатой %0.0f м");
    case 2: return plain(L"начало кривой 0x%x с координатой %0.0f м");
    case 3: return plain(L"конец кривой 0x%x с координатой %0.0f м");
    case 4: return L"стрелка";
    case 5: return plain(L"Метка RFID 0x%x с координатой %0.0f м");
    case 6: return geo(L"Широта 0x%x с координатой %0.0f м [%f %f]");
    case 7: return geo(L"Долгота 0x%x с координатой %0.0f м [%f %f]");
    case 8: return geo(L"ГНСС 0x%x с координатой %0.0f м [%f %f]");
    // Unknown types give empty text, yet WriteMarkers still writes their line with the blank and
    // the time.
    default: return L"";
    }
}

}  // namespace

// Copies each member named here; any Data member not listed starts default-constructed in the
// copy.
VSituation::Data::Data(const Data& other)
    : aprinfo(other.aprinfo),
      hasSpeeds(other.hasSpeeds),
      sectionKms(other.sectionKms),
      kmList(other.kmList),
      divisionList(other.divisionList),
      speedList(other.speedList),
      switches(other.switches),
      chamJoints(other.chamJoints),
      insJoints(other.insJoints),
      gnssLabels(other.gnssLabels),
      passportLevelLine(other.passportLevelLine),
      passportPlanLine(other.passportPlanLine),
      gaugeNormLine(other.gaugeNormLine),
      wearNormLine(other.wearNormLine),
      workingLevelLine(other.workingLevelLine),
      workingPlanLine(other.workingPlanLine),
      markerLists(other.markerLists),
      pkSpeeds(other.pkSpeeds),
      noPkSpeeds(other.noPkSpeeds)
{
}

namespace {

// The ride's view of a freshly built picture: uncorrected switches and
// joints, the picture's working lines.
void ResetFromPicture(const std::shared_ptr<const VSituation::Data>& data, std::vector<VCorrectedSwitch>& switches,
                      std::vector<VAprinfoBasicLabel>& joints, std::shared_ptr<const VZeroLine>& level,
                      std::shared_ptr<const VZeroLine>& plan)
{
    // The ride's corrected switches restart from the picture's switches, one VCorrectedSwitch per
    // record.
    switches.clear();
    switches.reserve(data->switches.size());
    for (const auto& record : data->switches)
        switches.emplace_back(record);
    joints = data->insJoints;
    // Aliasing pointers: each working line shares ownership of the whole block, so holding a line
    // keeps its picture alive.
    level = std::shared_ptr<const VZeroLine>(data, &data->workingLevelLine);
    plan = std::shared_ptr<const VZeroLine>(data, &data->workingPlanLine);
}

}  // namespace

// The block exists from the start, so current_ and the working-line pointers are never null for a
// reader.
VSituation::VSituation() : data_(std::make_shared<const Data>()), ride_(std::make_unique<RideState>())
{
    // Release store pairs with the acquire load in Current().
    current_.store(data_.get(), std::memory_order_release);
    ResetFromPicture(data_, ride_->switches, ride_->insJoints, ride_->workingLevelLine, ride_->workingPlanLine);
    // Nothing to retire yet; the null old lines only make Retire prune.
    PublishWorkingLines(nullptr, nullptr);
}

VSituation::VSituation(const VAprinfo& aprinfo) : VSituation()
{
    // Delegates to the default constructor first, so SetAprinfo replaces a fully published empty
    // picture.
    SetAprinfo(aprinfo);
}

// Starts empty and then copies, so the assignment always finds valid pointers to retire.
VSituation::VSituation(const VSituation& other) : VSituation()
{
    *this = other;
}

VSituation::~VSituation() = default;

VSituation& VSituation::operator=(const VSituation& other)
{
    // Self-assignment would lock the same mutex twice.
    if (this == &other)
        return *this;
    std::shared_ptr<const Data> source;
    RideState ride;
    std::shared_ptr<const VDetectOptions> options;
    {
        // Only other's lock is held while reading; this object's lock is taken later, so the two
        // are never held together.
        std::lock_guard<std::mutex> lock(other.mutex_);
        source = other.data_;
        ride = *other.ride_;
        options = other.rideOptions_;
    }
    // A copy of its own, built before anything here changes.
    auto copy = std::make_shared<const Data>(*source);
    // The copied ride's working lines alias other's block; fresh copies stop this object from
    // sharing other's lines.
    ride.workingLevelLine = std::make_shared<const VZeroLine>(*ride.workingLevelLine);
    ride.workingPlanLine = std::make_shared<const VZeroLine>(*ride.workingPlanLine);
    auto newRide = std::make_unique<RideState>(std::move(ride));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        InstallPicture(std::move(copy));
        // After the swap newRide holds the old ride state, whose working lines are passed on to be
        // retired.
        ride_.swap(newRide);
        PublishWorkingLines(std::move(newRide->workingLevelLine), std::move(newRide->workingPlanLine));
    }
    // Called outside the lock; SetRideOptions is not shown taking mutex_ here, so it may take the
    // same lock itself.
    SetRideOptions(std::move(options));
    return *this;
}

// Unlike the copy, the picture block and the working lines are shared with other, not duplicated.
VSituation& VSituation::operator=(VSituation&& other)
{
    if (this == &other)
        return *this;
    std::shared_ptr<const Data> source;
    auto ride = std::make_unique<RideState>();
    std::shared_ptr<const VDetectOptions> options;
    {
        std::lock_guard<std::mutex> lock(other.mutex_);
        source = other.data_;
        *ride = *other.ride_;
        options = other.rideOptions_;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Same block as other's: installing it again is a no-op in InstallPicture.
        InstallPicture(std::move(source));
        ride_.swap(ride);
        // The old ride state now sits in ride; its lines are retired unless other's ride held the
        // very same pointers.
        PublishWorkingLines(std::move(ride->workingLevelLine), std::move(ride->workingPlanLine));
    }
    SetRideOptions(std::move(options));
    return *this;
}

void VSituation::SetAprinfo(const VAprinfo& a)
{
    // Everything is built in a private block before the lock is taken, so queries keep answering
    // from the old picture meanwhile.
    auto data = std::make_shared<Data>();
    Data& d = *data;
    d.aprinfo = a;
    d.hasSpeeds = d.aprinfo.HasSpeeds();
    const VAprinfo& apr = d.aprinfo;
    const double begin = apr.absCoordBase;
    const double end = apr.absCoordEnd;

    d.sectionKms = apr.GetSectionKms();
    d.kmList = VCachedRecordList<VAprinfoKmRecord>(d.sectionKms);
    d.divisionList = VCachedRecordList<VAprinfoDivisionRecord>(
        apr.divisionList.Select(begin, end, IsValidRecord<VAprinfoDivisionRecord>, true));
    d.speedList = VCachedRecordList<VAprinfoSpeedRecord>(
        apr.speedList.Select(begin, end, AnyRecord<VAprinfoSpeedRecord>, false));

    // One entry per picket with the greatest speeds over its coordinate range.
    for (const VAprinfoKmRecord& km : apr.kmList.records)
        for (const VAprinfoPkRecord& pk : km.pk) {
            const VPkInfo info = pk.GetPkInfo(km);
            d.pkSpeeds.emplace_back(Data::PkKey(info.km, info.pk), apr.GetMaxSpeeds(info.absBegin, info.absEnd));
        }
    // Stable sort, then unique keeps the first entry of each (km, pk) key in kmList order; a
    // picket listed twice under km 5 keeps the speeds of its first listing.
    std::stable_sort(d.pkSpeeds.begin(), d.pkSpeeds.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    d.pkSpeeds.erase(std::unique(d.pkSpeeds.begin(), d.pkSpeeds.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     d.pkSpeeds.end());
    // Speeds over a default VPkInfo's range, used when no picket key matches.
    const VPkInfo nowhere{};
    d.noPkSpeeds = apr.GetMaxSpeeds(nowhere.absBegin, nowhere.absEnd);

    d.markerLists.clear();
    // Passport markers come first; WriteMarkers writes the lists in this order.
    d.markerLists.push_back(apr.markers_passport);
    d.markerLists.push_back(apr.markers);

    d.switches = apr.GetValidSwitches();
    d.chamJoints = apr.chamJointList.Select(begin, end, IsValidRecord<VAprinfoChamJointRecord>, false);
    d.insJoints = apr.insJointList.Select(begin, end);
    d.gnssLabels = apr.gnssList.Select(begin, end);

    const std::vector<VAprinfoPlanCurve> planCurves = apr.SelectSectionPassportPlanCurves();
    const std::vector<VAprinfoLevelCurve> levelCurves = apr.SelectSectionPassportLevelCurves();
    d.passportPlanLine = VZeroLine(planCurves, true);
    d.passportLevelLine = VZeroLine(levelCurves, true);
    const auto& widths = apr.crvPassport.widthList.records;
    d.gaugeNormLine = VZeroLine(widths, 1520.0, &VAprinfoWidthRecord::width_begin, &VAprinfoWidthRecord::width_end);
    d.wearNormLine = VZeroLine(widths, 0.0, &VAprinfoWidthRecord::wear_begin, &VAprinfoWidthRecord::wear_end);

    VLogStream(VLOG_DEBUG) << L"Источник кривых: " << apr.crvPassport.dataSource;

    // CurrentSettings picks the ride's settings or the published ones, so the working lines follow
    // the options at load time.
    const Settings& settings = CurrentSettings();
    // With the switch set, the working lines use explicit traits; the level line is also given the
    // plan curves.
    if (settings.cdi436) {
        const VZeroLineSwitches& switches = settings.zeroLineSwitches;
        d.workingPlanLine = VZeroLine(planCurves, std::make_shared<VZeroLineTraitsPlan>(true, switches));
        d.workingLevelLine = VZeroLine(levelCurves, planCurves, std::make_shared<VZeroLineTraitsLevel>(switches));
    } else {
        d.workingPlanLine = VZeroLine(planCurves, false);
        d.workingLevelLine = VZeroLine(levelCurves, false);
    }

    // Everything is built; now the swap, which readers see whole.
    std::shared_ptr<const Data> picture = std::move(data);
    std::vector<VCorrectedSwitch> switches;
    std::vector<VAprinfoBasicLabel> joints;
    std::shared_ptr<const VZeroLine> level, plan;
    // Ride copies are prepared before locking; the lock covers only the swaps and the publish.
    ResetFromPicture(picture, switches, joints, level, plan);
    std::lock_guard<std::mutex> lock(mutex_);
    InstallPicture(std::move(picture));
    // Swapping leaves the old values in the locals, so the old lines can be retired and the rest
    // freed after the lock.
    ride_->switches.swap(switches);
    ride_->insJoints.swap(joints);
    ride_->workingLevelLine.swap(level);
    ride_->workingPlanLine.swap(plan);
    PublishWorkingLines(std::move(level), std::move(plan));
}

namespace {

// Keeps what was replaced for the grace period and lets go of what has been
// kept longer.
template <class List, class T>
void Retire(List& retired, std::shared_ptr<const T> replaced)
{
    const auto now = std::chrono::steady_clock::now();
    // Entries are appended with increasing times, so pruning from the front stops at the first
    // young one. Pruning runs only on a later retirement, so an entry may outlive the ten seconds.
    while (!retired.empty() && now - retired.front().since > VSituation::kGracePeriod)
        retired.pop_front();
    // A null replacement, as from the constructor, only prunes.
    if (replaced)
        retired.push_back({std::move(replaced), now});
}

}  // namespace

void VSituation::InstallPicture(std::shared_ptr<const Data> picture)
{
    // Reinstalling the block in force would park it as retired while it is still current.
    if (picture == data_)
        return;
    std::shared_ptr<const Data> replaced = std::move(data_);
    data_ = std::move(picture);
    // Published before the old block is retired, so no reader can load a pointer to an object
    // without an owner.
    current_.store(data_.get(), std::memory_order_release);
    Retire(retired_, std::move(replaced));
}

void VSituation::InstallRideSettings(std::shared_ptr<const Settings> settings)
{
    // The old settings stay owned until Retire takes them, so rideSettings_ never points at freed
    // settings.
    std::shared_ptr<const Settings> replaced = std::move(rideSettingsOwner_);
    rideSettingsOwner_ = std::move(settings);
    rideSettings_.store(rideSettingsOwner_.get(), std::memory_order_release);
    Retire(retiredSettings_, std::move(replaced));
}

void VSituation::PublishWorkingLines(std::shared_ptr<const VZeroLine> oldLevel, std::shared_ptr<const VZeroLine> oldPlan)
{
    // Called with mutex_ held, as ride_ is read here.
    workingLevel_.store(ride_->workingLevelLine.get(), std::memory_order_release);
    workingPlan_.store(ride_->workingPlanLine.get(), std::memory_order_release);
    // An unchanged line is not retired; it is still in force and owned by ride_.
    if (oldLevel != ride_->workingLevelLine)
        Retire(retiredLines_, std::move(oldLevel));
    if (oldPlan != ride_->workingPlanLine)
        Retire(retiredLines_, std::move(oldPlan));
}

// A counted copy under the lock, so a query holds one whole block even if another thread installs
// a new one.
std::shared_ptr<const VSituation::Data> VSituation::Picture() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return data_;
}

const VAprinfo& VSituation::GetAprinfo() const
{
    // The temporary pointer dies at the end of the statement; the reference stays valid only while
    // data_ or the retired list still owns the block.
    return Picture()->aprinfo;
}

std::shared_ptr<const VAprinfo> VSituation::GetAprinfoShared() const
{
    auto data = Picture();
    // Aliasing pointer: it owns the whole block and points at its aprinfo member.
    return std::shared_ptr<const VAprinfo>(data, &data->aprinfo);
}

// ------------------------------------------------------------------ ride values

#define V_RIDE_VALUE(Name, Type, field)                 \
    void VSituation::Set##Name(Type value)              \
    {                                                   \
        std::lock_guard<std::mutex> lock(mutex_);       \
        ride_->field = value;                           \
    }

// Each setter locks mutex_ and writes one ride field; each getter below returns a copy under the
// same lock.
V_RIDE_VALUE(Vps, const std::wstring&, vps)
V_RIDE_VALUE(VpsVendor, const std::wstring&, vpsVendor)
V_RIDE_VALUE(VpsModel, const std::wstring&, vpsModel)
V_RIDE_VALUE(CarOrientation, int32_t, carOrientation)
V_RIDE_VALUE(MoveDirection, int32_t, moveDirection)
V_RIDE_VALUE(StartGpsTime, double, startGpsTime)
V_RIDE_VALUE(RideTime, uint32_t, rideTime)
V_RIDE_VALUE(RideKind, int32_t, rideKind)
#undef V_RIDE_VALUE

#define V_RIDE_GET(Name, Type, field)                   \
    Type VSituation::Get##Name() const                  \
    {                                                   \
        std::lock_guard<std::mutex> lock(mutex_);       \
        return ride_->field;                            \
    }

V_RIDE_GET(Vps, std::wstring, vps)
V_RIDE_GET(VpsVendor, std::wstring, vpsVendor)
V_RIDE_GET(VpsModel, std::wstring, vpsModel)
V_RIDE_GET(CarOrientation, int32_t, carOrientation)
V_RIDE_GET(MoveDirection, int32_t, moveDirection)
V_RIDE_GET(StartGpsTime, double, startGpsTime)
V_RIDE_GET(RideTime, uint32_t, rideTime)
V_RIDE_GET(RideKind, int32_t, rideKind)
V_RIDE_GET(CorrectedSwitches, std::vector<VCorrectedSwitch>, switches)
V_RIDE_GET(InsulatedJoints, std::vector<VAprinfoBasicLabel>, insJoints)
V_RIDE_GET(WorkingLevelLine, std::shared_ptr<const VZeroLine>, workingLevelLine)
V_RIDE_GET(WorkingPlanLine, std::shared_ptr<const VZeroLine>, workingPlanLine)
#undef V_RIDE_GET

void VSituation::SetWorkingLevelLine(const VZeroLine& line)
{
    // The copy is built before locking, keeping the locked section short.
    auto copy = std::make_shared<const VZeroLine>(line);
    std::lock_guard<std::mutex> lock(mutex_);
    ride_->workingLevelLine.swap(copy);
    // After the swap, copy holds the old level line, which is retired; the plan line is passed
    // unchanged and is kept.
    PublishWorkingLines(std::move(copy), ride_->workingPlanLine);
}

void VSituation::SetWorkingPlanLine(const VZeroLine& line)
{
    auto copy = std::make_shared<const VZeroLine>(line);
    std::lock_guard<std::mutex> lock(mutex_);
    ride_->workingPlanLine.swap(copy);
    // The mirror of SetWorkingLevelLine with the roles of the two lines exchanged.
    PublishWorkingLines(ride_->workingLevelLine, std::move(copy));
}

// ------------------------------------------------------- the picture's lists

std::vector<VAprinfoKmRecord> VSituation::GetSectionKmList() const
{
    // Copies of the lists; each call may read a different picture from the previous call.
    return Picture()->sectionKms;
}

std::vector<VAprinfoDivisionRecord> VSituation::GetDivisionList() const
{
    return Picture()->divisionList.Records();
}

std::vector<VAprinfoSpeedRecord> VSituation::GetSpeedList() const
{
    return Picture()->speedList.Records();
}

std::vector<VAprinfoChamJointRecord> VSituation::GetChamJoints() const
{
    return Picture()->chamJoints;
}

std::vector<VAprinfoGNSSLabel> VSituation::GetGnssLabels() const
{
    return Picture()->gnssLabels;
}

std::deque<VMarkerList> VSituation::GetMarkerLists() const
{
    return Picture()->markerLists;
}

// Length of the whole way: base 1000 m and end 3500 m give 2500 m.
double VSituation::GetWayLength() const
{
    const VAprinfo& a = Picture()->aprinfo;
    return a.absCoordEnd - a.absCoordBase;
}

namespace {

// Ties the line's lifetime to the block that contains it.
std::shared_ptr<const VZeroLine> LineOf(const std::shared_ptr<const VSituation::Data>& data, const VZeroLine& line)
{
    return std::shared_ptr<const VZeroLine>(data, &line);
}

}  // namespace

std::shared_ptr<const VZeroLine> VSituation::GetPassportLevelLine() const
{
    auto data = Picture();
    return LineOf(data, data->passportLevelLine);
}

std::shared_ptr<const VZeroLine> VSituation::GetPassportPlanLine() const
{
    auto data = Picture();
    return LineOf(data, data->passportPlanLine);
}

std::shared_ptr<const VZeroLine> VSituation::GetGaugeNormLine() const
{
    auto data = Picture();
    return LineOf(data, data->gaugeNormLine);
}

std::shared_ptr<const VZeroLine> VSituation::GetWearNormLine() const
{
    auto data = Picture();
    return LineOf(data, data->wearNormLine);
}

// ------------------------------------------------------------------ markers

bool VSituation::WriteMarkers(const std::wstring& path) const
{
    // One picture for the whole file, so all lists come from the same block.
    const auto data = Picture();
    VUtf8TextBuffer buffer;
    for (const VMarkerList& list : data->markerLists) {
        for (const VMarker& marker : list.markers)
            buffer << MarkerText(marker) << L" " << FormatTimeRuW(marker.timestamp, 2) << L"\n";
        // An empty line closes each list, including an empty one.
        buffer << L"\n";
    }
    // Failure is reported by the result and a log record naming the path; nothing is thrown.
    if (!buffer.SaveWithBom(path)) {
        VLogStream(VLOG_ERROR) << MakeSaveFailedMessage(path);
        return false;
    }
    return true;
}
