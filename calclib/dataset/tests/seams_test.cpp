/*
 * Checks that the real `VDataSet` works with code written against other interfaces. The course,
 * the plan and the coordinate markers are computed on a generated 3 km ride with six curves, and
 * on a `VFakeDataSet` filled from it, and the results must be equal. The tests also create a ride
 * file through the set's setters and block savers, then read it back with the standalone block
 * loaders. The profile-mark loader is run with a counting reader against an empty set, a set with
 * no file, a file missing the block, and a file holding it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/dataset/blockloaders.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/geometry/curvelistio.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/intake/markerdataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

namespace seams_test {

namespace {

using namespace testing_support;

// The generated ride's inputs copied into the geometry's fake.
void CopyInto(VDataSet& ds, VFakeDataSet& fake)
{
    // The fake gets the same coordinates and, for KURS, CURV and LEVEL, a function of the
    // coordinate that takes the nearest point found by `FindIndex`.
    const VAbsCoordData& abs = ds.GetAbsCoord();
    fake.SetCoordinates(std::vector<double>(abs.GetData().begin(), abs.GetData().end()));
    for (const int32_t code : {KURS, CURV, LEVEL}) {
        const VParameter& p = ds.GetParameter(code);
        // The lambda refers to `ds`'s parameter and coordinates, so `ds` must outlive every use of
        // the fake's functions.
        fake.SetParameter(code, [&](double x) { return p.GetItem(abs.FindIndex(x, true)); });
    }
    fake.EditAprinfo() = ds.GetAprinfo();
}

class Seams : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        // Convergence is switched off before the options are marked initialized, so the generated
        // ride and the computations below run with it off.
        VSingleton<VCalcOptions>::Instance().GetOption(L"USE_CONVERGENCE").SetValue(L"Нет");
        VSingleton<VCalcOptions>::SetInitialized();
        // The ride spans 3 km with six curves, which gives the 12001 points and 3 kilometres
        // checked below.
        ride_ = MakeGeneratedDataSet(VGeneratedRide{3, 6, false});
    }

    ScopedOptions options_;
    std::unique_ptr<VDataSet> ride_;
};

}  // namespace

TEST_F(Seams, GeneratedRideHasItsCurvesAndParameters)
{
    VDataSet& ds = *ride_;
    EXPECT_EQ(ds.GetPointCount(), 12001u);
    EXPECT_EQ(ds.GetCurveList(CURVE_MARKS).GetCount(), 6u);
    for (const VCurve& c : ds.GetCurveList(CURVE_MARKS).GetItems())
        EXPECT_TRUE(c.IsLevelConsistent(true));
    EXPECT_TRUE(ds.IsLoaded(KURS));
    EXPECT_TRUE(ds.IsLoaded(GPS_LATITUDE));
    EXPECT_EQ(ds.GetAprinfo().kmList.Size(), 3u);
    // The course turns by the curves: right, left, ... and back to 0.
    const VParameter& kurs = ds.GetParameter(KURS);
    EXPECT_GT(kurs.GetItem(2000), 0.01);
    // The curves turn the course one way and then back, so by the last point it returns to 0
    // within 1e-4.
    EXPECT_NEAR(kurs.GetItem(12000), 0, 1e-4);
    const VPoint p = ds.GetPoint(WIDTH, 400);
    // Index 400 lies at coordinate 100, a quarter of the index, as with 4000 points per km.
    EXPECT_EQ(p.coord, 100);
    EXPECT_EQ(p.counter, 1400);
}

// The course and the plan, and the coordinate markers, computed on the real
// data set give what they give on the geometry's fake with the same inputs.
TEST_F(Seams, GeometryAndMarkersRunOnTheRealDataSet)
{
    VDataSet& ds = *ride_;
    VFakeDataSet fake;
    CopyInto(ds, fake);

    // `dynamic_cast` on a reference throws `std::bad_cast` if the COURSE parameter is not a
    // `VCourse`.
    VCourse& course = dynamic_cast<VCourse&>(ds.GetParameter(COURSE));
    ASSERT_TRUE(course.Load(ds));
    ds.MarkChanged(COURSE);
    VCourse fakeCourse;
    ASSERT_TRUE(fakeCourse.Load(fake));
    // The course is put into the fake, as it is marked changed on the real set, before either plan
    // is loaded.
    fake.PutParameter(COURSE, fakeCourse);
    ASSERT_EQ(course.GetCount(), fakeCourse.GetCount());
    for (uint64_t i = 0; i < course.GetCount(); ++i)
        ASSERT_EQ(course.GetItem(i), fakeCourse.GetItem(i)) << i;

    ASSERT_TRUE(ds.GetPlan().Load(ds));
    ASSERT_TRUE(fake.GetPlan().Load(fake));
    ASSERT_EQ(ds.GetPlan().GetCount(), fake.GetPlan().GetCount());
    // The plan is compared at every seventh point to keep the check short.
    for (uint64_t i = 0; i < ds.GetPlan().GetCount(); i += 7) {
        ASSERT_EQ(ds.GetPlan().GetItem(i).x, fake.GetPlan().GetItem(i).x) << i;
        ASSERT_EQ(ds.GetPlan().GetItem(i).y, fake.GetPlan().GetItem(i).y) << i;
    }

    VDetectOptions detect;
    detect.GetOption(L"COORDINATES_CORRECTION_GPS").SetValue(L"Да");
    VCalcOptions calc;
    VMarkerList real, faked;
    // Both lists are loaded with the same detect and calc options, with GPS correction on.
    ASSERT_TRUE(LoadFromDataSet(real, ds, detect, calc));
    ASSERT_TRUE(LoadFromDataSet(faked, fake, detect, calc));
    ASSERT_EQ(real.markers.size(), faked.markers.size());
    EXPECT_FALSE(real.markers.empty());
    for (size_t i = 0; i < real.markers.size(); ++i) {
        const VMarker& a = real.markers[i];
        const VMarker& b = faked.markers[i];
        // `std::tie` compares the type, coordinate, id and index of each marker together.
        EXPECT_EQ(std::tie(a.type, a.abscoord, a.id, a.index), std::tie(b.type, b.abscoord, b.id, b.index)) << i;
    }
}

// A file made by the data set, its setters and a few blocks opens again as a
// ride file, and the readers that take the data set read it.
TEST_F(Seams, CreatedFileOpensAgainAndItsBlocksRead)
{
    TempDir dir;
    const std::wstring path = dir.wfile(L"ride.vzt");
    {
        VDataSet& ds = *ride_;
        ASSERT_TRUE(ds.CreateFile(VFileName(path)));
        ASSERT_TRUE(ds.SetWayIdentification(L"15201", L"1", L"Москва - Тверь", L""));
        ds.SetCarNumberText(L"1234");
        ds.SetRideIds(L"m", L"g", L"f");
        // The block numbers written here (11 for the coordinates, 10 for aprinfo) are the ones the
        // readers below are given.
        ASSERT_TRUE(ds.GetAbsCoord().Save(ds.GetFile(), 11));
        ASSERT_TRUE(ds.GetAprinfo().SaveToDataFile(ds.GetFile(), 10));
        ASSERT_TRUE(ds.GetHeaderAddon().Save(ds, kHeaderAddonBlockType));
        ASSERT_TRUE(ds.GetCurveList(CURVE_MARKS).Save(ds, kCurveMarksBlockType, ds.GetAbsCoord()));
        VUgonList beacons;
        // The beacons are added out of order, 900, 20, 500, to show that `LoadSorted` orders them.
        for (uint64_t index : {900u, 20u, 500u}) {
            VUgon u;
            u.index = index;
            u.value = static_cast<float>(index);
            beacons.Add(u);
        }
        ASSERT_TRUE(beacons.Save(ds.GetFile(), GetParameterBlockType(BEACONS_LEFT)));
        // The description is written after the blocks, just before the file is closed.
        ASSERT_TRUE(ds.GetFile().WriteDescription(ds.GetDescription()));
        ds.GetFile().Close();
    }

    VDataSet back;
    ASSERT_NO_THROW(back.GetFile().Open(path, VBaseDataFile::ReadOnly));
    VDataSetDescription description;
    ASSERT_TRUE(back.GetFile().ReadDescription(description));
    EXPECT_EQ(description.GetText(VDescriptionField::WayCode), L"15201");
    EXPECT_EQ(description.GetText(VDescriptionField::CarNumber), L"1234");
    EXPECT_TRUE(back.HasBlock(CURVE_MARKS));
    // Only the curve marks were saved, so there is no block for model curves.
    EXPECT_FALSE(back.HasBlock(MODEL_CURVES));

    VAprinfo aprinfo(2);
    ASSERT_TRUE(VAprinfoBlockLoader(aprinfo, back, description.GetTime(VDescriptionField::RideTime), 10));
    EXPECT_EQ(aprinfo.paramCode, 1);
    EXPECT_EQ(aprinfo.kmList.Size(), 3u);
    VAprinfo second(2);
    EXPECT_FALSE(VAprinfoBlockLoader(second, back, VTime::Zero(), 229));

    VHeaderAddon addon;
    ASSERT_TRUE(addon.Load(back, kHeaderAddonBlockType));
    EXPECT_EQ(addon.Get(L"SESSION_ID"), L"g");

    VUgonList beacons;
    // The beacons come back sorted by index, from 20 up to 900, with 12001 passed as the point
    // count.
    ASSERT_TRUE(LoadSorted(beacons, back, GetParameterBlockType(BEACONS_LEFT), 12001));
    ASSERT_EQ(beacons.GetCount(), 3u);
    EXPECT_EQ(beacons.GetItem(0).index, 20u);
    EXPECT_EQ(beacons.GetItem(2).index, 900u);

    // Curves need the coordinates first.
    VCurveList curves;
    EXPECT_FALSE(curves.Load(back, kCurveMarksBlockType));
    back.GetAbsCoord().Load(back.GetFile(), 11);
    ASSERT_TRUE(curves.Load(back, kCurveMarksBlockType));
    EXPECT_EQ(curves.GetCount(), 6u);
}

TEST_F(Seams, ProfileMarksGoThroughTheirReader)
{
    int reads = 0;
    // `reads` counts calls to the reader, which accepts only a 4-byte block on a ride of 12001
    // points.
    const VProfileMarkReader reader = [&](const VDataBlock& block, const VAbsCoordData& abs, const VAprinfo&) {
        ++reads;
        return block.GetSize() == 4 && abs.GetCount() == 12001;
    };
    VDataSet& ds = *ride_;
    std::wstring status;
    EXPECT_TRUE(LoadProfileMarks(ds, true, status, reader));
    VDataSet empty;
    // A set with nothing loaded fails with the not-loaded-parameter status, and the ride without a
    // file fails with the no-data-file status.
    EXPECT_FALSE(LoadProfileMarks(empty, false, status, reader));
    EXPECT_EQ(status, L"Необходимый параметр не загружен");
    EXPECT_FALSE(LoadProfileMarks(ds, false, status, reader));
    EXPECT_EQ(status, L"Файл данных не загружен");

    TempDir dir;
    ASSERT_TRUE(ds.CreateFile(VFileName(dir.wfile(L"ride.vzt"))));
    // Once the file exists but has no profile-mark block, the status names the missing block.
    EXPECT_FALSE(LoadProfileMarks(ds, false, status, reader));
    EXPECT_EQ(status, L"Отсутствует блок данных в файле");
    VDataBlock block;
    // The block holds one 4-byte untyped record, "abcd", so its size matches what the reader
    // accepts.
    ASSERT_TRUE(block.Allocate(kProfileMarksBlockType, VDataElementType::Untyped, 4, 1, 4, 0, false, false));
    uint64_t at = 0;
    ASSERT_TRUE(block.Write("abcd", 4, at));
    ASSERT_TRUE(WriteDataBlock(block, ds.GetFile()));
    EXPECT_TRUE(LoadProfileMarks(ds, false, status, reader));
    // Over all five calls the reader ran only once.
    EXPECT_EQ(reads, 1);
}

}  // namespace seams_test
