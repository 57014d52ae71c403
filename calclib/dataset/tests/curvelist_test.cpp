/*
 * Tests the curve-mark list of a data set: loading it from and saving it to the data file, finding
 * curves by frame, handling the selection, erasing with a backup, and copying onto another
 * coordinate axis. Each fixture test starts from a data set whose absolute coordinate equals the
 * frame number and whose file already exists, so frames and metres coincide in the worked cases.
 * Curves are added in memory through Marks(), written with Save, and read back through Stored()
 * into a separate list, so what reached the file is checked apart from what is held in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/geometry/curvelistio.h"
#include "calclib/geometry/testing/curveblocks.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"
#include "vztlib/paramtypes.h"

namespace curvelist_test {

namespace {

using namespace testing_support;

// Plan and level marks sit at the same frames, zero at both ends and the given values at the inner
// marks; {10,20,30,40}, 300, 50 gives plan 0,300,300,0 and level 0,50,50,0.
VCurve Curve(std::vector<uint64_t> at, double plan, double level)
{
    VCurve c;
    for (size_t i = 0; i < at.size(); ++i) {
        const bool inner = i > 0 && i + 1 < at.size();
        c.AddPlanMark(at[i], inner ? plan : 0);
        c.AddLevelMark(at[i], inner ? level : 0);
    }
    return c;
}

// A data set of 201 frames a metre apart with its file created.
class CurveList : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VAbsCoordData& abs = ds_.GetAbsCoord();
        // Frame i lies at i metres, which the interpolation and copy tests rely on.
        abs.Create(201, 0, 0.0);
        for (uint64_t i = 0; i < 201; ++i)
            abs.GetItem(i) = static_cast<double>(i);
        ds_.MarkChanged(ABS_COORD);
        ASSERT_TRUE(ds_.CreateFile(VFileName(dir_.wfile(L"ride.vzt"))));
    }

    VCurveList& Marks() { return ds_.GetCurveList(CURVE_MARKS); }

    // The curves as a fresh data set on the same file reads them.
    std::vector<VCurve> Stored()
    {
        VCurveList back;
        EXPECT_TRUE(back.Load(ds_, kCurveMarksBlockType));
        return back.GetItems();
    }

    // Members are destroyed in reverse order, so ds_ goes before dir_ and options_.
    ScopedOptions options_;
    TempDir dir_;
    VDataSet ds_;
};

}  // namespace

TEST_F(CurveList, OlderBlockSkipsABadlyMarkedCurveAndReadsOn)
{
    std::string bytes;
    AppendCurveHeader(bytes, 1);
    AppendSimpleMarks(bytes, {10, 20, 30, 40}, {0, 300, 300, 0}, {0, 50, 50, 0});
    AppendCurveHeader(bytes, 1);  // level against the plan
    AppendSimpleMarks(bytes, {60, 70, 80, 90}, {0, 300, 300, 0}, {0, -50, -50, 0});
    AppendCurveHeader(bytes, 1);
    // Only curve 2 mixes signs; curves 1 and 3 keep plan and level of one sign, so the third curve
    // becomes item 1, starting at frame 110.
    AppendSimpleMarks(bytes, {110, 120, 130, 140}, {0, -300, -300, 0}, {0, -50, -50, 0});
    VDataBlock block;
    MakeOlderBlock(block, kCurveMarksBlockType, -1, 3, bytes);
    ASSERT_TRUE(WriteDataBlock(block, ds_.GetFile()));

    // The skipped curve is reported in the status while the load itself still succeeds.
    ASSERT_TRUE(Marks().Load(ds_, kCurveMarksBlockType));
    EXPECT_TRUE(Marks().IsLoaded());
    EXPECT_EQ(Marks().GetStatus(), L"Кривая 2 пропущена: некорректная разметка\n");
    ASSERT_EQ(Marks().GetCount(), 2u);
    EXPECT_EQ(Marks().GetItem(1).GetPlanMark(0).index, 110u);
    // Loaded: a second call reads nothing.
    ASSERT_TRUE(ds_.GetFile().FindBlock(kCurveMarksBlockType, 0) == 0);
    // With the block deleted, a true result and two curves can only come from the list already
    // loaded, not from rereading the file.
    ds_.GetFile().DeleteBlock(0);
    EXPECT_TRUE(Marks().Load(ds_, kCurveMarksBlockType));
    EXPECT_EQ(Marks().GetCount(), 2u);
}

TEST_F(CurveList, LoadFailsWithTheReason)
{
    VCurveList list;
    // The fixture file exists but holds no curve block.
    EXPECT_FALSE(list.Load(ds_, kCurveMarksBlockType));
    EXPECT_EQ(list.GetStatus(), L"Отсутствует блок данных в файле");

    VDataSet closed;
    // This set has a coordinate but no file opened.
    closed.GetAbsCoord().Create(3, 0, 0.0);
    EXPECT_FALSE(list.Load(closed, kCurveMarksBlockType));
    EXPECT_EQ(list.GetStatus(), L"Файл данных не загружен");

    // This set lacks even the coordinate, and the status names that instead.
    VDataSet empty;
    EXPECT_FALSE(list.Load(empty, kCurveMarksBlockType));
    EXPECT_EQ(list.GetStatus(), L"Необходимый параметр не загружен");
    EXPECT_FALSE(list.IsLoaded());
}

TEST_F(CurveList, SaveWritesATreeAndAnEmptyListDeletesTheBlock)
{
    // A list never loaded or filled refuses to save and says why in its status.
    EXPECT_FALSE(Marks().Save(ds_, kCurveMarksBlockType, ds_.GetAbsCoord()));
    EXPECT_EQ(Marks().GetStatus(), L"Загрузка не производилась");

    Marks().Add(Curve({10, 20, 30, 40}, 300, 50));
    EXPECT_FALSE(Marks().Save(ds_, 16, ds_.GetAbsCoord()));  // no curve block type
    ASSERT_TRUE(Marks().Save(ds_, kCurveMarksBlockType, ds_.GetAbsCoord()));
    EXPECT_TRUE(Marks().GetStatus().empty());
    VDataTree tree;
    ASSERT_TRUE(ReadDataTreeFromFile(tree, ds_.GetFile(), kCurveMarksBlockType));
    // One curve gives one record in the stored tree.
    EXPECT_EQ(tree.GetRecCount(), 1);
    ASSERT_EQ(Stored().size(), 1u);

    // A cleared list marked as loaded saves by deleting its block rather than writing an empty
    // one.
    Marks().Clear();
    Marks().SetLoaded(L"");
    ASSERT_TRUE(Marks().Save(ds_, kCurveMarksBlockType, ds_.GetAbsCoord()));
    EXPECT_EQ(ds_.GetFile().FindBlock(kCurveMarksBlockType, 0), VBaseDataFile::npos);
    // Again, with no block left to delete.
    EXPECT_TRUE(Marks().Save(ds_, kCurveMarksBlockType, ds_.GetAbsCoord()));
}

// The operator's half-marked curve is never dropped by a save.
TEST_F(CurveList, SaveWithAnInconsistentSelectedCurveIsRefused)
{
    Marks().Add(Curve({10, 20, 30, 40}, 300, 50));
    Marks().Add(Curve({60, 70, 80, 90}, 300, 50));
    ASSERT_TRUE(Marks().Save(ds_, kCurveMarksBlockType, ds_.GetAbsCoord()));

    Marks().SetActiveIndex(1);
    // Level -50 against plan 300 makes curve 2 inconsistent, as in the older-block test.
    Marks().GetItem(1).SetLevelMarks(Curve({60, 70, 80, 90}, 300, -50).GetLevelMarks());
    // The whole save is refused rather than the bad curve dropped: the file keeps level 50 from
    // the first save, and the selection stays on the curve.
    EXPECT_FALSE(Marks().Save(ds_, kCurveMarksBlockType, ds_.GetAbsCoord()));
    EXPECT_NE(Marks().GetStatus().find(L"Кривая 2"), std::wstring::npos);
    EXPECT_EQ(Marks().GetCount(), 2u);
    EXPECT_EQ(Marks().GetActiveIndex(), 1);
    const std::vector<VCurve> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].GetLevelMark(1).value, 50);

    // Mended, the save goes through and the selection is done with.
    Marks().GetItem(1).SetLevelMarks(Curve({60, 70, 80, 90}, 300, 40).GetLevelMarks());
    ASSERT_TRUE(Marks().Save(ds_, kCurveMarksBlockType, ds_.GetAbsCoord()));
    EXPECT_EQ(Marks().GetActiveIndex(), -1);
    EXPECT_EQ(Stored()[1].GetLevelMark(1).value, 40);
}

TEST_F(CurveList, SearchesByFrameInAnyOrder)
{
    Marks().Add(Curve({10, 20, 30, 40}, 300, 50));
    Marks().Add(Curve({60, 70, 80, 90}, -300, -50));
    Marks().Add(Curve({110, 120, 130, 140}, 200, 30));
    const VCurveList& list = Marks();
    // Curves span frames 10–40, 60–90 and 110–140 with both ends included; frames in the gaps or
    // outside, such as 41, 59, 100 and 141, give -1.
    const struct {
        uint64_t frame;
        int64_t curve;
    } cases[] = {{120, 2}, {10, 0}, {9, -1}, {40, 0}, {41, -1}, {100, -1}, {59, -1}, {60, 1}, {90, 1}, {140, 2},
                 {141, -1}, {0, -1}, {75, 1}, {25, 0}, {200, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.FindByPlan(c.frame), c.curve) << c.frame;
        EXPECT_EQ(list.FindByLevel(c.frame), c.curve) << c.frame;
    }
    // The side follows the sign of the plan value: 300 gives 1, -300 gives -1, and a gap gives 0.
    EXPECT_EQ(list.GetSideAt(25), 1);
    EXPECT_EQ(list.GetSideAt(75), -1);
    EXPECT_EQ(list.GetSideAt(50), 0);
    EXPECT_NEAR(list.GetModelPlan(25, ds_.GetAbsCoord()), 300, 1e-9);
    // Level rises from 0 at frame 10 to 50 at frame 20, so frame 15, at 15 m, is halfway and gives
    // 25.
    EXPECT_NEAR(list.GetModelLevel(15, ds_.GetAbsCoord()), 25, 1e-9);
    EXPECT_EQ(list.GetModelPlan(50, ds_.GetAbsCoord()), 0);
    EXPECT_EQ(list.GetModelLevel(150, ds_.GetAbsCoord()), 0);

    // Edited marks are seen at once.
    Marks().GetItem(0).SetPlanMarks(Curve({5, 20, 30, 45}, 300, 50).GetPlanMarks());
    // The plan span now ends at 45, while the level marks still end at 40.
    EXPECT_EQ(list.FindByPlan(43), 0);
    EXPECT_EQ(list.FindByLevel(43), -1);
    // A curve without level marks spans every frame by level.
    VCurve planOnly = Curve({150, 160, 170, 180}, 100, 0);
    planOnly.SetLevelMarks({});
    Marks().Add(planOnly);
    EXPECT_EQ(list.FindByLevel(100), 3);
    EXPECT_EQ(list.FindByLevel(15), 0);  // the first curve spanning it
}

TEST_F(CurveList, OtherPlanSpanSkipsTheSelectedCurve)
{
    Marks().Add(Curve({10, 20, 30, 40}, 300, 50));
    Marks().Add(Curve({60, 70, 80, 90}, -300, -50));
    Marks().SetActiveIndex(1);
    // With curve 1 selected, only curve 0's span 10–40 counts; 70 lies in the selected curve
    // itself, and 41 and 5 lie in no curve.
    EXPECT_TRUE(Marks().IsInOtherPlanSpan(10));
    EXPECT_TRUE(Marks().IsInOtherPlanSpan(40));
    EXPECT_FALSE(Marks().IsInOtherPlanSpan(41));
    EXPECT_FALSE(Marks().IsInOtherPlanSpan(70));
    EXPECT_FALSE(Marks().IsInOtherPlanSpan(5));
    Marks().SetActiveIndex(0);
    EXPECT_TRUE(Marks().IsInOtherPlanSpan(70));
    EXPECT_FALSE(Marks().IsInOtherPlanSpan(20));
}

TEST_F(CurveList, CopyDropsACurveWithoutAPlaceAndMovesTheOthers)
{
    VAbsCoordData target;
    // Target frames 0–100 lie at 50–150 m, so source metres map to target frames by subtracting
    // 50.
    target.Create(101, 0, 0.0);
    for (uint64_t i = 0; i < 101; ++i)
        target.GetItem(i) = 50.0 + static_cast<double>(i);
    Marks().Add(Curve({10, 20, 30, 40}, 300, 50));  // before the target's frames
    VCurve second = Curve({60, 70, 80, 90}, -300, -50);
    second.SetInstruction(3);
    second.SetModelComment(L"кривая 2");
    second.SetModel(true);
    Marks().Add(second);
    Marks().Add(Curve({140, 150, 160, 170}, 300, 50));  // its last mark past the end

    VCurveList copy;
    copy.SetActiveIndex(0);
    // The curve at 60–90 m lands on target frames 10–40 and keeps its values, instruction, comment
    // and model flag.
    ASSERT_TRUE(copy.CopyFrom(Marks(), ds_.GetAbsCoord(), target));
    EXPECT_TRUE(copy.IsLoaded());
    // Copying clears the selection set beforehand.
    EXPECT_EQ(copy.GetActiveIndex(), -1);
    ASSERT_EQ(copy.GetCount(), 1u);
    const VCurve& c = copy.GetItem(0);
    EXPECT_EQ(c.GetPlanMark(0).index, 10u);
    EXPECT_EQ(c.GetLevelMark(3).index, 40u);
    EXPECT_EQ(c.GetPlanMark(1).value, -300);
    EXPECT_EQ(c.GetInstruction(), 3);
    EXPECT_EQ(c.GetModelComment(), L"кривая 2");
    EXPECT_TRUE(c.IsModel());
}

TEST_F(CurveList, SelectionEraseAndBackup)
{
    Marks().Add(Curve({10, 20, 30, 40}, 300, 50));
    Marks().Add(Curve({60, 70, 80, 90}, -300, -50));
    VCurve threeMarks;
    threeMarks.AddPlanMark(110, 0);
    threeMarks.AddPlanMark(120, 100);
    threeMarks.AddPlanMark(130, 0);
    Marks().Add(threeMarks);
    const struct {
        int64_t selected;
        int64_t after;
    } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, -1}, {3, -1}, {1000, -1}};
    // An index in range survives validation, except index 2, the curve with three plan marks and
    // no level marks; any index past the end clears the selection too.
    for (const auto& c : cases) {
        Marks().SetActiveIndex(c.selected);
        Marks().ValidateSelection();
        EXPECT_EQ(Marks().GetActiveIndex(), c.after) << c.selected;
    }

    Marks().Backup();
    Marks().SetActiveIndex(1);
    // Erasing a curve before the selected one shifts the selection down by one, from 1 to 0.
    Marks().Erase(0);
    EXPECT_EQ(Marks().GetActiveIndex(), 0);
    EXPECT_EQ(Marks().GetItem(0).GetPlanMark(0).index, 60u);
    EXPECT_EQ(Marks().FindByPlan(25), -1);
    // Erasing the selected curve clears the selection.
    Marks().Erase(0);
    EXPECT_EQ(Marks().GetActiveIndex(), -1);
    Marks().Erase(7);  // nothing there
    EXPECT_EQ(Marks().GetCount(), 1u);

    // Backup was taken before the erases, so all three curves return, curve 0 among them.
    Marks().RestoreBackup();
    EXPECT_EQ(Marks().GetCount(), 3u);
    EXPECT_EQ(Marks().FindByPlan(25), 0);

    VDataTree tree;
    SaveCurveListToTree(Marks(), tree);
    VCurveList fromTree;
    fromTree.SetActiveIndex(2);
    // Loading from a tree clears the selection made beforehand.
    ASSERT_TRUE(fromTree.LoadFromTree(tree));
    EXPECT_EQ(fromTree.GetCount(), 3u);
    EXPECT_EQ(fromTree.GetActiveIndex(), -1);
}

}  // namespace curvelist_test
