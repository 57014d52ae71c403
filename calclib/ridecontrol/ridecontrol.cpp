#include "calclib/ridecontrol/ridecontrol.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/speeds.h"
#include "baselib/strlib.h"
#include "calclib/chain/riderecordercontrol.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/mvdebug.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ridecontrol/controlmessages.h"
#include "calclib/ridecontrol/dppcoordtable.h"
#include "platform/mappedfile.h"

namespace {

void RideLog(int level, const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, level));
}

// The replay's pause is a toggle that the replay takes when it looks (between
// two blocks, or every 100 ms while paused). Two toggles it has not taken yet
// cancel out: a pause and its end both given while the replay sleeps leave
// it running, and an end and the next pause both given while it is paused
// leave it paused. Setting the flag without looking would fold two toggles
// into one and leave the replay in the other state than the ride for good.
// Only the ride thread sets the flag, so taking it and setting it again
// cannot cross another toggle.
void FlipReceiverToggle(threads::safe_flag& toggle)
{
    if (!toggle.take())
        toggle.set();
}

// A file written whole under a temporary name of its own beside it and then
// put in place, so a reader never finds half of it and two writers never
// share the temporary file. The bytes go as they are.
bool ReplaceWith(const std::wstring& path, const std::string& bytes) { return WriteFileReplacing(path, bytes); }

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || folder.back() == L'/')
        return folder + name;
    return folder + L"/" + name;
}

}  // namespace

void TakeProcessorOutput(VMvRideProcessor& processor, VMvMessageQueue& queue)
{
    const VWayCoord none;
    for (const VOverstepPtr& o : processor.TakeOversteps()) {
        VMvMessageData m(kMessageDeviation, std::wstring(), none);
        m.deviation = o;
        queue.PushMove(m);
    }
    for (const VOverstepPtr& o : processor.TakeExpressOversteps()) {
        VMvMessageData m(kMessageDeviation, std::wstring(), none);
        m.deviation = o;
        queue.PushMove(m);
    }
    for (const VRideKmPtr& k : processor.TakeKmData()) {
        VMvMessageData m(kMessageKilometre, std::wstring(), none);
        m.kilometre = k;
        queue.PushMove(m);
    }
    for (const VZazorRecord& r : processor.TakeRailGaps()) {
        VMvMessageData m(kMessageRailGap, std::wstring(), none);
        m.railGap = r;
        queue.PushMove(m);
    }
    processor.ClearResults();
}

void TransferMessages(bool writerOnly, VMvMessageQueue& from, std::mutex& lock, std::deque<VMvMessageData>& to,
                      VRideOutputAccess& outputs, const std::wstring& folder, const std::wstring& partName)
{
    // The outputs write files: they see every message before the lock is
    // taken, and the lock covers only the move (of the messages themselves:
    // no copy, no queue of their own). Most frames bring no message: then
    // nothing is done and the lock is not taken.
    if (from.Empty())
        return;
    for (const VMvMessageData& m : from)
        outputs.Record(m, folder, partName);
    if (writerOnly) {
        from.Clear();
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    from.MoveAllTo(to);
}

std::optional<VTime> NextFrameTime(const VTime& kept, uint32_t stamp)
{
    if (stamp == 0)
        return std::nullopt;
    const VTime t(static_cast<time64_t>(stamp));
    if (!t.DiffersToMinute(kept))
        return std::nullopt;
    return t;
}

VMvRideControl::VMvRideControl(VRideControlSetup setup)
    : rideTime(setup.clock),
      coordServer(setup.coordServer ? *setup.coordServer : VCoordServerSettings::FromProcess()),
      setup_(std::move(setup))
{
    rideTime.Reset();
}

VMvRideControl::~VMvRideControl()
{
    Stop();
}

bool VMvRideControl::Start(std::shared_ptr<VMvRideDescr> descr)
{
    rideDescr.set(std::move(descr));
    progress.set(0);
    frameCount.set(0);
    distance.set(0);
    deviationCount.set(0);
    linkKind.set(0);
    kmDirection.set(0);
    moveDirection.set(0);
    return threads::basic_thread::Start(&VMvRideControl::ThreadFunction);
}

void VMvRideControl::Stop()
{
    // A binder waiting for a start point looks at its own stop flag.
    startPoint.stop.set();
    threads::basic_thread::Stop();
    for (threads::safe_flag* f :
         {&finished, &changePrepared, &emergencyMarker, &settingsChanged, &pauseToggle, &emergencyChangeRequest,
          &restartRequest, &changeNowRequest, &cancelChangeRequest, &notificationsRequest, &startPoint.request,
          &startPoint.accept, &startPoint.reject, &startPoint.stop, &stop_flag})
        f->reset();
    rideState.set(kRideStopped);
}

void VMvRideControl::RequestStop()
{
    stop_flag.set();
    startPoint.stop.set();
}

void VMvRideControl::RequestEmergencyChange(const VRouteItem& target)
{
    RideLog(VLOG_INFO, L"Чрезвычайный съезд: " + (target.dirWay ? target.dirWay->GetText() : std::wstring()));
    emergencyTarget.set(std::make_shared<VRouteItem>(target));
    emergencyChangeRequest.set();
}

bool VMvRideControl::ConfirmStartPoint(const VStartPointAnswerer& answerer)
{
    if (!startPoint.request.get())
        return false;
    startPoint.request.reset();
    const std::shared_ptr<const VAprinfo> aprinfo = partAprinfo_.get();
    if (!aprinfo) {
        startPoint.reject.set();
        return true;
    }
    RideLog(VLOG_INFO, L"Привязка координаты для направления " + aprinfo->GetWayText());
    const double bound = startValues.boundCoord.get();
    const VWayCoord proposed = aprinfo->GetRealCoord(bound);
    const std::optional<VWayCoord> answer =
        answerer ? answerer(startValues.pointName.get(), startValues.passedWay.get(), bound, proposed) : std::nullopt;
    if (answer) {
        startValues.boundCoord.set(aprinfo->GetAbsCoord(*answer, true));
        startPoint.accept.set();
    } else {
        startPoint.reject.set();
    }
    return true;
}

VGnssPoint VMvRideControl::GetGnssPoint(double x) const
{
    std::lock_guard<std::mutex> lock(gnssMutex_);
    return FindGnssPoint(gnss_, x);
}

std::deque<VMvMessageData> VMvRideControl::TakeMessages()
{
    std::deque<VMvMessageData> taken;
    std::lock_guard<std::mutex> lock(messagesMutex_);
    taken.swap(messages_);
    return taken;
}

std::vector<VMvClosedRecording> VMvRideControl::TakeClosedRecordings()
{
    std::vector<VMvClosedRecording> taken;
    std::lock_guard<std::mutex> lock(closedMutex_);
    taken.swap(closedRecordings_);
    return taken;
}

void VMvRideControl::Merge(VGnssPoints& local)
{
    if (local.empty())
        return;
    // No allocation under the lock the window's look-ups take.
    std::lock_guard<std::mutex> lock(gnssMutex_);
    gnss_.MergeFrom(local);
}

bool VMvRideControl::WriteAprinfoReport(const VAprinfo& aprinfo, const std::wstring& folder,
                                        const std::wstring& partName)
{
    VUtf8TextBuffer report = aprinfo.MakeHtmlReport(true, false);
    const std::wstring path = JoinPath(folder, partName + L"_aprinfo.html");
    if (ReplaceWith(path, "\xEF\xBB\xBF" + report.GetBuffer()))
        return true;
    RideLog(VLOG_ERROR, L"RideControl: не удалось записать файл " + path);
    return false;
}

bool VMvRideControl::WriteAprinfoProblems(const VAprinfo& aprinfo, const std::wstring& folder,
                                          const std::wstring& partName)
{
    if (aprinfo.message.empty())
        return true;
    const std::wstring path = JoinPath(folder, partName + L"_aprinfo_warning.log");
    if (ReplaceWith(path, WStringToString(aprinfo.message)))
        return true;
    RideLog(VLOG_ERROR, L"RideControl: не удалось записать файл " + path);
    return false;
}

void VMvRideControl::ThreadFunction(threads::basic_thread* self)
{
    static_cast<VMvRideControl*>(self)->Run();
}

// The objects of one ride, made by the thread and gone when it ends.
struct VMvRideControl::Ride {
    std::shared_ptr<VMvRideDescr> descr;
    std::unique_ptr<VMvReceiverASIO> receiver;
    std::shared_ptr<VRideOutputAccess> outputs;
    std::unique_ptr<VMvRideProcessor> processor;
    std::shared_ptr<VRideRecorderControl> recorder;
    std::unique_ptr<VAprinfo> aprinfo;
    std::unique_ptr<VMeasureCollector> collector;
    std::unique_ptr<VMvCoordBinder> binder;
    VPositionAnalyser analyser;
    // The analyser's position info revision last published (0: none yet).
    std::uint64_t positionInfoRevision = 0;
    // The data file a ride of the registration system is announced under.
    VFileName dataFile;
    // A new ride fragment is to be announced at the next frame.
    bool announce = false;
    // The part was opened by a change or a restart: its notices carry
    // code 2.
    bool changedPart = false;
    std::size_t partIndex = 0;
    // The analyser saw the part's end ahead on this frame.
    bool endAhead = false;
    VDppCoordTable dppTable;
    // The car's position to the other systems on board, network rides only.
    std::unique_ptr<VExchangeTransmitter> exchange;
    VCoordExchangePacket exchangePacket{};
    std::wstring carName;
    std::wstring carCode;
    std::wstring imageServer;
    time64_t fallbackPartTime = 0;
    bool firstFrameCapture = false;
    double partStartCoord = 0.0;
    VGnssPoints gnss;
    VHostInfo ids;
    // The ride's own copy of the settings: the description is the window's.
    VMvConfig config;
    std::wstring folder;
    std::wstring partName;
    // The recording last handed to the closed ones.
    std::wstring publishedRecording;
    bool chainBuilt = false;
    bool finishing = false;
    bool file = false;
    bool sideTrack = false;
    int orientation = 0;
    int64_t handed = 0;
    double lastAbs = 0.0;
    bool hasLastAbs = false;
    // The distance covered, kept here and published: no read back per frame.
    double covered = 0.0;
    // What the ride thread published last of the values that it alone sets
    // while the ride runs, so that an unchanged value is not set again (a
    // set takes two locks). The frame counters, the distance and the
    // progress go out once a batch of frames, with the position.
    int state = -1;
    int kmDirection = std::numeric_limits<int>::min();
    int moveDirection = std::numeric_limits<int>::min();
    int64_t deviations = 0;
    std::optional<float> progress;
    // The frame handed over last bears the mark of a change of part.
    bool changeMark = false;
    time64_t partTime = 0;
};

void VMvRideControl::SetRideState(Ride& ride, int state)
{
    if (ride.state == state)
        return;
    ride.state = state;
    rideState.set(state);
}

void VMvRideControl::CountDeviations(Ride& ride)
{
    const std::size_t found = ride.processor->TakeOversteps().size();
    if (found == 0)
        return;
    ride.deviations += static_cast<int64_t>(found);
    deviationCount.set(ride.deviations);
}

void VMvRideControl::PublishFrames(Ride& ride)
{
    frameCount.set(ride.handed - 1);
    distance.set(ride.covered);
    if (ride.progress)
        progress.set(*ride.progress);
    // The info (some twenty texts) is copied out only when it changed.
    if (ride.analyser.GetPositionInfoRevision() != ride.positionInfoRevision) {
        positionInfo.set(ride.analyser.GetPositionInfo());
        ride.positionInfoRevision = ride.analyser.GetPositionInfoRevision();
    }
    positionUpdated.set();
    // The last frame (several kilobytes) is copied for the window once a
    // batch, not once a frame: the window looks every 25 ms, and a batch
    // takes a fraction of that. The analyser keeps the whole record of the
    // frame a batch ends with as it was handed to the processor; a change
    // of part that sent the frames after it back to wait for their start
    // point ends the batch early, and the window then sees the next one.
    if (ride.analyser.HasLastWhole()) {
        lastFrame.set(ride.analyser.Current());
        frameUpdated.set();
    }
}

void VMvRideControl::Run()
{
    Ride ride;
    failureText.set(std::wstring());
    recordingCalcOptions.set({});
    recordingDetectOptions.set({});
    std::wstring failure;
    try {
        RunRide(ride);
    } catch (const VException& e) {
        failure = L"RideControl: " + e.FormatFull();
    } catch (const std::exception& e) {
        failure = L"RideControl: " + CStringToWString(e.what());
    } catch (...) {
        failure = L"RideControl: Неизвестное исключение";
    }
    if (!failure.empty()) {
        RideLog(VLOG_ERROR, failure);
        failureText.set(failure);
    }
    if (!finished.get()) {
        // The recording of a ride that failed is closed all the same, so
        // the save finds every frame written up to the failure.
        if (ride.chainBuilt) {
            try {
                ride.processor->FinalizeRecording();
            } catch (const std::exception& e) {
                RideLog(VLOG_ERROR, L"RideControl: " + CStringToWString(e.what()));
            } catch (...) {
                RideLog(VLOG_ERROR, L"RideControl: Неизвестное исключение");
            }
            PublishClosedRecording(ride, true);
        }
        Merge(ride.gnss);
        failed_flag.set();
    }
}

void VMvRideControl::Broadcast(const std::wstring& text)
{
    if (setup_.broadcast)
        setup_.broadcast(kRegistrationPort, text);
    else
        BroadcastUdpMessage(kRegistrationPort, text);
}

void VMvRideControl::AnnounceFragment(Ride& ride)
{
    if (ride.ids.fragment.empty()) {
        if (ride.ids.guid.empty())
            ride.ids.guid = ToBase36Unsigned(static_cast<uint64_t>(ride.partTime > 0 ? ride.partTime : 0));
        const time64_t now = setup_.clock ? setup_.clock() : static_cast<time64_t>(std::time(nullptr));
        // Parts opened within one second (restarts a frame apart) get
        // fragments, and so identities, of their own.
        const time64_t made = std::max<time64_t>(now > 0 ? now : 0, lastFragmentTime_ + 1);
        lastFragmentTime_ = made;
        ride.ids.fragment = ToBase36Unsigned(static_cast<uint64_t>(made));
        ride.processor->SaveRideIds(ride.ids);
        if (ride.partIndex < ride.descr->route.size())
            ride.descr->route[ride.partIndex].host = ride.ids;
        ride.announce = true;
    }
    if (!ride.announce || ride.ids.guid.empty() || ride.ids.fragment.empty())
        return;
    ride.announce = false;
    RideLog(VLOG_INFO, L"ID участка поездки: " + ride.ids.ToString());
    rideId.set(ride.ids);
    ride.analyser.SetRideId(ride.ids);
    coordServer.SetHostInfo(ride.ids);
    const VRouteItem& item = ride.descr->route.at(ride.partIndex);
    if (ride.descr->formText != kControlFormJson || !item.dirWay)
        return;
    const VWayCoord start = ride.aprinfo->GetRealCoord(ride.partStartCoord);
    if (const std::optional<std::wstring> json =
            MakeSectionStartMessage(ride.descr->formText, !ride.changedPart, ride.ids.fragment,
                                    ride.dataFile.GetPath(), *item.dirWay, start))
        Broadcast(*json);
}

void VMvRideControl::PreparePartChange(Ride& ride)
{
    VPositionAnalyser& analyser = ride.analyser;
    std::vector<VRouteItem>& route = ride.descr->route;
    const VWayCoord place = analyser.Current().wayCoord;
    ride.endAhead = analyser.IsPartEndAhead();
    if (!changePrepared.get() && ride.endAhead) {
        VMvMessageData notice(kMessageNotice, L"RideControl: 1000 м до смены направления", place);
        analyser.Messages().PushMove(notice);
        SetRideState(ride, kRideWaitingChange);
        changePrepared.set();
        emergencyMarker.reset();
        if (ride.config.ImmediateChroute.value)
            changeNowRequest.set();
    }
    if (emergencyChangeRequest.get()) {
        const std::wstring text =
            ride.config.ExtraChrouteKeepGoing.value
                ? L"RideControl: Подготовка к внеочередной смене направления-пути (Продолжение координаты)"
                : L"RideControl: Подготовка к внеочередной смене направления-пути (Привязка к точке)";
        RideLog(VLOG_INFO, text);
        route.resize(std::min(route.size(), ride.partIndex + 1), route.front());
        if (const std::shared_ptr<VRouteItem> target = emergencyTarget.get())
            route.push_back(*target);
        VMvMessageData notice(kMessageNotice, text, place);
        analyser.Messages().PushMove(notice);
        SetRideState(ride, kRideWaitingChange);
        emergencyMarker.set();
        changePrepared.set();
        emergencyChangeRequest.reset();
        if (ride.config.ImmediateChroute.value) {
            RideLog(VLOG_INFO, L"Немедленный съезд");
            changeNowRequest.set();
        }
    }
    if (changePrepared.get() && cancelChangeRequest.get()) {
        route.resize(std::min(route.size(), ride.partIndex + 1), route.front());
        emergencyMarker.reset();
        changePrepared.reset();
        emergencyChangeRequest.reset();
        RideLog(VLOG_INFO, L"RideControl: Произведена отмена съезда");
        SetRideState(ride, kRideDecoding);
        cancelChangeRequest.reset();
    }
}

void VMvRideControl::ChangeParts(Ride& ride)
{
    const bool immediate = ride.config.ImmediateChroute.value;
    const bool endAhead = ride.endAhead;
    const bool changeMark = ride.changeMark;
    const bool changeNow = changeNowRequest.get();
    if (restartRequest.get())
        RestartRegistration(ride);
    if ((immediate && endAhead) || (changePrepared.get() && (changeMark || changeNow)))
        ChangeDirection(ride);
}

void VMvRideControl::TakePartContext(Ride& ride)
{
    const std::shared_ptr<const VRideContext> context = ride.processor->GetRideContext();
    if (!context)
        return;
    // The car's texts of the part's decoding modes, for the answers.
    ride.carName = context->detectOptions->GetOption(L"VPS").GetValue();
    ride.carCode = context->detectOptions->GetOption(L"VPS_EKASUI").GetValue();
    if (ride.recorder) {
        auto options = recordingCalcOptions.get();
        options[ride.recorder->GetLastSegmentFolder()] = context->calcOptions;
        recordingCalcOptions.set(options);
        auto detect = recordingDetectOptions.get();
        detect[ride.recorder->GetLastSegmentFolder()] = context->detectOptions;
        recordingDetectOptions.set(detect);
    }
}

void VMvRideControl::PublishClosedRecording(Ride& ride, bool rideEnded)
{
    if (!ride.recorder)
        return;
    std::wstring folder = ride.recorder->GetLastSegmentFolder();
    // A ride that fails just after a part was closed closes nothing more.
    if (folder.empty() || folder == ride.publishedRecording)
        return;
    ride.publishedRecording = folder;
    std::lock_guard<std::mutex> lock(closedMutex_);
    closedRecordings_.push_back(VMvClosedRecording{std::move(folder), rideEnded});
}

void VMvRideControl::ClosePart(Ride& ride)
{
    ride.processor->Finish();
    CountDeviations(ride);
    TakeProcessorOutput(*ride.processor, ride.analyser.Messages());
    TransferMessages(false, ride.analyser.Messages(), messagesMutex_, messages_, *ride.outputs, ride.folder,
                     ride.partName);
    ride.outputs->ClosePart(ride.folder, ride.partName);
    ride.processor->FinalizeRecording();
    PublishClosedRecording(ride, false);
    if (ride.recorder)
        closedPartFolder.set(ride.recorder->GetLastSegmentFolder());
    {
        // After every message of the closed part, so the window never sees
        // the new part's messages before the boundary.
        VMvMessageData boundary(kMessagePartBoundary, std::wstring(), VWayCoord());
        std::lock_guard<std::mutex> lock(messagesMutex_);
        messages_.push_back(std::move(boundary));
    }
    ride.firstFrameCapture = true;
}

void VMvRideControl::OpenPart(Ride& ride, std::size_t index)
{
    const VMvRideDescr& descr = *ride.descr;
    const VRouteItem& item = descr.route.at(index);
    if (!item.aprinfo || !item.startPoint || !item.endPoint)
        throw std::invalid_argument("Null pointer");
    ride.aprinfo = std::make_unique<VAprinfo>(*item.aprinfo);
    partAprinfo_.set(std::make_shared<const VAprinfo>(*ride.aprinfo));
    ride.processor->BuildChain(*ride.aprinfo, descr, index);
    TakePartContext(ride);
    ride.partIndex = index;
    ride.ids = item.host;
    ride.announce = true;
    ride.folder = ride.processor->GetRideFolder();
    const int64_t recording = ride.processor->GetRecordingNumber();
    ride.partName = ride.processor->GetRideFileName(recording);
    ride.partTime = ride.processor->GetRecordingStart(recording);
    ride.fallbackPartTime = setup_.clock ? setup_.clock() : static_cast<time64_t>(std::time(nullptr));
    if (!descr.formText.empty()) {
        ride.dataFile.SetFolder(descr.dataFolder);
        ride.dataFile.SetName(ride.partName + L".vzt");
        if (const std::optional<std::wstring> xml = MakeFileAnnouncementMessage(descr.formText, ride.dataFile.GetPath()))
            Broadcast(*xml);
    } else {
        // A new fragment is made and announced at the next frame.
        ride.ids.fragment.clear();
    }
    ride.changedPart = true;
}

void VMvRideControl::ContinueCoordinate(Ride& ride)
{
    // The frame just handed to the processor.
    const VKeptFrame& frame = ride.analyser.Previous();
    const double start = ride.aprinfo->GetAbsCoord(frame.wayCoord, true);
    const int direction = frame.systemDirection < 0 ? -1 : 1;
    std::wostringstream text;
    text << L"Продолжение координаты: ";
    WriteWayCoord(text, frame.wayCoord);
    text << L" (" << start << L"); " << GetKmDirectionName(direction);
    RideLog(VLOG_INFO, text.str());
    const VRouteItem& item = ride.descr->route.at(ride.partIndex);
    const VWayPoint& far = direction == 1 ? *item.endPoint : *item.startPoint;
    const double end = ride.aprinfo->GetAbsCoord(far.coord, true);
    // The start is this frame's place: the way is counted from this frame
    // on, or every later frame would be put ahead by the way passed since
    // the previous binding.
    ride.binder->SetBindWay(frame.wayPassed);
    ride.binder->SetSection(*ride.aprinfo, ride.partIndex, start, end, direction, false, false);
}

void VMvRideControl::LogPartStart(const Ride& ride)
{
    RideLog(VLOG_INFO, L"RideControl: Поездка " + ride.aprinfo->GetWayText());
    RideLog(VLOG_INFO, L"RideControl: Дата корректировки паспортных данных: " + FormatTimeRuW(ride.aprinfo->dateComp, 2));
}

void VMvRideControl::RestartRegistration(Ride& ride)
{
    RideLog(VLOG_INFO, L"RideControl: Перезапуск регистрации");
    SetRideState(ride, kRideRestarting);
    restartRequest.reset();
    ClosePart(ride);
    // The registration goes on over the same way: a copy of the current
    // item right after it, so the rest of the route keeps its order. The
    // new part is a ride fragment of its own, made at its first frame.
    std::vector<VRouteItem>& route = ride.descr->route;
    VRouteItem copy = route.at(ride.partIndex);
    copy.host.fragment.clear();
    route.insert(route.begin() + static_cast<std::ptrdiff_t>(ride.partIndex + 1), copy);
    OpenPart(ride, ride.partIndex + 1);
    // Its notices and pages go into its own files.
    ride.outputs->StartPart(ride.folder, ride.partName, *ride.aprinfo);
    ContinueCoordinate(ride);
    SetRideState(ride, kRideDecoding);
    ride.analyser.ClearPositionInfo();
    LogPartStart(ride);
    changePrepared.reset();
    partFinished.set(true);
}

void VMvRideControl::ChangeDirection(Ride& ride)
{
    if (ride.partIndex + 1 >= ride.descr->route.size()) {
        // Ending the ride here would stop the recording in the middle of
        // the track: the change is refused and the part goes on.
        RideLog(VLOG_ERROR, L"RideControl: Смена направления невозможна: в маршруте нет следующего пути");
        changeNowRequest.reset();
        changePrepared.reset();
        emergencyMarker.reset();
        SetRideState(ride, kRideDecoding);
        return;
    }
    RideLog(VLOG_INFO, L"RideControl: Выполняется смена направления-пути");
    SetRideState(ride, kRideChanging);
    changeNowRequest.reset();
    ClosePart(ride);
    OpenPart(ride, ride.partIndex + 1);
    if (!ride.file) {
        coordServer.SetAprinfo(*ride.aprinfo);
        ride.dppTable = VDppCoordTable();
        coordServer.SetPointPair(VMvCoordPointPair{});
        coordServer.SetRideTime(ride.partTime);
    }
    ride.outputs->WriteNotifications();
    ride.outputs->StartPart(ride.folder, ride.partName, *ride.aprinfo);
    WriteAprinfoReport(*ride.aprinfo, ride.folder, ride.partName);
    WriteAprinfoProblems(*ride.aprinfo, ride.folder, ride.partName);
    const bool emergency = emergencyMarker.get();
    if (emergency && ride.config.ExtraChrouteKeepGoing.value) {
        ContinueCoordinate(ride);
        SetRideState(ride, kRideDecoding);
    } else {
        const VRouteItem& item = ride.descr->route.at(ride.partIndex);
        const double start = ride.aprinfo->GetAbsCoord(item.startPoint->coord, true);
        const double end = ride.aprinfo->GetAbsCoord(item.endPoint->coord, true);
        const int direction = item.GetKmDirection();
        std::wostringstream text;
        text << (emergency ? L"Чрезвычайный съезд на точку: " : L"Съезд на точку: ") << item.startPoint->coord.km
             << L" км " << std::lround(item.startPoint->coord.m) << L" м (" << GetKmDirectionName(direction) << L")";
        RideLog(VLOG_INFO, text.str());
        ride.binder->SetSection(*ride.aprinfo, ride.partIndex, start, end, direction, emergency, true);
        SetRideState(ride, kRideWaitingStart);
        startValues.boundCoord.set(start);
        startValues.boundPoint.set(item.startPoint->coord);
    }
    ride.analyser.ClearPositionInfo();
    LogPartStart(ride);
    changePrepared.reset();
    partFinished.set(true);
}

void VMvRideControl::RunRide(Ride& ride)
{
    // Start.
    ride.receiver = std::make_unique<VMvReceiverASIO>(setup_.receiver ? *setup_.receiver
                                                                      : VReceiverSettings::FromProcess());
    changePrepared.reset();
    emergencyMarker.reset();
    settingsChanged.reset();
    ride.descr = rideDescr.get();
    if (!ride.descr || ride.descr->route.empty())
        throw std::out_of_range("invalid vector subscript");
    const VMvRideDescr& descr = *ride.descr;
    ride.config = descr.config;
    const VRouteItem& item = descr.route.front();
    if (!item.aprinfo || !item.startPoint || !item.endPoint)
        throw std::invalid_argument("Null pointer");
    ride.file = descr.dataSource != kDataSourceNetwork;

    ride.outputs = setup_.makeOutputs ? setup_.makeOutputs() : std::make_shared<VNullRideOutput>();
    VRideProcessorSetup processorSetup;
    processorSetup.spoolerFolder = setup_.workFolder;
    processorSetup.sectionName = descr.GetSourceText(true);
    processorSetup.recorder = setup_.makeRecorder ? setup_.makeRecorder() : std::make_shared<VRideRecorder>();
    ride.recorder = processorSetup.recorder;
    processorSetup.sheets = setup_.sheets;
    processorSetup.printQueue = setup_.printQueue;
    processorSetup.clock = setup_.folderClock;
    processorSetup.detectChoice = descr.detectChoice;
    ride.processor = std::make_unique<VMvRideProcessor>(std::move(processorSetup));
    ride.imageServer = GetImageServerAddress();

    linkKind.set(0);
    // Reported only once the thread has started, so that Start's answer
    // does not depend on which flag the starting thread sees first.
    const bool receiverFailed = !ride.receiver->Start(descr, descr.config.Sensor.value);

    ride.aprinfo = std::make_unique<VAprinfo>(*item.aprinfo);
    coordServer.SetAprinfo(*ride.aprinfo);
    partAprinfo_.set(std::make_shared<const VAprinfo>(*ride.aprinfo));
    startValues.boundPoint.set(descr.startPoint);
    startValues.boundCoord.set(ride.aprinfo->GetAbsCoord(descr.startPoint, true));

    VBindStartOptions bind;
    bind.atKmPost = descr.config.StartKMS;
    bind.atStation = descr.config.StartStation;
    bind.atSwitch = descr.config.StartSwitch;
    bind.atPicket = descr.config.StartPicket;
    bind.atBridge = descr.config.StartBridge;
    ride.binder = std::make_unique<VMvCoordBinder>(bind, startValues, startPoint, ProcessCoordCorrection());
    // The first ride fragment is to be announced.
    ride.announce = true;
    ride.ids = item.host;
    if (!ride.file) {
        // Until the first frame is positioned a client asking for "now" is
        // told that there is no data yet.
        coordServer.SetCurrentAnswer(BuildNoDataAnswer(0, false, false));
        coordServer.SetHostInfo(ride.ids);
    }
    if (!ride.file) {
        ride.exchange = std::make_unique<VExchangeTransmitter>(setup_.exchangePort);
        ride.exchange->Prepare(ride.config.GetReceivers());
    }
    ride.collector = std::make_unique<VMeasureCollector>(ride.file);

    // The first section is bound by the measuring computer's own coordinate
    // when the description asks for it, else by the start point; either way
    // the start point's flag says whether to wait for a mark.
    const bool waitForMark = item.startPoint->markFlag != 0;
    if (descr.config.SensorCoord.value) {
        ride.binder->SetSectionByComputer(*ride.aprinfo, 0, waitForMark);
    } else {
        const double startAbs = ride.aprinfo->GetAbsCoord(item.startPoint->coord, true);
        const double endAbs = ride.aprinfo->GetAbsCoord(item.endPoint->coord, true);
        ride.binder->SetSection(*ride.aprinfo, 0, startAbs, endAbs, descr.kmDirection, false, waitForMark);
    }

    // Its start time is not the part's: the part's time is its first frame's.
    ride.processor->BuildChain(*ride.aprinfo, descr, 0);
    ride.chainBuilt = true;
    TakePartContext(ride);
    ride.folder = ride.processor->GetRideFolder();
    ride.partName = ride.processor->GetRideFileName(ride.processor->GetRecordingNumber());
    ride.receiver->SetDumpFolder(ride.folder);
    ride.outputs->StartPart(ride.folder, ride.partName, *ride.aprinfo);
    {
        VMvMessageData folderMessage(ride.folder);
        ride.analyser.Messages().PushMove(folderMessage);
    }
    const time64_t now = setup_.clock ? setup_.clock() : static_cast<time64_t>(std::time(nullptr));

    // A ride of the registration system: the data file it is announced
    // under.
    if (!descr.formText.empty()) {
        ride.dataFile.SetFolder(descr.dataFolder);
        ride.dataFile.SetName(ride.partName + L".vzt");
        if (const std::optional<std::wstring> xml = MakeFileAnnouncementMessage(descr.formText, ride.dataFile.GetPath()))
            Broadcast(*xml);
    }

    WriteAprinfoReport(*ride.aprinfo, ride.folder, ride.partName);
    WriteAprinfoProblems(*ride.aprinfo, ride.folder, ride.partName);
    RideLog(VLOG_INFO, L"RideControl: Поездка " + ride.aprinfo->GetWayText());
    RideLog(VLOG_INFO, L"RideControl: Источник данных: " + descr.GetSourceText(false));
    RideLog(VLOG_INFO, L"RideControl: Дата корректировки паспортных данных: " + FormatTimeRuW(ride.aprinfo->dateComp, 2));

    ride.fallbackPartTime = now;
    ride.firstFrameCapture = true;
    ride.partStartCoord = 0.0;
    ride.partTime = 0;

    SetRideState(ride, kRideWaitingStart);
    framesHeld.set(0);
    rideTime.Reset();
    partFinished.set(false);
    started_flag.set();
    if (receiverFailed)
        failed_flag.set();

    VTime frameTime = descr.startTime;
    // The stamp of the frame before: frames of the same second cannot
    // change the published minute, so their time is not looked at again.
    std::optional<uint32_t> lastStamp;
    // The per-frame step, for one frame the binder hands out.
    auto frameStep = [&](std::shared_ptr<VMvParameter> frame) {
        ++ride.handed;
        if (ride.hasLastAbs)
            ride.covered += std::fabs(frame->absCoord - ride.lastAbs);
        ride.lastAbs = frame->absCoord;
        ride.hasLastAbs = true;
        if (ride.file) {
            const double span = descr.inm.lastCoord - descr.inm.firstCoord;
            if (span != 0.0)
                ride.progress = static_cast<float>(100.0 * (frame->absCoord - descr.inm.firstCoord) / span);
        }
        if (ride.firstFrameCapture) {
            ride.partStartCoord = frame->correctedAbsCoord;
            ride.firstFrameCapture = false;
        }
        // A frame without its own time takes the part's: the computer's
        // clock of a network ride, the file's time of a replay.
        if (frame->rideTime == 0)
            frame->rideTime = static_cast<uint32_t>(ride.file ? descr.inm.fileTime.ToTimeT() : ride.fallbackPartTime);
        if (frame->rideTime != ride.partTime) {
            ride.partTime = frame->rideTime;
            coordServer.SetRideTime(ride.partTime);
        }
        AnnounceFragment(ride);
        // The odometer's pairs on the axis of the "now" answer.
        if (!ride.file && ride.dppTable.Add(frame->correctedAbsCoord, frame->dpp))
            coordServer.SetPointPair(ride.dppTable.GetSummary());
        if (AddGnssPoint(ride.gnss, frame->absCoord, frame->gpsLatitude.value, frame->gpsLongitude.value,
                         frame->gpsAltitude.value))
            Merge(ride.gnss);
        // While a change of part is prepared the window goes on showing
        // that it is waited for; otherwise the frame is being decoded.
        SetRideState(ride, changePrepared.get() ? kRideWaitingChange : kRideDecoding);
        if (frame->marks[VMvParameter::kButtStrapLeftFlag])
            LogJointBarImageRequest(ride.imageServer, frame->raSysCoord, -1);
        if (frame->marks[VMvParameter::kButtStrapRightFlag])
            LogJointBarImageRequest(ride.imageServer, frame->raSysCoord, 1);

        VPositionAnalyser& analyser = ride.analyser;
        analyser.KeepPreviousFrame();
        analyser.SetFrame(std::move(frame));
        analyser.SetRideId(ride.ids);
        analyser.ComputeDirections();
        analyser.UpdatePositionTexts(*ride.aprinfo);
        const VMvParameter& current = analyser.Current();
        if (!ride.file) {
            coordServer.SetCurrentAnswer(analyser.BuildOldCoordAnswer(*ride.aprinfo, ride.partTime, ride.orientation));
            coordServer.SetCurrentAnswerEx(
                analyser.BuildCoordAnswer(*ride.aprinfo, ride.partTime, ride.orientation, ride.carName, ride.carCode));
            if (ride.exchange && ride.exchange->HasReceivers()) {
                analyser.BuildExchangePacket(ride.exchangePacket, ride.partTime);
                ride.exchange->Send(ride.exchangePacket.data(), ExchangePacketLength(ride.config.PacketFormat.value));
            }
        }

        if (settingsChanged.get()) {
            settingsChanged.reset();
            ride.config = newConfig.get();
        }
        PreparePartChange(ride);
        // The notices of the place (kind 1) and the frame's marks (kind 2),
        // before the frame goes to the processor.
        analyser.MakeEvents(*ride.aprinfo, ride.config.IndicateOptSwitches);

        if (current.systemDirection != ride.kmDirection) {
            ride.kmDirection = current.systemDirection;
            kmDirection.set(ride.kmDirection);
        }
        if (current.speedSign != ride.moveDirection) {
            ride.moveDirection = current.speedSign;
            moveDirection.set(ride.moveDirection);
        }
        if (current.sideway != ride.sideTrack) {
            std::wostringstream text;
            text << (current.sideway ? L"RideControl: Начало бокового пути в точке "
                                     : L"RideControl: Конец бокового пути в точке ");
            WriteWayCoord(text, current.wayCoord);
            RideLog(VLOG_INFO, text.str());
            ride.sideTrack = current.sideway;
        }
        ride.changeMark = current.GetMarkKindFlag(ride.config.ChrouteButton.value);
        try {
            // The whole record is kept of the batch's last frame only, for
            // the window.
            ride.processor->Put(analyser.HandOverFrame(!ride.binder->HasReady()));
        } catch (const std::exception& e) {
            RideLog(VLOG_ERROR, L"RideControl: (dec->Add()) " + CStringToWString(e.what()));
        }
        CountDeviations(ride);
        TakeProcessorOutput(*ride.processor, analyser.Messages());
        TransferMessages(false, analyser.Messages(), messagesMutex_, messages_, *ride.outputs, ride.folder,
                         ride.partName);
        ChangeParts(ride);
    };

    // Every frame the binder has ready goes through the per-frame step;
    // what the window shows of them is published after the batch, also when
    // a frame's step fails.
    auto handOut = [&] {
        const int64_t before = ride.handed;
        try {
            while (ride.binder->HasReady())
                frameStep(ride.binder->TakeReadyRecord());
        } catch (...) {
            if (ride.handed != before)
                PublishFrames(ride);
            throw;
        }
        if (ride.handed != before)
            PublishFrames(ride);
    };

    // Main loop.
    for (;;) {
        if (!ride.finishing) {
            // A ride that ends binds the frames still waiting for a start
            // point wherever they are, so that none of them is lost.
            if (stop_flag.get()) {
                ride.finishing = true;
                ride.binder->SetForced();
                SetRideState(ride, kRideFinishing);
                ride.receiver->Stop();
            } else if (ride.receiver->endOfFile.get()) {
                RideLog(VLOG_DEBUG, L"RideControl: Приемник сообщил о конце файла");
                ride.finishing = true;
                ride.binder->SetForced();
                SetRideState(ride, kRideFinishing);
            } else if (pauseToggle.get()) {
                RideLog(VLOG_DEBUG, L"RideControl: Пауза");
                pauseToggle.reset();
                SetRideState(ride, kRidePaused);
                rideTime.Suspend();
                FlipReceiverToggle(ride.receiver->pauseToggle);
                while (threads::TestFirstFlag(pauseToggle, stop_flag) < 0)
                    SleepMs(100);
                if (pauseToggle.get()) {
                    RideLog(VLOG_DEBUG, L"RideControl: Продолжение поездки");
                    SetRideState(ride, kRideDecoding);
                    pauseToggle.reset();
                    FlipReceiverToggle(ride.receiver->pauseToggle);
                    rideTime.Resume();
                } else {
                    ride.finishing = true;
                    ride.binder->SetForced();
                    SetRideState(ride, kRideFinishing);
                    ride.receiver->Stop();
                }
            }
        }
        if (notificationsRequest.get()) {
            notificationsRequest.reset();
            ride.outputs->WriteNotifications();
        }

        DrainReceivedFrames(ride.receiver->GetQueue(), *ride.collector);
        linkKind.set(ride.receiver->GetStreamOrigin());
        const int orientation = ride.collector->GetDirection() * ride.collector->GetSpeedSign();
        if (orientation != ride.orientation) {
            ride.orientation = orientation;
            if (!ride.file)
                coordServer.SetDirection(orientation);
        }

        const bool ending = ride.finishing;
        while (ride.collector->GetHeldCount() > 0 && ride.collector->Release(ending)) {
            for (; ride.collector->Ready(); ride.collector->Pop()) {
                const VMvImportedParameter& f = ride.collector->Front();
                if (f.rideTime != lastStamp) {
                    lastStamp = f.rideTime;
                    if (const std::optional<VTime> t = NextFrameTime(frameTime, f.rideTime)) {
                        frameTime = *t;
                        ride.outputs->SetFrameTime(*t);
                        VMvMessageData m(*t);
                        ride.analyser.Messages().PushMove(m);
                    }
                }
                ride.binder->Process(f);
            }
            rideTime.Resume();
            handOut();
        }
        // At the end nothing comes after the frames still waiting for a
        // point: they are bound where they are (a change of part made by one
        // of them may leave some waiting again, bound at the next turn).
        if (ride.finishing && ride.collector->GetHeldCount() == 0 && ride.collector->Empty() &&
            ride.receiver->GetQueue().Size() == 0 && ride.binder->GetPendingCount() > 0) {
            ride.binder->BindPending();
            handOut();
        }
        // Messages made without a frame (the folder, the frame time) go too.
        TransferMessages(false, ride.analyser.Messages(), messagesMutex_, messages_, *ride.outputs, ride.folder, ride.partName);
        const size_t held = ride.collector->GetHeldCount();
        framesHeld.set(static_cast<int>(held));

        // The frames waiting for a point are bound above once nothing else
        // is left, so the binder cannot hold the end back.
        if (ride.finishing && held == 0 && ride.collector->Empty() && !ride.binder->HasReady() &&
            ride.binder->GetPendingCount() == 0 && ride.receiver->GetQueue().Size() == 0)
            break;
        if (held < 100 && !ride.finishing)
            SleepMs(1);
    }

    // End of the ride.
    RideLog(VLOG_INFO, L"RideControl: Завершение расшифровки");
    SetRideState(ride, kRideFinishing);
    rideTime.Suspend();
    ride.processor->Finish();
    CountDeviations(ride);
    TakeProcessorOutput(*ride.processor, ride.analyser.Messages());
    TransferMessages(false, ride.analyser.Messages(), messagesMutex_, messages_, *ride.outputs, ride.folder, ride.partName);
    ride.outputs->ClosePart(ride.folder, ride.partName);
    ride.processor->FinalizeRecording();
    PublishClosedRecording(ride, true);
    ride.collector->LogRideSummary();
    coordServer.Reset();
    Merge(ride.gnss);
    finished.set();
}
