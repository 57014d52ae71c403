/*
 * Tests reading and writing curve lists in three forms: the key/value tree made by
 * SaveCurveListToTree and read by LoadCurveListFromTree, the block that wraps that tree, and the
 * older binary records that ReadCurveListBlock also accepts. Older records give mark positions
 * that are turned into frame indices through the ride's coordinates, so every read takes the
 * fixture's VFakeDataSet: 1000 frames, 0.25 m apart. ReadOlder builds an older block and also
 * stores the same header and payload as a fuzz seed; TearDown writes these seeds out only when
 * MV_WRITE_FUZZ_SEEDS is set. The cases cover round trips, defaults for missing keys, oversized
 * counts and cut payloads read as damage, and curves dropped for bad marks or for marks past the
 * ride.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/curvelistio.h"
#include "calclib/geometry/testing/curveblocks.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"

namespace curvelistio_test {

namespace {

using namespace testing_support;

// Plan marks go at first, first+10, first+20 and first+30, and each level mark sits one index
// after its plan mark; only the two inner marks carry plan and level. With first 40 the plan marks
// are at 40, 50, 60, 70 and the level marks at 41, 51, 61, 71, so the last mark is always at first
// + 31.
VCurve MakeCurve(uint64_t first, double plan, double level)
{
    VCurve c;
    for (uint64_t i = 0; i < 4; ++i) {
        const bool inner = i == 1 || i == 2;
        c.AddPlanMark(first + 10 * i, inner ? plan : 0);
        c.AddLevelMark(first + 10 * i + 1, inner ? level : 0);
    }
    return c;
}

// Compares each field the storage forms carry: model status, comment, speeds, model flag,
// instruction, and both sets of marks. A round trip passes only if none of them is lost.
void ExpectSameCurve(const VCurve& a, const VCurve& b)
{
    EXPECT_EQ(a.GetModelStatus(), b.GetModelStatus());
    EXPECT_EQ(a.GetModelComment(), b.GetModelComment());
    EXPECT_EQ(a.GetSpeeds(), b.GetSpeeds());
    EXPECT_EQ(a.IsModel(), b.IsModel());
    EXPECT_EQ(a.GetInstruction(), b.GetInstruction());
    EXPECT_EQ(a.GetPlanMarks(), b.GetPlanMarks());
    EXPECT_EQ(a.GetLevelMarks(), b.GetLevelMarks());
}

// The header fields and payload of an older block as the fuzz target reads
// them: type selector, has-value, value, record count, payload.
std::string FuzzInput(int32_t type, int64_t version, uint64_t curves, const std::string& payload)
{
    // The type byte is 1 only for kModelCurvesBlockType and 0 for any other type. A negative
    // version writes has-value 0 and a value of 0, so callers pass -1 for a block that has no
    // version.
    std::string bytes;
    AppendNumber<uint8_t>(bytes, type == kModelCurvesBlockType ? 1 : 0);
    AppendNumber<uint8_t>(bytes, version >= 0 ? 1 : 0);
    AppendNumber<uint32_t>(bytes, static_cast<uint32_t>(version >= 0 ? version : 0));
    AppendNumber<uint64_t>(bytes, curves);
    return bytes + payload;
}

// Each read goes into the one member list, and the asserts after every ReadOlder expect that list
// to hold only what that read produced.
class CurveListStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before every test, so that every read uses the same INSTRUCTION detect option
        // whatever order the tests run in.
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        // The fuzz target's ride: 1000 frames every 0.25 m.
        ds.SetCoordinates(1000, 0.25);
    }

    // A simple curve of the older form at frames 40, 80, 120, 160.
    static void AppendCurve(std::string& bytes, float plan, float level)
    {
        // The header declares one mark group. The positions 10, 20, 30, 40 reach frames 40, 80,
        // 120, 160 only through the 0.25 m spacing set in SetUp.
        AppendCurveHeader(bytes, 1);
        AppendSimpleMarks(bytes, {10, 20, 30, 40}, {0, plan, plan, 0}, {0, level, level, 0});
    }

    // A version-4 model curve (status, speeds 100/80/60 and a comment) at the
    // frames of AppendCurve.
    static void AppendVersion4Curve(std::string& bytes, int32_t status, const std::string& comment)
    {
        AppendCurveHeader(bytes, 1);
        // The version-4 record order: status, then four 16-bit speed words (the last one 0), then
        // the marks, with the comment last.
        AppendNumber<int32_t>(bytes, status);
        for (uint16_t s : {100, 80, 60, 0})
            AppendNumber(bytes, s);
        AppendSimpleMarks(bytes, {10, 20, 30, 40}, {0, 300, 300, 0}, {0, 50, 50, 0});
        AppendComment(bytes, comment);
    }

    // The seed is stored before the read, so inputs that are expected to fail still become fuzz
    // seeds. Returns what ReadCurveListBlock returns, read with the fixture's coordinates.
    bool ReadOlder(int32_t type, int64_t version, uint64_t curves, const std::string& payload)
    {
        VDataBlock block;
        MakeOlderBlock(block, type, version, curves, payload);
        seeds.emplace_back(FuzzInput(type, version, curves, payload));
        return ReadCurveListBlock(block, ds.GetAbsCoord(), list);
    }

    void TearDown() override
    {
        // MV_WRITE_FUZZ_SEEDS=<folder>: the blocks of these tests become the
        // seeds of the curve-list fuzz target.
        const char* folder = std::getenv("MV_WRITE_FUZZ_SEEDS");
        // With the variable unset, nothing is written and the seeds are discarded.
        if (!folder)
            return;
        // Each seed file is named after the test and its place in seeds, so every test writes its
        // own files and a second run with the same folder overwrites them.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (size_t i = 0; i < seeds.size(); ++i) {
            // Binary mode writes the payload bytes unchanged, zero bytes included.
            std::ofstream out(std::filesystem::path(folder) / (name + "_" + std::to_string(i)), std::ios::binary);
            out << seeds[i];
        }
    }

    // The fake ride that gives ReadCurveListBlock its absolute coordinates.
    VFakeDataSet ds;
    VCurveList list;
    // One fuzz input per ReadOlder call or per explicit emplace_back, in call order.
    std::vector<std::string> seeds;
};

TEST_F(CurveListStorage, TwoCurvesRoundTripInKeyOrder)
{
    VCurveList source;
    VCurve a = MakeCurve(40, 300, 60);
    a.SetModelStatus(2);
    a.SetModelComment(L"Кривая у моста");
    a.SetModel(true);
    a.SetInstruction(3);
    VSpeeds speeds(140, 90);
    speeds.SetSpeed(4, 160);
    a.SetSpeeds(speeds);
    source.Add(a);
    source.Add(MakeCurve(400, -500, -100));

    VDataTree tree;
    SaveCurveListToTree(source, tree);
    std::vector<std::wstring> names;
    for (const auto& entry : tree)
        names.push_back(entry.first);
    // One top-level recCount plus 23 keys for each curve: five curve fields, then recCount and
    // four index/value pairs for plan marks (9), and the same for level marks (9). So 1 + 2 * 23 =
    // 47.
    ASSERT_EQ(names.size(), 1u + 2 * 23);
    // The expected keys end with the second curve's first key, which shows that all of curve 0's
    // keys come before any key of curve 1.
    const std::vector<std::wstring> curve0 = {
        L"recCount", L"0.model.status", L"0.model.comment", L"0.model.spd", L"0.isModel", L"0.instruction",
        L"0.planMark.recCount", L"0.planMark.0.index", L"0.planMark.0.value", L"0.planMark.1.index",
        L"0.planMark.1.value", L"0.planMark.2.index", L"0.planMark.2.value", L"0.planMark.3.index",
        L"0.planMark.3.value", L"0.levelMark.recCount", L"0.levelMark.0.index", L"0.levelMark.0.value",
        L"0.levelMark.1.index", L"0.levelMark.1.value", L"0.levelMark.2.index", L"0.levelMark.2.value",
        L"0.levelMark.3.index", L"0.levelMark.3.value", L"1.model.status",
    };
    EXPECT_EQ(std::vector<std::wstring>(names.begin(), names.begin() + curve0.size()), curve0);
    EXPECT_EQ(names.back(), L"1.levelMark.3.value");
    EXPECT_EQ(tree.GetChild(L"recCount").integer, 2);
    // The model flag is stored as an Int64, not as a separate boolean type, while mark values are
    // Double and the speeds have a type of their own.
    EXPECT_EQ(tree.GetChild(L"0.isModel").type, VDataValue::Int64);
    EXPECT_EQ(tree.GetChild(L"0.planMark.1.value").type, VDataValue::Double);
    EXPECT_EQ(tree.GetChild(L"0.model.spd").type, VDataValue::Speeds);

    // Through the block form, as the data file holds it.
    VDataBlock block;
    // The block keeps the type code it was given and the value 2. The seed below passes this value
    // as the version field of FuzzInput.
    ASSERT_TRUE(StoreCurveListToBlock(source, block, kModelCurvesBlockType));
    EXPECT_EQ(block.GetTypeCode(), kModelCurvesBlockType);
    EXPECT_EQ(block.GetValue(), 2u);
    seeds.emplace_back(FuzzInput(kModelCurvesBlockType, 2, block.GetRecordCount(),
                                 std::string(reinterpret_cast<const char*>(block.GetPayload()), block.GetSize())));
    // A non-default active index set before the read, so the check for -1 shows that loading
    // resets it.
    list.SetActiveIndex(1);
    ASSERT_TRUE(ReadCurveListBlock(block, ds.GetAbsCoord(), list));
    EXPECT_TRUE(list.IsLoaded());
    // An empty status means no curve was dropped while loading.
    EXPECT_EQ(list.GetStatus(), L"");
    EXPECT_EQ(list.GetActiveIndex(), -1);
    ASSERT_EQ(list.GetCount(), 2u);
    ExpectSameCurve(list.GetItem(0), source.GetItem(0));
    ExpectSameCurve(list.GetItem(1), source.GetItem(1));

    VCurveList empty;
    // An empty list is not stored, and the call returns false.
    EXPECT_FALSE(StoreCurveListToBlock(empty, block, kCurveMarksBlockType));
}

TEST_F(CurveListStorage, TreeBlockThroughTheDataFile)
{
    // The tree is told from the older records by the block header and the
    // payload as they come back from the file, compressed or not.
    testing_support::TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"c.vzt"), VBaseDataFile::Create);
    VCurveList source;
    source.Add(MakeCurve(40, -300, -60));
    VDataBlock written;
    ASSERT_TRUE(StoreCurveListToBlock(source, written, kCurveMarksBlockType));
    // The block is written to the file and loaded back by type, so the reader sees the header and
    // payload in the form the file returns them.
    ASSERT_TRUE(WriteDataBlock(written, file));
    VDataBlock block;
    ASSERT_TRUE(block.Load(file, kCurveMarksBlockType, true));
    ASSERT_TRUE(ReadCurveListBlock(block, ds.GetAbsCoord(), list));
    ASSERT_EQ(list.GetCount(), 1u);
    ExpectSameCurve(list.GetItem(0), source.GetItem(0));
}

TEST_F(CurveListStorage, MissingKeysGiveDefaults)
{
    VDataTree tree;
    // Curve 0 has only plan marks at stored positions 0 and 2, while its count says 3. The level
    // count is negative.
    tree.SetRecCount(1);
    tree.SetInt64(L"0.planMark.recCount", 3);
    tree.SetInt64(L"0.planMark.0.index", 30);
    tree.SetDouble(L"0.planMark.0.value", 1.5);
    tree.SetInt64(L"0.planMark.2.index", 10);
    tree.SetDouble(L"0.planMark.2.value", 2.5);
    tree.SetInt64(L"0.levelMark.recCount", -4);
    ASSERT_TRUE(LoadCurveListFromTree(tree, list));
    ASSERT_EQ(list.GetCount(), 1u);
    const VCurve& c = list.GetItem(0);
    EXPECT_TRUE(c.GetSpeeds().empty());  // not the speeds of a new curve
    EXPECT_EQ(c.GetModelStatus(), 0);
    EXPECT_EQ(c.GetModelComment(), L"");
    EXPECT_FALSE(c.IsModel());
    EXPECT_EQ(c.GetInstruction(), 0);
    // Stored order, the missing middle mark as (0, 0.0).
    EXPECT_EQ(c.GetPlanMarks(), (VCurveMarks{{30, 1.5}, {0, 0.0}, {10, 2.5}}));
    EXPECT_FALSE(c.IsPlanWellFormed(false));
    // The negative level count gives an empty level list, not a failed load.
    EXPECT_TRUE(c.GetLevelMarks().empty());

    // A model status of another type reads as 0.
    tree.SetString(L"0.model.status", L"2");
    // The string "2" is not parsed as a number; only an Int64 status is read.
    ASSERT_TRUE(LoadCurveListFromTree(tree, list));
    EXPECT_EQ(list.GetItem(0).GetModelStatus(), 0);
}

TEST_F(CurveListStorage, CountsBeyondTheTreeAreDamage)
{
    // 2^40 is far more than the keys the tree holds, so each of the three counts has to be
    // rejected before anything is read per item.
    const int64_t huge = int64_t{1} << 40;
    for (const wchar_t* key : {L"recCount", L"0.planMark.recCount", L"0.levelMark.recCount"}) {
        VDataTree tree;
        tree.SetRecCount(1);
        tree.SetInt64(key, huge);
        // A curve is added before each load, so the count of 0 afterwards shows that a failed load
        // empties the list.
        list.Add(MakeCurve(40, 1, 1));
        EXPECT_FALSE(LoadCurveListFromTree(tree, list)) << key;
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_EQ(list.GetStatus(), L"Некорректный блок данных");

        VDataBlock block;
        // The same damaged tree, wrapped in a block, must also fail through ReadCurveListBlock.
        ASSERT_TRUE(StoreDataTreeToBlock(tree, block, kCurveMarksBlockType));
        seeds.emplace_back(FuzzInput(kCurveMarksBlockType, huge, 1,
                                     std::string(reinterpret_cast<const char*>(block.GetPayload()), block.GetSize())));
        EXPECT_FALSE(ReadCurveListBlock(block, ds.GetAbsCoord(), list));
    }
}

// The tree form stores marks as point indices: a curve with a mark past the
// ride's last point (1000 points here) is dropped and named, the rest kept.
TEST_F(CurveListStorage, TreeCurvesWithMarksPastTheRideAreDropped)
{
    struct Case {
        uint64_t first;  // the curve's last mark is at first + 31
        bool kept;
    };
    // With first 968 the last mark lands on index 999, the ride's last frame, and the curve is
    // kept. With 969 it lands on 1000, past the ride, and the curve is dropped.
    for (const Case c : {Case{968, true}, Case{969, false}}) {
        VCurveList stored;
        stored.Add(MakeCurve(40, 300, 50));
        stored.Add(MakeCurve(c.first, 300, 50));
        stored.Add(MakeCurve(200, -400, -60));
        VDataBlock block;
        ASSERT_TRUE(StoreCurveListToBlock(stored, block, kCurveMarksBlockType));
        // The seed gets has-value 0 when the block has no value, matching what MakeOlderBlock gets
        // for version -1.
        seeds.emplace_back(FuzzInput(kCurveMarksBlockType, block.HasValue() ? block.GetValue() : -1,
                                     block.GetRecordCount(),
                                     std::string(reinterpret_cast<const char*>(block.GetPayload()), block.GetSize())));
        ASSERT_TRUE(ReadCurveListBlock(block, ds.GetAbsCoord(), list)) << c.first;
        EXPECT_TRUE(list.IsLoaded());
        if (c.kept) {
            ASSERT_EQ(list.GetCount(), 3u);
            EXPECT_EQ(list.GetStatus(), L"");
        } else {
            ASSERT_EQ(list.GetCount(), 2u);
            ExpectSameCurve(list.GetItem(0), stored.GetItem(0));
            ExpectSameCurve(list.GetItem(1), stored.GetItem(2));
            // The status counts curves from 1, so the middle curve of three is named as curve 2.
            // The curves on either side keep their order.
            EXPECT_EQ(list.GetStatus(), L"Кривая 2 пропущена: некорректная разметка\n");
        }
    }
}

TEST_F(CurveListStorage, OlderFormModelPartByVersion)
{
    std::string v2;
    AppendCurveHeader(v2, 1);
    for (uint16_t s : {120, 90, 70, 0xEEEE})  // the last word is padding
        AppendNumber(v2, s);
    // The positions map to frames 40, 80, 120, 160, as the expected marks below show. The 0xEEEE
    // word is ignored.
    AppendSimpleMarks(v2, {10, 20, 30, 40}, {0, 300, 300, 0}, {0, 50, 50, 0});
    ASSERT_TRUE(ReadOlder(kModelCurvesBlockType, 2, 1, v2));
    ASSERT_EQ(list.GetCount(), 1u);
    const VCurve& c2 = list.GetItem(0);
    EXPECT_TRUE(c2.IsModel());
    EXPECT_EQ(c2.GetModelStatus(), 0);
    VSpeeds expected(120, 90);
    // 120 and 90 fill the two speeds that VSpeeds takes in its constructor, and the third word,
    // 70, becomes speed 3.
    expected.SetSpeed(3, 70);
    EXPECT_EQ(c2.GetSpeeds(), expected);
    EXPECT_EQ(c2.GetPlanMarks(), (VCurveMarks{{40, 0}, {80, 300}, {120, 300}, {160, 0}}));
    EXPECT_EQ(c2.GetLevelMarks(), (VCurveMarks{{40, 0}, {80, 50}, {120, 50}, {160, 0}}));
    // Older model curves are read with instruction 2.
    EXPECT_EQ(c2.GetInstruction(), 2);
    EXPECT_EQ(list.GetStatus(), L"");

    // The same curve in a marked-curve block: no model part.
    std::string marked;
    AppendCurve(marked, 300, 50);
    ASSERT_TRUE(ReadOlder(kCurveMarksBlockType, 2, 1, marked));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_FALSE(list.GetItem(0).IsModel());
    // A marked-curve block sets no speeds, so the curve keeps the speeds of a new VCurve.
    EXPECT_EQ(list.GetItem(0).GetSpeeds(), VCurve().GetSpeeds());
    EXPECT_EQ(list.GetItem(0).GetPlanMarks(), c2.GetPlanMarks());

    std::string v5;
    AppendCurveHeader(v5, 1);
    AppendNumber<int32_t>(v5, 1);  // status
    // Version 5 stores six 32-bit speed words. Judged by the equality with five below, 200, 120,
    // 90 and 70 become speeds 4, 0, 1 and 3, and -1 and 0x7777 add no speed.
    for (int32_t s : {-1, 200, 120, 90, 70, 0x7777})
        AppendNumber(v5, s);
    AppendSimpleMarks(v5, {10, 20, 30, 40}, {0, -300, -300, 0}, {0, -50, -50, 0});
    AppendComment(v5, "");
    ASSERT_TRUE(ReadOlder(kModelCurvesBlockType, 5, 1, v5));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0).GetModelStatus(), 1);
    VSpeeds five;
    five.SetSpeed(4, 200);
    five.SetSpeed(0, 120);
    five.SetSpeed(1, 90);
    five.SetSpeed(3, 70);
    EXPECT_EQ(list.GetItem(0).GetSpeeds(), five);
    EXPECT_FALSE(list.GetItem(0).GetSpeeds().HasSpeed(7));

    VSpeeds packed(160, 80);
    packed.SetSpeed(6, 250);
    VPackedSpeeds words{};
    // Version 6 stores the speeds as the raw VPackedSpeeds words, so reading them back must give
    // the same VSpeeds.
    packed.Pack(words);
    std::string v6;
    AppendCurveHeader(v6, 1);
    AppendNumber<int32_t>(v6, 3);
    v6.append(reinterpret_cast<const char*>(words.data()), sizeof words);
    AppendSimpleMarks(v6, {10, 20, 30, 40}, {0, 300, 300, 0}, {0, 50, 50, 0});
    // The version-6 comment is encoded in CP1251 and read back as the same wide string.
    AppendComment(v6, WStringToCp1251(L"Кривая в выемке"));
    ASSERT_TRUE(ReadOlder(kModelCurvesBlockType, 6, 1, v6));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0).GetModelStatus(), 3);
    EXPECT_EQ(list.GetItem(0).GetSpeeds(), packed);
    EXPECT_EQ(list.GetItem(0).GetModelComment(), L"Кривая в выемке");

    // Version 4: status, three speeds and a comment (here UTF-8).
    std::string v4;
    AppendVersion4Curve(v4, 2, WStringToUtf8(L"Отвод 1‰"));
    ASSERT_TRUE(ReadOlder(kModelCurvesBlockType, 4, 1, v4));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0).GetModelStatus(), 2);
    EXPECT_EQ(list.GetItem(0).GetModelComment(), L"Отвод 1‰");

    // No version (and any unknown one): no speed bytes, the speeds 100/80/60.
    std::string v0;
    AppendCurve(v0, 300, 50);
    // -1 writes has-value 0, so the block has no version.
    ASSERT_TRUE(ReadOlder(kModelCurvesBlockType, -1, 1, v0));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0).GetSpeeds(), VCurve().GetSpeeds());
    EXPECT_TRUE(list.GetItem(0).IsModel());
}

TEST_F(CurveListStorage, OlderFormDropsInconsistentCurves)
{
    std::string payload;
    AppendCurve(payload, 300, 50);
    // The curve curves to one side while its level rises toward the other, so it is dropped.
    AppendCurve(payload, -300, 50);  // level against the plan's side
    // Marks given backwards and two on one frame: sorted, one kept per frame.
    AppendCurveHeader(payload, 2);
    // Judged by the result, marks with a first field of 0 become plan marks and those with 1
    // become level marks. Each is placed by its position, so 40, 30, 20, 10 become frames 160,
    // 120, 80, 40.
    AppendMarkGroup(payload, {{0, 0, 40}, {0, 200, 30}, {1, 0, 40}, {1, 20, 30}});
    // Of the two level marks at position 10, the result keeps the one with value 0. The mark with
    // first field 5 appears in neither list.
    AppendMarkGroup(payload, {{0, 200, 20}, {0, 0, 10}, {1, 20, 20}, {1, 0, 10}, {1, 7, 10}, {5, 1, 25}});
    ASSERT_TRUE(ReadOlder(kCurveMarksBlockType, -1, 3, payload));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetStatus(), L"Кривая 2 пропущена: некорректная разметка\n");
    EXPECT_EQ(list.GetItem(1).GetPlanMarks(), (VCurveMarks{{40, 0}, {80, 200}, {120, 200}, {160, 0}}));
    EXPECT_EQ(list.GetItem(1).GetLevelMarks(), (VCurveMarks{{40, 0}, {80, 20}, {120, 20}, {160, 0}}));

    std::string two;
    AppendCurve(two, 300, 50);
    // A level of 200 and a level of -50 against a positive plan each drop their curve. The status
    // gets one line per dropped curve, in curve order.
    AppendCurve(two, 300, 200);
    AppendCurve(two, 300, -50);
    ASSERT_TRUE(ReadOlder(kCurveMarksBlockType, -1, 3, two));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetStatus(),
              L"Кривая 2 пропущена: некорректная разметка\nКривая 3 пропущена: некорректная разметка\n");
}

TEST_F(CurveListStorage, DamagedOlderBlocksFailWithoutReadingBeyond)
{
    std::string whole;
    AppendVersion4Curve(whole, 2, "x");
    // The whole payload reads correctly, so each failure below is caused only by the cut.
    ASSERT_TRUE(ReadOlder(kModelCurvesBlockType, 4, 1, whole));
    // Every cut of the payload is a damaged block.
    for (size_t size = 1; size < whole.size(); ++size) {
        // A curve is added before each cut read, so every failure must also empty the list.
        list.Add(MakeCurve(40, 1, 1));
        EXPECT_FALSE(ReadOlder(kModelCurvesBlockType, 4, 1, whole.substr(0, size))) << size;
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_EQ(list.GetStatus(), L"Некорректный блок данных");
    }
    // Keeps the whole payload and the first two cuts as seeds, not one seed per cut size.
    seeds.resize(3);

    // Counts of 2^40 curves, and of 2^32 - 1 groups or marks.
    EXPECT_FALSE(ReadOlder(kCurveMarksBlockType, -1, uint64_t{1} << 40, whole));
    std::string groups;
    AppendCurveHeader(groups, 0xFFFFFFFF);
    AppendGroupHeader(groups, 1);
    EXPECT_FALSE(ReadOlder(kCurveMarksBlockType, -1, 1, groups));
    std::string marks;
    AppendCurveHeader(marks, 1);
    AppendGroupHeader(marks, 0xFFFFFFFF);
    // A few zero bytes, far fewer than 2^32 - 1 marks would need.
    marks += std::string(28, '\0');
    EXPECT_FALSE(ReadOlder(kCurveMarksBlockType, -1, 1, marks));

    // A comment of 260 letters without a terminator ends with the field.
    std::string full;
    AppendVersion4Curve(full, 0, std::string(300, 'k'));
    AppendCurve(full, 100, 10);  // a whole second curve follows the field
    // The block declares one curve, so the curve appended after the comment field is extra
    // payload, and the read still gives exactly one curve.
    ASSERT_TRUE(ReadOlder(kModelCurvesBlockType, 4, 1, full));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItem(0).GetModelComment(), std::wstring(260, L'k'));

    // A byte the code page does not define costs one letter, not the curve.
    std::string odd;
    AppendVersion4Curve(odd, 0, WStringToCp1251(L"Кривая") + "\x98");
    ASSERT_TRUE(ReadOlder(kModelCurvesBlockType, 4, 1, odd));
    ASSERT_EQ(list.GetCount(), 1u);
    // Only the undefined byte becomes U+FFFD; the letters before it are kept.
    EXPECT_EQ(list.GetItem(0).GetModelComment(), L"Кривая\uFFFD");

    // No coordinates: the marks have no frames to go to.
    VDataBlock block;
    MakeOlderBlock(block, kCurveMarksBlockType, -1, 1, whole);
    // An empty VAbsCoordData gives no frames for the positions, and the read fails.
    EXPECT_FALSE(ReadCurveListBlock(block, VAbsCoordData(), list));
}

}  // namespace

}  // namespace curvelistio_test
