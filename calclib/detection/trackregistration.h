#pragma once

// The stages that tell the track situation where the car actually met
// switches and insulated joints, and mark the frames taken while it crossed
// over to a side track.
//
// VSwitchDetector hands the switch part a frame's marks name to the ride's
// situation writer and holds every frame back by 60 m, so the detectors
// behind it see the corrected switches. VJointDetector hands every rail gap
// that is not corrupt to the writer; frames pass at once. VSidewayDetector
// judges the last 100 m by course and curvature: an S-turn over a switch,
// curving both ways, sets the sideway mark of every frame held.

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "calclib/detection/stagequeue.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/recordring.h"

class VSituationWriter;
struct VRideContext;

using VRegistrationStage = VRingQueuedProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>>;

// One row of the switch-mark table: the frame's mark flag, the decoding
// mode that must be "Да" (null: none), the switch part (1 switch point, 2
// frog) and the rail (-1 left, 1 right, 0 none).
struct VSwitchMarkRow {
    std::size_t flag;
    const wchar_t* option;
    int part;
    int side;
};
// The rows in the order they are tried; the first that applies wins.
std::span<const VSwitchMarkRow> GetSwitchMarkTable();

// The mark flags of the switch marks.
struct VSwitchMarkFlags {
    static constexpr std::size_t kSwitch = 4;
    static constexpr std::size_t kPointLeft = 7;
    static constexpr std::size_t kPointRight = 8;
    static constexpr std::size_t kFrogLeftPpr = 9;
    static constexpr std::size_t kFrogRightPpr = 10;
    static constexpr std::size_t kPointLeftPpr = 11;
    static constexpr std::size_t kPointRightPpr = 12;
};

class VSwitchDetector : public VRegistrationStage {
public:
    // Frames are held until the newest lies more than this far (m); all
    // frames that far behind leave with the frame that puts them there.
    static constexpr double kDelay = 60.0;

    // The context's decoding modes and situation writer must be set ("Null
    // pointer" otherwise).
    explicit VSwitchDetector(const VRideContext& context);
    ~VSwitchDetector() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Releases every held frame in order.
    void Flush() override;

    std::size_t GetHeldCount() const { return buffer_.size(); }

private:
    VSituationWriter& writer_;
    // Per table row: its mode is "Да" (or it needs none).
    std::array<bool, 7> enabled_{};
    VRecordRing<std::shared_ptr<VMvParameter>> buffer_;
};

class VJointDetector : public VRegistrationStage {
public:
    // The context's situation writer must be set ("Null pointer" otherwise).
    explicit VJointDetector(const VRideContext& context);
    ~VJointDetector() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;

private:
    VSituationWriter& writer_;
};

class VSidewayDetector : public VRegistrationStage {
public:
    // The stretch judged (m).
    static constexpr double kSpan = 100.0;
    // Each of the two turns of the S exceeds this (degrees), and the
    // curvature passes this both ways.
    static constexpr double kMinTurn = 5.0;
    static constexpr double kMinCurvature = 60.0;

    VSidewayDetector() = default;
    ~VSidewayDetector() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Releases every held frame in order, without a further judgement.
    void Flush() override;

    std::size_t GetHeldCount() const { return buffer_.size(); }

private:
    bool Judge() const;
    void Count(const VMvParameter& frame, int step);

    VRecordRing<std::shared_ptr<VMvParameter>> buffer_;
    // Held frames with a switch mark, with the curvature above the limit and
    // below its negative.
    std::size_t switches_ = 0;
    std::size_t curvesUp_ = 0;
    std::size_t curvesDown_ = 0;
};
