/*
 * Swaps joint indications (gaps, magnetic gaps, rail lengths, butt-strap marks, PPR values)
 * between nearby frames so those of one joint meet on one frame, then marks gaps with too little
 * support as corrupt. Each VPairingCalculator serves one row of kPairingTable and swaps the row's
 * item onto a nearby anchor frame. VJointCalculator gathers every kind in a group of close frames
 * onto the frame nearest the group's centre. Held frames wait in buffer_ or group_, and Flush
 * releases them; distances come from ResolveJointFusionTuning.
 */
#include "calclib/detection/jointfusion.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <utility>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/detectionhelpers.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/stagereports.h"

VJointFusionTuning ResolveJointFusionTuning()
{
    VJointFusionTuning tuning;
    tuning.zazorDistance = ZAZOR_CORRECTION_DISTANCE::Instance().value;
    tuning.railLengthDistance = RAIL_LENGTH_CORRECTION_DISTANCE::Instance().value;
    tuning.buttStrapDistance = BUTTSTRAP_CORRECTION_DISTANCE::Instance().value;
    tuning.jointBufferLength = JOINT_CALCULATOR_BUFFER_LENGTH::Instance().value;
    return tuning;
}

namespace {

using Frame = std::shared_ptr<VMvParameter>;
using Distance = VPairingRow::Distance;

// Rows with an item slot never read their flag, because every use tests itemSlot first.
constexpr std::size_t kNoFlag = 0;

// Each row gives a stage name for the report, the item (a slot, or a marks flag when the slot is
// null), whether the item must be above zero, up to two anchor slots, and its distance kind.
// Magnetic gaps pair with gaps; rail lengths and butt-strap marks pair with either gap.
constexpr VPairingRow kPairingTable[] = {
    {L"VZazorCalculatorLeft", &VMvImportedParameter::magZazorLeft, kNoFlag, false,
     {&VMvImportedParameter::zazorLeft, nullptr}, Distance::Zazor},
    {L"VZazorCalculatorRight", &VMvImportedParameter::magZazorRight, kNoFlag, false,
     {&VMvImportedParameter::zazorRight, nullptr}, Distance::Zazor},
    {L"VRailCalculatorLeft", &VMvImportedParameter::railLenLeft, kNoFlag, true,
     {&VMvImportedParameter::zazorLeft, &VMvImportedParameter::magZazorLeft}, Distance::RailLength},
    {L"VRailCalculatorRight", &VMvImportedParameter::railLenRight, kNoFlag, true,
     {&VMvImportedParameter::zazorRight, &VMvImportedParameter::magZazorRight}, Distance::RailLength},
    {L"VButtstrapCalculatorLeft", nullptr, VMvParameter::kButtStrapLeftFlag, false,
     {&VMvImportedParameter::zazorLeft, &VMvImportedParameter::magZazorLeft}, Distance::ButtStrap},
    {L"VButtstrapCalculatorRight", nullptr, VMvParameter::kButtStrapRightFlag, false,
     {&VMvImportedParameter::zazorRight, &VMvImportedParameter::magZazorRight}, Distance::ButtStrap},
};

void CheckFusionFrame(const Frame& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

double RowDistance(const VPairingRow& row, const VJointFusionTuning& tuning)
{
    switch (row.distance) {
    case Distance::Zazor: return tuning.zazorDistance;
    case Distance::RailLength: return tuning.railLengthDistance;
    case Distance::ButtStrap: return tuning.buttStrapDistance;
    }
    return tuning.zazorDistance;
}

// Whether the held frames span no more than the distance; a coordinate that
// is not a number spans no known stretch, so the frames are let go.
bool Within(const VMvParameter& a, const VMvParameter& b, double distance)
{
    return std::fabs(a.absCoord - b.absCoord) <= distance;
}

// The joint calculator's kinds, in the order of its statistics.
enum Kind : std::size_t {
    // Each kind's value is its bit in KindsPresent and its index in offsets_, so reordering
    // changes both the grouping masks and the logged statistics.
    kButtStrapLeft,
    kButtStrapRight,
    kPprZazorLeft,
    kPprZazorRight,
    kPprJointALeft,
    kPprJointARight,
    kPprJointBLeft,
    kPprJointBRight,
    kZazorLeft,
    kZazorRight,
    kMagZazorLeft,
    kMagZazorRight,
};

// The butt-strap kinds have no slot and get null, so callers use marks through KindFlag instead.
VFloatSlot* KindSlot(VMvParameter& f, std::size_t kind)
{
    switch (kind) {
    case kPprZazorLeft: return &f.ppr.zazorLeft;
    case kPprZazorRight: return &f.ppr.zazorRight;
    case kPprJointALeft: return &f.ppr.stepVertLeft;
    case kPprJointARight: return &f.ppr.stepVertRight;
    case kPprJointBLeft: return &f.ppr.stepHorLeft;
    case kPprJointBRight: return &f.ppr.stepHorRight;
    case kZazorLeft: return &f.zazorLeft;
    case kZazorRight: return &f.zazorRight;
    case kMagZazorLeft: return &f.magZazorLeft;
    case kMagZazorRight: return &f.magZazorRight;
    default: return nullptr;
    }
}

std::size_t KindFlag(std::size_t kind)
{
    return kind == kButtStrapLeft ? VMvParameter::kButtStrapLeftFlag : VMvParameter::kButtStrapRightFlag;
}

bool KindPresent(VMvParameter& f, std::size_t kind)
{
    // A slot counts as present at zero or above, so a zero gap is a joint.
    if (const VFloatSlot* slot = KindSlot(f, kind))
        return slot->value >= 0;
    return f.marks[KindFlag(kind)];
}

// One bit per kind present on the frame.
unsigned KindsPresent(VMvParameter& f)
{
    // Example: a left gap and a left magnetic gap set bits 8 and 10, giving 1280.
    unsigned kinds = 0;
    for (std::size_t kind = 0; kind < VJointCalculator::kKindCount; ++kind)
        if (KindPresent(f, kind))
            kinds |= 1u << kind;
    return kinds;
}

void ExchangeKind(VMvParameter& a, VMvParameter& b, std::size_t kind)
{
    // This is a swap, not a copy: the target's own absent value goes back to the source frame.
    if (VFloatSlot* slot = KindSlot(a, kind))
        slot->SwapValues(*KindSlot(b, kind));
    else
        std::swap(a.marks[KindFlag(kind)], b.marks[KindFlag(kind)]);
}

}  // namespace

std::span<const VPairingRow> GetPairingTable()
{
    return kPairingTable;
}

// ------------------------------------------------------ VPairingCalculator

VPairingCalculator::VPairingCalculator(std::size_t row, const VJointFusionTuning& tuning)
    : row_(kPairingTable[row]), distance_(RowDistance(kPairingTable[row], tuning))
{
}

VPairingCalculator::~VPairingCalculator()
{
    ReportStageUnprocessed(row_.stageClass, !output_.empty() || !buffer_.empty());
}

// Rail-length rows need a value above zero; the other slot rows accept zero.
bool VPairingCalculator::ItemPresent(const VMvParameter& frame) const
{
    if (!row_.itemSlot)
        return frame.marks[row_.itemFlag];
    const float value = (frame.*row_.itemSlot).value;
    return row_.itemAboveZero ? value > 0 : value >= 0;
}

bool VPairingCalculator::AnchorPresent(const VMvParameter& frame) const
{
    for (VFrameSlotMember anchor : row_.anchors)
        if (anchor && (frame.*anchor).value >= 0)
            return true;
    return false;
}

// A frame carrying neither the item nor any anchor can never pair, so Put lets it go once it
// reaches the front.
bool VPairingCalculator::Released(const VMvParameter& frame) const
{
    const bool noItem = row_.itemSlot ? (frame.*row_.itemSlot).value < 0 : !frame.marks[row_.itemFlag];
    if (!noItem)
        return false;
    for (VFrameSlotMember anchor : row_.anchors)
        if (anchor && !((frame.*anchor).value < 0))
            return false;
    return true;
}

void VPairingCalculator::MoveItem(VMvParameter& from, VMvParameter& to) const
{
    if (&from == &to)
        return;
    if (row_.itemSlot)
        (from.*row_.itemSlot).SwapValues(to.*row_.itemSlot);
    else
        std::swap(from.marks[row_.itemFlag], to.marks[row_.itemFlag]);
}

// Example, magnetic-gap row with 0.5 m: a gap held at 100.0 m, then a magnetic gap arriving at
// 100.3 m. The magnetic value swaps onto the front frame and the buffer empties.
void VPairingCalculator::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckFusionFrame(frame);
    buffer_.push_back(frame);
    while (!buffer_.empty() && Released(*buffer_.front())) {
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
    if (!buffer_.empty() && ItemPresent(*buffer_.back()) && AnchorPresent(*buffer_.front())) {
        MoveItem(*buffer_.back(), *buffer_.front());
        Flush();
    }
    // The mirror case moves an item held at the front onto a newer anchor.
    if (!buffer_.empty() && ItemPresent(*buffer_.front()) && AnchorPresent(*buffer_.back())) {
        MoveItem(*buffer_.front(), *buffer_.back());
        Flush();
    }
    // A span beyond the distance, or a coordinate that is not a number, releases everything
    // unpaired.
    if (!buffer_.empty() && !Within(*buffer_.front(), *buffer_.back(), distance_))
        Flush();
}

void VPairingCalculator::Flush()
{
    while (!buffer_.empty()) {
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}

// --------------------------------------------------------- VZazorValidator

VZazorValidator::VZazorValidator(const VRideContext& context, int side) : side_(side)
{
    if (!context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // With ZAZOR_CORRUPT_DETECTION off, the stage only fills in gap values and never marks a gap
    // corrupt.
    markCorrupt_ = context.detectOptions->GetOption(L"ZAZOR_CORRUPT_DETECTION").IsYes();
}

VZazorValidator::~VZazorValidator()
{
    ReportStageUnprocessed(L"VZazorValidator", !output_.empty());
}

void VZazorValidator::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckFusionFrame(frame);
    output_.push_back(frame);
    VMvParameter& f = *frame;
    const bool left = side_ < 0;
    VFloatSlot& gap = left ? f.zazorLeft : f.zazorRight;
    const VFloatSlot& magnetic = left ? f.magZazorLeft : f.magZazorRight;
    const bool strap = f.marks[left ? VMvParameter::kButtStrapLeftFlag : VMvParameter::kButtStrapRightFlag];
    const int count = (gap.value >= 0 ? 1 : 0) + (magnetic.value > 0 ? 1 : 0) + (strap ? 1 : 0);
    // Example: magnetic gap only. The gap becomes 0, the count is 1, and with detection on the gap
    // is marked corrupt. A frame with no indication is marked too.
    if (count > 0 && !(gap.value >= 0))
        gap.value = 0;
    if (count < 2 && markCorrupt_)
        gap.corrupt = true;
}

// -------------------------------------------------------- VJointCalculator

VJointCalculator::VJointCalculator(const VJointFusionTuning& tuning) : bufferLength_(tuning.jointBufferLength) {}

// Logs, per kind, the count, the mean offset to the anchor, and the square root of variance over
// count; the classic locale keeps a dot as the decimal point.
VJointCalculator::~VJointCalculator()
{
    try {
        VLogStream(VLOG_DEBUG) << L"Фазировка стыков:";
        for (const VRunningStats& stats : offsets_) {
            const double count = static_cast<double>(stats.GetCount());
            const double mean = count > 0 ? stats.GetSum() / count : 0.0;
            const double spread = count > 0 ? std::sqrt(stats.GetVariance() / count) : 0.0;
            std::wostringstream line;
            line.imbue(std::locale::classic());
            line << stats.GetCount() << L' ' << mean << L' ' << spread;
            VLogStream(VLOG_DEBUG) << line.str();
        }
    } catch (...) {
        // The statistics are a diagnosis only; the ride's end goes on.
    }
    ReportStageUnprocessed(L"VJointCalculator", !output_.empty() || !group_.empty());
}

void VJointCalculator::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckFusionFrame(frame);
    const unsigned kinds = KindsPresent(*frame);
    // The span tested is that of frames already held. Because a kind already in groupKinds_ closes
    // the group, each kind sits on at most one frame of a group.
    if (!group_.empty()) {
        // A kind the group holds already starts the next joint.
        if (!Within(*group_.front(), *group_.back(), bufferLength_) || (groupKinds_ & kinds) != 0)
            CloseGroup();
    }
    // An open group takes any frame, but only a frame with joint data opens one; other frames pass
    // straight out.
    if (!group_.empty() || HasJointData(*frame)) {
        group_.push_back(frame);
        groupKinds_ |= kinds;
    } else {
        output_.push_back(frame);
    }
}

void VJointCalculator::Flush()
{
    CloseGroup();
}

void VJointCalculator::CloseGroup()
{
    // Only frames with joint data set the centre, and at least two are needed; otherwise the group
    // leaves untouched.
    std::size_t indicating = 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < group_.size(); ++i) {
        if (HasJointData(*group_[i])) {
            ++indicating;
            sum += group_[i]->absCoord;
        }
    }
    if (indicating >= 2) {
        const double centre = sum / static_cast<double>(indicating);
        // Example: indicating frames at 10.0, 10.2 and 10.7 m give a centre of 10.3 m, so the
        // frame at 10.2 m is the anchor. The strict comparison makes the earlier frame win a tie.
        std::size_t anchor = 0;
        for (std::size_t i = 1; i < group_.size(); ++i)
            if (std::fabs(group_[i]->absCoord - centre) < std::fabs(group_[anchor]->absCoord - centre))
                anchor = i;
        VMvParameter& target = *group_[anchor];
        for (std::size_t i = 0; i < group_.size(); ++i) {
            if (i == anchor)
                continue;
            VMvParameter& f = *group_[i];
            for (std::size_t kind = 0; kind < kKindCount; ++kind) {
                if (!KindPresent(f, kind))
                    continue;
                ExchangeKind(f, target, kind);
                // The offset is the source coordinate minus the anchor's, recorded per kind.
                offsets_[kind].Add(f.absCoord - target.absCoord);
            }
        }
    }
    while (!group_.empty()) {
        output_.push_back(std::move(group_.front()));
        group_.pop_front();
    }
    groupKinds_ = 0;
}

// --------------------------------------------------------- VJointValidator

VJointValidator::~VJointValidator()
{
    ReportStageUnprocessed(L"VJointValidator", !output_.empty());
}

void VJointValidator::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckFusionFrame(frame);
    output_.push_back(frame);
    VMvParameter& f = *frame;
    const bool indications[] = {
        f.zazorLeft.value >= 0,
        f.magZazorLeft.value > 0,
        f.marks[VMvParameter::kButtStrapLeftFlag],
        f.zazorRight.value >= 0,
        f.magZazorRight.value > 0,
        f.marks[VMvParameter::kButtStrapRightFlag],
        f.ppr.zazorLeft.value >= 0,
        f.ppr.zazorRight.value >= 0,
    };
    // With fewer than two indications all four gap slots are marked corrupt; their values stay.
    if (std::count(std::begin(indications), std::end(indications), true) < 2) {
        f.zazorLeft.corrupt = true;
        f.zazorRight.corrupt = true;
        f.ppr.zazorLeft.corrupt = true;
        f.ppr.zazorRight.corrupt = true;
    }
}
