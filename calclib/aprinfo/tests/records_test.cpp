/*
 * Tests the a-priori record classes: binary Save/Load round trips, refusal of truncated input, the
 * keyed form in a VDataTree, older type codes, and the byte layout of texts and nested lists. It
 * also tests the helpers on kilometres, curves, zero lines, switches and texts. AllRecords
 * supplies, through RecordCase, a filled sample and an empty instance of each class, so every loop
 * test runs the same check over all of them. SaveBytes also checks that GetSize equals the bytes
 * Save writes. BlockOf wraps saved bytes in a block so Load can read exactly those bytes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "vztlib/datablock.h"

namespace records_test {

namespace {

// A block whose payload holds exactly the given bytes.
std::unique_ptr<VDataBlock> BlockOf(const std::string& bytes)
{
    auto block = std::make_unique<VDataBlock>();
    // A zero-length payload cannot be allocated; one spare byte that the
    // reader is not told about keeps the tests of empty input meaningful.
    EXPECT_TRUE(block->Allocate(1, 10, bytes.empty() ? 1 : bytes.size(), 1, 0, 0, false, false));
    if (!bytes.empty())
        std::memcpy(block->GetWritablePayload(), bytes.data(), bytes.size());
    return block;
}

// Allocates exactly GetSize bytes, so a Save that writes more than GetSize fails, and one that
// writes less fails the pos check. The payload is returned as a string so records compare byte for
// byte.
std::string SaveBytes(const VAprinfoObjectBasis& record)
{
    const uint64_t size = record.GetSize();
    VDataBlock block;
    EXPECT_TRUE(block.Allocate(1, 10, size, 1, 0, 0, false, false));
    uint64_t pos = 0;
    EXPECT_TRUE(record.Save(block, pos));
    EXPECT_EQ(pos, size) << "GetSize must equal the bytes Save writes";
    return std::string(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(size));
}

VSpeeds SomeSpeeds()
{
    // Sets only speed slots 0 and 1, enough to give speed records a non-default value.
    VSpeeds s;
    s.SetSpeed(0, 120);
    s.SetSpeed(1, 80);
    return s;
}

VTime SomeTime()
{
    // Clear comes first so any field not set below has its cleared value. The fields set run from
    // year to millisecond.
    VTime t;
    t.Clear();
    t.year = 2024;
    t.month = 5;
    t.day = 17;
    t.hour = 13;
    t.minute = 45;
    t.second = 12;
    t.millisecond = 250;
    return t;
}

// sample builds a filled record to save. empty builds a default one to load into, so a load cannot
// pass by finding values already in place.
struct RecordCase {
    const char* name;
    std::function<std::unique_ptr<VAprinfoObjectBasis>()> sample;
    std::function<std::unique_ptr<VAprinfoObjectBasis>()> empty;
    // Bytes after which a failed text no longer fails the read.
    uint64_t textsIgnoredFrom = UINT64_MAX;
};

// fill is captured by value, so each factory stays usable after Case returns. Both factories
// return the base pointer, so the tests call only the virtual record methods.
template <class T>
RecordCase Case(const char* name, std::function<void(T&)> fill, uint64_t textsIgnoredFrom = UINT64_MAX)
{
    return RecordCase{name,
                      [fill] {
                          auto r = std::make_unique<T>();
                          fill(*r);
                          return std::unique_ptr<VAprinfoObjectBasis>(std::move(r));
                      },
                      [] { return std::unique_ptr<VAprinfoObjectBasis>(std::make_unique<T>()); }, textsIgnoredFrom};
}

void FillBasic(VAprinfoBasicRecord& r)
{
    // Both values are exact in binary floating point, so they can be spelled out as F64 in
    // expected payloads and compared exactly.
    r.base = 1234.5;
    r.end = 2345.25;
}

// Each entry fills its record with non-default values, so a field that Save or Load drops shows up
// as a byte difference in the round-trip tests. The tempSpeed entry passes 68, so cuts of 68 bytes
// or more may load without failing.
std::vector<RecordCase> AllRecords()
{
    return {
        Case<VAprinfoPkRecord>("pk", [](auto& r) { FillBasic(r); r.km = 12; r.pk = 3; r.len = -99.5f; }),
        Case<VAprinfoKmRecord>("km", [](auto& r) { FillBasic(r); r.km = -7; r.len = 1050.f; r.start_m = 1.f; r.BuildPickets(); }),
        Case<VAprinfoDistRecord>("dist", [](auto& r) {
            FillBasic(r); r.pchCode = L"12"; r.nodCode = 3; r.roadCode = 17;
            r.pchName = L"Московская дистанция"; r.nodName = L"НОД-1"; r.roadName = L"Окт. ж.д."; }),
        Case<VAprinfoDivisionRecord>("division", [](auto& r) {
            FillBasic(r); r.isThere = true; r.pchCode = L"7"; r.pchName = L"ПЧ Лесная"; r.pchFio = L"Иванов";
            r.pchuCode = L"3"; r.pchuFio = L"Петров"; r.pdCode = L"2"; r.pdFio = L"Сидоров"; r.pdbCode = L"4";
            r.pdbFio = L"Кузнецов"; }),
        Case<VAprinfoPntRecord>("station", [](auto& r) {
            FillBasic(r); r.isThere = true; r.name = L"Лесная"; r.nameReverse = L"Полевая"; r.axis = 1500.5; r.code = 4321; }),
        Case<VAprinfoTrafficRecord>("traffic", [](auto& r) { FillBasic(r); r.traffic = 45.5; }),
        Case<VAprinfoLineClassRecord>("lineClass", [](auto& r) {
            FillBasic(r); r.value_line_class = 2; r.value_line_spec = 5; r.descr_line_class = L"2 класс";
            r.descr_line_spec = L"Особая линия"; r.descr_line_spec_short = L"Ос."; }),
        Case<VAprinfoCrvLabel>("crvLabel", [](auto& r) { r.coord = 150.25; r.value = -12.5f; }),
        Case<VAprinfoProfLabel>("profLabel", [](auto& r) { r.coord = 99.0; r.value = 3.75f; }),
        Case<VAprinfoPlanRadius>("planRadius", [](auto& r) {
            r.radius = 650; r.width = 1530; r.wear = 6; r.latStart = 55.1; r.latEnd = 55.2; r.longStart = 37.1;
            r.longEnd = 37.3; }),
        Case<VAprinfoLevelRadius>("levelRadius", [](auto& r) { r.level = 85; }),
        Case<VAprinfoPlanCurve>("planCurve", [](auto& r) {
            FillBasic(r); r.isThere = true; r.id = 987654321012LL; r.orientation = 2; r.latStart = 1; r.latEnd = 2;
            r.longStart = 3; r.longEnd = 4; r.angle = 12.5;
            // Four labels, with zero values at both ends and 76.9 between them, give the nested
            // label list more than one element.
            for (int i = 0; i < 4; ++i) { VAprinfoCrvLabel l; l.coord = 100.0 * i; l.value = i == 0 || i == 3 ? 0.f : 76.9f; r.labels.push_back(l); }
            VAprinfoPlanRadius e; e.radius = 650; r.radius.push_back(e); }),
        Case<VAprinfoLevelCurve>("levelCurve", [](auto& r) {
            FillBasic(r); r.isThere = true; r.id = 5;
            // Two labels and two radius elements make each nested list hold more than one record.
            VAprinfoCrvLabel l; l.coord = 10; l.value = 50; r.labels = {l, l};
            VAprinfoLevelRadius e; e.level = 90; r.radius = {e, e}; }),
        Case<VAprinfoZLRecord>("zeroLine", [](auto& r) { FillBasic(r); r.zlType = 3; r.value_base = 40; r.value_end = 40.05; }),
        Case<VAprinfoWidthRecord>("width", [](auto& r) {
            FillBasic(r); r.zlType = 2; r.Radius = 350; r.width_begin = 1520; r.width_end = 1530; r.wear_begin = 8; r.wear_end = 10; }),
        Case<VAprinfoWobLabel>("wobLabel", [](auto& r) { r.coord = 5; r.fixTemp = 25; r.minTemp = -40; r.maxTemp = 60; r.startShift = -3; }),
        Case<VAprinfoWobRecord>("wob", [](auto& r) {
            FillBasic(r); r.isThere = true; r.num = L"№12";
            VAprinfoWobLabel l; l.coord = 7; l.fixTemp = 30; r.labels = {l}; }),
        Case<VAprinfoSpeedRecord>("speed", [](auto& r) { FillBasic(r); r.spd = SomeSpeeds(); }),
        Case<VAprinfoTempSpeedRecord>("tempSpeed", [](auto& r) {
            FillBasic(r); r.spd = SomeSpeeds(); r.reason_id = 9; r.reason_full = L"Выплеск"; r.reason_short = L"Вып."; }, 68),
        Case<VAprinfoTestrunRecord>("testrun", [](auto& r) {
            FillBasic(r); r.isThere = true; r.machine = 3; r.date_start = SomeTime(); r.date_end = SomeTime(); r.spd = SomeSpeeds(); }),
        Case<VAprinfoRepairRecord>("repair", [](auto& r) {
            FillBasic(r); r.isThere = true; r.start_date = SomeTime(); r.end_date = SomeTime(); r.type_id = 4; r.type_descr = L"Капитальный"; }),
        Case<VAprinfoControlAreaRecord>("controlArea", [](auto& r) { FillBasic(r); r.isThere = true; r.mo = 1.5f; r.sko = 0.25f; }),
        Case<VAprinfoCheckSectionRecord>("checkSection", [](auto& r) {
            FillBasic(r); r.isThere = true; r.mo_width = 1521; r.sko_width = 1.5f; r.mo_level = 2; r.sko_level = 0.5f; }),
        Case<VAprinfoSwitchRecord>("switch", [](auto& r) {
            // The constructor computes the extent from the point, direction and mark, as
            // ExtentFromPointDirectionAndMark shows.
            r = VAprinfoSwitchRecord(1, 2, 1000.0, L"15а", L"1/11", 4711u); }),
        Case<VAprinfoCrossing>("crossing", [](auto& r) { r.coord = 77; r.name = L"Переезд 3 км"; r.side = -1; r.len = 12.5; }),
        Case<VAprinfoRFID>("rfid", [](auto& r) { r.coord = 88; r.name = L"E2003411B802011383258566"; }),
        Case<VAprinfoGNSSLabel>("gnss", [](auto& r) { r.coord = 99; r.latitude = 55.75; r.longitude = 37.6; r.altitude = 150.5; }),
        Case<VAprinfoRailRecord>("rail", [](auto& r) { FillBasic(r); r.value = 1; r.descr = L"р65"; r.head = 2; }),
        Case<VAprinfoSpalaRecord>("spala", [](auto& r) { FillBasic(r); r.value = 2; r.value_original = 0; }),
        Case<VAprinfoChamJointRecord>("chamJoint", [](auto& r) { FillBasic(r); r.value = 2; }),
        Case<VAprinfoIndexDescrRecord>("indexDescr", [](auto& r) { FillBasic(r); r.value = 1; r.descr = L"мост"; }),
        Case<VAprinfoObjectDescrRecord>("objectDescr", [](auto& r) { FillBasic(r); r.isThere = true; r.descr = L"тоннель"; }),
    };
}

// The record is loaded into a default instance and must consume exactly the saved bytes and take
// the class's signature. Re-saving it must give the same bytes, which checks every written field
// of every class with one comparison.
TEST(AprinfoRecords, BinaryRoundTripOfEveryClass)
{
    for (const auto& c : AllRecords()) {
        SCOPED_TRACE(c.name);
        auto original = c.sample();
        const std::string bytes = SaveBytes(*original);
        auto block = BlockOf(bytes);
        auto loaded = c.empty();
        uint64_t pos = 0;
        ASSERT_TRUE(loaded->Load(*block, pos));
        EXPECT_EQ(pos, bytes.size());
        EXPECT_EQ(loaded->signature, original->GetSignature());
        EXPECT_EQ(SaveBytes(*loaded), bytes);
    }
}

TEST(AprinfoRecords, TruncatedBinaryInputIsRefusedWithoutReadingPastTheEnd)
{
    for (const auto& c : AllRecords()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = SaveBytes(*c.sample());
        // Cuts run from 1 to one byte short of the whole record. Zero is not tried, since BlockOf
        // would need its spare byte for it.
        for (size_t k = 1; k < bytes.size(); ++k) {
            // The block holds exactly k bytes: AddressSanitizer catches any
            // read past them.
            auto block = std::make_unique<VDataBlock>();
            ASSERT_TRUE(block->Allocate(1, 10, k, 1, 0, 0, false, false));
            std::memcpy(block->GetWritablePayload(), bytes.data(), k);
            auto loaded = c.empty();
            uint64_t pos = 0;
            const bool ok = loaded->Load(*block, pos);
            // For most classes every cut must fail. Only cuts at or beyond textsIgnoredFrom are
            // let through, but pos must still stay within k.
            if (k < c.textsIgnoredFrom) {
                EXPECT_FALSE(ok) << "accepted a record cut at " << k << " of " << bytes.size();
            }
            EXPECT_LE(pos, k);
        }
    }
}

TEST(AprinfoRecords, KeyedRoundTripOfEveryClass)
{
    for (const auto& c : AllRecords()) {
        SCOPED_TRACE(c.name);
        auto original = c.sample();
        VDataTree tree;
        // The record is saved under prefix list and index 3, then read back from the same place.
        EXPECT_TRUE(original->SaveKeys(tree, L"list", 3));
        auto loaded = c.empty();
        EXPECT_TRUE(loaded->LoadKeys(tree, L"list", 3));
        // Fields common to both forms compare through the binary form.
        EXPECT_EQ(SaveBytes(*loaded), SaveBytes(*original));
        VDataTree again;
        // Saving the loaded record again must produce as many entries as the first save, so the
        // keyed round trip loses no keys.
        loaded->SaveKeys(again, L"list", 3);
        EXPECT_EQ(again.GetCount(), tree.GetCount());
    }
}

TEST(AprinfoRecords, KeyedFormDefaultsWhenKeysAreMissing)
{
    const VDataTree empty;
    for (const auto& c : AllRecords()) {
        SCOPED_TRACE(c.name);
        auto r = c.sample();
        // LoadKeys on an empty tree returns true for every class instead of refusing.
        EXPECT_TRUE(r->LoadKeys(empty, L"x", 0));
    }
    VAprinfoDistRecord dist;
    dist.distType = L"ОПЧ";
    // A keyed load overwrites fields even when their keys are missing. distType returns to ПЧ, and
    // the reasons that the constructor sets become empty strings.
    dist.LoadKeys(empty, L"pchList", 0);
    EXPECT_EQ(dist.distType, L"ПЧ");
    VAprinfoDivisionRecord division;
    division.LoadKeys(empty, L"divisionList", 0);
    EXPECT_EQ(division.distType, L"ПЧ");
    VAprinfoTempSpeedRecord temp;
    EXPECT_EQ(temp.reason_full, L"Не определён");
    EXPECT_EQ(temp.reason_short, L"НО");
    temp.LoadKeys(empty, L"speedTmpList", 0);
    EXPECT_EQ(temp.reason_full, L"");
    EXPECT_EQ(temp.reason_short, L"");
    VAprinfoPlanRadius element;
    EXPECT_EQ(element.width, 1520.0);
    element.LoadKeys(empty, L"radius", 0);
    // Missing keys give 0 for width, not the constructor's 1520.
    EXPECT_EQ(element.width, 0.0);
    VAprinfoPlanCurve curve;
    curve.labels.resize(2);
    EXPECT_TRUE(curve.LoadKeys(empty, L"", 0));
    // A keyed load with no entries empties a nested list that held two labels.
    EXPECT_TRUE(curve.labels.empty());
}

TEST(AprinfoRecords, KeyedFormKeysAndFieldsOnlyInOneForm)
{
    VAprinfoKmRecord km;
    km.base = 0;
    km.end = 1000;
    km.km = 3;
    km.len = 1000;
    km.start_m = 1;
    km.BuildPickets();
    VDataTree tree;
    // Keys are built as prefix.index.field. The pickets are nested under pk, with recCount giving
    // their number: 10 here, each 100 long.
    km.SaveKeys(tree, L"kmList", 3);
    EXPECT_EQ(tree.GetDouble(L"kmList.3.base", -1), 0.0);
    EXPECT_EQ(tree.GetInt64(L"kmList.3.km", -1), 3);
    EXPECT_EQ(tree.GetInt64(L"kmList.3.pk.recCount", -1), 10);
    EXPECT_EQ(tree.GetDouble(L"kmList.3.pk.0.len", -1), 100.0);
    VAprinfoBasicRecord basic;
    VDataTree flat;
    // With an empty prefix the keys start at the index, with no leading dot.
    basic.SaveKeys(flat, L"", 3);
    EXPECT_TRUE(flat.HasChild(L"3.base"));
    EXPECT_TRUE(flat.HasChild(L"3.end"));

    // ekasuiVer lives in the keyed form only; a binary read keeps "ПЧ".
    VAprinfoDistRecord dist;
    dist.distType = L"ОПЧ";
    dist.ekasuiVer = L"7";
    // A binary round trip loses distType and ekasuiVer. The read gives distType ПЧ and an empty
    // ekasuiVer.
    auto block = BlockOf(SaveBytes(dist));
    VAprinfoDistRecord fromBinary;
    uint64_t pos = 0;
    ASSERT_TRUE(fromBinary.Load(*block, pos));
    EXPECT_EQ(fromBinary.distType, L"ПЧ");
    EXPECT_EQ(fromBinary.ekasuiVer, L"");

    // Times of a restriction live in the keyed form only.
    VAprinfoTempSpeedRecord temp;
    temp.time_start = SomeTime();
    VDataTree t2;
    temp.SaveKeys(t2, L"speedTmpList", 0);
    VAprinfoTempSpeedRecord back;
    back.LoadKeys(t2, L"speedTmpList", 0);
    EXPECT_EQ(back.time_start.year, 2024);
    auto tb = BlockOf(SaveBytes(temp));
    VAprinfoTempSpeedRecord binary;
    pos = 0;
    ASSERT_TRUE(binary.Load(*tb, pos));
    // After a binary read, time_start stays empty even though it was set before saving.
    EXPECT_TRUE(binary.time_start.IsEmpty());

    VAprinfoSpalaRecord spala;
    spala.value_original = 12;
    VDataTree t3;
    spala.SaveKeys(t3, L"spalaList", 0);
    // value_original is written in the keyed form.
    EXPECT_EQ(t3.GetInt64(L"spalaList.0.value_original", 0), 12);
    EXPECT_EQ(spala.GetSignature(), VAprinfoSignature::IndexRecord);
    // Spala shares the IndexRecord signature. Its binary form is 24 bytes: the four-byte code,
    // base and end as eight bytes each, and four more.
    EXPECT_EQ(SaveBytes(spala).size(), 24u);
}

// These helpers give the raw host-order bytes of a value, used to spell out expected payloads byte
// for byte.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string F64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::string F32(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(AprinfoRecords, OlderTypeCodesAreRead)
{
    // A kilometre of the older form: no start metre.
    const std::string oldKm = U32(VAprinfoSignature::KmRecordOld) + F64(0) + F64(1000) + I32(5) + F32(1000);
    auto block = BlockOf(oldKm);
    VAprinfoKmRecord km;
    // start_m is set to 9 first, to show that an older read resets it to 0 instead of keeping it.
    km.start_m = 9;
    uint64_t pos = 0;
    ASSERT_TRUE(km.Load(*block, pos));
    EXPECT_EQ(pos, 28u);
    EXPECT_EQ(km.start_m, 0.0f);
    EXPECT_EQ(km.signature, VAprinfoSignature::KmRecordOld);
    // Loading does not build pickets.
    EXPECT_TRUE(km.pk.empty());
    const std::string again = SaveBytes(km);
    // Saving always writes the current code and adds the four-byte start metre, giving 32 bytes.
    EXPECT_EQ(again.size(), 32u);
    EXPECT_EQ(again.substr(0, 4), U32(VAprinfoSignature::KmRecord));

    // A switch of the older form: no uid.
    VAprinfoSwitchRecord sw(1, 1, 100, L"1", L"1/9", 77);
    std::string bytes = SaveBytes(sw);
    // The code is swapped for the older one and the last four bytes, the uid, are dropped. On load
    // the uid becomes 0xFFFFFFFF, the same value a default-constructed switch has.
    bytes.replace(0, 4, U32(VAprinfoSignature::SwitchRecordOld));
    bytes.resize(bytes.size() - 4);
    auto sb = BlockOf(bytes);
    VAprinfoSwitchRecord old;
    pos = 0;
    old.uid = 1;
    ASSERT_TRUE(old.Load(*sb, pos));
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(old.uid, 0xFFFFFFFFu);

    // A record of another class: false after the four bytes of the code.
    auto other = BlockOf(SaveBytes(VAprinfoPkRecord()));
    VAprinfoKmRecord wrong;
    pos = 0;
    EXPECT_FALSE(wrong.Load(*other, pos));
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(wrong.signature, VAprinfoSignature::PkRecord);
}

// A text item as written: the UTF-8 tag, the byte count, the bytes.
std::string Text(const std::string& utf8) { return U32(0xABECAE13) + U32(static_cast<uint32_t>(utf8.size())) + utf8; }

// Collects the top-level entry names in the order the tree iterates them.
std::vector<std::wstring> KeyOrder(const VDataTree& tree)
{
    std::vector<std::wstring> names;
    for (const auto& entry : tree)
        names.push_back(entry.first);
    return names;
}

TEST(AprinfoRecords, BinaryOrderThatDiffersFromKeyedOrder)
{
    // The distance interleaves codes and texts in the binary form; the keyed
    // form follows the declared order and adds its two keyed-only texts.
    VAprinfoDistRecord dist;
    FillBasic(dist);
    dist.pchCode = L"12";
    dist.nodCode = 3;
    dist.roadCode = 17;
    dist.pchName = L"a";
    dist.nodName = L"bc";
    dist.roadName = L"d";
    // Each Text item is the four-byte tag, a four-byte count and the UTF-8 bytes. For example,
    // Text("12") is 10 bytes. The pch name follows its code directly, ahead of the nod code.
    EXPECT_EQ(SaveBytes(dist), U32(VAprinfoSignature::DistRecord) + F64(1234.5) + F64(2345.25) + Text("12") + Text("a") +
                                   I32(3) + Text("bc") + I32(17) + Text("d"));
    VDataTree tree;
    ASSERT_TRUE(dist.SaveKeys(tree, L"", 0));
    EXPECT_EQ(KeyOrder(tree), (std::vector<std::wstring>{L"0.base", L"0.end", L"0.pchCode", L"0.nodCode", L"0.roadCode",
                                                          L"0.pchName", L"0.nodName", L"0.roadName", L"0.distType",
                                                          L"0.ekasuiVer"}));

    VAprinfoLineClassRecord line;
    FillBasic(line);
    line.value_line_class = 2;
    line.value_line_spec = 5;
    line.descr_line_class = L"x";
    line.descr_line_spec = L"yz";
    line.descr_line_spec_short = L"w";
    EXPECT_EQ(SaveBytes(line), U32(VAprinfoSignature::LineClassRecord) + F64(1234.5) + F64(2345.25) + I32(2) +
                                   Text("x") + I32(5) + Text("yz") + Text("w"));
    VDataTree lineTree;
    ASSERT_TRUE(line.SaveKeys(lineTree, L"", 0));
    EXPECT_EQ(KeyOrder(lineTree), (std::vector<std::wstring>{L"0.base", L"0.end", L"0.value_line_class",
                                                              L"0.value_line_spec", L"0.descr_line_class",
                                                              L"0.descr_line_spec", L"0.descr_line_spec_short"}));
    // Its texts do not decide the result of a write: a payload that holds
    // only the numbers and the first text still reports success.
    VDataBlock shortBlock;
    // 28 + 9 = 37 bytes hold the code and base and end (20), value_line_class (4), Text("x") (9)
    // and value_line_spec (4). The texts "yz" and "w" do not fit, yet Save reports success.
    ASSERT_TRUE(shortBlock.Allocate(1, 10, 28 + 9, 1, 0, 0, false, false));
    uint64_t pos = 0;
    EXPECT_TRUE(line.Save(shortBlock, pos));
    // Any other record stops with false at the first item that does not fit,
    // numbers included.
    VAprinfoZLRecord zeroLine;
    VDataBlock tooSmall;
    // Four bytes less than GetSize is enough to make Save fail on a numeric field.
    ASSERT_TRUE(tooSmall.Allocate(1, 10, zeroLine.GetSize() - 4, 1, 0, 0, false, false));
    pos = 0;
    EXPECT_FALSE(zeroLine.Save(tooSmall, pos));
}

TEST(AprinfoRecords, TextsNestedListsAndHugeCounts)
{
    // An empty text is the tag and a zero count; a text with the older UTF-16
    // tag reads back unchanged.
    VAprinfoRFID rfid;
    // An empty RFID is 20 bytes: the code (4), the coordinate (8), and the empty name as tag and
    // zero count (8).
    EXPECT_EQ(rfid.GetSize(), 20u);
    std::u16string units = u"Метка";
    const std::string utf16(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    // With the older tag the count is 5, the number of UTF-16 units in the five-character name,
    // and 10 bytes follow. The read takes all 10 bytes and gives the full name.
    auto b = BlockOf(U32(VAprinfoSignature::RFID) + F64(1) + U32(0xABECAE01) + U32(5) + utf16);
    uint64_t pos = 0;
    ASSERT_TRUE(rfid.Load(*b, pos));
    EXPECT_EQ(rfid.name, L"Метка");

    VAprinfoWobRecord wob;
    EXPECT_EQ(wob.GetSize(), 21u + 8u + 8u);
    const std::string wobBytes = SaveBytes(wob);
    // An empty nested label list ends the record as its tag followed by a zero count.
    EXPECT_EQ(wobBytes.substr(wobBytes.size() - 8), U32(VAprinfoSignature::NestedListTag) + U32(0));

    // A nested count far beyond the payload is refused before anything is
    // allocated or read.
    VAprinfoPlanCurve curve;
    std::string cb = SaveBytes(curve);
    // In an empty plan curve, the labels' count is the four bytes ending at offset 37.
    const size_t countAt = 37 - 4;  // the labels' count ends the base curve
    cb.replace(countAt, 4, U32(0x7FFFFFFF));
    auto hb = BlockOf(cb);
    VAprinfoPlanCurve loaded;
    pos = 0;
    // A count of 0x7FFFFFFF fails the load and leaves labels empty.
    EXPECT_FALSE(loaded.Load(*hb, pos));
    EXPECT_TRUE(loaded.labels.empty());

    // GetSize counts UTF-8 bytes, not characters.
    VAprinfoIndexDescrRecord d;
    d.descr = L"мост";
    // мост is 4 characters but 8 UTF-8 bytes. With tag and count the text adds 16 to the base 24,
    // giving 40.
    EXPECT_EQ(d.GetSize(), 24u + 8u + 8u);
    EXPECT_EQ(VAprinfoPlanCurve().GetSize(), 89u);
}

// ------------------------------------------------------------- algorithms

struct PicketCase {
    float start_m;
    float len;
    std::vector<int> numbers;
    std::vector<float> lengths;
};

// Each case gives a start metre, a signed length and the expected picket numbers and lengths. From
// metre 1, 1000 m gives ten pickets of 100. From metre 0 the last picket is 99. 1050 m puts 150 in
// the last picket. Starting at 451 with 549 m gives pickets 6 to 10 with 150 first and 99 last. A
// negative length gives pickets 10 down to 1 with negative lengths. A length of 1 gives no
// pickets.
TEST(AprinfoKm, BuildPickets)
{
    const PicketCase cases[] = {
        {1, 1000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
        {0, 1000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {100, 100, 100, 100, 100, 100, 100, 100, 100, 99}},
        {1, 1050, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {100, 100, 100, 100, 100, 100, 100, 100, 100, 150}},
        {451, 549, {6, 7, 8, 9, 10}, {150, 100, 100, 100, 99}},
        {1, -1000, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {-100, -100, -100, -100, -100, -100, -100, -100, -100, -100}},
        {0, 1, {}, {}},
        // Damaged lengths: no pickets, and no run without end.
        {0, std::numeric_limits<float>::quiet_NaN(), {}, {}},
        {0, std::numeric_limits<float>::infinity(), {}, {}},
        {std::numeric_limits<float>::quiet_NaN(), 1000, {}, {}},
        {0, 1e30f, {}, {}},
        {1e30f, 1000, {}, {}},
        // Longer than 100 km (1.6e7 m from keys built 160 000 pickets).
        {0, 1.6e7f, {}, {}},
        {0, -100001, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start_m << " " << c.len);
        VAprinfoKmRecord km;
        km.base = 5000;
        // base and end span the absolute length, so the base chaining check below covers negative
        // kilometres too.
        km.end = 5000 + std::fabs(c.len);
        km.km = 42;
        km.start_m = c.start_m;
        km.len = c.len;
        km.BuildPickets();
        ASSERT_EQ(km.pk.size(), c.numbers.size());
        double x = km.base;
        for (size_t i = 0; i < km.pk.size(); ++i) {
            EXPECT_EQ(km.pk[i].pk, c.numbers[i]);
            EXPECT_FLOAT_EQ(km.pk[i].len, c.lengths[i]);
            EXPECT_EQ(km.pk[i].km, 42);
            // The first picket starts at the kilometre's base, and each later one starts where the
            // previous one ended.
            EXPECT_DOUBLE_EQ(km.pk[i].base, x);
            x = km.pk[i].end;
        }
        // No built case counts as regular. The hand-built set below, ten pickets numbered 10 down
        // to 1 of length -100 on a -1000 m kilometre, does.
        EXPECT_FALSE(km.IsRegular());
    }
    VAprinfoKmRecord regular;
    regular.len = -1000;
    regular.start_m = 0;
    regular.pk.clear();
    for (int i = 0; i < 10; ++i) {
        VAprinfoPkRecord p;
        p.pk = 10 - i;
        p.len = -100;
        regular.pk.push_back(p);
    }
    EXPECT_TRUE(regular.IsRegular());

    // 100 km is the longest kilometre that gets its pickets.
    VAprinfoKmRecord longest;
    longest.len = 100000;
    longest.BuildPickets();
    // 100000 m gives 1000 pickets of 100. The cases above show that 100001 m in either direction
    // gives none.
    EXPECT_EQ(longest.pk.size(), 1000u);
}

TEST(AprinfoKm, CoordinatesWithinTheKilometre)
{
    VAprinfoKmRecord pos;
    pos.base = 1000;
    pos.end = 2000;
    pos.km = 7;
    pos.len = 1000;
    pos.start_m = 0;
    VAprinfoKmRecord neg = pos;
    neg.len = -1000;

    // With false, a metre outside 0 to len is clamped: -5 maps to the base, or to the end when len
    // is negative, and 1500 maps to the other end. With true it is extrapolated: 995, or 2005 for
    // the negative kilometre.
    EXPECT_EQ(pos.GetAbsCoord(-5, false), 1000);
    EXPECT_EQ(neg.GetAbsCoord(-5, false), 2000);
    EXPECT_EQ(pos.GetAbsCoord(-5, true), 995);
    EXPECT_EQ(neg.GetAbsCoord(-5, true), 2005);
    EXPECT_EQ(pos.GetAbsCoord(1500, false), 2000);
    EXPECT_EQ(neg.GetAbsCoord(1500, false), 1000);
    EXPECT_EQ(pos.GetAbsCoord(250, false), 1250);
    // A negative length measures metres from the end, so metre 250 lies at 2000 - 250 = 1750.
    EXPECT_EQ(neg.GetAbsCoord(250, false), 1750);

    EXPECT_EQ(pos.GetRealCoord(1000).m, 0.0f);
    EXPECT_EQ(neg.GetRealCoord(1000).m, 1000.0f);
    // Coordinates outside base to end are clamped. 900 gives metre 0 and 2100 gives 1000 for the
    // positive kilometre; for the negative one, 2100 gives 0.
    EXPECT_EQ(pos.GetRealCoord(900).m, 0.0f);
    EXPECT_EQ(pos.GetRealCoord(2100).m, 1000.0f);
    EXPECT_EQ(neg.GetRealCoord(2100).m, 0.0f);
    EXPECT_EQ(neg.GetRealCoord(1250).km, 7);
    // On the negative kilometre, coordinate 1250 is 750 m before the end at 2000.
    EXPECT_EQ(neg.GetRealCoord(1250).m, 750.0f);
    // At the base: the start metre, or the metre the kilometre ends at when
    // its metres run against the coordinate.
    VAprinfoKmRecord posStart = pos;
    posStart.start_m = 300;
    posStart.len = 700;
    posStart.end = 1700;
    VAprinfoKmRecord negStart = posStart;
    negStart.len = -700;
    EXPECT_EQ(posStart.GetRealCoord(1000).m, 300.0f);
    EXPECT_EQ(negStart.GetRealCoord(1000).m, 1000.0f);
    EXPECT_EQ(negStart.GetRealCoord(1700).m, 300.0f);
    // Metre 299 lies before the start metre of 300, so without extrapolation it clamps to the base
    // (1000), or to 1700 on the negative kilometre. With extrapolation it reaches 1701.
    EXPECT_EQ(posStart.GetAbsCoord(299, false), 1000);
    EXPECT_EQ(negStart.GetAbsCoord(299, false), 1700);
    EXPECT_EQ(negStart.GetAbsCoord(299, true), 1701);

    pos.start_m = 1;
    pos.BuildPickets();
    // A picket of zero length is left out of GetPkInfos, so ten pickets give nine entries. The
    // first runs from metre 1 to 101 and begins at absolute 1000.
    pos.pk[3].len = 0;
    const auto infos = pos.GetPkInfos();
    ASSERT_EQ(infos.size(), 9u);
    EXPECT_EQ(infos[0].recSize, 52);
    EXPECT_EQ(infos[0].wayRange.recSize, 20);
    EXPECT_EQ(infos[0].wayRange.begin.m, 1.0f);
    EXPECT_EQ(infos[0].wayRange.end.m, 101.0f);
    EXPECT_EQ(infos[0].absBegin, 1000.0);
}

TEST(AprinfoAdmin, SectionAndDistanceTexts)
{
    struct Case {
        std::wstring pch, pchu, pd, pdb, expected;
    };
    // An empty pchu code still keeps its slot between separators, as in ПЧ-7//ПД-2. With only pdb
    // set, the text is ПДБ-4 alone, and with nothing set it is empty.
    const Case cases[] = {
        {L"12", L"3", L"5", L"2", L"ПЧ-12/ПЧУ-3/ПД-5/ПДБ-2"},
        {L"7", L"", L"2", L"", L"ПЧ-7//ПД-2"},
        {L"", L"", L"", L"4", L"ПДБ-4"},
        {L"", L"", L"", L"", L""},
        {L"7", L"", L"", L"", L"ПЧ-7//"},
    };
    for (const auto& c : cases) {
        VAprinfoDivisionRecord d;
        d.distType = L"ПЧ";
        d.pchCode = c.pch;
        d.pchuCode = c.pchu;
        d.pdCode = c.pd;
        d.pdbCode = c.pdb;
        EXPECT_EQ(d.GetSectionText(L"/"), c.expected);
    }
    VAprinfoDivisionRecord named;
    named.pchName = L"Имя";
    // A name alone does not make the record non-empty, and GetPchText then gives a dash.
    EXPECT_TRUE(named.IsEmpty());
    EXPECT_EQ(named.GetPchText(), L"-");
    VAprinfoDistRecord dist;
    dist.pchCode = L"12";
    EXPECT_EQ(dist.GetText(), L"ПЧ-12");
    dist.pchCode.clear();
    // GetText keeps the ПЧ- prefix even when the code is empty.
    EXPECT_EQ(dist.GetText(), L"ПЧ-");
}

TEST(AprinfoCurves, AngleAndLabelChecks)
{
    auto mark = [](double coord, float value) {
        VAprinfoCrvLabel l;
        l.coord = coord;
        l.value = value;
        return l;
    };
    VAprinfoPlanCurve c;
    c.labels = {mark(0, 0), mark(100, 50), mark(200, 50), mark(300, 0)};
    // With angle zero the angle comes from the labels. The expected value is 10000/50000 radians
    // in degrees, about 11.459.
    EXPECT_NEAR(c.GetAngle(), 10000.0 / 50000.0 * 57.29577951308232, 1e-12);
    EXPECT_NEAR(c.GetAngle(), 11.459, 1e-3);
    c.angle = 12.5;
    EXPECT_EQ(c.GetAngle(), 12.5);
    c.angle = -3;
    // A non-zero stored angle is returned as it is, negative values included. A default curve
    // gives 0.
    EXPECT_EQ(c.GetAngle(), -3);
    EXPECT_EQ(VAprinfoPlanCurve().GetAngle(), 0.0);

    struct Case {
        std::vector<double> coords;
        std::wstring expected;
    };
    // Labels in odd number or out of order produce an error text. Equal neighbouring coordinates
    // and an empty list pass with an empty text.
    const Case cases[] = {
        {{30, 20, 10}, L"Нечетное число меток на кривой"},
        {{10, 30, 20, 40}, L"Неверный порядок меток на кривой"},
        {{10, 10, 20, 20}, L""},
        {{}, L""},
    };
    for (const auto& k : cases) {
        VAprinfoLevelCurve lc;
        for (double x : k.coords)
            lc.labels.push_back(mark(x, 1));
        EXPECT_EQ(lc.CheckLabels(), k.expected);
    }

    VAprinfoPlanCurve p;
    p.id = 17;
    p.angle = 4;
    p.labels.push_back(mark(1, 1));
    p.radius.emplace_back();
    p.signature = 123;
    // Clear on a plan curve resets id to -1, angle to 0 and both lists, but keeps signature. On a
    // level curve, Clear leaves id unchanged.
    p.Clear();
    EXPECT_EQ(p.id, -1);
    EXPECT_EQ(p.angle, 0.0);
    EXPECT_TRUE(p.labels.empty() && p.radius.empty());
    EXPECT_EQ(p.signature, 123u);
    VAprinfoLevelCurve l;
    l.id = 17;
    l.Clear();
    EXPECT_EQ(l.id, 17);
}

TEST(AprinfoZeroLines, ClassifyAndInterpolate)
{
    struct Case {
        bool forPlan;
        double a, b;
        int type;
    };
    const Case cases[] = {
        {true, 3, -4, 1}, {true, 3, 40, 2}, {true, 40, 40.05, 3}, {true, 40, -40, 4}, {true, 40, 60, 4}, {false, 7, 8, 1},
    };
    for (const auto& c : cases) {
        VAprinfoZLRecord z;
        z.value_base = c.a;
        z.value_end = c.b;
        z.ClassifyType(c.forPlan);
        EXPECT_EQ(z.zlType, c.type) << c.a << " " << c.b;
    }
    VAprinfoZLRecord z;
    z.base = 100;
    z.end = 200;
    z.value_base = 10;
    z.value_end = 30;
    // With values 10 to 30 over 100 to 200, the midpoint gives 10 in both modes. At the base, true
    // gives 0 (the offset from value_base) and false gives 20 (the offset to value_end).
    EXPECT_EQ(z.Interpolate(150, true), 10);
    EXPECT_EQ(z.Interpolate(150, false), 10);
    EXPECT_EQ(z.Interpolate(100, true), 0);
    EXPECT_EQ(z.Interpolate(100, false), 20);
    z.end = z.base;
    // A zero-length record still gives the same finite offsets, 0 and 20, as at the base of the
    // non-empty one.
    EXPECT_EQ(z.value_base + z.Interpolate(100, true), 10);
    EXPECT_EQ(z.value_end - z.Interpolate(100, false), 10);
}

TEST(AprinfoSwitches, ExtentFromPointDirectionAndMark)
{
    struct Case {
        int dir;
        double o;
        std::wstring mark;
        double x, front, rear, base, end;
    };
    // Direction 1 at 1000 with mark 1/11 puts x at 1028.048 and the ends at 997.235 and 1030.598;
    // base and end are the lower and higher of these. Direction -1 mirrors them around 1000.
    // Direction 0 keeps x at the point. An unknown mark at 0 gives x 25 and ends -2.5 and 27.5.
    const Case cases[] = {
        {1, 1000, L"1/11", 1028.048, 997.235, 1030.598, 997.235, 1030.598},
        {-1, 1000, L"1/11", 971.952, 1002.765, 969.402, 969.402, 1002.765},
        {0, 500, L"1/9", 500, 502.359, 502.2, 502.2, 502.359},
        {1, 0, L"нет такой", 25, -2.5, 27.5, -2.5, 27.5},
    };
    for (const auto& c : cases) {
        VAprinfoSwitchRecord s(c.dir, 1, c.o, L"1", c.mark, 5);
        EXPECT_TRUE(s.isThere);
        EXPECT_NEAR(s.x, c.x, 1e-9);
        EXPECT_NEAR(s.frontEnd, c.front, 1e-9);
        EXPECT_NEAR(s.rearEnd, c.rear, 1e-9);
        EXPECT_NEAR(s.base, c.base, 1e-9);
        EXPECT_NEAR(s.end, c.end, 1e-9);
    }
    // The mark length depends on the mark and on the second argument. An unknown mark gives 30.0
    // for argument 7. For 1/5 with 0 it is the sum 0.704 + 13.741 + 1.385.
    EXPECT_EQ(GetSwitchMarkLength(L"1/22п", 2), 69.91);
    EXPECT_EQ(GetSwitchMarkLength(L"x", 7), 30.0);
    EXPECT_NEAR(GetSwitchMarkLength(L"1/5", 0), 0.704 + 13.741 + 1.385, 1e-12);
    EXPECT_EQ(VAprinfoSwitchRecord().uid, 0xFFFFFFFFu);

    // A keyed read recomputes the extent; without a direction x is kept.
    VAprinfoSwitchRecord s(0, 1, 500, L"1", L"1/9", 5);
    s.x = 480;
    VDataTree tree;
    s.SaveKeys(tree, L"switchList", 0);
    VAprinfoSwitchRecord back;
    back.LoadKeys(tree, L"switchList", 0);
    // Direction 0 keeps the saved x of 480. The rear end follows it to 477.8, while the front end
    // stays 502.359 as computed from the point 500.
    EXPECT_EQ(back.x, 480);
    EXPECT_NEAR(back.frontEnd, 502.359, 1e-9);
    EXPECT_NEAR(back.rearEnd, 480 - 2.2, 1e-9);
}

TEST(AprinfoTexts, MachinesJointsAndMinutes)
{
    const std::pair<int, std::wstring> machines[] = {
        {1, L"ВПО"}, {2, L"ВПО или ВПР"}, {3, L"ВПО + ВПР"}, {4, L"ВПО + ВПР + ДСП"}, {0, L""}, {5, L""}};
    for (const auto& [code, text] : machines)
        EXPECT_EQ(GetTestrunMachineText(code), text);
    VAprinfoTestrunRecord t;
    t.machine = 2;
    EXPECT_EQ(t.GetMachineText(), L"ВПО или ВПР");
    const std::pair<int, std::wstring> joints[] = {
        {1, L"Уравн.стык"}, {2, L"Уравн.прибор"}, {3, L"Не указано"}, {0, L""}};
    for (const auto& [value, text] : joints) {
        VAprinfoChamJointRecord j;
        j.value = value;
        EXPECT_EQ(j.GetTypeText(), text);
    }
    // 55.7583 is 3345.498 minutes and rounds to 3345, which is 55.75. 10.03 is 601.8 minutes and
    // rounds to 602.
    EXPECT_DOUBLE_EQ(VAprinfoGNSSLabel::RoundToMinute(55.7583), 55.75);
    EXPECT_DOUBLE_EQ(VAprinfoGNSSLabel::RoundToMinute(10.03), 602.0 / 60.0);
}

TEST(AprinfoRecords, ValidityAndOrder)
{
    VAprinfoSpalaRecord spala;
    EXPECT_TRUE(spala.IsValid());
    VAprinfoChamJointRecord joint;
    // A default joint is invalid until value is set to 1, while a default spala is valid.
    EXPECT_FALSE(joint.IsValid());
    joint.value = 1;
    EXPECT_TRUE(joint.IsValid());
    VAprinfoSwitchRecord sw;
    EXPECT_FALSE(sw.IsValid());
    VAprinfoBasicRecord a, b;
    a.base = 1;
    a.end = 5;
    b.base = 1;
    b.end = 6;
    // With equal bases the end decides the order, so 1..5 sorts before 1..6.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
}

}  // namespace

}  // namespace records_test
