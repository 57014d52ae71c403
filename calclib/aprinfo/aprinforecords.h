/*
 * Declares the record classes of the a-priori data, each with a type code and one list of its own
 * fields from which both stored forms are built. A class derives from VAprinfoFields<Itself,
 * Parent>, whose size, binary and keyed members walk the parent's fields first and then the
 * class's own WalkFields. The stored order of a record is therefore the chain of field lists from
 * VAprinfoObjectBasis downwards. Interval records descend from VAprinfoBasicRecord (base, end) and
 * point records from VAprinfoBasicLabel (coord), and VAprinfoParameter keeps lists of both by
 * value. On load the type code read is kept in signature and tested by CheckSignature, which the
 * km and switch records widen to accept an older code as well, and their AbsentWhen fields depend
 * on that code.
 */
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
#include "calclib/aprinfo/recordform.h"

// Block and tree appear here only in references and pointers of signatures, so declaring them is
// enough and this header does not pull in their definitions.
class VDataBlock;
class VDataTree;

// Type codes of the record family and the item tags inside a block.
namespace VAprinfoSignature {
// Apart from KmRecordOld, SwitchRecordOld and NestedListTag, each constant is the code that
// exactly one class's GetSignature returns; the two old codes belong to no class and are accepted
// only through the CheckSignature overrides of VAprinfoKmRecord and VAprinfoSwitchRecord.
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
bool ReadBlockU32(const VDataBlock& block, uint32_t& value, uint64_t& position);

// The abstract root of every record: it holds the type code and the virtual size, binary and keyed
// members that VAprinfoFields overrides for each class.
class VAprinfoObjectBasis {
public:
    // A default-constructed record holds 0 here, which matches no GetSignature in this header, so
    // the base CheckSignature answers false until a load fills the code in.
    uint32_t signature = 0;

    // A user-declared virtual destructor would stop the compiler from generating the move members,
    // so all five are defaulted explicitly; records stay movable as well as copyable while lists
    // hold them by value.
    VAprinfoObjectBasis() = default;
    VAprinfoObjectBasis(const VAprinfoObjectBasis&) = default;
    VAprinfoObjectBasis(VAprinfoObjectBasis&&) = default;
    VAprinfoObjectBasis& operator=(const VAprinfoObjectBasis&) = default;
    VAprinfoObjectBasis& operator=(VAprinfoObjectBasis&&) = default;
    virtual ~VAprinfoObjectBasis() = default;

    // Pure, so only classes that name a code can be built; VAprinfoSpalaRecord and
    // VAprinfoChamJointRecord name none and inherit the index record's.
    virtual uint32_t GetSignature() const = 0;
    // The base test is exact equality; the km and switch records override it to accept a second
    // code.
    virtual bool CheckSignature() const { return signature == GetSignature(); }
    // Four bytes: the uint32 type code that opens every binary form; VAprinfoFields adds the field
    // sizes on top of this.
    virtual uint64_t GetSize() const { return 4; }
    // Binary save and load work at a running byte position that the caller carries from record to
    // record through one block; the keyed pair takes the record's number in its list as index.
    virtual bool Save(VDataBlock& block, uint64_t& position) const;
    virtual bool Load(const VDataBlock& block, uint64_t& position);
    virtual bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const;
    virtual bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index);
};

// The stored forms of a record class from its one field list. Derived lists
// its own fields once, in stored order, in a static template
// WalkFields(record, visit) (see recordio.h); every form first handles the
// base's fields, then these. Defined in recordio.h and instantiated for each
// record class in the source that holds it.
template <class Derived, class Base>
class VAprinfoFields : public Base {
public:
    uint64_t GetSize() const override;
    bool Save(VDataBlock& block, uint64_t& position) const override;
    bool Load(const VDataBlock& block, uint64_t& position) override;
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const override;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;
};

// Root of the interval records; lookups in VAprinfoParameter count base as inside the record and
// end as outside it.
class VAprinfoBasicRecord : public VAprinfoFields<VAprinfoBasicRecord, VAprinfoObjectBasis> {
public:
    double base = 0.0;
    double end = 0.0;

    // The auto parameters make this a template, so one list serves a const record when saving and
    // a mutable one when loading; && stops the walk at the first visit that returns false, and
    // later fields are not visited.
    static bool WalkFields(auto& r, auto& visit) { return visit(r.base, L"base") && visit(r.end, L"end"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::BasicRecord; }
    // The base answer is true; object records narrow it to isThere and index records to value ==
    // 1.
    virtual bool IsValid() const { return true; }

    // Ordered by base, then end.
    bool operator<(const VAprinfoBasicRecord& other) const
    {
        // The same order as the lambda of SortByCoord: [10, 20) sorts before [10, 30), and two
        // records with equal base and end compare false both ways.
        return other.base > base || (other.base == base && other.end > end);
    }
};

// Root of the point records; the label form of VAprinfoParameter::Select includes coord at both
// ends of its range.
class VAprinfoBasicLabel : public VAprinfoFields<VAprinfoBasicLabel, VAprinfoObjectBasis> {
public:
    double coord = 0.0;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.coord, L"coord"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::BasicLabel; }
    virtual bool IsValid() const { return true; }
};

class VAprinfoObjectRecord : public VAprinfoFields<VAprinfoObjectRecord, VAprinfoBasicRecord> {
public:
    bool isThere = false;

    // Walked after the base's fields, so the binary form is code, base, end, isThere.
    static bool WalkFields(auto& r, auto& visit) { return visit(r.isThere, L"isThere"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::ObjectRecord; }
    bool IsValid() const override { return isThere; }
};

class VAprinfoIndexRecord : public VAprinfoFields<VAprinfoIndexRecord, VAprinfoBasicRecord> {
public:
    // RebuildZones writes 1 for structure, 2 for approach and 0 for open line here; the step
    // functions read the same field as the norm of a stretch.
    int32_t value = 0;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.value, L"value"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::IndexRecord; }
    // Only 1 is valid, so in a zone list built by RebuildZones the structures are valid and the
    // approaches and open line are not.
    bool IsValid() const override { return value == 1; }
};

// The walk chain gives base, end, value, descr; VAprinfoRailRecord builds on this and appends head
// after descr.
class VAprinfoIndexDescrRecord : public VAprinfoFields<VAprinfoIndexDescrRecord, VAprinfoIndexRecord> {
public:
    std::wstring descr;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.descr, L"descr"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::IndexDescrRecord; }
};

class VAprinfoObjectDescrRecord : public VAprinfoFields<VAprinfoObjectDescrRecord, VAprinfoObjectRecord> {
public:
    std::wstring descr;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.descr, L"descr"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::ObjectDescrRecord; }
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

// Declared ahead so that the picket can take its km record by reference before the km class is
// defined.
class VAprinfoKmRecord;

class VAprinfoPkRecord : public VAprinfoFields<VAprinfoPkRecord, VAprinfoBasicRecord> {
public:
    int32_t km = 0;
    int32_t pk = 0;
    float len = 0.0f;
    float start_m = 0.0f;  // set by BuildPickets; in neither stored form

    // Only km, pk and len are walked, which keeps start_m out of both forms.
    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.km, L"km") && visit(r.pk, L"pk") && visit(r.len, L"len");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::PkRecord; }

    VPkInfo GetPkInfo(const VAprinfoKmRecord& kmRecord) const;
};

class VAprinfoKmRecord : public VAprinfoFields<VAprinfoKmRecord, VAprinfoBasicRecord> {
public:
    int32_t km = 0;
    float len = 0.0f;
    float start_m = 0.0f;
    // Marked KeyedOnly, so the pickets are written to the keyed form alone and the binary form of
    // a km record carries none of them.
    std::vector<VAprinfoPkRecord> pk;

    static bool WalkFields(auto& r, auto& visit)
    {
        // The condition reads signature, which comes first in the binary form, so when start_m is
        // visited the choice rests on which of the two km codes the record being read carries,
        // with 0.0f as the value tied to the old code.
        return visit(r.km, L"km") && visit(r.len, L"len") &&
               visit(record_io::AbsentWhen(r.start_m, r.signature == VAprinfoSignature::KmRecordOld, 0.0f), L"start_m") &&
               visit(r.pk, L"pk", record_io::KeyedOnly);
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::KmRecord; }
    // GetSignature names only the new code, but a loaded record passes with either, so km blocks
    // in both the old and the new code are accepted.
    bool CheckSignature() const override
    {
        return signature == VAprinfoSignature::KmRecord || signature == VAprinfoSignature::KmRecordOld;
    }
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

    void BuildPickets();
    double GetAbsCoord(float m, bool allowOutside) const;
    VWayCoord GetRealCoord(double x) const;
    bool IsRegular() const;
    std::vector<VPkInfo> GetPkInfos() const;
};

// ------------------------------------------------ administration and lines

class VAprinfoDistRecord : public VAprinfoFields<VAprinfoDistRecord, VAprinfoBasicRecord> {
public:
    std::wstring pchCode;
    int32_t nodCode = 0;
    int32_t roadCode = 0;
    std::wstring pchName;
    std::wstring nodName;
    std::wstring roadName;
    std::wstring ekasuiVer;
    // The same text as the keyedDefault given for distType in WalkFields below.
    std::wstring distType = L"ПЧ";

    // The binary form interleaves codes and texts; the keyed form follows the
    // declared order.
    static constexpr int kPackedSlots = 6;
    // The PackedAt slots put the binary order as pchCode, pchName, nodCode, nodName, roadCode,
    // roadName, each code followed by its name; slots 0 to 5 make six, hence kPackedSlots.
    // distType carries packed = false and ekasuiVer is KeyedOnly, unlike those six.
    static bool WalkFields(auto& r, auto& visit)
    {
        using record_io::PackedAt;
        return visit(r.pchCode, L"pchCode", PackedAt(0)) && visit(r.nodCode, L"nodCode", PackedAt(2)) &&
               visit(r.roadCode, L"roadCode", PackedAt(4)) && visit(r.pchName, L"pchName", PackedAt(1)) &&
               visit(r.nodName, L"nodName", PackedAt(3)) && visit(r.roadName, L"roadName", PackedAt(5)) &&
               visit(r.distType, L"distType", record_io::Form{.packed = false, .keyedDefault = L"ПЧ"}) &&
               visit(r.ekasuiVer, L"ekasuiVer", record_io::KeyedOnly);
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::DistRecord; }

    // distType-pchCode, e.g. "ПЧ-12".
    std::wstring GetText() const;
};

class VAprinfoDivisionRecord : public VAprinfoFields<VAprinfoDivisionRecord, VAprinfoObjectRecord> {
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

    static bool WalkFields(auto& r, auto& visit)
    {
        // distType is declared first but visited fourth, after pchFio; the walk, not the
        // declaration, fixes the stored order.
        return visit(r.pchCode, L"pchCode") && visit(r.pchName, L"pchName") && visit(r.pchFio, L"pchFio") &&
               visit(r.distType, L"distType", record_io::Form{.packed = false, .keyedDefault = L"ПЧ"}) &&
               visit(r.pchuCode, L"pchuCode") && visit(r.pchuFio, L"pchuFio") && visit(r.pdCode, L"pdCode") &&
               visit(r.pdFio, L"pdFio") && visit(r.pdbCode, L"pdbCode") && visit(r.pdbFio, L"pdbFio");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::DivisionRecord; }

    std::wstring GetPchText() const;
    std::wstring GetSectionText(const std::wstring& separator) const;
    bool IsEmpty() const;
};

class VAprinfoPntRecord : public VAprinfoFields<VAprinfoPntRecord, VAprinfoObjectRecord> {
public:
    std::wstring name;
    std::wstring nameReverse;
    double axis = 0.0;
    int32_t code = 0;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.name, L"name") && visit(r.nameReverse, L"nameReverse") && visit(r.axis, L"axis") &&
               visit(r.code, L"code");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::PntRecord; }
};

class VAprinfoTrafficRecord : public VAprinfoFields<VAprinfoTrafficRecord, VAprinfoBasicRecord> {
public:
    double traffic = 0.0;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.traffic, L"traffic"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::TrafficRecord; }
};

class VAprinfoLineClassRecord : public VAprinfoFields<VAprinfoLineClassRecord, VAprinfoBasicRecord> {
public:
    int32_t value_line_class = 0;
    int32_t value_line_spec = 0;
    std::wstring descr_line_class;
    std::wstring descr_line_spec;
    std::wstring descr_line_spec_short;

    // The binary form interleaves codes and texts; the keyed form follows the
    // declared order.
    static constexpr int kPackedSlots = 5;
    // By slot the binary order is value_line_class, descr_line_class, value_line_spec,
    // descr_line_spec, descr_line_spec_short, five in all to match kPackedSlots.
    static bool WalkFields(auto& r, auto& visit)
    {
        using record_io::PackedAt;
        return visit(r.value_line_class, L"value_line_class", PackedAt(0, true)) &&
               visit(r.value_line_spec, L"value_line_spec", PackedAt(2, true)) &&
               visit(r.descr_line_class, L"descr_line_class", PackedAt(1, true)) &&
               visit(r.descr_line_spec, L"descr_line_spec", PackedAt(3, true)) &&
               visit(r.descr_line_spec_short, L"descr_line_spec_short", PackedAt(4, true));
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::LineClassRecord; }
};

// ------------------------------------------------------------------ curves

class VAprinfoCrvLabel : public VAprinfoFields<VAprinfoCrvLabel, VAprinfoBasicLabel> {
public:
    float value = 0.0f;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.value, L"value"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::CrvLabel; }
};

// A profile mark has the shape of a curve mark with its own code.
class VAprinfoProfLabel : public VAprinfoCrvLabel {
public:
    // Only the code differs: the fields base is still VAprinfoFields of VAprinfoCrvLabel, so both
    // forms walk coord and value exactly as for a curve mark.
    uint32_t GetSignature() const override { return VAprinfoSignature::ProfLabel; }
};

// Derives straight from VAprinfoObjectBasis, so a radius element has a code and its own fields but
// no base, end or coord.
class VAprinfoPlanRadius : public VAprinfoFields<VAprinfoPlanRadius, VAprinfoObjectBasis> {
public:
    double radius = 0.0;
    double width = 1520.0;
    double wear = 0.0;
    double latStart = 0.0;
    double latEnd = 0.0;
    double longStart = 0.0;
    double longEnd = 0.0;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.radius, L"radius") && visit(r.width, L"width") && visit(r.wear, L"wear") &&
               visit(r.latStart, L"latStart") && visit(r.latEnd, L"latEnd") && visit(r.longStart, L"longStart") &&
               visit(r.longEnd, L"longEnd");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::PlanRadius; }
};

class VAprinfoLevelRadius : public VAprinfoFields<VAprinfoLevelRadius, VAprinfoObjectBasis> {
public:
    double level = 0.0;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.level, L"level"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::LevelRadius; }
};

class VAprinfoBaseCurve : public VAprinfoFields<VAprinfoBaseCurve, VAprinfoObjectRecord> {
public:
    int64_t id = -1;
    std::vector<VAprinfoCrvLabel> labels;

    // The marks are walked under the key "label", singular, whereas the wob record walks its marks
    // under "labels".
    static bool WalkFields(auto& r, auto& visit) { return visit(r.id, L"id") && visit(r.labels, L"label"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::BaseCurve; }

    // Empty when the marks are well formed, else the fault.
    std::wstring CheckLabels() const;
};

// The full stored order is code, base, end, isThere, id, labels, then orientation through radius.
class VAprinfoPlanCurve : public VAprinfoFields<VAprinfoPlanCurve, VAprinfoBaseCurve> {
public:
    int32_t orientation = 0;
    double latStart = 0.0;
    double latEnd = 0.0;
    double longStart = 0.0;
    double longEnd = 0.0;
    double angle = 0.0;
    std::vector<VAprinfoPlanRadius> radius;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.orientation, L"orientation") && visit(r.latStart, L"latStart") && visit(r.latEnd, L"latEnd") &&
               visit(r.longStart, L"longStart") && visit(r.longEnd, L"longEnd") && visit(r.angle, L"angle") &&
               visit(r.radius, L"radius");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::PlanCurve; }

    // Turning angle in degrees: the passport's when given, else from the marks.
    double GetAngle() const;
    void Clear();
};

class VAprinfoLevelCurve : public VAprinfoFields<VAprinfoLevelCurve, VAprinfoBaseCurve> {
public:
    std::vector<VAprinfoLevelRadius> radius;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.radius, L"radius"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::LevelCurve; }

    void Clear();
};

// ------------------------------------------ zero lines, norms, welded rails

class VAprinfoZLRecord : public VAprinfoFields<VAprinfoZLRecord, VAprinfoBasicRecord> {
public:
    int32_t zlType = 0;
    double value_base = 0.0;
    // StepsToZLRecords sets both ends to the step's value, so its records are flat and
    // Interpolate, which scales value_end - value_base, gives 0 anywhere on them.
    double value_end = 0.0;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.zlType, L"zlType") && visit(r.value_base, L"value_base") && visit(r.value_end, L"value_end");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::ZLRecord; }

    void ClassifyType(bool forPlan);
    // The part of (value_end - value_base) reached at x, measured from base
    // (fromBase) or from end.
    double Interpolate(double x, bool fromBase) const;
};

class VAprinfoWidthRecord : public VAprinfoFields<VAprinfoWidthRecord, VAprinfoBasicRecord> {
public:
    int32_t zlType = 0;
    float Radius = 0.0f;
    float width_begin = 0.0f;
    float width_end = 0.0f;
    float wear_begin = 0.0f;
    float wear_end = 0.0f;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.zlType, L"zlType") && visit(r.Radius, L"Radius") && visit(r.width_begin, L"width_begin") &&
               visit(r.width_end, L"width_end") && visit(r.wear_begin, L"wear_begin") && visit(r.wear_end, L"wear_end");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::WidthRecord; }
};

class VAprinfoWobLabel : public VAprinfoFields<VAprinfoWobLabel, VAprinfoBasicLabel> {
public:
    int32_t fixTemp = 0;
    int32_t minTemp = 0;
    int32_t maxTemp = 0;
    int32_t startShift = 0;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.fixTemp, L"fixTemp") && visit(r.minTemp, L"minTemp") && visit(r.maxTemp, L"maxTemp") &&
               visit(r.startShift, L"startShift");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::WobLabel; }
};

// Stored order: code, base, end, isThere, num, then the marks.
class VAprinfoWobRecord : public VAprinfoFields<VAprinfoWobRecord, VAprinfoObjectRecord> {
public:
    std::wstring num;
    std::vector<VAprinfoWobLabel> labels;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.num, L"num") && visit(r.labels, L"labels"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::WobRecord; }
};

// ------------------------------------ speeds, restrictions, works, sections

class VAprinfoSpeedRecord : public VAprinfoFields<VAprinfoSpeedRecord, VAprinfoBasicRecord> {
public:
    // The gap records that NormalizeSpeeds makes are default-constructed, so in them this member
    // is left at the VSpeeds default.
    VSpeeds spd;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.spd, L"spd"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::SpeedRecord; }
};

class VAprinfoTempSpeedRecord : public VAprinfoFields<VAprinfoTempSpeedRecord, VAprinfoSpeedRecord> {
public:
    int32_t reason_id = 0;
    std::wstring reason_full = L"Не определён";
    std::wstring reason_short = L"НО";
    VTime time_start = VTime::Zero();
    VTime time_end = VTime::Zero();

    static bool WalkFields(auto& r, auto& visit)
    {
        // The binary form holds the speed record's fields, then reason_id and the two reason
        // texts; both times are KeyedOnly. A new record holds the two default texts until
        // something is loaded.
        return visit(r.reason_id, L"reason_id") && visit(r.reason_full, L"reason_full", record_io::Lenient) &&
               visit(r.reason_short, L"reason_short", record_io::Lenient) &&
               visit(r.time_start, L"time_start", record_io::KeyedOnly) && visit(r.time_end, L"time_end", record_io::KeyedOnly);
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::TempSpeedRecord; }
};

class VAprinfoTestrunRecord : public VAprinfoFields<VAprinfoTestrunRecord, VAprinfoObjectRecord> {
public:
    // A code that GetTestrunMachineText turns into the text of the track machines.
    int32_t machine = 0;
    VTime date_start = VTime::Zero();
    VTime date_end = VTime::Zero();
    VSpeeds spd;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.machine, L"machine") && visit(r.date_start, L"date_start") && visit(r.date_end, L"date_end") &&
               visit(r.spd, L"spd");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::TestrunRecord; }

    std::wstring GetMachineText() const;
};

// Text of the track machines of a test run: 1 "ВПО" ... 4 "ВПО + ВПР + ДСП".
std::wstring GetTestrunMachineText(int code);

class VAprinfoRepairRecord : public VAprinfoFields<VAprinfoRepairRecord, VAprinfoObjectRecord> {
public:
    VTime start_date = VTime::Zero();
    VTime end_date = VTime::Zero();
    int32_t type_id = 0;
    std::wstring type_descr;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.start_date, L"start_date") && visit(r.end_date, L"end_date") && visit(r.type_id, L"type_id") &&
               visit(r.type_descr, L"type_descr");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::RepairRecord; }
};

class VAprinfoControlAreaRecord : public VAprinfoFields<VAprinfoControlAreaRecord, VAprinfoObjectRecord> {
public:
    float mo = 0.0f;
    float sko = 0.0f;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.mo, L"mo") && visit(r.sko, L"sko"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::ControlAreaRecord; }
};

class VAprinfoCheckSectionRecord : public VAprinfoFields<VAprinfoCheckSectionRecord, VAprinfoObjectRecord> {
public:
    float mo_width = 0.0f;
    float sko_width = 0.0f;
    float mo_level = 0.0f;
    float sko_level = 0.0f;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.mo_width, L"mo_width") && visit(r.sko_width, L"sko_width") && visit(r.mo_level, L"mo_level") &&
               visit(r.sko_level, L"sko_level");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::CheckSectionRecord; }
};

// -------------------------------- switches, crossings, marks, rails, sleepers

// Length in metres of part 1 (front), 2 (point to frog) or 3 (rear) of a
// switch with the given cross mark; any other part gives the sum.
double GetSwitchMarkLength(const std::wstring& crossMark, unsigned part);

class VAprinfoSwitchRecord : public VAprinfoFields<VAprinfoSwitchRecord, VAprinfoObjectRecord> {
public:
    int32_t dir = 0;
    int32_t side = 0;
    double o = 0.0;
    double x = 0.0;
    std::wstring num;
    std::wstring cross_mark;
    // The all-ones default is also the value that WalkFields ties to SwitchRecordOld through
    // AbsentWhen.
    uint32_t uid = 0xFFFFFFFFu;
    // Neither frontEnd nor rearEnd appears in WalkFields, so neither stored form carries the
    // extent.
    double frontEnd = 0.0;
    double rearEnd = 0.0;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.dir, L"dir") && visit(r.side, L"side") && visit(r.o, L"o") && visit(r.x, L"x") &&
               visit(r.num, L"num") && visit(r.cross_mark, L"cross_mark") &&
               visit(record_io::AbsentWhen(r.uid, r.signature == VAprinfoSignature::SwitchRecordOld, 0xFFFFFFFFu), L"uid");
    }

    VAprinfoSwitchRecord() = default;
    // A present switch with its extent computed from the point, the direction
    // and the cross mark.
    VAprinfoSwitchRecord(int32_t dir_, int32_t side_, double o_, const std::wstring& num_,
                         const std::wstring& crossMark, uint32_t uid_);

    uint32_t GetSignature() const override { return VAprinfoSignature::SwitchRecord; }
    // The same widening as the km record: a record in either switch code passes.
    bool CheckSignature() const override
    {
        return signature == VAprinfoSignature::SwitchRecord || signature == VAprinfoSignature::SwitchRecordOld;
    }
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index) override;

private:
    void ComputeExtent(bool keepXWithoutDirection);
};

class VAprinfoCrossing : public VAprinfoFields<VAprinfoCrossing, VAprinfoBasicLabel> {
public:
    std::wstring name;
    int32_t side = 0;
    double len = 20.0;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.name, L"name") && visit(r.side, L"side") && visit(r.len, L"len");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::Crossing; }
};

class VAprinfoRFID : public VAprinfoFields<VAprinfoRFID, VAprinfoBasicLabel> {
public:
    std::wstring name;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.name, L"name"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::RFID; }
};

class VAprinfoGNSSLabel : public VAprinfoFields<VAprinfoGNSSLabel, VAprinfoBasicLabel> {
public:
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.latitude, L"latitude") && visit(r.longitude, L"longitude") && visit(r.altitude, L"altitude");
    }

    uint32_t GetSignature() const override { return VAprinfoSignature::GNSSLabel; }

    // v rounded to the nearest whole minute (1/60); a tie takes the lower.
    static double RoundToMinute(double v);
};

class VAprinfoRailRecord : public VAprinfoFields<VAprinfoRailRecord, VAprinfoIndexDescrRecord> {
public:
    // Stored after the index-description fields: code, base, end, value, descr, head.
    int32_t head = 0;

    static bool WalkFields(auto& r, auto& visit) { return visit(r.head, L"head"); }

    uint32_t GetSignature() const override { return VAprinfoSignature::RailRecord; }
};

// The text of a sleeper type code as the database gives it
// ("Некорректное значение" for an unknown code).
std::wstring GetSpalaTypeDbText(int code);

// Sleeper category; the binary form is the index record's (value_original
// lives in the keyed form only).
class VAprinfoSpalaRecord : public VAprinfoFields<VAprinfoSpalaRecord, VAprinfoIndexRecord> {
public:
    // No GetSignature override, so the class inherits the index record's code and its binary form
    // cannot be told from a plain index record's by that code.
    int32_t value_original = 0;

    static bool WalkFields(auto& r, auto& visit)
    {
        return visit(r.value_original, L"value_original", record_io::KeyedOnly);
    }

    // Every value counts as valid here, whereas the index record accepts only 1.
    bool IsValid() const override { return true; }
};

// Derives from VAprinfoIndexRecord directly, not through VAprinfoFields, so it adds no fields: its
// stored forms and type code are those of an index record.
class VAprinfoChamJointRecord : public VAprinfoIndexRecord {
public:
    // 1 "Уравн.стык", 2 "Уравн.прибор", 3 "Не указано", else empty.
    std::wstring GetTypeText() const;
};

// Predicates of record selections.
bool IsValueSet(const VAprinfoIndexRecord& record);
// Shaped for the interval form of VAprinfoParameter::Select, which calls its predicate by const
// reference on each record overlapping the range.
bool IsStructureOrApproach(const VAprinfoIndexRecord& record);
bool HasPositiveLength(const VAprinfoKmRecord& record);
bool HasPassOrFreightSpeed(const VAprinfoTempSpeedRecord& record);
