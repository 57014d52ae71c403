/*
 * Tests for VOverstepAnalysis, the stored form of a deviation. They check how it is built from a
 * live VBasicOverstep, how it is carried through VDataTree keys and copies, and how it is written
 * to and read back from the 2048-byte VOverstepRecord. At builds live deviation data around a
 * coordinate, and the Load/Store helpers read or poke single record fields by byte offset so the
 * tests can check the layout directly. FromBytes parses a record and marks the test failed if
 * FromRecord reports failure. Many expected values come from the FullStoredDeviation fixture, and
 * the 64-bit version field at offset 1760 decides how speeds are read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "calclib/options/testing/optionvalues.h"
#include "vztlib/bytes.h"

namespace overstep_analysis_test {

using testing_support::FullStoredDeviation;
using testing_support::LogCapture;
using testing_support::InstructionOptions;
using testing_support::SetOptionValue;
using testing_support::StoredDeviation;
using namespace vzt_bytes;

// A live deviation class that computes its own numbers.
class Scored : public VBasicOverstep {
public:
    // Takes ownership of the data; the three overrides below give fixed numbers, so the stored
    // form's values can be checked exactly.
    explicit Scored(VOverstepData data) : VBasicOverstep(std::move(data)) {}
    int GetGroup() const override { return 2; }
    int64_t GetAmount() const override { return 3; }
    // The stored form keeps 150 under most instructions, but the first case below expects 0 for
    // the instruction that maps to code 3.
    int GetPenalty() const override { return 150; }
};

// Spans two units either side of the coordinate, so At(100) gives begin 98, end 102. The fixed
// value 17 feeds the debug string: the hash test changes it to 18 to get another hash. Null
// options make the stored form fall back to the process-wide options.
VOverstepData At(double coord, const std::shared_ptr<const VDetectOptions>& options)
{
    VOverstepData d;
    d.begin = coord - 2;
    d.end = coord + 2;
    d.coord = coord;
    d.type = 5;
    d.degree = 2;
    d.value = 17;
    d.options = options;
    return d;
}

// Reads the 8 bytes as an integer and copies the bits into a double with memcpy. This works at
// unaligned offsets such as 1972.
double LoadDouble(const VOverstepRecord& r, size_t at)
{
    const uint64_t bits = LoadU64(r.bytes.data() + at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Stores the two's-complement bits, so -1 becomes all ones and values above 32 bits, such as
// 4294967296, are kept whole.
void StoreI64(VOverstepRecord& r, size_t at, int64_t v)
{
    StoreU64(r.bytes.data() + at, static_cast<uint64_t>(v));
}

// Reads at most width units and stops early at the first zero unit, so a field filled to its last
// unit never reads into the next field.
std::wstring LoadText(const VOverstepRecord& r, size_t at, size_t width)
{
    std::u16string units;
    for (size_t i = 0; i < width && LoadU16(r.bytes.data() + at + 2 * i) != 0; ++i)
        units.push_back(static_cast<char16_t>(LoadU16(r.bytes.data() + at + 2 * i)));
    return Utf16ToWString(units);
}

// Writes no terminating zero, so the text ends only where the following bytes are already zero, as
// in the value-initialized records the tests use.
void StoreText(VOverstepRecord& r, size_t at, const std::wstring& text)
{
    const std::u16string units = WStringToUtf16(text);
    for (size_t i = 0; i < units.size(); ++i)
        StoreU16(r.bytes.data() + at + 2 * i, static_cast<uint16_t>(units[i]));
}

// EXPECT rather than ASSERT, so a failed parse still returns the object and the calling test goes
// on checking.
VOverstepAnalysis FromBytes(const VOverstepRecord& r)
{
    VOverstepAnalysis o;
    EXPECT_TRUE(o.FromRecord(r.bytes.data()));
    return o;
}

// ---------------------------------------------------------------------------
// The stored form of a live deviation

TEST(StoredOverstep, KeepsTheLiveNumbersAndTheInstructionOfItsRide)
{
    // One row per instruction: the instruction text put into the options, the penalty the stored
    // form should keep, and the instruction code it should carry.
    struct Case {
        const wchar_t* instruction;
        int penalty;
        int code;
    };
    // Codes run 3, 2, 1 for the known texts and 0 for an unknown one such as "xyz". Only the
    // code-3 instruction zeroes the penalty of 150.
    const Case cases[] = {
        {L"ЦП-617", 0, 3},
        {L"ЦДИ-436/р", 150, 2},
        {L"ЦП-515", 150, 1},
        {L"xyz", 150, 0},
    };
    for (const Case& c : cases) {
        auto live = std::make_shared<Scored>(At(100, InstructionOptions(c.instruction)));
        // Building the stored form reads the live overrides and the instruction from the live
        // deviation's own options.
        const VOverstepAnalysis stored(live);
        EXPECT_EQ(stored.GetPenalty(), c.penalty) << c.instruction;
        EXPECT_EQ(stored.GetInstruction(), c.code) << c.instruction;
        EXPECT_EQ(stored.GetGroup(), 2);
        EXPECT_EQ(stored.GetAmount(), 3);
        EXPECT_EQ(stored.GetNumberInRow(), 0);
        EXPECT_TRUE(stored.GetDescription().empty());
        // The hash is recomputed from the debug string, so equal text always gives an equal hash.
        EXPECT_EQ(stored.GetHash(), HashName(stored.GetDebugString()));
    }
}

// Without modes of its own the deviation takes the process-wide ones, and
// before they are loaded no stored form results.
TEST(StoredOverstep, WithoutOptionsNeedsTheProcessWideOnes)
{
    // Replaces the process-wide options for this scope only, so they start out not initialized.
    VSingleton<VDetectOptions>::VScopedOverride clean;
    auto live = std::make_shared<Scored>(At(100, nullptr));
    try {
        VOverstepAnalysis stored(live);
        // Reached only if the constructor did not throw.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Object class VDetectOptions is not initialaized."), std::string::npos)
            << e.what();
    }
    // Both steps are needed before construction: the value alone, without SetInitialized, would
    // still throw as above.
    SetOptionValue(VSingleton<VDetectOptions>::Instance(), L"INSTRUCTION", L"ЦП-617");
    VSingleton<VDetectOptions>::SetInitialized();
    const VOverstepAnalysis stored(live);
    EXPECT_EQ(stored.GetInstruction(), 3);
    EXPECT_EQ(stored.GetPenalty(), 0);
}

// The hash is taken over UTF-16 code units, each mixed in whole.
TEST(StoredOverstep, HashIsOverUtf16Units)
{
    EXPECT_EQ(HashName(L"ЦП-617"), 0x344eee1d88e06625ull);
    EXPECT_NE(HashName(L"ЦП-617"), 0x415d34a80239159dull);
    EXPECT_EQ(HashName(L""), 0xcbf29ce484222325ull);
    // Equal content, equal hash; another value, another hash.
    const auto a = StoredDeviation(At(100, nullptr));
    const auto b = StoredDeviation(At(100, nullptr));
    VOverstepData other = At(100, nullptr);
    // Only the value differs from a and b, so any difference in hash comes from that one field.
    other.value = 18;
    EXPECT_EQ(a->GetHash(), b->GetHash());
    EXPECT_NE(a->GetHash(), StoredDeviation(other)->GetHash());
}

TEST(StoredOverstep, CopyLeavesTheDescriptionBehind)
{
    VDataTree tree;
    // Index 0 with an empty prefix puts the keys under "0.", which is why the two overrides below
    // name "0.description" and "0.number_in_row".
    FullStoredDeviation(500)->SaveKeys(tree, 0, L"");
    tree.SetString(L"0.description", L"x");
    tree.SetInt64(L"0.number_in_row", -1);
    VOverstepAnalysis source;
    source.LoadKeys(tree, 0, L"");
    // ASSERT, because the copy checks below mean nothing unless the loaded description is there.
    ASSERT_EQ(source.GetDescription(), L"x");

    const VOverstepAnalysis copy(source);
    VOverstepAnalysis assigned;
    assigned = source;
    // Checks both copy construction and copy assignment. The cast gives the braced list one
    // element type.
    for (const VOverstepAnalysis* c : {&copy, static_cast<const VOverstepAnalysis*>(&assigned)}) {
        EXPECT_TRUE(c->GetDescription().empty());
        EXPECT_EQ(c->GetHash(), source.GetHash());
        // Unlike the description, number_in_row (-1 here) and the correction values from the
        // fixture are carried over.
        EXPECT_EQ(c->GetNumberInRow(), -1);
        EXPECT_EQ(c->GetCorrectionKind(), 2);
        EXPECT_EQ(c->GetCorrectionReason(), 5);
        EXPECT_EQ(c->GetCorrectionPoint(), -7);
        EXPECT_EQ(c->GetInstruction(), 2);
        EXPECT_TRUE(c->IsEdited());
        EXPECT_EQ(c->GetExclusionReason(), source.GetExclusionReason());
        EXPECT_TRUE(c->GetTempSpeeds() == source.GetTempSpeeds());
    }
}

// The keys of one deviation lie under "<prefix>.<index>." and read back
// from there alone.
TEST(StoredOverstep, KeysUnderPrefixAndIndex)
{
    VDataTree tree;
    const auto o = FullStoredDeviation(800);
    o->SaveKeys(tree, 12, L"ovr");
    // A full deviation writes exactly 47 keys, all under "ovr.12.".
    EXPECT_EQ(tree.GetCount(), 47u);
    EXPECT_EQ(tree.GetDouble(L"ovr.12.absCoord", 0), 800);
    EXPECT_EQ(tree.GetStringRef(L"ovr.12.exclReason"), L"Стрелка или уравнительный прибор");
    VOverstepAnalysis back;
    back.LoadKeys(tree, 12, L"ovr");
    EXPECT_EQ(back.GetHash(), o->GetHash());
    EXPECT_EQ(back.GetExclusionReason(), o->GetExclusionReason());
    VOverstepAnalysis elsewhere;
    // Nothing lies under index 1, so every field keeps its default: coordinate 0, not excluded.
    elsewhere.LoadKeys(tree, 1, L"ovr");
    EXPECT_EQ(elsewhere.GetExactCoord(), 0);
    EXPECT_FALSE(elsewhere.IsExcluded());
}

TEST(StoredOverstep, CommentAndPrefixTextsSplitAtRunsOfTab)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    };
    // A run of tabs counts as one separator. A leading or trailing tab gives an empty piece, and
    // empty text gives one empty piece rather than none.
    const Case cases[] = {
        {L"a\t\tb", {L"a", L"b"}},
        {L"a\t", {L"a", L""}},
        {L"\ta", {L"", L"a"}},
        {L"", {L""}},
        {L"м", {L"м"}},
    };
    for (const Case& c : cases) {
        VOverstepAnalysis o;
        // Set first so the check shows that SetCommentText replaces the earlier pieces instead of
        // adding to them.
        o.SetCommentText(L"old");
        o.SetCommentText(c.text);
        o.SetPrefixText(c.text);
        EXPECT_EQ(o.GetData().comments, c.pieces) << c.text;
        EXPECT_EQ(o.GetData().prefixes, c.pieces) << c.text;
    }
}

// ---------------------------------------------------------------------------
// The 2048-byte record

TEST(OverstepRecord, WritesVersion3ByteForByte)
{
    const auto o = FullStoredDeviation(712345.6);
    VOverstepRecord r;
    // The 0xCC fill shows any byte ToRecord leaves unwritten; the zero ranges checked at the end
    // must be cleared despite it.
    r.bytes.fill(0xCC);
    o->ToRecord(r);
    const unsigned char* b = r.bytes.data();

    // The coordinate is stored rounded: 712345.6 becomes 712346.0.
    EXPECT_EQ(LoadDouble(r, 0), 712346.0);
    EXPECT_EQ(LoadDouble(r, 8), 712342.0);
    EXPECT_EQ(LoadU64(b + 24), 712u);
    EXPECT_EQ(LoadDouble(r, 32), static_cast<double>(o->GetWayCoord().m));
    EXPECT_EQ(LoadU64(b + 56), 3u);
    EXPECT_EQ(LoadText(r, 64, 256), o->GetDebugString());
    // The comment pieces are joined by a tab in the record.
    EXPECT_EQ(LoadText(r, 576, 256), L"м\t?");
    EXPECT_EQ(LoadText(r, 1088, 32), L"м Пр.лв");
    // The permitted speeds are packed into signed 16-bit units from 1152 and compared unit by
    // unit.
    VPackedSpeeds packed{};
    o->GetPrkSpeeds().Pack(packed);
    for (size_t i = 0; i < packed.size(); ++i)
        EXPECT_EQ(static_cast<int16_t>(LoadU16(b + 1152 + 2 * i)), packed[i]) << i;
    EXPECT_EQ(LoadU64(b + 1200), 1u);
    EXPECT_EQ(LoadU64(b + 1208), 1u);
    EXPECT_EQ(LoadU64(b + 1224), 1u);
    EXPECT_EQ(b[1232], 1);
    EXPECT_EQ(b[1233], 2);  // the instruction, unaligned
    EXPECT_EQ(b[1234], 0);
    EXPECT_EQ(b[1235], 1);
    EXPECT_EQ(LoadText(r, 1248, 256), L"Стрелка или уравнительный прибор");
    // Version 3, the value the reading tests lower to select older speed layouts.
    EXPECT_EQ(LoadU64(b + 1760), 3u);
    EXPECT_EQ(LoadU32(b + 1864), OVERSTEP_FLAG1 | 5u);
    EXPECT_EQ(LoadI32(b + 1868), 990);
    EXPECT_EQ(LoadI32(b + 1872), 1001);
    EXPECT_EQ(LoadI32(b + 1876), 1012);
    EXPECT_EQ(LoadDouble(r, 1880), 25.0);
    EXPECT_EQ(b[1888], 1);
    EXPECT_EQ(b[1889], 1);
    EXPECT_EQ(LoadText(r, 1904, 32), L"с");
    EXPECT_EQ(LoadI32(b + 1968), -1);
    EXPECT_EQ(LoadDouble(r, 1972), 45678.125);  // unaligned

    // Half-open byte ranges [from, to) that must be zero.
    const std::pair<size_t, size_t> zero[] = {{1237, 1248}, {1890, 1896}, {1980, 2048}};
    for (const auto& [from, to] : zero)
        for (size_t i = from; i < to; ++i)
            EXPECT_EQ(b[i], 0) << i;
}

TEST(OverstepRecord, ReadsBackWhatItWrote)
{
    const auto o = FullStoredDeviation(712345.6);
    // The record has no field for this, so the read-back form below gives 0.
    o->SetNumberInRow(4);
    VOverstepRecord r;
    o->ToRecord(r);
    // The restricts-speed field is not read: the sets answer.
    StoreI64(r, 1200, 0);
    const VOverstepAnalysis back = FromBytes(r);

    EXPECT_EQ(back.GetExactCoord(), 712346.0);
    EXPECT_EQ(back.GetFlags(), OVERSTEP_FLAG1 | 5u);
    EXPECT_TRUE(back.GetPrkSpeeds() == o->GetPrkSpeeds());
    EXPECT_TRUE(back.GetRestrictedSpeeds() == o->GetRestrictedSpeeds());
    EXPECT_TRUE(back.GetTempSpeeds() == o->GetTempSpeeds());
    EXPECT_TRUE(back.RestrictsSpeed());
    EXPECT_TRUE(back.IsExcluded());
    EXPECT_EQ(back.GetExclusionReason(), o->GetExclusionReason());
    EXPECT_EQ(back.GetData().comments, o->GetData().comments);
    EXPECT_EQ(back.GetPrefixText(), L"с");
    // The description is read from the text at offset 64, where the debug string was written.
    EXPECT_EQ(back.GetDescription(), o->GetDebugString());
    EXPECT_EQ(back.GetInstruction(), 2);
    EXPECT_TRUE(back.IsEdited());
    EXPECT_EQ(back.GetGroup(), o->GetGroup());
    EXPECT_EQ(back.GetPassportRadius(), 650);
    EXPECT_EQ(back.GetPassportLevel(), 35);
    EXPECT_EQ(back.GetTime(), 45678.125);
    EXPECT_EQ(back.GetStartDpp(), 990);
    EXPECT_EQ(back.GetNumberInRow(), 0);
    EXPECT_EQ(back.GetHash(), HashName(back.GetDebugString()));
    // Not carried: GNSS and corrections.
    EXPECT_EQ(back.GetLatitude(), 0);
    EXPECT_EQ(back.GetCorrectionKind(), 0);
    // The text of the rounded coordinate is the same, so is the hash.
    EXPECT_EQ(back.GetHash(), o->GetHash());

    VOverstepRecord again;
    back.ToRecord(again);
    // Puts back the 1 the writer derives from the speed sets, so the second write matches byte for
    // byte.
    StoreI64(r, 1200, 1);
    EXPECT_EQ(again.bytes, r.bytes);
}

TEST(OverstepRecord, ReadsTheSpeedsOfEveryVersion)
{
    VOverstepRecord r;
    FullStoredDeviation(1000)->ToRecord(r);

    // Version 2 reads the permitted speeds but not the temporary ones.
    StoreI64(r, 1760, 2);
    VOverstepAnalysis v2 = FromBytes(r);
    EXPECT_TRUE(v2.GetPrkSpeeds() == VSpeeds(120, 80, 90, 160));
    EXPECT_TRUE(v2.GetTempSpeeds().empty());

    // A negative version yields no permitted or restricted speeds at all.
    StoreI64(r, 1760, -1);
    VOverstepAnalysis negative = FromBytes(r);
    EXPECT_TRUE(negative.GetPrkSpeeds().empty());
    EXPECT_TRUE(negative.GetRestrictedSpeeds().empty());

    // Versions 0 and 1 keep one speed per 8-byte field. At 1152, 1160 and 1168 are permitted
    // categories 0, 1 and 2; at 1176, 1184 and 1192 are restricted categories 0, 1 and 2.
    VOverstepRecord old{};
    StoreI64(old, 1160, 4294967296);
    // Only 90 is a usable freight speed. A negative value or 4294967296 leaves category 1 absent.
    for (int64_t freight : {int64_t{-1}, int64_t{4294967296}, int64_t{90}}) {
        StoreI64(old, 1152, 140);
        StoreI64(old, 1160, freight);
        StoreI64(old, 1168, 80);
        StoreI64(old, 1176, 60);
        StoreI64(old, 1184, 32767);
        // A negative restricted speed in category 2 is dropped, as checked below.
        StoreI64(old, 1192, -5);
        StoreI64(old, 1760, 0);
        const VOverstepAnalysis v0 = FromBytes(old);
        EXPECT_EQ(v0.GetPrkSpeeds().GetSpeed(0).GetValue(), 140);
        EXPECT_EQ(v0.GetPrkSpeeds().HasSpeed(1), freight == 90) << freight;
        EXPECT_EQ(v0.GetPrkSpeeds().GetSpeed(2).GetValue(), 80);
        EXPECT_EQ(v0.GetRestrictedSpeeds().GetSpeed(1).GetValue(), 32767);
        EXPECT_FALSE(v0.GetRestrictedSpeeds().HasSpeed(2));
        // Category 4 exists only from version 1 on.
        EXPECT_FALSE(v0.GetPrkSpeeds().HasSpeed(4));
    }

    // Version 1 adds four fields: 1768 and 1776 are permitted categories 4 and 7, and 1784 and
    // 1792 are restricted categories 4 and 7.
    StoreI64(old, 1760, 1);
    StoreI64(old, 1768, 250);
    StoreI64(old, 1776, 200);
    StoreI64(old, 1784, 160);
    StoreI64(old, 1792, -1);
    const VOverstepAnalysis v1 = FromBytes(old);
    EXPECT_EQ(v1.GetPrkSpeeds().GetSpeed(4).GetValue(), 250);
    EXPECT_EQ(v1.GetPrkSpeeds().GetSpeed(7).GetValue(), 200);
    EXPECT_EQ(v1.GetRestrictedSpeeds().GetSpeed(4).GetValue(), 160);
    EXPECT_FALSE(v1.GetRestrictedSpeeds().HasSpeed(7));
    EXPECT_TRUE(v1.GetTempSpeeds().empty());
}

// An old speed above what the packed form holds is left out with a log
// line, so that saving the deviation again never turns it into another
// speed (65596 km/h packed is 60).
TEST(OverstepRecord, OldSpeedsBeyondThePackedFormAreLeftOut)
{
    struct Case {
        int64_t version;
        size_t at;       // the field of the speed
        bool restricted; // of the restricted set, else the permitted
        VTrainCategory category;
        int64_t speed;
        bool kept;
    };
    // The highest speed kept is 32767. Anything from 32768 up is dropped with a warning, whether
    // in the version-0 or the version-1 fields.
    const Case cases[] = {
        {0, 1152, false, 0, 32767, true},       {0, 1152, false, 0, 32768, false},
        {0, 1176, true, 0, 65596, false},       {0, 1184, true, 1, 32768, false},
        {0, 1192, true, 2, 4294967296, false},  {1, 1768, false, 4, 32767, true},
        {1, 1776, false, 7, 32768, false},      {1, 1784, true, 4, 65596, false},
        {1, 1792, true, 7, 32767, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        VOverstepRecord old{};
        // Every old speed field holds an ordinary 50, so only the field under test differs.
        for (size_t at = 1152; at < 1200; at += 8)
            StoreI64(old, at, 50);
        for (size_t at = 1768; at < 1800; at += 8)
            StoreI64(old, at, 50);
        StoreI64(old, 1760, c.version);
        StoreI64(old, c.at, c.speed);
        const VOverstepAnalysis read = FromBytes(old);
        const VSpeeds& speeds = c.restricted ? read.GetRestrictedSpeeds() : read.GetPrkSpeeds();
        EXPECT_EQ(speeds.HasSpeed(c.category), c.kept) << c.at << " " << c.speed;
        if (c.kept) {
            EXPECT_EQ(speeds.GetSpeed(c.category).GetValue(), c.speed);
        }
        // The warning names the dropped speed in km/h, so its text depends on the case.
        const std::wstring line = L"скорость " + std::to_wstring(c.speed) + L" км/ч";
        EXPECT_EQ(log.Contains(VLOG_WARN, line), !c.kept) << c.at << " " << c.speed;

        // Saved and read again, the set is the same.
        VOverstepRecord again;
        // Writing and reading again must not bring back a dropped speed in another form.
        read.ToRecord(again);
        const VOverstepAnalysis back = FromBytes(again);
        EXPECT_TRUE(back.GetPrkSpeeds() == read.GetPrkSpeeds()) << c.at << " " << c.speed;
        EXPECT_TRUE(back.GetRestrictedSpeeds() == read.GetRestrictedSpeeds()) << c.at << " " << c.speed;
    }
}

TEST(OverstepRecord, TypeWordZeroIsFoundByTheShortName)
{
    struct Case {
        const wchar_t* name;
        uint32_t type;
    };
    // With the flags word at 1864 left zero, flags are found from the short name text at 1088.
    // Only the bare name gives 5; the longer name and empty text give 0.
    const Case cases[] = {{L"Пр.лв", 5}, {L"м Пр.лв", 0}, {L"", 0}};
    for (const Case& c : cases) {
        VOverstepRecord r{};
        StoreText(r, 1088, c.name);
        EXPECT_EQ(FromBytes(r).GetFlags(), c.type) << c.name;
    }
    VOverstepRecord r{};
    StoreText(r, 1088, L"Пр.лв");
    // A nonzero flags word is taken as it is, whatever the name says.
    StoreU32(r.bytes.data() + 1864, 6);
    EXPECT_EQ(FromBytes(r).GetFlags(), 6u);
}

// A text longer than its field stays inside it, with a zero last unit, and
// the reader never goes past a field's end.
TEST(OverstepRecord, LongTextsStayInTheirFields)
{
    VOverstepData d;
    d.comments = {std::wstring(300, L'к')};
    d.prefixes = {std::wstring(40, L'п')};
    d.side = 1;
    d.type = 5;
    const auto o = StoredDeviation(d);
    VOverstepRecord r;
    o->ToRecord(r);
    // 300 units into a 256-unit field keep 255 plus a closing zero; the 40-unit prefix keeps 31 in
    // its 32-unit field.
    EXPECT_EQ(LoadText(r, 576, 256), std::wstring(255, L'к'));
    EXPECT_EQ(LoadU16(r.bytes.data() + 576 + 510), 0);
    EXPECT_EQ(LoadText(r, 1088, 32), L"Пр.лв");
    EXPECT_EQ(LoadText(r, 1904, 32), std::wstring(31, L'п'));
    EXPECT_EQ(LoadU16(r.bytes.data() + 1904 + 62), 0);
    EXPECT_EQ(LoadI32(r.bytes.data() + 1968), 1);

    // A surrogate pair is never cut in two.
    VOverstepData e;
    // 30 units plus a surrogate pair make 32 units, but only 31 fit before the zero, so the whole
    // pair is dropped and 30 units remain.
    e.prefixes = {std::wstring(30, L'п') + L"\U0001F600"};
    VOverstepRecord s;
    StoredDeviation(e)->ToRecord(s);
    EXPECT_EQ(LoadText(s, 1904, 32), std::wstring(30, L'п'));

    // Fields filled to their last unit: each read stops at its own end.
    VOverstepRecord full{};
    for (size_t i = 0; i < 256; ++i)
        StoreU16(full.bytes.data() + 64 + 2 * i, u'д');
    for (size_t i = 0; i < 256; ++i)
        StoreU16(full.bytes.data() + 576 + 2 * i, u'к');
    for (size_t i = 0; i < 32; ++i)
        StoreU16(full.bytes.data() + 1904 + 2 * i, u'п');
    // Nonzero units right after the prefix field's end at 1968 would show up in the text if a read
    // ran past its field.
    StoreI32(full.bytes.data() + 1968, 0x00410041);
    const VOverstepAnalysis back = FromBytes(full);
    EXPECT_EQ(back.GetDescription(), std::wstring(256, L'д'));
    EXPECT_EQ(back.GetCommentTextTabbed(), std::wstring(256, L'к'));
    EXPECT_EQ(back.GetPrefixText(), std::wstring(32, L'п'));
}

}  // namespace overstep_analysis_test
