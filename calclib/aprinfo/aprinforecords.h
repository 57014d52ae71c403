#pragma once

// The a-priori (passport) records of a way. Every record has two stored
// forms: a binary form (type code, then the fields, little-endian, no gaps)
// inside a data block at a running position, and a keyed form (one value per
// field under "prefix.index.field" in a data tree).

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"

class VDataBlock;
class VDataTree;

// Type codes of the record family and the item tags inside a block.
namespace VAprinfoSignature {
constexpr uint32_t BasicRecord = 0xABECBD01;
constexpr uint32_t ObjectRecord = 0xABECBD02;
constexpr uint32_t IndexRecord = 0xABECBD03;
constexpr uint32_t IndexDescrRecord = 0xABECBD04;
constexpr uint32_t ObjectDescrRecord = 0xABECBD05;
constexpr uint32_t RailRecord = 0xABECBD06;
constexpr uint32_t KmRecordOld = 0xABECBD07;
constexpr uint32_t SpeedRecord = 0xABECBD08;
constexpr uint32_t DistRecord = 0xABECBD09;
constexpr uint32_t DivisionRecord = 0xABECBD0A;
constexpr uint32_t WobRecord = 0xABECBD0B;
constexpr uint32_t PntRecord = 0xABECBD0C;
constexpr uint32_t SwitchRecordOld = 0xABECBD0D;
constexpr uint32_t BaseCurve = 0xABECBD0E;
constexpr uint32_t PlanCurve = 0xABECBD0F;
constexpr uint32_t LevelCurve = 0xABECBD10;
constexpr uint32_t ZLRecord = 0xABECBD11;
constexpr uint32_t WidthRecord = 0xABECBD12;
constexpr uint32_t CheckSectionRecord = 0xABECBD13;
constexpr uint32_t RepairRecord = 0xABECBD14;
constexpr uint32_t TestrunRecord = 0xABECBD15;
constexpr uint32_t TrafficRecord = 0xABECBD16;
constexpr uint32_t TempSpeedRecord = 0xABECBD17;
constexpr uint32_t PkRecord = 0xABECBD18;
constexpr uint32_t KmRecord = 0xABECBD19;
constexpr uint32_t SwitchRecord = 0xABECBD20;
constexpr uint32_t LineClassRecord = 0xABECBD21;
constexpr uint32_t ControlAreaRecord = 0xABECBD22;
constexpr uint32_t BasicLabel = 0xABECFC01;
constexpr uint32_t WobLabel = 0xABECFC02;
constexpr uint32_t CrvLabel = 0xABECFC03;
constexpr uint32_t ProfLabel = 0xABECFC04;
constexpr uint32_t Crossing = 0xABECFC05;
constexpr uint32_t RFID = 0xABECFC06;
constexpr uint32_t GNSSLabel = 0xABECFC07;
constexpr uint32_t PlanRadius = 0xABECE701;
constexpr uint32_t LevelRadius = 0xABECE702;
constexpr uint32_t NestedListTag = 0xABECAE03;
}  // namespace VAprinfoSignature

// Reads one uint32 at the running position; false when the payload ends first.
bool ReadBlockU32(VDataBlock& block, uint32_t& value, uint64_t& position);

class VAprinfoObjectBasis {
public:
    uint32_t signature = 0;

    VAprinfoObjectBasis() = default;
    VAprinfoObjectBasis(const VAprinfoObjectBasis&) = default;
    VAprinfoObjectBasis(VAprinfoObjectBasis&&) = default;
    VAprinfoObjectBasis& operator=(const VAprinfoObjectBasis&) = default;
    VAprinfoObjectBasis& operator=(VAprinfoObjectBasis&&) = default;
    virtual ~VAprinfoObjectBasis() = default;

    virtual uint32_t GetSignature() const = 0;
    virtual bool CheckSignature() const { return signature == GetSignature(); }
    virtual uint64_t GetSize() const { return 4; }
    virtual bool Save(VDataBlock& block, uint64_t& position) const;
    virtual bool Load(VDataBlock& block, uint64_t& position);
    virtual bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const;
    virtual bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index);
};

class VAprinfoBasicRecord : public VAprinfoObjectBasis {
public:
    double base = 0.0;
    double end = 0.0;

    uint32_t GetSignature() const override { return VAprinfoSignature::BasicRecord; }
    uint64_t GetSize() const override { return 20; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
    virtual bool IsValid() const { return true; }

    // Ordered by base, then end.
    bool operator<(const VAprinfoBasicRecord& other) const
    {
        return other.base > base || (other.base == base && other.end > end);
    }
};

class VAprinfoBasicLabel : public VAprinfoObjectBasis {
public:
    double coord = 0.0;

    uint32_t GetSignature() const override { return VAprinfoSignature::BasicLabel; }
    uint64_t GetSize() const override { return 12; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
    virtual bool IsValid() const { return true; }
};

class VAprinfoObjectRecord : public VAprinfoBasicRecord {
public:
    bool isThere = false;

    uint32_t GetSignature() const override { return VAprinfoSignature::ObjectRecord; }
    uint64_t GetSize() const override { return 21; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
    bool IsValid() const override { return isThere; }
};

class VAprinfoIndexRecord : public VAprinfoBasicRecord {
public:
    int32_t value = 0;

    uint32_t GetSignature() const override { return VAprinfoSignature::IndexRecord; }
    uint64_t GetSize() const override { return 24; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
    bool IsValid() const override { return value == 1; }
};

class VAprinfoIndexDescrRecord : public VAprinfoIndexRecord {
public:
    std::wstring descr;

    uint32_t GetSignature() const override { return VAprinfoSignature::IndexDescrRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoObjectDescrRecord : public VAprinfoObjectRecord {
public:
    std::wstring descr;

    uint32_t GetSignature() const override { return VAprinfoSignature::ObjectDescrRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

// ---------------------------------------------------------------- kilometres

// A railway coordinate range (record size 20).
struct VWayRange {
    int32_t recSize = 20;
    VWayCoord begin{};
    VWayCoord end{};
};

// A plain description of one picket for graphs and statistics.
struct VPkInfo {
    int32_t recSize = 0;
    int32_t km = 0;
    int32_t pk = 0;
    float len = 0.0f;
    VWayRange wayRange{};
    double absBegin = 0.0;
    double absEnd = 0.0;
};

class VAprinfoKmRecord;

class VAprinfoPkRecord : public VAprinfoBasicRecord {
public:
    int32_t km = 0;
    int32_t pk = 0;
    float len = 0.0f;
    float start_m = 0.0f;  // set by BuildPickets; in neither stored form

    uint32_t GetSignature() const override { return VAprinfoSignature::PkRecord; }
    uint64_t GetSize() const override { return 32; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    VPkInfo GetPkInfo(const VAprinfoKmRecord& kmRecord) const;
};

class VAprinfoKmRecord : public VAprinfoBasicRecord {
public:
    int32_t km = 0;
    float len = 0.0f;
    float start_m = 0.0f;
    std::vector<VAprinfoPkRecord> pk;

    uint32_t GetSignature() const override { return VAprinfoSignature::KmRecord; }
    bool CheckSignature() const override
    {
        return signature == VAprinfoSignature::KmRecord || signature == VAprinfoSignature::KmRecordOld;
    }
    uint64_t GetSize() const override { return 32; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    void BuildPickets();
    double GetAbsCoord(float m, bool allowOutside) const;
    VWayCoord GetRealCoord(double x) const;
    bool IsRegular() const;
    std::vector<VPkInfo> GetPkInfos() const;
};

// ------------------------------------------------ administration and lines

class VAprinfoDistRecord : public VAprinfoBasicRecord {
public:
    std::wstring pchCode;
    int32_t nodCode = 0;
    int32_t roadCode = 0;
    std::wstring pchName;
    std::wstring nodName;
    std::wstring roadName;
    std::wstring ekasuiVer;
    std::wstring distType = L"ПЧ";

    uint32_t GetSignature() const override { return VAprinfoSignature::DistRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    // distType-pchCode, e.g. "ПЧ-12".
    std::wstring GetText() const;
};

class VAprinfoDivisionRecord : public VAprinfoObjectRecord {
public:
    std::wstring distType;
    std::wstring pchCode;
    std::wstring pchName;
    std::wstring pchFio;
    std::wstring pchuCode;
    std::wstring pchuFio;
    std::wstring pdCode;
    std::wstring pdFio;
    std::wstring pdbCode;
    std::wstring pdbFio;

    uint32_t GetSignature() const override { return VAprinfoSignature::DivisionRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    std::wstring GetPchText() const;
    std::wstring GetSectionText(const std::wstring& separator) const;
    bool IsEmpty() const;
};

class VAprinfoPntRecord : public VAprinfoObjectRecord {
public:
    std::wstring name;
    std::wstring nameReverse;
    double axis = 0.0;
    int32_t code = 0;

    uint32_t GetSignature() const override { return VAprinfoSignature::PntRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoTrafficRecord : public VAprinfoBasicRecord {
public:
    double traffic = 0.0;

    uint32_t GetSignature() const override { return VAprinfoSignature::TrafficRecord; }
    uint64_t GetSize() const override { return 28; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoLineClassRecord : public VAprinfoBasicRecord {
public:
    int32_t value_line_class = 0;
    int32_t value_line_spec = 0;
    std::wstring descr_line_class;
    std::wstring descr_line_spec;
    std::wstring descr_line_spec_short;

    uint32_t GetSignature() const override { return VAprinfoSignature::LineClassRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

// ------------------------------------------------------------------ curves

class VAprinfoCrvLabel : public VAprinfoBasicLabel {
public:
    float value = 0.0f;

    uint32_t GetSignature() const override { return VAprinfoSignature::CrvLabel; }
    uint64_t GetSize() const override { return 16; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

// A profile mark has the shape of a curve mark with its own code.
class VAprinfoProfLabel : public VAprinfoCrvLabel {
public:
    uint32_t GetSignature() const override { return VAprinfoSignature::ProfLabel; }
};

class VAprinfoPlanRadius : public VAprinfoObjectBasis {
public:
    double radius = 0.0;
    double width = 1520.0;
    double wear = 0.0;
    double latStart = 0.0;
    double latEnd = 0.0;
    double longStart = 0.0;
    double longEnd = 0.0;

    uint32_t GetSignature() const override { return VAprinfoSignature::PlanRadius; }
    uint64_t GetSize() const override { return 60; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoLevelRadius : public VAprinfoObjectBasis {
public:
    double level = 0.0;

    uint32_t GetSignature() const override { return VAprinfoSignature::LevelRadius; }
    uint64_t GetSize() const override { return 12; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoBaseCurve : public VAprinfoObjectRecord {
public:
    int64_t id = -1;
    std::vector<VAprinfoCrvLabel> labels;

    uint32_t GetSignature() const override { return VAprinfoSignature::BaseCurve; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    // Empty when the marks are well formed, else the fault.
    std::wstring CheckLabels() const;
};

class VAprinfoPlanCurve : public VAprinfoBaseCurve {
public:
    int32_t orientation = 0;
    double latStart = 0.0;
    double latEnd = 0.0;
    double longStart = 0.0;
    double longEnd = 0.0;
    double angle = 0.0;
    std::vector<VAprinfoPlanRadius> radius;

    uint32_t GetSignature() const override { return VAprinfoSignature::PlanCurve; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    // Turning angle in degrees: the passport's when given, else from the marks.
    double GetAngle() const;
    void Clear();
};

class VAprinfoLevelCurve : public VAprinfoBaseCurve {
public:
    std::vector<VAprinfoLevelRadius> radius;

    uint32_t GetSignature() const override { return VAprinfoSignature::LevelCurve; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    void Clear();
};

// ------------------------------------------ zero lines, norms, welded rails

class VAprinfoZLRecord : public VAprinfoBasicRecord {
public:
    int32_t zlType = 0;
    double value_base = 0.0;
    double value_end = 0.0;

    uint32_t GetSignature() const override { return VAprinfoSignature::ZLRecord; }
    uint64_t GetSize() const override { return 40; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    void ClassifyType(bool forPlan);
    // The part of (value_end - value_base) reached at x, measured from base
    // (fromBase) or from end.
    double Interpolate(double x, bool fromBase) const;
};

class VAprinfoWidthRecord : public VAprinfoBasicRecord {
public:
    int32_t zlType = 0;
    float Radius = 0.0f;
    float width_begin = 0.0f;
    float width_end = 0.0f;
    float wear_begin = 0.0f;
    float wear_end = 0.0f;

    uint32_t GetSignature() const override { return VAprinfoSignature::WidthRecord; }
    uint64_t GetSize() const override { return 44; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoWobLabel : public VAprinfoBasicLabel {
public:
    int32_t fixTemp = 0;
    int32_t minTemp = 0;
    int32_t maxTemp = 0;
    int32_t startShift = 0;

    uint32_t GetSignature() const override { return VAprinfoSignature::WobLabel; }
    uint64_t GetSize() const override { return 28; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoWobRecord : public VAprinfoObjectRecord {
public:
    std::wstring num;
    std::vector<VAprinfoWobLabel> labels;

    uint32_t GetSignature() const override { return VAprinfoSignature::WobRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

// ------------------------------------ speeds, restrictions, works, sections

class VAprinfoSpeedRecord : public VAprinfoBasicRecord {
public:
    VSpeeds spd;

    uint32_t GetSignature() const override { return VAprinfoSignature::SpeedRecord; }
    uint64_t GetSize() const override { return 64; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoTempSpeedRecord : public VAprinfoSpeedRecord {
public:
    int32_t reason_id = 0;
    std::wstring reason_full = L"Не определён";
    std::wstring reason_short = L"НО";
    VTime time_start = VTime::Zero();
    VTime time_end = VTime::Zero();

    uint32_t GetSignature() const override { return VAprinfoSignature::TempSpeedRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

};

class VAprinfoTestrunRecord : public VAprinfoObjectRecord {
public:
    int32_t machine = 0;
    VTime date_start = VTime::Zero();
    VTime date_end = VTime::Zero();
    VSpeeds spd;

    uint32_t GetSignature() const override { return VAprinfoSignature::TestrunRecord; }
    uint64_t GetSize() const override { return 109; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    std::wstring GetMachineText() const;
};

// Text of the track machines of a test run: 1 "ВПО" ... 4 "ВПО + ВПР + ДСП".
std::wstring GetTestrunMachineText(int code);

class VAprinfoRepairRecord : public VAprinfoObjectRecord {
public:
    VTime start_date = VTime::Zero();
    VTime end_date = VTime::Zero();
    int32_t type_id = 0;
    std::wstring type_descr;

    uint32_t GetSignature() const override { return VAprinfoSignature::RepairRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoControlAreaRecord : public VAprinfoObjectRecord {
public:
    float mo = 0.0f;
    float sko = 0.0f;

    uint32_t GetSignature() const override { return VAprinfoSignature::ControlAreaRecord; }
    uint64_t GetSize() const override { return 29; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoCheckSectionRecord : public VAprinfoObjectRecord {
public:
    float mo_width = 0.0f;
    float sko_width = 0.0f;
    float mo_level = 0.0f;
    float sko_level = 0.0f;

    uint32_t GetSignature() const override { return VAprinfoSignature::CheckSectionRecord; }
    uint64_t GetSize() const override { return 37; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

// -------------------------------- switches, crossings, marks, rails, sleepers

// Length in metres of part 1 (front), 2 (point to frog) or 3 (rear) of a
// switch with the given cross mark; any other part gives the sum.
double GetSwitchMarkLength(const std::wstring& crossMark, unsigned part);

class VAprinfoSwitchRecord : public VAprinfoObjectRecord {
public:
    int32_t dir = 0;
    int32_t side = 0;
    double o = 0.0;
    double x = 0.0;
    std::wstring num;
    std::wstring cross_mark;
    uint32_t uid = 0xFFFFFFFFu;
    double frontEnd = 0.0;
    double rearEnd = 0.0;

    VAprinfoSwitchRecord() = default;
    // A present switch with its extent computed from the point, the direction
    // and the cross mark.
    VAprinfoSwitchRecord(int32_t dir_, int32_t side_, double o_, const std::wstring& num_,
                         const std::wstring& crossMark, uint32_t uid_);

    uint32_t GetSignature() const override { return VAprinfoSignature::SwitchRecord; }
    bool CheckSignature() const override
    {
        return signature == VAprinfoSignature::SwitchRecord || signature == VAprinfoSignature::SwitchRecordOld;
    }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

private:
    void ComputeExtent(bool keepXWithoutDirection);
};

class VAprinfoCrossing : public VAprinfoBasicLabel {
public:
    std::wstring name;
    int32_t side = 0;
    double len = 20.0;

    uint32_t GetSignature() const override { return VAprinfoSignature::Crossing; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoRFID : public VAprinfoBasicLabel {
public:
    std::wstring name;

    uint32_t GetSignature() const override { return VAprinfoSignature::RFID; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

class VAprinfoGNSSLabel : public VAprinfoBasicLabel {
public:
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;

    uint32_t GetSignature() const override { return VAprinfoSignature::GNSSLabel; }
    uint64_t GetSize() const override { return 36; }
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    // v rounded to the nearest whole minute (1/60); a tie takes the lower.
    static double RoundToMinute(double v);
};

class VAprinfoRailRecord : public VAprinfoIndexDescrRecord {
public:
    int32_t head = 0;

    uint32_t GetSignature() const override { return VAprinfoSignature::RailRecord; }
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

// Sleeper category; the binary form is the index record's (value_original
// lives in the keyed form only).
class VAprinfoSpalaRecord : public VAprinfoIndexRecord {
public:
    int32_t value_original = 0;

    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
    bool IsValid() const override { return true; }
};

class VAprinfoChamJointRecord : public VAprinfoIndexRecord {
public:
    // 1 "Уравн.стык", 2 "Уравн.прибор", 3 "Не указано", else empty.
    std::wstring GetTypeText() const;
};

// Predicates of record selections.
bool IsValueSet(const VAprinfoIndexRecord& record);
bool IsStructureOrApproach(const VAprinfoIndexRecord& record);
bool HasPositiveLength(const VAprinfoKmRecord& record);
bool HasPassOrFreightSpeed(const VAprinfoTempSpeedRecord& record);
