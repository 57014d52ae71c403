// Version 1 of the older binary a-priori form: a fixed header of 244 bytes
// behind the mark and the version, then sub-blocks of a u32 code, an i32
// count and the count's records in the layout the code selects, up to the
// code 255. Lists are appended to. The records are taken apart field by
// field; a record is appended only once it has been read whole.

#include <cmath>
#include <cstring>
#include <exception>

#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/oldformat.h"

using old_aprinfo::VOldFormatCursor;

namespace {

// Stored in message on every failed load: the data ran out, a code was not in the table, or an
// exception was caught.
constexpr wchar_t kUnexpectedEnd[] = L"Неожиданный конец блока";

// ------------------------------------------------------------------ header

bool ReadHeader(VAprinfo& aprinfo, VOldFormatCursor& in)
{
    // Each field is read into a local first, and the object is written only after the cursor
    // reports success, so a header cut short leaves the header fields of aprinfo as they were.
    const double base = in.Get<double>();
    const double end = in.Get<double>();
    in.Skip(4);
    const int32_t dirNumber = in.Get<int32_t>();
    const std::wstring dirName = in.Text(81, 80);
    in.Skip(7);
    const VWayRange section = in.Section();
    char shortName[4] = {};
    char longName[32] = {};
    in.Bytes(shortName, sizeof(shortName));
    in.Skip(4);
    in.Bytes(longName, sizeof(longName));
    const VTime dateComp = in.RawTime();
    std::wstring dirCode;
    // A nonzero direction number becomes the code as decimal text; a zero one means the code is an
    // 8-byte text field instead. Both branches consume 56 bytes, so whatever follows the header
    // starts at the same offset either way.
    if (dirNumber != 0) {
        dirCode = std::to_wstring(dirNumber);
        in.Skip(56);
    } else {
        dirCode = in.Text(8, 8);
        in.Skip(48);
    }
    if (!in.Ok())
        return false;
    aprinfo.absCoordBase = base;
    aprinfo.absCoordEnd = end;
    aprinfo.dirCode = dirCode;
    aprinfo.dirName = dirName;
    aprinfo.section = section;
    // The long name when it begins as the short one does.
    aprinfo.wayName = std::strncmp(shortName, longName, 3) == 0 ? old_aprinfo::DecodeFieldText(longName, 31)
                                                                 : old_aprinfo::DecodeFieldText(shortName, 3);
    aprinfo.dateComp = dateComp;
    return true;
}

// ----------------------------------------------------------------- records

template <class R>
void ReadRange(R& record, VOldFormatCursor& in)
{
    // Every range record opens with base and end as two doubles, 16 bytes; the record sizes passed
    // to Count below all include these 16.
    record.base = in.Get<double>();
    record.end = in.Get<double>();
}

template <class T>
void Reserve(VAprinfoParameter<T>& list, uint32_t n)
{
    // Capacity grows on top of the records already held, because several sub-blocks may append to
    // the same list (codes 101, 118, 135 and 141 all feed speedList).
    list.records.reserve(list.records.size() + n);
}

// Speed-set forms of the speed records: bytes of the set after base and end.
enum class SpeedForm { Digits, Three, Five, Packed };

// The byte size of each form as ReadSpeedSet consumes it: two digit characters, three i32, five
// i32, or the 36 bytes counted for the packed set.
uint64_t SpeedFormSize(SpeedForm form)
{
    switch (form) {
    case SpeedForm::Digits: return 2;
    case SpeedForm::Three: return 12;
    case SpeedForm::Five: return 20;
    case SpeedForm::Packed: return 36;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

VSpeeds ReadSpeedSet(SpeedForm form, VOldFormatCursor& in)
{
    switch (form) {
    case SpeedForm::Digits: {
        // Two characters turned into digits; the freight speed also fills the third slot, since
        // this form carries no separate value for it.
        const int pass = CharToDigit(in.Get<uint8_t>());
        const int freight = CharToDigit(in.Get<uint8_t>());
        return VSpeeds(VSpeed(pass), VSpeed(freight), VSpeed(freight));
    }
    case SpeedForm::Three:
    case SpeedForm::Five: {
        const int32_t pass = in.Get<int32_t>();
        const int32_t freight = in.Get<int32_t>();
        const int32_t empty = in.Get<int32_t>();
        VSpeeds speeds{VSpeed(pass), VSpeed(freight), VSpeed(empty)};
        // The fourth and fifth integers of the Five form go to slots 4 and 7 of the set, after the
        // first three filled the constructor's slots.
        if (form == SpeedForm::Five) {
            const int32_t fourth = in.Get<int32_t>();
            const int32_t seventh = in.Get<int32_t>();
            speeds.SetSpeed(4, VSpeed(fourth));
            speeds.SetSpeed(7, VSpeed(seventh));
        }
        return speeds;
    }
    case SpeedForm::Packed: return in.PackedSpeeds();
    }
    return VSpeeds();
}

template <class T>
bool ReadSpeeds(VAprinfoParameter<T>& list, SpeedForm form, int32_t count, VOldFormatCursor& in)
{
    // The per-record size passed to Count is the range plus the set, e.g. 16 + 12 = 28 for the
    // Three form.
    const uint32_t n = in.Count(count, 16 + SpeedFormSize(form));
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        T record;
        ReadRange(record, in);
        record.spd = ReadSpeedSet(form, in);
        // Checked before Add so a record cut short by the end of the data is never appended; the
        // earlier records of the sub-block stay in the list.
        if (!in.Ok())
            return false;
        list.Add(record);
    }
    return in.Ok();
}

bool ReadKms(VAprinfoParameter<VAprinfoKmRecord>& list, bool floatLength, int32_t count, VOldFormatCursor& in)
{
    // Four bytes precede the kilometre records. Each record is 24 bytes: the range, the kilometre
    // number and its length. The length is an f32 or an i32 converted to float, depending on the
    // code.
    in.Skip(4);
    const uint32_t n = in.Count(count, 24);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoKmRecord km;
        ReadRange(km, in);
        km.km = in.Get<int32_t>();
        km.len = floatLength ? in.Get<float>() : static_cast<float>(in.Get<int32_t>());
        if (!in.Ok())
            return false;
        list.Add(km);
    }
    return in.Ok();
}

template <class T>
bool ReadValues(VAprinfoParameter<T>& list, uint64_t skipped, int32_t count, VOldFormatCursor& in)
{
    // Codes 120 and 121 carry 8 bytes ahead of the records, the others none. Each record is the
    // range and one i32 value, 20 bytes.
    in.Skip(skipped);
    const uint32_t n = in.Count(count, 20);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        T record;
        // if constexpr compiles this only for the sleeper type; other record types keep their
        // default-constructed fields apart from range and value.
        if constexpr (std::is_same_v<T, VAprinfoSpalaRecord>)
            record.value_original = 2;
        ReadRange(record, in);
        record.value = in.Get<int32_t>();
        if (!in.Ok())
            return false;
        list.Add(record);
    }
    return in.Ok();
}

bool ReadDistances(VAprinfoParameter<VAprinfoDistRecord>& list, uint32_t code, int32_t count, VOldFormatCursor& in)
{
    // Code 105 holds only the pch code (20 bytes), 128 adds the nod code (24), and 140 adds two
    // 80-byte names on top (24 + 160 = 184). The pch code is kept as the decimal text of the i32.
    const bool withNod = code != 105;
    const bool withNames = code == 140;
    const uint32_t n = in.Count(count, withNames ? 184 : withNod ? 24 : 20);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoDistRecord record;
        ReadRange(record, in);
        record.pchCode = std::to_wstring(in.Get<int32_t>());
        if (withNod)
            record.nodCode = in.Get<int32_t>();
        if (withNames) {
            record.pchName = in.Text(80, 80);
            record.nodName = in.Text(80, 80);
        }
        if (!in.Ok())
            return false;
        list.Add(record);
    }
    return in.Ok();
}

bool ReadStations(VAprinfoParameter<VAprinfoPntRecord>& list, bool withCode, int32_t count, VOldFormatCursor& in)
{
    // The counted size covers the fixed part through the name length field: range, flag and length
    // give 21, and code 127 adds the code and axis for 12 more.
    const uint32_t n = in.Count(count, withCode ? 33 : 21);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoPntRecord record;
        ReadRange(record, in);
        record.isThere = in.GetFlag();
        if (withCode) {
            record.code = in.Get<int32_t>();
            record.axis = in.Get<double>();
        } else {
            // Without a stored axis the midpoint is used; base 100 and end 140 give 120.
            record.axis = (record.base + record.end) * 0.5;
        }
        // One length for both names.
        const uint32_t length = in.Count(in.Get<int32_t>(), 2);
        record.name = in.Text(length, length);
        record.nameReverse = in.Text(length, length);
        if (!in.Ok())
            return false;
        list.Add(record);
    }
    return in.Ok();
}

bool ReadSwitches(VAprinfoParameter<VAprinfoSwitchRecord>& list, bool full, int32_t count, VOldFormatCursor& in)
{
    // Full records add a direction i32, a double, 8 skipped bytes and two 80-byte texts after the
    // 17 skipped bytes: 17 + 4 + 8 + 8 + 160 = 197. Short records keep nothing, so each one still
    // appends a record with direction 0, zero o and empty texts.
    const uint32_t n = in.Count(count, full ? 197 : 17);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        // The extent, the presence and the frog point in the file give way to
        // the ones derived from the switch point and the cross mark.
        in.Skip(17);
        int32_t dir = 0;
        double o = 0.0;
        std::wstring num, crossMark;
        if (full) {
            dir = in.Get<int32_t>();
            o = in.Get<double>();
            in.Skip(8);
            num = in.Text(80, 80);
            crossMark = in.Text(80, 80);
        }
        if (!in.Ok())
            return false;
        list.Add(VAprinfoSwitchRecord(dir, 0, o, num, crossMark, 0xFFFFFFFFu));
    }
    return in.Ok();
}

VAprinfoCrvLabel ReadLabel(VOldFormatCursor& in)
{
    // A label is a double coordinate and an f32 value, 12 bytes, which is the size given to Count
    // for the label lists below.
    VAprinfoCrvLabel label;
    label.coord = in.Get<double>();
    label.value = in.Get<float>();
    return label;
}

// The f32 sum of two label values, as a double.
double SumOfValues(const std::vector<VAprinfoCrvLabel>& labels, size_t i, size_t j)
{
    // Callers keep both indices below the label count; the float addition happens before the
    // widening.
    return static_cast<double>(labels[i].value + labels[j].value);
}

bool ReadCombinedCurves(VAprinfoCurveSet& set, bool withWidths, int32_t count, VOldFormatCursor& in)
{
    // Each record yields a plan curve and a level curve that share range, presence and the label
    // coordinates. The fixed part is range, flag, 8 skipped bytes and the label count, 29 bytes,
    // plus a radius count for code 124.
    const uint32_t n = in.Count(count, withWidths ? 33 : 29);
    Reserve(set.curvePlanList, n);
    Reserve(set.curveLevelList, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoPlanCurve plan;
        VAprinfoLevelCurve level;
        ReadRange(plan, in);
        plan.isThere = level.isThere = in.GetFlag();
        in.Skip(8);
        const uint32_t entries = in.Count(in.Get<int32_t>(), 48);
        plan.labels.reserve(entries);
        level.labels.reserve(entries);
        // Each 48-byte entry holds a plan label, a level label and 24 skipped bytes. The loop
        // stops once the cursor fails, and the check after the radii then rejects the record.
        for (uint32_t k = 0; k < entries && in.Ok(); ++k) {
            plan.labels.push_back(ReadLabel(in));
            level.labels.push_back(ReadLabel(in));
            in.Skip(24);
        }
        const size_t m = plan.labels.size();
        if (withWidths) {
            const uint32_t r = in.Count(in.Get<int32_t>(), 4);
            plan.radius.reserve(r);
            for (uint32_t k = 0; k < r && in.Ok(); ++k) {
                VAprinfoPlanRadius radius;
                radius.width = static_cast<double>(in.Get<int32_t>());
                plan.radius.push_back(radius);
            }
        } else if (m >= 4) {
            plan.radius.resize(m / 2 - 1);
        }
        if (!in.Ok())
            return false;
        // Radius j comes from plan labels 2j+1 and 2j+2, and the bound on m stops at the labels
        // present, so any further radii keep their default radius. A summed value of 20 gives
        // 100000 / 20 = 5000; a sum under 5 in magnitude, e.g. 0.4 + 0.6, gives the fixed 20000.
        for (size_t j = 0; j < plan.radius.size() && 2 * j + 2 < m; ++j) {
            const double s = std::fabs(SumOfValues(plan.labels, 2 * j + 1, 2 * j + 2));
            plan.radius[j].radius = s < 5.0 ? 20000.0 : 100000.0 / s;
        }
        const size_t k = level.labels.size();
        // The level curve gets its extent and radii only for an even, nonzero label count. Its
        // range becomes the first and last label coordinates, and 6 labels give (6 - 2) / 2 = 2
        // levels, each the mean of labels 2j+1 and 2j+2.
        if (k != 0 && k % 2 == 0) {
            level.base = level.labels.front().coord;
            level.end = level.labels.back().coord;
            for (size_t j = 0; k >= 4 && j < (k - 2) / 2; ++j) {
                VAprinfoLevelRadius radius;
                radius.level = SumOfValues(level.labels, 2 * j + 1, 2 * j + 2) * 0.5;
                level.radius.push_back(radius);
            }
        }
        // Both curves are added or neither, which keeps the plan and level lists of the passport
        // set in step; records flagged absent are read and dropped.
        if (plan.isThere) {
            set.curvePlanList.Add(plan);
            set.curveLevelList.Add(level);
        }
    }
    return in.Ok();
}

bool ReadPlanCurves(VAprinfoParameter<VAprinfoPlanCurve>& list, int32_t count, VOldFormatCursor& in)
{
    // The fixed part is 68 bytes: range, orientation, five doubles and the two counts (16 + 4 + 40
    // + 4 + 4).
    const uint32_t n = in.Count(count, 68);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoPlanCurve curve;
        curve.isThere = true;
        // The id is the index within this sub-block, so it restarts at 0 for each sub-block
        // appended to the same list.
        curve.id = i;
        ReadRange(curve, in);
        const int32_t orientation = in.Get<int32_t>();
        // Only the sign is kept: -7 becomes -1, 0 stays 0 and any positive value becomes 1.
        curve.orientation = (orientation > 0) - (orientation < 0);
        curve.angle = in.Get<double>();
        curve.latStart = in.Get<double>();
        curve.longStart = in.Get<double>();
        curve.latEnd = in.Get<double>();
        curve.longEnd = in.Get<double>();
        const uint32_t labels = in.Count(in.Get<int32_t>(), 12);
        curve.labels.reserve(labels);
        for (uint32_t k = 0; k < labels && in.Ok(); ++k)
            curve.labels.push_back(ReadLabel(in));
        // Each plan radius is seven doubles, 56 bytes.
        const uint32_t radii = in.Count(in.Get<int32_t>(), 56);
        curve.radius.reserve(radii);
        for (uint32_t k = 0; k < radii && in.Ok(); ++k) {
            VAprinfoPlanRadius radius;
            radius.radius = in.Get<double>();
            radius.width = in.Get<double>();
            radius.wear = in.Get<double>();
            radius.latStart = in.Get<double>();
            radius.longStart = in.Get<double>();
            radius.latEnd = in.Get<double>();
            radius.longEnd = in.Get<double>();
            curve.radius.push_back(radius);
        }
        if (!in.Ok())
            return false;
        list.Add(curve);
    }
    return in.Ok();
}

bool ReadLevelCurves(VAprinfoParameter<VAprinfoLevelCurve>& list, int32_t count, VOldFormatCursor& in)
{
    // Range plus the two counts make 24 bytes; each level radius is one double.
    const uint32_t n = in.Count(count, 24);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoLevelCurve curve;
        curve.isThere = true;
        curve.id = i;
        ReadRange(curve, in);
        const uint32_t labels = in.Count(in.Get<int32_t>(), 12);
        curve.labels.reserve(labels);
        for (uint32_t k = 0; k < labels && in.Ok(); ++k)
            curve.labels.push_back(ReadLabel(in));
        const uint32_t radii = in.Count(in.Get<int32_t>(), 8);
        curve.radius.reserve(radii);
        for (uint32_t k = 0; k < radii && in.Ok(); ++k) {
            VAprinfoLevelRadius radius;
            radius.level = in.Get<double>();
            curve.radius.push_back(radius);
        }
        if (!in.Ok())
            return false;
        list.Add(curve);
    }
    return in.Ok();
}

bool ReadProfile(VAprinfoParameter<VAprinfoProfLabel>& list, int32_t count, VOldFormatCursor& in)
{
    // Profile labels carry no range, only a coordinate and a value.
    const uint32_t n = in.Count(count, 12);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoProfLabel label;
        label.coord = in.Get<double>();
        label.value = in.Get<float>();
        if (!in.Ok())
            return false;
        list.Add(label);
    }
    return in.Ok();
}

bool ReadRoutes(VAprinfoParameter<VAprinfoBasicRecord>& list, int32_t count, VOldFormatCursor& in)
{
    // A route record is a bare range.
    const uint32_t n = in.Count(count, 16);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoBasicRecord record;
        ReadRange(record, in);
        if (!in.Ok())
            return false;
        list.Add(record);
    }
    return in.Ok();
}

bool ReadWeldedRails(VAprinfoParameter<VAprinfoWobRecord>& list, bool withLimits, int32_t count,
                     VOldFormatCursor& in)
{
    // Labels are a coordinate and a fixing temperature, 12 bytes. Codes 116 and 117 add two limit
    // temperatures for 20 bytes; without them minTemp and maxTemp keep their defaults.
    const uint32_t n = in.Count(count, 37);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoWobRecord record;
        ReadRange(record, in);
        record.isThere = in.GetFlag();
        in.Skip(16);
        const uint32_t labels = in.Count(in.Get<int32_t>(), withLimits ? 20 : 12);
        record.labels.reserve(labels);
        for (uint32_t k = 0; k < labels && in.Ok(); ++k) {
            VAprinfoWobLabel label;
            label.coord = in.Get<double>();
            label.fixTemp = in.Get<int32_t>();
            if (withLimits) {
                label.minTemp = in.Get<int32_t>();
                label.maxTemp = in.Get<int32_t>();
            }
            record.labels.push_back(label);
        }
        if (!in.Ok())
            return false;
        list.Add(record);
    }
    return in.Ok();
}

bool ReadTestruns(VAprinfoParameter<VAprinfoTestrunRecord>& list, int32_t count, VOldFormatCursor& in)
{
    // Each record holds the range, flag, machine number and a packed speed set, then the start and
    // end times.
    const uint32_t n = in.Count(count, 89);
    Reserve(list, n);
    for (uint32_t i = 0; i < n; ++i) {
        VAprinfoTestrunRecord record;
        ReadRange(record, in);
        record.isThere = in.GetFlag();
        record.machine = in.Get<int32_t>();
        record.spd = in.PackedSpeeds();
        record.date_start = in.RawTime();
        record.date_end = in.RawTime();
        if (!in.Ok())
            return false;
        list.Add(record);
    }
    return in.Ok();
}

// The plan or the level lines of a curve set rebuilt from its curves; the
// warnings are of no use to a reader of stored data.
void CheckPlan(VAprinfo& aprinfo, VAprinfoCurveSet& set)
{
    // Both rebuilds run over the whole range of the file taken from the header.
    set.CheckPlan(aprinfo.absCoordBase, aprinfo.absCoordEnd, aprinfo);
}

void CheckLevel(VAprinfo& aprinfo, VAprinfoCurveSet& set)
{
    set.CheckLevel(aprinfo.absCoordBase, aprinfo.absCoordEnd, aprinfo);
}

// One sub-block by its code; false for a code outside the table and for a
// sub-block that does not read whole.
bool ReadSubBlock(VAprinfo& a, uint32_t code, int32_t count, VOldFormatCursor& in)
{
    switch (code) {
    case old_aprinfo::v1::KmIntLength: return ReadKms(a.kmList, false, count, in);
    case old_aprinfo::v1::KmFloatLength: return ReadKms(a.kmList, true, count, in);
    case 101: return ReadSpeeds(a.speedList, SpeedForm::Digits, count, in);
    case 118: return ReadSpeeds(a.speedList, SpeedForm::Three, count, in);
    case 135: return ReadSpeeds(a.speedList, SpeedForm::Five, count, in);
    case 141: return ReadSpeeds(a.speedList, SpeedForm::Packed, count, in);
    case 102: return ReadSpeeds(a.speedTmpList, SpeedForm::Digits, count, in);
    case 119: return ReadSpeeds(a.speedTmpList, SpeedForm::Three, count, in);
    case 136: return ReadSpeeds(a.speedTmpList, SpeedForm::Five, count, in);
    case 142: return ReadSpeeds(a.speedTmpList, SpeedForm::Packed, count, in);
    case 122: return ReadSpeeds(a.speedProjList, SpeedForm::Digits, count, in);
    case 123: return ReadSpeeds(a.speedProjList, SpeedForm::Three, count, in);
    case 137: return ReadSpeeds(a.speedProjList, SpeedForm::Five, count, in);
    case 143: return ReadSpeeds(a.speedProjList, SpeedForm::Packed, count, in);
    case 103: return ReadValues(a.nwidthStraightList, 0, count, in);
    case 120: return ReadValues(a.nwidthStraightList, 8, count, in);
    case 104: return ReadValues(a.nlevelStraightList, 0, count, in);
    case 121: return ReadValues(a.nlevelStraightList, 8, count, in);
    case 110: return ReadValues(a.bridgeList, 0, count, in);
    case 111: return ReadValues(a.tonnelList, 0, count, in);
    case 125: return ReadValues(a.wayCatList, 0, count, in);
    case 126: return ReadValues(a.holeList, 0, count, in);
    case 106: return ReadValues(a.spalaList, 0, count, in);
    case 105:
    case 128:
    case 140: return ReadDistances(a.pchList, code, count, in);
    case 107: return ReadStations(a.pntList, false, count, in);
    case 127: return ReadStations(a.pntList, true, count, in);
    case 108: return ReadSwitches(a.switchList, false, count, in);
    case 139: return ReadSwitches(a.switchList, true, count, in);
    case 109:
    case 124:
        // The combined form fills both passport lists, so both lines are rebuilt after it. The
        // separate plan (131, 132) and level (133, 134) forms rebuild only the line of the list
        // they filled. A rebuild runs after every such sub-block, over everything appended so far.
        if (!ReadCombinedCurves(a.crvPassport, code == 124, count, in))
            return false;
        CheckPlan(a, a.crvPassport);
        CheckLevel(a, a.crvPassport);
        return true;
    case 131:
    case 132: {
        VAprinfoCurveSet& set = code == 131 ? a.crvPassport : a.crvFact;
        if (!ReadPlanCurves(set.curvePlanList, count, in))
            return false;
        CheckPlan(a, set);
        return true;
    }
    case 133:
    case 134: {
        VAprinfoCurveSet& set = code == 133 ? a.crvPassport : a.crvFact;
        if (!ReadLevelCurves(set.curveLevelList, count, in))
            return false;
        CheckLevel(a, set);
        return true;
    }
    case 112: return ReadProfile(a.profList, count, in);
    case 113: return ReadRoutes(a.routeList, count, in);
    case 114: return ReadWeldedRails(a.wobLeftList, false, count, in);
    case 116: return ReadWeldedRails(a.wobLeftList, true, count, in);
    case 115: return ReadWeldedRails(a.wobRightList, false, count, in);
    case 117: return ReadWeldedRails(a.wobRightList, true, count, in);
    // Mode replaces a.mode only when its 256-byte text reads whole.
    case old_aprinfo::v1::Mode: {
        // The count is there and means nothing.
        const std::wstring mode = in.Text(256, 256);
        if (!in.Ok())
            return false;
        a.mode = mode;
        return true;
    }
    case 144: return ReadTestruns(a.testrunList, count, in);
    // An unknown code cannot be passed over because the form gives it no byte size, so the whole
    // read stops.
    default: return false;
    }
}

bool ReadVersion1(VAprinfo& aprinfo, VOldFormatCursor& in)
{
    // Each code but End is followed by a count, which is read before dispatch, Mode included.
    if (!ReadHeader(aprinfo, in))
        return false;
    for (;;) {
        const uint32_t code = in.Get<uint32_t>();
        if (!in.Ok())
            return false;
        if (code == old_aprinfo::v1::End)
            return true;
        const int32_t count = in.Get<int32_t>();
        // Any failure stops the read at once; records of sub-blocks already read remain appended
        // to their lists.
        if (!in.Ok() || !ReadSubBlock(aprinfo, code, count, in))
            return false;
    }
}

}  // namespace

bool VAprinfo::LoadOldFormatV1(const VDataBlock& block, uint64_t& position)
{
    // Defaults are added only after a read that reached the end code. On failure isLoaded is
    // cleared and the message set, but records appended before the failure are not removed.
    VOldFormatCursor in(block, position);
    bool read = false;
    try {
        read = ReadVersion1(*this, in);
        if (read)
            AddDefaults();
    } catch (const std::exception& e) {
        // Exceptions derived from std::exception, e.g. from allocation, are logged with their text
        // and end the load as a failure.
        VLogStream(VLOG_ERROR) << L"Чтение априорной информации старого формата прервано: " << e.what();
        read = false;
    }
    if (!read) {
        isLoaded = false;
        message = kUnexpectedEnd;
        return false;
    }
    isLoaded = true;
    message.clear();
    return true;
}
