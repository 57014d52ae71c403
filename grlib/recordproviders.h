#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/situation/correctedswitch.h"
#include "grlib/dataprovider.h"

class VAprinfo;
class VBasicOverstep;

// Providers of the strip pages: each keeps the records themselves and
// computes x, extents, flags and labels from a record when asked. The sheets
// fill them page by page and empty them before the next page.

// Deviations as bars: x the smaller end, size x the span, size y the degree
// (4 for a degree-0 deviation that restricts the speed), flags 1 when the
// deviation is excluded from the assessment.
class VMVOverstepData : public VDataProvider {
public:
    void AddOverstep(std::shared_ptr<VBasicOverstep> overstep);
    void Clear();

    uint64_t GetCount() const override { return oversteps_.size(); }
    double GetX(uint64_t i) const override;
    double GetY(uint64_t) const override { return 0; }
    double GetSizeX(uint64_t i) const override;
    double GetSizeY(uint64_t i) const override;
    uint64_t GetFlags(uint64_t i) const override;
    std::wstring GetLabel(uint64_t i) const override;
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    const VBasicOverstep& At(uint64_t i) const;

    std::deque<std::shared_ptr<VBasicOverstep>> oversteps_;
};

// One inscription of the event columns.
struct VEventInfo {
    double coord = 0;
    // The seven columns of the inscription, text[0] being the first.
    std::wstring text[7];
    bool restriction = false;
    uint64_t kind = 0;
    bool drawn = false;
    bool frame = true;
    bool bold = false;
    bool faded = false;
};

// Whether the event of a deviation of this type code gets a frame.
bool IsFramedOverstepType(uint32_t type);

// The events of a strip: deviations turned into inscriptions and the
// sheets' own marks. The instruction the deviations are judged by is given
// when the provider is made (the ride's), never looked up while drawing.
class VMVEventInfoData : public VDataProvider {
public:
    explicit VMVEventInfoData(bool instructionCP617) : cp617_(instructionCP617) {}

    VEventInfo& AddEvent(double coord, const std::wstring& text1, const std::wstring& text2, uint64_t kind);
    // The event keeps copies of the deviation's texts, not the deviation.
    VEventInfo& AddOverstep(const std::shared_ptr<VBasicOverstep>& overstep);
    // By coordinate, then by kind; stable.
    void Sort();
    void MarkDrawn(uint64_t i);
    // Keeps the events not drawn, in their order: they go on the next page.
    void RemoveDrawn();
    void Clear() { events_.clear(); }

    // k from 1 to 7.
    const std::wstring& GetText(uint64_t i, int k) const;
    bool HasFrame(uint64_t i) const { return events_.at(i).frame; }
    bool IsBold(uint64_t i) const { return events_.at(i).bold; }
    bool IsFaded(uint64_t i) const { return events_.at(i).faded; }
    bool IsDrawn(uint64_t i) const { return events_.at(i).drawn; }
    const VEventInfo& GetEvent(uint64_t i) const { return events_.at(i); }

    uint64_t GetCount() const override { return events_.size(); }
    // 0 for any index while empty.
    double GetX(uint64_t i) const override;
    double GetY(uint64_t) const override { return 0; }
    uint64_t GetFlags(uint64_t i) const override { return events_.at(i).kind; }
    std::wstring GetLabel(uint64_t i) const override;
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    bool cp617_;
    std::deque<VEventInfo> events_;
};

// The code a switch is drawn by: 1 to 4 from side and direction (0 for any
// other value) in the low 32 bits, bit 32 for the "п" crossing marks.
uint64_t SwitchCode(int32_t side, int32_t direction, bool pMark);
constexpr uint64_t SwitchPMarkFlag = uint64_t(1) << 32;

// Switches ordered by the coordinate of their point (part 1). The side
// correction mode is the ride's, given when the provider is made.
class VSwitchDataBase : public VXOrderedDataProvider {
public:
    explicit VSwitchDataBase(int sideCorrection) : sideCorrection_(sideCorrection) {}

    // Each switch goes to its place by its part-1 coordinate, after those at
    // the same place, whatever order they arrive in.
    void AddSwitch(const VCorrectedSwitch& sw);
    void Clear() { switches_.clear(); }

    uint64_t GetCount() const override { return switches_.size(); }
    double GetY(uint64_t) const override { return 0; }
    uint64_t GetFlags(uint64_t i) const override;
    std::wstring GetLabel(uint64_t i) const override;
    const VCorrectedSwitch& GetSwitch(uint64_t i) const { return switches_.at(i); }

protected:
    int sideCorrection_;
    std::deque<VCorrectedSwitch> switches_;
};

// A switch as its frog: x the coordinate of part 2.
class VSwitchData : public VSwitchDataBase {
public:
    explicit VSwitchData(int sideCorrection = 0) : VSwitchDataBase(sideCorrection) {}
    double GetX(uint64_t i) const override;
};

// A switch as its section: x its begin, size x its length.
class VSwitchSectionsData : public VSwitchDataBase {
public:
    explicit VSwitchSectionsData(int sideCorrection = 0) : VSwitchDataBase(sideCorrection) {}
    double GetX(uint64_t i) const override;
    double GetSizeX(uint64_t i) const override;
};

// A-priori objects of the page's range, x the begin.
template <class Record>
class VAprinfoRecordData : public VXOrderedDataProvider {
public:
    void Clear() { records_.clear(); }
    uint64_t GetCount() const override { return records_.size(); }
    double GetX(uint64_t i) const override { return records_.at(i).base; }
    double GetY(uint64_t) const override { return 0; }
    double GetSizeX(uint64_t i) const override { return records_.at(i).end - records_.at(i).base; }
    double GetMinX() const override { return records_.empty() ? 0 : GetX(0); }
    double GetMaxX() const override { return records_.empty() ? 0 : GetX(records_.size() - 1); }
    const Record& GetRecord(uint64_t i) const { return records_.at(i); }

protected:
    std::vector<Record> records_;
};

// Bridges over [begin, end]: with the approaches (kind 1 or 2) when
// withApproaches, else the bridges themselves (kind 1).
class VAprinfoBridgeData : public VAprinfoRecordData<VAprinfoIndexRecord> {
public:
    void Load(const VAprinfo& aprinfo, double begin, double end, bool withApproaches);
};

class VAprinfoTunnelData : public VAprinfoRecordData<VAprinfoIndexRecord> {
public:
    void Load(const VAprinfo& aprinfo, double begin, double end, bool withApproaches);
};

// Level crossings at [begin, end], each drawn 10 m wide.
class VAprinfoCrossingData : public VXOrderedDataProvider {
public:
    void Load(const VAprinfo& aprinfo, double begin, double end);
    void Clear() { records_.clear(); }
    uint64_t GetCount() const override { return records_.size(); }
    double GetX(uint64_t i) const override { return records_.at(i).coord; }
    double GetY(uint64_t) const override { return 0; }
    double GetSizeX(uint64_t i) const override;
    double GetMinX() const override { return records_.empty() ? 0 : GetX(0); }
    double GetMaxX() const override { return records_.empty() ? 0 : GetX(records_.size() - 1); }

private:
    std::vector<VAprinfoCrossing> records_;
};

// Chamfered joints with a value set, each labelled "ур.п".
class VAprinfoChamferedJointData : public VAprinfoRecordData<VAprinfoChamJointRecord> {
public:
    void Load(const VAprinfo& aprinfo, double begin, double end);
    std::wstring GetLabel(uint64_t i) const override;
};
