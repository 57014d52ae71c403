#pragma once

// The ride controller: one owner that runs a ride on a thread of its own
// from its first frame to its closed recording. The thread makes per ride
// the frame receiver, the measurement collector, the coordinate binder and
// the ride processor, moves every received frame through them, and
// publishes the ride's state, progress, position and messages in guarded
// values that the window polls.
//
// Threads: the window's thread calls the public members; the ride thread
// runs ThreadFunction. Every shared value has a lock of its own and no code
// holds two of them at once. The messages are recorded through the ride
// outputs before the message lock is taken, and appended under it in one
// go, so a poll of the window never waits for a file to be written.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "baselib/threads.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/ride/sheetaccess.h"
#include "calclib/ridecontrol/broadcast.h"
#include "calclib/ridecontrol/coordserver.h"
#include "calclib/ridecontrol/exchangesender.h"
#include "calclib/ridecontrol/positionanalyser.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "calclib/ridecontrol/rideoutput.h"
#include "calclib/ridecontrol/ridestate.h"

class VCalcOptions;
class VDetectOptions;
class VMvRideProcessor;
class VRideRecorderControl;

// What the controller is made with; everything but the work folder has a
// default, which the program uses and a test replaces.
// The recording folder of a closed part; rideEnded when the ride's end or
// failure closed it (its save is the ride's, not one made while it goes on).
struct VMvClosedRecording {
    std::wstring folder;
    bool rideEnded = false;
};

struct VRideControlSetup {
    // The folder of the ride's temporary output (the ride folders).
    std::wstring workFolder;
    // The recorder of each ride; empty: the real one.
    std::function<std::shared_ptr<VRideRecorderControl>()> makeRecorder;
    // The output pages of each ride; empty: nothing written.
    std::function<std::shared_ptr<VRideOutputAccess>()> makeOutputs;
    // The sheets and the print queue the processor is made with.
    VSheetMaker sheets;
    std::shared_ptr<VPrintQueueAccess> printQueue;
    // Seconds since 1970 for the ride time; empty: the computer's clock.
    std::function<time64_t()> clock;
    // The local time that names the ride folders; empty: the computer's.
    std::function<VTime()> folderClock;
    // The receiver's settings; unset: those of the process.
    std::optional<VReceiverSettings> receiver;
    // The coordinate server's settings; unset: those of the process.
    std::optional<VCoordServerSettings> coordServer;
    // The port the coordinate exchange packets go to.
    uint16_t exchangePort = kExchangePort;
    // How the notices to the registration system go out; empty: broadcast
    // (three sends, 400 ms).
    VBroadcastSender broadcast;
};

// Given the start mark text, the passed distance, the bound absolute
// coordinate and the way coordinate proposed there, the edited way
// coordinate, or nothing when the operator declines.
using VStartPointAnswerer = std::function<std::optional<VWayCoord>(const std::wstring& markText, float passed,
                                                                   double absCoord, const VWayCoord& proposed)>;

// The processor's new results as messages: its deviations, its second
// deviation output, its kilometres, its rail gaps; then its lists emptied.
void TakeProcessorOutput(VMvRideProcessor& processor, VMvMessageQueue& queue);
// Every message of `from`, oldest first, recorded by the outputs and, unless
// writerOnly, appended to `to` under `lock` (taken once, after the
// recording).
void TransferMessages(bool writerOnly, VMvMessageQueue& from, std::mutex& lock, std::deque<VMvMessageData>& to,
                      VRideOutputAccess& outputs, const std::wstring& folder, const std::wstring& partName);

// The frame time to publish for a frame stamped `stamp` (seconds since
// 1970, 0 when the frame has none) when the kept time is `kept`: the
// frame's time when its minute (or hour, day, month, year) differs, else
// nothing. So the frame time reaches the window at most once a minute.
std::optional<VTime> NextFrameTime(const VTime& kept, uint32_t stamp);

class VMvRideControl : public threads::basic_thread {
public:
    explicit VMvRideControl(VRideControlSetup setup);
    // Stops a ride still running before the members go.
    ~VMvRideControl() override;
    VMvRideControl(const VMvRideControl&) = delete;
    VMvRideControl& operator=(const VMvRideControl&) = delete;

    // Starts the ride thread; true once it has started, false when the ride
    // cannot start (its failure in the log). Called only while idle.
    bool Start(std::shared_ptr<VMvRideDescr> descr);
    // Joins the thread, clears every request flag; state 7.
    void Stop();
    // Asks the thread to finish the ride; it sets finished when done.
    void RequestStop();
    void RequestEmergencyChange(const VRouteItem& target);
    void RequestNotifications() { notificationsRequest.set(); }
    // On every tick of the window: when the binder waits for a start point,
    // asks the answerer and hands its answer back. False when nothing was
    // asked.
    bool ConfirmStartPoint(const VStartPointAnswerer& answerer);
    // The position stored at the greatest whole metre not above x; an empty
    // point when there is none.
    VGnssPoint GetGnssPoint(double x) const;
    // Takes every message the thread has published, oldest first.
    std::deque<VMvMessageData> TakeMessages();
    // Takes the recordings of the parts closed since the last call, oldest
    // first: each part's once, when its recording is finalized (at a change
    // of direction, a restart of registration, the end of the ride or its
    // failure). Those closed while the ride goes on are saved at once; those
    // closed by the ride's end or failure are marked so, for the ride's own
    // save (which asks the operator first). Nothing closed is ever dropped,
    // however many parts close between two polls.
    std::vector<VMvClosedRecording> TakeClosedRecordings();

    // The a-priori outputs of a part, into its output folder. An empty
    // problem text writes nothing and is true; a file that cannot be
    // written is false (and logged).
    static bool WriteAprinfoReport(const VAprinfo& aprinfo, const std::wstring& folder, const std::wstring& partName);
    static bool WriteAprinfoProblems(const VAprinfo& aprinfo, const std::wstring& folder, const std::wstring& partName);

    static void ThreadFunction(threads::basic_thread* self);

    // Request flags, set by the window and cleared by the thread.
    threads::safe_flag finished;
    threads::safe_flag pauseToggle;
    threads::safe_flag emergencyChangeRequest;
    threads::safe_flag restartRequest;
    threads::safe_flag changeNowRequest;
    threads::safe_flag cancelChangeRequest;
    threads::safe_flag notificationsRequest;
    threads::safe_flag changePrepared;
    threads::safe_flag emergencyMarker;
    threads::safe_flag settingsChanged;
    // The start-point handshake with the binder (request, confirmed,
    // rejected; its stop mirrors the stop request) and the binder's four
    // start-point values.
    VBindConfirmFlags startPoint;
    VBindOutputs startValues;

    threads::safe_value<std::shared_ptr<VMvRideDescr>> rideDescr;
    // The configuration handed over with "settings changed"; the thread takes
    // this copy, never the process's.
    threads::safe_value<VMvConfig> newConfig;

    threads::safe_value<VMvParameter> lastFrame;
    threads::safe_flag frameUpdated;
    threads::safe_value<VPositionInfo> positionInfo;
    threads::safe_flag positionUpdated;
    threads::safe_value<int> rideState{kRideStopped};
    threads::safe_value<float> progress;
    threads::safe_value<double> distance;
    threads::safe_value<int64_t> frameCount;
    threads::safe_value<int64_t> deviationCount;
    threads::safe_value<int> moveDirection;
    threads::safe_value<int> kmDirection;
    threads::safe_value<int> linkKind;
    threads::safe_value<int> framesHeld;
    threads::safe_value<std::shared_ptr<VRouteItem>> emergencyTarget;
    // A part was closed: set after its recording joined the closed ones
    // (TakeClosedRecordings, which is what saves go by).
    threads::safe_value<bool> partFinished;
    // The recording folder of the part closed last, set before part
    // finished.
    threads::safe_value<std::wstring> closedPartFolder;
    // The calculation options each recording of the ride runs by, by its
    // folder (those of its part's ride context): its data file is saved with
    // them, whatever the window sets meanwhile.
    threads::safe_value<std::map<std::wstring, std::shared_ptr<const VCalcOptions>>> recordingCalcOptions;
    // The decoding modes of the same, likewise: the ride's own copy, with
    // the instruction and zero-line source a start packet chose.
    threads::safe_value<std::map<std::wstring, std::shared_ptr<const VDetectOptions>>> recordingDetectOptions;
    // The ride identifier of the current part.
    threads::safe_value<VHostInfo> rideId;
    VRideStopwatch rideTime;
    VMvCoordServer coordServer;
    // The text the failure of the last ride was logged with; empty when it
    // did not fail.
    threads::safe_value<std::wstring> failureText;

private:
    struct Ride;
    void Run();
    void RunRide(Ride& ride);
    void Merge(VGnssPoints& local);
    void Broadcast(const std::wstring& text);
    // The ride identifier made and announced once per part.
    void AnnounceFragment(Ride& ride);
    // The route's part changes, on the frame the analyser holds: the
    // preparations (the notice ahead of the part's end, the emergency
    // change, the cancellation) and then the restart or the change.
    void PreparePartChange(Ride& ride);
    void ChangeParts(Ride& ride);
    // After a part's chain is built: what the ride reads of the part's ride
    // context (the car's texts of the answers, the recording's options).
    void TakePartContext(Ride& ride);
    void ClosePart(Ride& ride);
    // The ride's recording closed last joins the closed ones (once);
    // rideEnded when the ride's end or failure closed it.
    void PublishClosedRecording(Ride& ride, bool rideEnded);
    void OpenPart(Ride& ride, std::size_t index);
    void RestartRegistration(Ride& ride);
    void ChangeDirection(Ride& ride);
    // Continues the coordinate of the analyser's frame into the part opened.
    void ContinueCoordinate(Ride& ride);
    void LogPartStart(const Ride& ride);
    // The ride state, set only when it differs from the one the ride thread
    // set last.
    void SetRideState(Ride& ride, int state);
    // The processor's new deviations counted and published.
    void CountDeviations(Ride& ride);
    // After a batch of frames: the frame count, the distance, the progress,
    // the position and the last frame, for the window.
    void PublishFrames(Ride& ride);

    VRideControlSetup setup_;
    // The a-priori data of the running part, for the start-point question.
    threads::safe_value<std::shared_ptr<const VAprinfo>> partAprinfo_;
    mutable std::mutex gnssMutex_;
    VGnssPoints gnss_;
    std::mutex messagesMutex_;
    std::deque<VMvMessageData> messages_;
    std::mutex closedMutex_;
    std::vector<VMvClosedRecording> closedRecordings_;
    // The seconds the last ride fragment was made from: a fragment made
    // within the same second is made from the next one, so that every part
    // has an identity of its own (the ride thread only).
    time64_t lastFragmentTime_ = 0;
};
