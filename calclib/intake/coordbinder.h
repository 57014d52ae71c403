#pragma once

// The coordinate binding of frames: every frame leaving the measurement
// collector gets its absolute coordinate on the track. At the start of a
// route section the binder waits until the car passes a recognisable point
// (a kilometre post, a station, a switch, a picket or a bridge, as the ride
// description allows, or the end of the expected way), optionally asks the
// operator to confirm, fixes the coordinate there and from then on positions
// each frame by the way passed since that point, corrected by the coordinate
// markers. Frames that arrive while it waits are held and positioned together
// once the point is fixed. Repeated marks and sleeper tags are filtered.
//
// Errors: nothing throws on data; a frame whose way passed falls is dropped
// and logged.
// Threads: the binder belongs to the ride thread. It meets other threads only
// through the confirmation flags, the output values (each guarded by its own
// mutex) and the process-wide coordinate correction under its mutex.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "baselib/threads.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/framepool.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/recordring.h"

// What the ride description lets the binder do at the start of a section.
struct VBindStartOptions {
    bool atKmPost = true;
    bool atStation = false;
    bool atSwitch = false;
    bool atPicket = false;
    bool atBridge = false;
    // The operator is asked to confirm a point unless the first flag is set
    // and the second is clear.
    bool confirmFirst = true;
    bool confirmSecond = false;

    bool AsksConfirmation() const { return !(confirmFirst && !confirmSecond); }
};

// The flags of the confirmation handshake with the ride control.
struct VBindConfirmFlags {
    threads::safe_flag request;
    threads::safe_flag accept;
    threads::safe_flag reject;
    threads::safe_flag stop;
};

// What the binder publishes for the window.
struct VBindOutputs {
    threads::safe_value<float> passedWay;
    threads::safe_value<double> boundCoord;
    threads::safe_value<VWayCoord> boundPoint;
    threads::safe_value<std::wstring> pointName;
};

// Reports a mark once per passage: a mark repeated within minDistance metres
// of way loses its bits.
struct VMarkFilter {
    bool active = false;
    double lastWay = 0.0;
    double minDistance = 3.0;
    uint16_t mask = 0;
};

class VMvCoordBinder {
public:
    // The pending frames span this much way without a point before the wait
    // is reported.
    static constexpr double kLongWaitWay = 1000.0;

    // correction: the ride's coordinate correction, read under its mutex at
    // every frame; both outlive the binder.
    VMvCoordBinder(const VBindStartOptions& options, VBindOutputs& outputs, VBindConfirmFlags& flags,
                   VCoordCorrectionAccess correction);

    VMvCoordBinder(const VMvCoordBinder&) = delete;
    VMvCoordBinder& operator=(const VMvCoordBinder&) = delete;

    // A route section with known coordinates: from start to end along
    // direction (+1 or -1); byMark: the point's coordinate is start itself;
    // waiting: wait for a point. Frames not yet handed out are bound anew.
    void SetSection(const VAprinfo& aprinfo, uint64_t section, double start, double end, double direction,
                    bool byMark, bool waiting);
    // A section bound by the measuring computer's own coordinate.
    void SetSectionByComputer(const VAprinfo& aprinfo, uint64_t section, bool waiting);

    // One frame from the collector.
    void Process(const VMvImportedParameter& frame);

    bool HasReady() const { return !ready_.empty(); }
    size_t GetReadyCount() const { return ready_.size(); }
    size_t GetPendingCount() const { return pending_.size(); }
    // Moves the first ready record into the target; a frame number that does
    // not follow the last one handed out is logged.
    void TakeReady(VMvParameter& target);
    // The first ready record itself, removed and logged as by TakeReady: the
    // binder keeps no reference to it, so a consumer that shares records
    // takes it over without a copy.
    std::shared_ptr<VMvParameter> TakeReadyRecord();

    void SetBindWay(double way) { bindWay_ = way; }
    // Bind at the next frame whatever it is (the ride stops or the replay
    // file ends); nothing clears it.
    void SetForced() { forced_ = true; }
    // With the forced flag set, binds the frames still waiting for a point
    // at the last of them, even a section's lone first frame: the ride ends
    // and no frame will come to bind them.
    void BindPending();

    bool IsWaiting() const { return waiting_; }
    double GetStart() const { return start_; }
    double GetBindWay() const { return bindWay_; }
    double GetCorrection() const { return correction_; }
    int32_t GetSpeedSign() const { return speedSign_; }
    int32_t GetCoordSign() const { return coordSign_; }

    // The absolute coordinate of the point at x: its railway coordinate, for
    // a kilometre post (kind 0) moved to the nearer end of its kilometre.
    double SnapPoint(double x, int kind);
    // Section, bound and corrected coordinates and railway coordinate of p.
    void Position(VMvParameter& p);

private:
    void Reprocess();
    // Process, or for a record not yet handed out (again) its binding anew
    // without judging its marks a second time.
    void Admit(const VMvImportedParameter& frame, std::shared_ptr<VMvParameter> again);
    // Steps to a point with the last pending record: bound when a reported
    // mark allowed, the section's length or the forced flag says so.
    void TryBind(uint16_t reported, bool first);
    // Logs a frame number handed out that does not follow the last one.
    void NoteIssued(int32_t number);
    // The mark filters over a frame's marks word at the way passed: the
    // repeated marks lose their bits; the bits of the marks reported.
    uint16_t FilterMarks(uint16_t& buttons, double way);
    uint32_t FilterSleeperTag(uint32_t tag, double way);

    VBindStartOptions options_;
    VBindOutputs& outputs_;
    VBindConfirmFlags& flags_;
    VCoordCorrectionAccess coordCorrection_;

    // Records are built once, in blocks the pool keeps, and never copied on
    // the way from the frame to TakeReadyRecord: the queues hold pointers.
    // The pool keeps enough blocks for a long kilometre's frames with those
    // in a ride's chains.
    VFramePool pool_{8192};
    VRecordRing<std::shared_ptr<VMvParameter>> pending_;
    VRecordRing<std::shared_ptr<VMvParameter>> ready_;
    bool byComputer_ = false;
    bool waiting_ = true;
    double bindWay_ = 0.0;
    double firstWay_ = 0.0;
    double lastWay_ = 0.0;
    double wayTotal_ = 0.0;
    uint64_t count_ = 0;
    uint64_t section_ = 0;
    int32_t lastIssued_ = 0;
    VAprinfo aprinfo_{1};
    double start_ = 0.0;
    double end_ = 0.0;
    bool byMark_ = false;
    double dir_ = 1.0;
    double correction_ = 0.0;
    double computerStart_ = 0.0;
    int32_t statKm_ = 1;
    double firstAbs_ = 0.0;
    std::array<VMarkFilter, 16> markFilters_{};
    // How many of the filters are active.
    int activeFilters_ = 0;
    VMarkFilter tagFilter_{};
    bool forced_ = false;
    int32_t speedSign_ = 1;
    int32_t coordSign_ = 1;
    // The long wait has been reported in this section.
    bool longWaitReported_ = false;
};
