// The main window's side of a ride: its preparation and start, the polling
// timer that carries what the ride thread publishes to the screen, and its
// end with the save of its recordings.
//
// The timer re-arms itself on every way out of a run, an exception too: a
// failure of one run is logged (and shown once per text and ride) and the
// next run goes on. No lock of the ride controller is held while the lists
// are filled or files written: the messages are moved out first, the
// position texts copied. The recordings closed while the ride goes on are
// saved on a worker of their own; the end of the ride waits for it.

#include <chrono>
#include <exception>
#include <optional>

#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/singleton.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprload/aprload.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ridecontrol/controlmessages.h"
#include "calclib/ridecontrol/controlpacket.h"
#include "dblib/baselist.h"
#include "dblib/dbfunc.h"
#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"
#include "mv/aprinfopanel.h"
#include "mv/core/partsaver.h"
#include "mv/core/programlog.h"
#include "mv/core/rideinfo.h"
#include "mv/core/restrictionincident.h"
#include "mv/core/ridestart.h"
#include "mv/core/ridestatus.h"
#include "mv/ctrlarealist.h"
#include "mv/kmlist.h"
#include "mv/mainframe.h"
#include "mv/ovrlist.h"
#include "mv/ovrsdialog.h"
#include "mv/paraminfopanel.h"
#include "mv/printqueue.h"
#include "mv/rideinfopanel.h"
#include "mv/zazorlist.h"
#include "platform/termination.h"
#include "uilib/limexportdialog.h"

namespace {

constexpr int kTimerPeriodMs = 25;

using mv_log::Log;

VMvConfig& Config() { return VSingleton<VMvConfig>::Instance(); }

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::wstring Trimmed(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

std::wstring BareFileName(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool DeveloperMode()
{
    try {
        return DEVELOPER_MODE::Instance().value;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// ------------------------------------------------------------- preparation

void VMvMainFrame::PrepareRide() { PrepareRide(currentRide_); }

bool VMvMainFrame::LoadRouteAprinfo(VAprinfo& aprinfo, const VRouteItem& section, const VTime& date)
{
    return LoadAprinfo(aprinfo, section, date);
}

bool VMvMainFrame::LoadAprinfo(VAprinfo& aprinfo, const VRouteItem& section, const VTime& time)
{
    if (!database_)
        return false;
    const std::wstring host = TextToWStringLenient(database_->GetEffectiveHost());
    const std::wstring path = TextToWStringLenient(database_->GetDatabasePath());
    if (!database_->IsConnected() || !IsSameDatabase(host, path, section.baseEntry)) {
        if (database_->IsConnected())
            database_->Disconnect();
        if (!ConnectDatabase(database_, std::make_shared<VBaseListEntry>(section.baseEntry))) {
            aprinfo.message = database_->GetErrorTextW();
            Log(VLOG_ERROR, aprinfo.message);
            return false;
        }
    }
    if (!section.dirWay)
        return false;
    // By the ride's own decoding options: a start packet's instruction and
    // zero-line source decide what is loaded for its ride or section.
    const VRideOptionChoice choice =
        (currentRide_ ? currentRide_->detectChoice : VRideOptionChoice()).With(section.detectChoice);
    return ::LoadAprinfo(aprinfo, *database_, section.dirWay->dirCode, section.dirWay->wayCode, section.dirWay->range,
                         time, *ApplyRideChoice(VSingleton<VDetectOptions>::Snapshot(), choice));
}

void VMvMainFrame::SetCurrentRide(std::shared_ptr<VMvRideDescr> ride)
{
    currentRide_ = std::move(ride);
    rideInmName_ = currentRide_ ? BareFileName(currentRide_->inm.fileName.GetPath()) : std::wstring();
    statusTexts_.Reset();
}

bool VMvMainFrame::PrepareRide(std::shared_ptr<VMvRideDescr> descr)
{
    if (IsRideRunning() || !descr)
        return false;
    if (!IsDatabaseConnected())
        V_THROW_RUNTIME(WStringToString(kNoDatabaseText));
    // The ride prepared is the window's ride from now on (its save, its
    // texts); it reads its own copy of the settings, as they are now, with
    // what a control packet set for its start.
    SetCurrentRide(descr);
    descr->config = SettingsForPreparedRide(Config(), *descr);
    const VMvConfig& settings = descr->config;
    SetStatusText(std::wstring(L"Подготовка поездки"));
    std::unique_ptr<VProgressInterface> progress = prompter_.CreateProgress(1, L"Подготовка поездки", false);
    progress->SetText(0, L"Загрузка априорной информации");
    progress->SetRange(0, static_cast<int>(descr->route.size()));
    const std::size_t sections = descr->route.size();
    std::wstring errors;
    for (std::size_t i = 0; i < descr->route.size(); ++i) {
        VRouteItem& item = descr->route[i];
        const std::wstring wayText = item.dirWay ? item.dirWay->GetShortText() : std::wstring();
        progress->SetText(0, L"Загрузка априорной информации: " + wayText);
        progress->Update();
        VAprinfo aprinfo(1);
        const bool loaded = LoadAprinfo(aprinfo, item, descr->startTime);
        if (!loaded || aprinfo.error) {
            errors = Trimmed(aprinfo.message);
            Log(VLOG_ERROR, L"Ошибки паспорта для " + aprinfo.GetWayText() + L"\n" + errors);
            aprinfo.AddDefaults();
        } else if (!Trimmed(aprinfo.message).empty()) {
            Log(VLOG_WARN, Trimmed(aprinfo.message));
        }
        if (!errors.empty() && descr->formText.empty() && settings.ErrorMsgbox &&
            !prompter_.AskWithDetails(L"Внимание!",
                                      L"Паспортные данные содержат ошибки.\nОценка участка может быть некорректной.",
                                      errors, L"Продолжить", L"Прервать")) {
            SetStatusText(std::wstring(kRideCancelledText));
            return false;
        }
        const VKmGridCut cut = CutRouteAtMissingKmGrid(descr->route, i, aprinfo);
        if (cut == VKmGridCut::Cancelled) {
            SetStatusText(std::wstring(kRideCancelledText));
            return false;
        }
        if (cut == VKmGridCut::Cut)
            break;
        const std::wstring missing =
            aprinfo.GetMissingDataText(VCoordRange(aprinfo.absCoordBase, aprinfo.absCoordEnd));
        if (item.dirWay)
            if (const std::optional<std::wstring> message =
                    MakeMissingDataMessage(descr->formText, *item.dirWay, missing))
                setup_.rideControl.broadcast ? setup_.rideControl.broadcast(kRegistrationPort, *message)
                                             : BroadcastUdpMessage(kRegistrationPort, *message);
        MarkExitPoint(aprinfo, item, i, sections, settings.ImmediateChroute);
        item.aprinfo = std::make_shared<VAprinfo>(aprinfo);
        progress->Step(0);
        progress->Update();
    }
    progress->SetText(0, L"Инициализация расшифровщика");
    progress->Update();
    saveRecord_.Clear();
    faultGate_.NewRide();
    pendingMessages_.clear();
    if (printQueue_)
        printQueue_->NewRide();
    if (!rideControl_.Start(std::make_shared<VMvRideDescr>(*descr))) {
        if (descr->formText.empty())
            prompter_.ShowDefaultMessage(L"Не удалось запустить поездку");
        SetStatusText(std::wstring(kDecoderFailedText));
        Log(VLOG_ERROR, kDecoderFailedText);
        return false;
    }
    if (rideInfoPanel_) {
        rideInfoPanel_->EnableChecks(true);
        rideInfoPanel_->Clear();
    }
    if (paramInfoPanel_)
        paramInfoPanel_->Clear();
    for (const auto& [id, enabled] : GetRidingMenuStates(descr->dataSource))
        EnableItem(id, enabled);
    ClearRideLists();
    if (exportDialog_) {
        exportDialog_->Clear();
        exportDialog_->SetRideStart(VTime());
    }
    return true;
}

void VMvMainFrame::ClearRideLists()
{
    for (VMvOvrList* list : ovrLists_)
        if (list)
            list->Clear();
    if (kmList_)
        kmList_->Clear();
    if (aprInfoPanel_)
        aprInfoPanel_->Clear();
    if (zazorList_)
        zazorList_->Clear();
    for (VMvOvrsDialog* dialog : ovrsDialogs_)
        if (dialog)
            for (int i = 0; i < 2; ++i)
                dialog->GetList(i)->Clear();
}

// ------------------------------------------------------------------ timer

void VMvMainFrame::OnTimer(wxTimerEvent&)
{
    // SIGTERM or SIGINT: closed as the close box closes it, but without the
    // choice to refuse.
    if (platform::TakeTerminationRequest()) {
        Log(VLOG_INFO, L"Получен сигнал завершения программы");
        CloseWindow(false);
        return;
    }
    // Armed again on every way out of the run, so that one failure never
    // leaves the ride recording unseen.
    struct Rearm {
        VMvMainFrame& frame;
        ~Rearm()
        {
            if (frame.timer_ && !frame.IsBeingDeleted())
                frame.timer_->StartOnce(kTimerPeriodMs);
        }
    } rearm{*this};
    try {
        PollRide();
    } catch (const VException& e) {
        ReportTickFailure(e.Format());
    } catch (const std::exception& e) {
        ReportTickFailure(TextToWStringLenient(e.what()));
    } catch (...) {
        ReportTickFailure(L"Неизвестное исключение");
    }
}

void VMvMainFrame::ReportTickFailure(const std::wstring& text)
{
    const VTickFaultGate::Decision decision = faultGate_.Take(text, SteadySeconds());
    if (decision.log)
        Log(VLOG_ERROR, L"Ошибка обработки данных поездки: " + text);
    if (decision.show)
        prompter_.ShowMessage(L"Ошибка", text, VPromptIcon::Error);
}

void VMvMainFrame::PollRide()
{
    TakeSaveResults();
    if (printQueue_)
        printQueue_->PrintWaiting();
    if (!IsRideRunning())
        return;
    if (rideControl_.failed_flag.get()) {
        prompter_.ShowDefaultMessage(L"Ошибка в процессе поездки");
        FinishRide(true);
        return;
    }
    const bool change = rideControl_.changePrepared.get();
    EnableItem(kIdChangeNow, change);
    EnableItem(kIdCancelChange, change);
    rideControl_.ConfirmStartPoint(startPointAnswerer_);
    // The ride was ended while the question was open.
    if (!IsRideRunning())
        return;
    // Each part closed while the ride goes on is saved on the worker, however
    // many closed since the last run; the part the ride's end closed is left
    // to the ride's save, which asks the operator first.
    for (const VMvClosedRecording& closed : rideControl_.TakeClosedRecordings())
        if (!closed.rideEnded)
            StartIntermediateSave(closed.folder);
    VRideStatusInput status;
    status.rideState = rideControl_.rideState.get();
    status.kmDirection = rideControl_.kmDirection.get();
    status.moveDirection = rideControl_.moveDirection.get();
    status.dataSource = currentRide_ ? currentRide_->dataSource : 0;
    status.inmFileName = rideInmName_;
    status.progress = rideControl_.progress.get();
    status.linkKind = rideControl_.linkKind.get();
    status.framesHeld = rideControl_.framesHeld.get();
    status.developer = DeveloperMode();
    status.distance = rideControl_.distance.get();
    status.rideSeconds = rideControl_.rideTime.GetSeconds();
    // The identity and the position (twenty texts) are copied out only when
    // the ride set them anew, not on every frame that moved the position.
    if (rideControl_.positionUpdated.take()) {
        if (!rideId_)
            rideId_ = rideControl_.rideId.get();
        else
            rideControl_.rideId.get_if_changed(*rideId_);
        status.rideId = &*rideId_;
        if (rideControl_.positionInfo.get_if_changed(position_))
            ShowPosition(position_);
    }
    std::optional<VTime> rideDate;
    if (rideControl_.frameUpdated.take()) {
        const uint32_t stamp = ShowRideInfo(MakeRideInfo(rideControl_.lastFrame.get()));
        rideDate = stamp > 0 ? VTime(time64_t{stamp}) : (currentRide_ ? currentRide_->startTime : VTime());
        status.rideDate = &*rideDate;
    }
    if (const unsigned named = statusTexts_.Update(status); named != 0 && GetStatusBar())
        for (int field = 0; field < VRideStatusTexts::kFields; ++field)
            if ((named & (1u << field)) != 0 && !statusTexts_.GetText(field).empty())
                wxFrame::SetStatusText(statusTexts_.GetText(field), field);
    ProcessRideEvents();
    if (rideControl_.finished.get())
        FinishRide(true);
}

void VMvMainFrame::ShowPosition(const VPositionInfo& position)
{
    if (rideInfoPanel_)
        rideInfoPanel_->UpdatePosition(position);
}

uint32_t VMvMainFrame::ShowRideInfo(const VMvRideInfo& info)
{
    if (rideInfoPanel_)
        rideInfoPanel_->UpdateRideInfo(info);
    if (paramInfoPanel_)
        paramInfoPanel_->Update(info);
    return info.rideTime;
}

void VMvMainFrame::ProcessRideEvents() { ProcessRideEvents(rideControl_.TakeMessages()); }

void VMvMainFrame::ProcessRideEvents(std::deque<VMvMessageData> taken)
{
    // Taken over whole when nothing waits, as it mostly is: no message is
    // moved into a queue of its own.
    if (pendingMessages_.empty())
        pendingMessages_.swap(taken);
    else
        for (VMvMessageData& message : taken)
            pendingMessages_.push_back(std::move(message));
    // Each message leaves the queue before it is applied: one that fails is
    // dropped, the others wait for the next run.
    while (!pendingMessages_.empty()) {
        VMvMessageData message = std::move(pendingMessages_.front());
        pendingMessages_.pop_front();
        ApplyMessage(message);
    }
}

void VMvMainFrame::ApplyMessage(VMvMessageData& message)
{
    switch (message.kind) {
    case kMessageNotice:
        if (aprInfoPanel_)
            aprInfoPanel_->AddObject(message.text, message.wayCoord);
        break;
    case kMessageMark:
        if (aprInfoPanel_)
            aprInfoPanel_->AddMark(message.text, message.wayCoord);
        break;
    case kMessageDeviation:
        ApplyDeviation(message);
        break;
    case kMessageKilometre:
        if (!message.kilometre)
            Log(VLOG_ERROR, L"Сообщение о километре без километра пропущено");
        else if (kmList_)
            kmList_->AddKm(*message.kilometre);
        break;
    case kMessagePartBoundary:
        for (VMvOvrList* list : ovrLists_)
            if (list)
                list->AddSeparator();
        if (kmList_)
            kmList_->AddSeparator();
        if (aprInfoPanel_)
            aprInfoPanel_->AddSeparators();
        if (zazorList_)
            zazorList_->AddSeparator();
        if (ctrlAreaList_)
            ctrlAreaList_->AddSeparator();
        // The deviation dialogs' lists run on without separators.
        break;
    case kMessageFrameTime:
        if (currentRide_) {
            Log(VLOG_INFO, MakeRideTimeUpdateText(currentRide_->startTime, message.time));
            currentRide_->startTime = message.time;
        }
        break;
    case kMessageOutputFolder:
        saveFolder_ = message.text;
        break;
    case kMessageRailGap:
        if (zazorList_)
            zazorList_->AddGap(message.railGap);
        break;
    default:
        break;
    }
}

void VMvMainFrame::ApplyDeviation(const VMvMessageData& message)
{
    if (!message.deviation) {
        Log(VLOG_ERROR, L"Сообщение об отступлении без отступления пропущено");
        return;
    }
    const VBasicOverstep& overstep = *message.deviation;
    const VMvConfig& settings = currentRide_ ? currentRide_->config : Config();
    const VDeviationRoute route =
        RouteDeviation(overstep.GetGroup(), overstep.RestrictsSpeed(), settings.RestrictionBell, settings.ExpressBell);
    if (route.controlArea && ctrlAreaList_)
        ctrlAreaList_->AddArea(message.deviation);
    if (route.exportIncident)
        ExportRestrictionIncident(rideControl_.positionInfo.get(), message);
    if (route.bell)
        wxBell();
    if (route.list >= 0 && ovrLists_[route.list])
        ovrLists_[route.list]->AddOverstep(message.deviation, settings.IndicateOvrs);
    if (route.dialog >= 0 && ovrsDialogs_[route.dialog])
        ovrsDialogs_[route.dialog]->GetList(route.dialogList)->AddOverstep(message.deviation, settings.IndicateOvrs);
}

void VMvMainFrame::ExportRestrictionIncident(const VPositionInfo& position, const VMvMessageData& message)
{
    if (!incidents_)
        incidents_ = std::make_unique<VRestrictionIncidents>();
    VIncidentRide ride;
    ride.rideDate = currentRide_ ? currentRide_->startTime : VTime();
    ride.route = currentRide_ ? &currentRide_->route : nullptr;
    ride.saveFolder = saveFolder_;
    if (VSingleton<VExportOptions>::IsInitialized())
        ride.localDirectory = VSingleton<VExportOptions>::Instance().GetOption(L"MIRVAL_LOCAL_DIRECTORY").GetValue();
    ride.gnssAt = [this](double x) { return rideControl_.GetGnssPoint(x); };
    incidents_->Export(position, message.deviation, ride,
                       [this](const VEkasuiIncident& incident, const std::wstring& folder) {
                           if (exportDialog_) {
                               exportDialog_->SetFolder(folder);
                               exportDialog_->AddIncident(incident);
                           }
                       });
}

// ------------------------------------------------------------------- save

void VMvMainFrame::StartIntermediateSave(const std::wstring& folder)
{
    if (folder.empty() || !currentRide_)
        return;
    saveWorker_->Add(MakeSaveJob(folder));
}

VPartSaveJob VMvMainFrame::MakeSaveJob(const std::wstring& folder)
{
    VPartSaveJob job;
    job.folder = folder;
    job.outputFolder = currentRide_ ? ChooseRidesFolder(*currentRide_) : std::wstring();
    job.fallbackFolder = saveFolder_.empty() ? setup_.rideControl.workFolder : saveFolder_;
    job.formText = currentRide_ ? currentRide_->formText : std::wstring();
    // The decoding modes and the calculation options the recording ran by,
    // whatever the window set since; the published modes for a recording
    // the ride has not named.
    const auto detect = rideControl_.recordingDetectOptions.get();
    if (const auto found = detect.find(folder); found != detect.end())
        job.context.options = found->second;
    else if (VSingleton<VDetectOptions>::IsInitialized())
        job.context.options = VSingleton<VDetectOptions>::Snapshot();
    const auto options = rideControl_.recordingCalcOptions.get();
    if (const auto found = options.find(folder); found != options.end())
        job.context.calcOptions = found->second;
    return job;
}

void VMvMainFrame::TakeSaveResults()
{
    for (const VPartSaveResult& result : saveWorker_->TakeResults())
        saveRecord_.Set(result.folder, result.Saved() ? VPartSave::Saved : VPartSave::Failed);
}

bool VMvMainFrame::SaveRide(bool ask)
{
    // The saves made while the ride went on come first.
    saveWorker_->Wait();
    TakeSaveResults();
    const std::vector<uint64_t> parts = ListSegments(true);
    if (parts.empty()) {
        Log(VLOG_INFO, kNothingToSaveText);
        return true;
    }
    for (uint64_t index : parts)
        Log(VLOG_DEBUG, L"Сохраняем индекс " + std::to_wstring(index));
    SetStatusText(std::wstring(L"Сохранение данных"));
    if (ask && !prompter_.AskYesNo(kSaveQuestionCaption, kSaveQuestionText, false)) {
        for (uint64_t index : parts)
            saveRecord_.Set(GetSegmentFolder(index), VPartSave::Declined);
        return true;
    }
    bool result = true;
    for (uint64_t index : parts) {
        const std::wstring folder = GetSegmentFolder(index);
        VBroadcastSender send = setup_.rideControl.broadcast;
        if (!send)
            send = [](uint16_t port, const std::wstring& text) { BroadcastUdpMessage(port, text); };
        const VPartSaveResult saved = SaveRidePart(MakeSaveJob(folder), send);
        saveRecord_.Set(folder, saved.Saved() ? VPartSave::Saved : VPartSave::Failed);
        result = result && saved.Saved();
    }
    return result;
}

void VMvMainFrame::DeleteRecordings()
{
    std::vector<std::wstring> all;
    for (uint64_t index : ListSegments(false))
        all.push_back(GetSegmentFolder(index));
    for (const std::wstring& folder : saveRecord_.Deletable(all))
        DeleteSegmentFolder(folder);
    const std::vector<std::wstring> kept = saveRecord_.Kept(all);
    if (!kept.empty())
        Log(VLOG_ERROR, MakeKeptRecordingsText(kept));
}

void VMvMainFrame::FinishRide(bool ask)
{
    hostInfo_.ClearRegistration();
    if (IsRideRunning()) {
        for (int id : GetFinishingMenuItems())
            EnableItem(id, false);
        rideControl_.Stop();
        ProcessRideEvents();
        // The ride's save goes by the folders on disk: what the timer did not
        // take is not left over for the next ride's timer.
        (void)rideControl_.TakeClosedRecordings();
        SaveRide(ask);
        SetStatusText(std::wstring(L"Удаление временных файлов"));
        DeleteRecordings();
        ProcessRideEvents();
    }
    Config().LoadDatabases(VFileName(configFolder_, L".databases"));
    const std::shared_ptr<VBaseListEntry>& base = Config().currentDatabase;
    SetTitle(MakeMainWindowTitle(base ? base->name : std::wstring()));
    GetSideTrackFlag() = false;
    if (rideInfoPanel_)
        rideInfoPanel_->EnableChecks(false);
    for (int id : GetIdleMenuItems())
        EnableItem(id, true);
    wxFrame::SetStatusText(L"Останов", 0);
}
