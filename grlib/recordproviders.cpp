/*
 * Turns deviations, event inscriptions, switches and a-priori records into the x, extent, flag and
 * label values that strip elements read through VDataProvider. Each provider keeps its records and
 * computes these values on every call. Most index access goes through at(), so a bad index throws
 * std::out_of_range. The event list is filled by AddOverstep and AddEvent, ordered by Sort, and
 * then thinned between pages by MarkDrawn followed by RemoveDrawn. Switches are kept sorted as
 * they are inserted.
 */
#include "grlib/recordproviders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/oversteps/overstep.h"

// ------------------------------------------------------------- deviations

void VMVOverstepData::AddOverstep(std::shared_ptr<VBasicOverstep> overstep)
{
    // Records stay in arrival order. GetMinX and GetMaxX take the x of the first and last record
    // as the extent, so that extent is right only when deviations arrive ordered by position.
    oversteps_.push_back(std::move(overstep));
}

void VMVOverstepData::Clear()
{
    oversteps_.clear();
    // shrink_to_fit lets the deque give back its blocks after clear, so a large page's storage is
    // not kept until the next page.
    oversteps_.shrink_to_fit();
}

const VBasicOverstep& VMVOverstepData::At(uint64_t i) const
{
    // at() throws std::out_of_range past the end; the dereference needs the stored pointer to be
    // non-empty.
    return *oversteps_.at(i);
}

double VMVOverstepData::GetX(uint64_t i) const
{
    const VBasicOverstep& o = At(i);
    // Begin and end may come in either order: begin 120 and end 100 give x 100 here and size 20
    // from GetSizeX.
    return std::min(o.GetBegin(), o.GetEnd());
}

double VMVOverstepData::GetSizeX(uint64_t i) const
{
    const VBasicOverstep& o = At(i);
    return std::fabs(o.GetBegin() - o.GetEnd());
}

double VMVOverstepData::GetSizeY(uint64_t i) const
{
    const VBasicOverstep& o = At(i);
    // A nonzero degree is the height. A degree-0 deviation gets 4 only when it restricts speed,
    // otherwise 0, which the overstep element skips.
    if (o.GetDegree() != 0)
        return static_cast<double>(o.GetDegree());
    return o.RestrictsSpeed() ? 4 : 0;
}

uint64_t VMVOverstepData::GetFlags(uint64_t i) const
{
    // 1 marks an excluded deviation; the overstep element draws those as an outline only.
    return At(i).IsExcluded() ? 1 : 0;
}

std::wstring VMVOverstepData::GetLabel(uint64_t i) const
{
    return At(i).GetDebugString();
}

double VMVOverstepData::GetMinX() const
{
    // With no deviations both bounds are 0.
    return oversteps_.empty() ? 0 : GetX(0);
}

double VMVOverstepData::GetMaxX() const
{
    return oversteps_.empty() ? 0 : GetX(oversteps_.size() - 1);
}

// ------------------------------------------------------------- events

namespace {

// The deviation types whose inscription is framed on the strip.
constexpr std::array<uint32_t, 43> FramedTypes = {
    23,    24,    25,    26,    27,    28,    29,    30,    41,    42,    43,    44,    45,    53,    54,
    55,    62,    63,    64,    65,    66,    67,    68,    69,    70,    71,    72,    73,    81,    94,
    97,    99,    100,   10001, 10002, 10016, 10017, 10018, 10019, 10020, 10021, 10035, 10080};

}  // namespace

bool IsFramedOverstepType(uint32_t type)
{
    // A linear search over the 43 codes, so the table need not be kept sorted.
    return std::find(FramedTypes.begin(), FramedTypes.end(), type) != FramedTypes.end();
}

VEventInfo& VMVEventInfoData::AddEvent(double coord, const std::wstring& text1, const std::wstring& text2,
                                       uint64_t kind)
{
    VEventInfo& e = events_.emplace_back();
    e.coord = coord;
    e.text[0] = text1;
    e.text[1] = text2;
    e.kind = kind;
    return e;
}

VEventInfo& VMVEventInfoData::AddOverstep(const std::shared_ptr<VBasicOverstep>& overstep)
{
    // The pointer is dereferenced, so it must not be empty; only copies of texts and marks stay in
    // the event.
    const VBasicOverstep& o = *overstep;
    VEventInfo e;
    e.coord = o.GetExactCoord();
    e.text[0] = o.GetMetreText();
    e.text[1] = o.GetNameText();
    e.text[2] = o.GetDegreeText();
    e.text[3] = o.GetValueText();
    e.text[4] = o.GetLengthText();
    // The sixth column: the count under "ЦП-617", the points under the
    // others; nothing for an excluded deviation.
    if (!o.IsExcluded())
        e.text[5] = cp617_ ? o.GetExtraText() : o.GetPenaltyText();
    // Restriction and comment are joined with a space even when either one is empty.
    e.text[6] = o.GetRestrictionText() + L" " + o.GetCommentText();
    e.restriction = o.RestrictsSpeed();
    e.kind = 1;
    e.frame = IsFramedOverstepType(o.GetType());
    const bool excluded = o.IsExcluded();
    // Under ЦП-617, restriction, degree and the closeness tests decide bold, and exclusion alone
    // decides faded. Otherwise the display level alone decides: level 4 is bold, level 2 is faded,
    // level 3 is plain.
    if (cp617_) {
        const int64_t degree = o.GetDegree();
        // Emphasized is the record's closeness to the upper bound of its
        // degree; close to the limit is the mark of SetCloseToLimit.
        e.bold = !excluded &&
                 (e.restriction || degree == 4 || degree == 3 || o.IsCloseToUpper() || o.IsCloseToUnsafe());
        e.faded = excluded;
    } else {
        const int level = o.GetDisplayLevel();
        e.bold = level > 3;
        e.faded = level < 3;
    }
    // The event is appended. GetMinX and GetMaxX read the front and back, so they give the extent
    // only after Sort.
    return events_.emplace_back(std::move(e));
}

void VMVEventInfoData::Sort()
{
    // Being stable, the sort keeps events with equal coordinate and kind in insertion order. A
    // kind-0 mark and a kind-1 deviation both at 5.0 come out mark first.
    std::stable_sort(events_.begin(), events_.end(), [](const VEventInfo& a, const VEventInfo& b) {
        if (a.coord != b.coord)
            return a.coord < b.coord;
        return a.kind < b.kind;
    });
}

void VMVEventInfoData::MarkDrawn(uint64_t i)
{
    events_.at(i).drawn = true;
}

void VMVEventInfoData::RemoveDrawn()
{
    // Erase-remove keeps the undrawn events in their relative order.
    events_.erase(std::remove_if(events_.begin(), events_.end(), [](const VEventInfo& e) { return e.drawn; }),
                  events_.end());
}

const std::wstring& VMVEventInfoData::GetText(uint64_t i, int k) const
{
    // k is 1-based: GetText(i, 1) returns text[0], and k of 0 or 8 throws.
    if (k < 1 || k > 7)
        throw std::out_of_range("event text number");
    return events_.at(i).text[k - 1];
}

double VMVEventInfoData::GetX(uint64_t i) const
{
    // While empty, any index gives 0 unchecked; otherwise at() checks it.
    return events_.empty() ? 0 : events_.at(i).coord;
}

std::wstring VMVEventInfoData::GetLabel(uint64_t i) const
{
    const VEventInfo& e = events_.at(i);
    // For a deviation the two columns joined here are the metre text and the name.
    return e.text[0] + L" " + e.text[1];
}

double VMVEventInfoData::GetMinX() const
{
    return events_.empty() ? 0 : events_.front().coord;
}

double VMVEventInfoData::GetMaxX() const
{
    return events_.empty() ? 0 : events_.back().coord;
}

// ------------------------------------------------------------- switches

uint64_t SwitchCode(int32_t side, int32_t direction, bool pMark)
{
    uint64_t code = 0;
    // Side -1 and direction -1 give 1, side -1 and direction 1 give 2, side 1 and direction -1
    // give 3, side 1 and direction 1 give 4. Any other value of either gives 0.
    if ((side == -1 || side == 1) && (direction == -1 || direction == 1))
        code = (side == -1 ? 1 : 3) + (direction == 1 ? 1 : 0);
    // The p-mark bit lies above the 32-bit code, so the switch element reads the code from the low
    // half.
    return pMark ? code | SwitchPMarkFlag : code;
}

void VSwitchDataBase::AddSwitch(const VCorrectedSwitch& sw)
{
    const double coord = sw.GetCoord(1);
    // upper_bound places the switch after every switch with an equal part-1 coordinate, which
    // keeps switches_ sorted.
    const auto place = std::upper_bound(switches_.begin(), switches_.end(), coord,
                                        [](double c, const VCorrectedSwitch& s) { return c < s.GetCoord(1); });
    switches_.insert(place, sw);
}

uint64_t VSwitchDataBase::GetFlags(uint64_t i) const
{
    const VCorrectedSwitch& sw = switches_.at(i);
    // Side and direction are read through sideCorrection_, the mode given at construction.
    return SwitchCode(sw.GetSide(sideCorrection_), sw.GetDirection(sideCorrection_), sw.IsPMark());
}

std::wstring VSwitchDataBase::GetLabel(uint64_t i) const
{
    return switches_.at(i).num;
}

double VSwitchData::GetX(uint64_t i) const
{
    // x is the part-2 coordinate, while the order is kept by part 1.
    return switches_.at(i).GetCoord(2);
}

double VSwitchSectionsData::GetX(uint64_t i) const
{
    return switches_.at(i).GetRange(sideCorrection_).begin;
}

double VSwitchSectionsData::GetSizeX(uint64_t i) const
{
    const VInterval range = switches_.at(i).GetRange(sideCorrection_);
    // The size is end minus begin of the range taken under sideCorrection_.
    return range.end - range.begin;
}

// ------------------------------------------------------------- a-priori objects

void VAprinfoBridgeData::Load(const VAprinfo& aprinfo, double begin, double end, bool withApproaches)
{
    // Load replaces the records instead of appending to them.
    records_ = aprinfo.SelectBridges(begin, end, withApproaches);
}

void VAprinfoTunnelData::Load(const VAprinfo& aprinfo, double begin, double end, bool withApproaches)
{
    records_ = aprinfo.SelectTunnels(begin, end, withApproaches);
}

void VAprinfoCrossingData::Load(const VAprinfo& aprinfo, double begin, double end)
{
    records_ = aprinfo.GetCrossings(begin, end);
}

double VAprinfoCrossingData::GetSizeX(uint64_t i) const
{
    // at() is called only for its bounds check, so a bad index throws like in the other getters;
    // every crossing gets the fixed width 10.
    records_.at(i);
    return 10;
}

void VAprinfoChamferedJointData::Load(const VAprinfo& aprinfo, double begin, double end)
{
    records_ = aprinfo.SelectChamJoints(begin, end);
}

std::wstring VAprinfoChamferedJointData::GetLabel(uint64_t i) const
{
    // The same bounds check; every joint carries the same label.
    records_.at(i);
    return L"ур.п";
}
