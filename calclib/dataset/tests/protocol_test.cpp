/*
 * Exercises how VDataSet loads, unloads, opens and saves ride files that are generated into a
 * temporary folder. Each test writes a ride through the fixture and opens it with direction 1. It
 * then checks what Load, IsLoaded, GetLastMessage and the changed marks report. Before any of
 * that, the fixture sets the INSTRUCTION detect option and marks VCalcOptions initialized. A
 * VMainFile subclass whose FindBlock throws for one block type is handed to VDataSet's
 * constructor, which makes the writes of that type fail during a save. Several tests reopen the
 * saved file in a second VDataSet to check what actually reached the disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

namespace protocol_test {

namespace {

using namespace testing_support;

// A data file that refuses to write blocks of one type: its block search
// throws for that type, which the block writer takes as a failed write.
class VRefusingFile : public VMainFile {
public:
    explicit VRefusingFile(int refused) : refused_(refused) {}
    uint64_t FindBlock(int typeCode, uint64_t n) const override
    {
        // Only the refused type throws. Every other lookup, including the search for the n-th copy
        // of a type, goes to the base class unchanged.
        if (typeCode == refused_)
            throw VSimpleException(L"Блок не записывается", L"");
        return VMainFile::FindBlock(typeCode, n);
    }

private:
    int refused_;
};

// Returns a fresh options object whose ZAZOR_SOURCE holds value. The gap test switches the data
// set between two sources by handing it a new object each time.
std::shared_ptr<const VDetectOptions> GapSource(const std::wstring& value)
{
    auto options = std::make_shared<VDetectOptions>();
    options->GetOption(L"ZAZOR_SOURCE").SetValue(value);
    return options;
}

class Protocol : public ::testing::Test {
protected:
    // The detect option and the VCalcOptions flag are set before any data set is built. path_ only
    // names a file in the temporary folder, and nothing exists there until WriteRide saves.
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
        path_ = dir_.wfile(L"ride.vzt");
    }

    // The generated 1 km ride with every stored kind, saved at path_.
    void WriteRide(bool storedKinds = true)
    {
        // Leaving out AddStoredKinds also leaves out the input block that LEVEL needs, which
        // RequiredInputFailureKeepsItsMessage relies on.
        auto ride = MakeGeneratedDataSet(VGeneratedRide{1, 2, false});
        if (storedKinds)
            AddStoredKinds(*ride);
        // ASSERT inside a helper returns only from WriteRide, so the calling test keeps running
        // after a failed save. GetLastMessage tells why it failed.
        ASSERT_TRUE(SaveGeneratedDataFile(*ride, path_)) << ride->GetLastMessage();
    }

    ScopedOptions options_;
    TempDir dir_;
    std::wstring path_;
};

}  // namespace

// A default-constructed set with no file refuses every code: valid, zero, out of range or derived.
// Each refusal gives the same message and no code is marked loaded.
TEST_F(Protocol, ClosedDataSetLoadsNothing)
{
    VDataSet ds;
    for (const int32_t code : std::vector<int32_t>{ABS_COORD, LEVEL, 0, 300, JOINTS_LEFT}) {
        EXPECT_FALSE(ds.Load(code)) << code;
        EXPECT_EQ(ds.GetLastMessage(), L"Не загружен файл.");
        EXPECT_FALSE(ds.IsLoaded(code));
    }
    EXPECT_FALSE(ds.IsLoaded(ABS_COORD));
}

TEST_F(Protocol, RefusedCodesAndTheirMessages)
{
    WriteRide();
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path_), 1)) << ds.GetLastMessage();
    // Codes that are unknown, or that cannot be loaded from a file, give the parameter name plus
    // the unknown-parameter reason. GetParameterName supplies the name for codes that have one.
    const std::wstring unknown = L"Не загружен параметр: Неизвестный параметр (Неизвестный параметр)";
    const struct {
        int32_t code;
        std::wstring message;
    } cases[] = {
        {0, unknown},
        {300, unknown},
        {-5, unknown},
        {KADR_COUNT, L"Не загружен параметр: Счетчик кадров (Неизвестный параметр)"},
        {WAY_COORD, L"Не загружен параметр: Путевая координата (Неизвестный параметр)"},
        {MID_CURV_HS, L"Не загружен параметр: " + std::wstring(GetParameterName(MID_CURV_HS)) + L" (Неизвестный параметр)"},
        {SITUATION, L"Не загружен параметр: Ситуация (Не загружена априорная информация)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ds.Load(c.code)) << c.code;
        EXPECT_EQ(ds.GetLastMessage(), c.message) << c.code;
        EXPECT_FALSE(ds.IsLoaded(c.code)) << c.code;
    }
    // The temperatures of the outside vendor are read like the other floats.
    for (const int32_t code : {RA_TEMP_LEFT, RA_TEMP_RIGHT})
        EXPECT_TRUE(ds.Load(code)) << ds.GetLastMessage();
    // The order matters here: SITUATION is refused with its own reason until APRINFO is loaded,
    // and afterwards it loads.
    ASSERT_TRUE(ds.Load(APRINFO));
    EXPECT_TRUE(ds.Load(SITUATION)) << ds.GetLastMessage();
    EXPECT_TRUE(ds.IsLoaded(SITUATION));
}

TEST_F(Protocol, RequiredInputFailureKeepsItsMessage)
{
    WriteRide(false);  // no corrupt blocks
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path_), 1));
    // LEVEL fails because its required input block is absent. The message names that input
    // parameter and its reason, not LEVEL itself.
    EXPECT_FALSE(ds.Load(LEVEL));
    EXPECT_EQ(ds.GetLastMessage(), L"Не загружен параметр: Сбои измерений (Отсутствует блок данных в файле)");
    EXPECT_FALSE(ds.IsLoaded(LEVEL));
    // A parameter whose block is missing reports its own reason.
    EXPECT_FALSE(ds.Load(TEMP_LEFT));
    EXPECT_EQ(ds.GetLastMessage(), L"Не загружен параметр: " + std::wstring(GetParameterName(TEMP_LEFT)) +
                                       L" (Отсутствует блок данных в файле)");
    // A derived code that cannot be computed (no gradient, no pitch) keeps
    // its status as it was.
    EXPECT_FALSE(ds.Load(JAGGY_PROFILE));
    EXPECT_EQ(ds.GetLastMessage(),
              L"Не загружен параметр: " + std::wstring(GetParameterName(JAGGY_PROFILE)) + L" (Загрузка не производилась)");
}

TEST_F(Protocol, GapListsChosenByTheOption)
{
    WriteRide();
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path_), 1));
    // With this source, a joints code or a config gap code loads the matching ZAZOR list. The Load
    // result is that list's result.
    ds.SetDetectOptions(GapSource(L"стандарт"));
    // The list loads, and its result is what the joints report; they stay unmarked.
    EXPECT_TRUE(ds.Load(JOINTS_LEFT)) << ds.GetLastMessage();
    EXPECT_FALSE(ds.IsLoaded(JOINTS_LEFT));
    EXPECT_TRUE(ds.IsLoaded(ZAZOR_LEFT));
    EXPECT_TRUE(ds.Load(ZAZOR_RIGHT_FROM_CONFIG));
    EXPECT_FALSE(ds.IsLoaded(ZAZOR_RIGHT_FROM_CONFIG));
    EXPECT_TRUE(ds.IsLoaded(ZAZOR_RIGHT));

    // With the other source, JOINTS_RIGHT goes to the PPR_ZAZOR_RIGHT list, which this ride cannot
    // supply.
    ds.SetDetectOptions(GapSource(L"ППР"));
    EXPECT_FALSE(ds.Load(JOINTS_RIGHT));
    // rfind(prefix, 0) == 0 is a starts-with test. Only the parameter part of the message is
    // pinned, not the reason in parentheses.
    EXPECT_EQ(ds.GetLastMessage().rfind(L"Не загружен параметр: " + std::wstring(GetParameterName(PPR_ZAZOR_RIGHT)) +
                                            L" (", 0),
              0u)
        << ds.GetLastMessage();
}

TEST_F(Protocol, OpenCases)
{
    VDataSet missing;
    const std::wstring nowhere = dir_.wfile(L"nowhere.vzt");
    // Opening a file that does not exist fails, and the message carries the full path.
    EXPECT_FALSE(missing.Open(VFileName(nowhere), 1));
    EXPECT_EQ(missing.GetLastMessage(), L"Не удалось открыть файл для чтения (" + nowhere + L")");

    WriteRide();
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path_), 1));
    // The direction passed to Open comes back from GetMovementDirection. A successful open leaves
    // the message empty.
    EXPECT_EQ(ds.GetMovementDirection(), 1);
    EXPECT_TRUE(ds.GetLastMessage().empty());
    // SPEED is released again; the coordinates and the add-on stay.
    EXPECT_FALSE(ds.IsLoaded(SPEED));
    EXPECT_TRUE(ds.IsLoaded(ABS_COORD));
    EXPECT_TRUE(ds.IsLoaded(HEADER_ADDON));
    EXPECT_EQ(ds.GetCarNumber(), L"ВПС-1");
    EXPECT_TRUE(ds.GetFileAprinfo().isLoaded);
    // A second Open on a set that is already open returns true but keeps the first file, so
    // GetFileName still gives path_.
    EXPECT_TRUE(ds.Open(VFileName(dir_.wfile(L"other.vzt")), 1));
    EXPECT_EQ(ds.GetFileName().GetPath(), path_);

    // A station's file without a-priori data opens, and says what it lacks.
    const std::wstring station = dir_.wfile(L"station.vzt");
    {
        VDataSet made;
        // A minimal file: 100 coordinates from 1000 m in 0.25 m steps, plus a station code, and no
        // a-priori block.
        made.GetAbsCoord().Create(100, 0, 0.0);
        for (uint64_t i = 0; i < 100; ++i)
            made.GetAbsCoord().GetItem(i) = 1000 + i * 0.25;
        made.MarkChanged(ABS_COORD);
        made.GetDescription().SetText(VDescriptionField::StationCode, L"2000001");
        ASSERT_TRUE(made.Save(station)) << made.GetLastMessage();
    }
    VDataSet bare;
    // Open returns false for the missing a-priori block but leaves the file open, so coordinates
    // still load. The direction reads 0 here even though 1 was passed.
    EXPECT_FALSE(bare.Open(VFileName(station), 1));
    EXPECT_EQ(bare.GetLastMessage(), L"Не загружен параметр: Априорная информация (Отсутствует блок данных в файле)");
    EXPECT_TRUE(bare.GetFile().IsOpen());
    EXPECT_TRUE(bare.Load(ABS_COORD));
    EXPECT_EQ(bare.GetPointCount(), 100u);
    EXPECT_EQ(bare.GetMovementDirection(), 0);
}

TEST_F(Protocol, UnloadReleasesEveryHandledCode)
{
    WriteRide();
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path_), 1));
    // A spread of kinds is loaded first, so Unload has something of each sort to release.
    for (const int32_t code : {APRINFO_2, LEVEL, DPP, GPS_TIME, SIDEWAYS, CURVE_MARKS, HISTORY, ZAZOR_LEFT, OVRS3, COMMENT})
        ASSERT_TRUE(ds.Load(code)) << code << " " << ds.GetLastMessage();

    // DPP is not released by Unload.
    EXPECT_TRUE(ds.Unload(DPP).empty());
    EXPECT_TRUE(ds.IsLoaded(DPP));
    // Unload returns the set of codes it actually released. For LEVEL alone that is just LEVEL,
    // and the parameter drops back to count 0 and the never-loaded status.
    EXPECT_EQ(ds.Unload(LEVEL), std::set<int32_t>{LEVEL});
    EXPECT_FALSE(ds.IsLoaded(LEVEL));
    EXPECT_EQ(ds.GetParameter(LEVEL).GetCount(), 0u);
    EXPECT_EQ(ds.GetParameter(LEVEL).GetStatus(), L"Загрузка не производилась");

    // For each code in the first list below, the released set must contain it and it must be
    // unloaded. No code in the second list may appear in the released set.
    const std::set<int32_t> released = ds.Unload(kAllParameterCodes);
    for (const int32_t code : {ABS_COORD, APRINFO, CORRUPT, LEVEL, KURS, SPEED, COURSE, GPS_TIME, OVRS3, OP_MARKS,
                               MAG_ZAZOR, ZAZOR_LEFT, RAIL_LEN_RIGHT, UGON_LEFT, RFID, CURVE_MARKS, MODEL_CURVES,
                               PROF_MARKS, PROFILE_SLOPE_FICTION, SIDEWAYS, STATISTICS, PLAN, IDEAL_PLAN,
                               PLAN_ELEM_LIST, MODEL_PLAN_ELEM_LIST, HISTORY, COMMENT, OPTIONS, WAY_MARKERS,
                               WAY_MARKERS_DEVIATION, JAGGY_ACCELERATION_VERTICAL, TIMESTAMP, COMFORT_INDICATOR_DISCRETE}) {
        EXPECT_EQ(released.count(code), 1u) << code;
        EXPECT_FALSE(ds.IsLoaded(code)) << code;
    }
    for (const int32_t code : {DPP, APRINFO_2, CONTROL_AREA, LINE_MARKS, RA_ZAZOR_LEFT, BEACONS_LEFT, ANP_REAL})
        EXPECT_EQ(released.count(code), 0u) << code;
    // APRINFO_2 stays loaded while the a-priori data behind APRINFO is cleared.
    EXPECT_TRUE(ds.IsLoaded(APRINFO_2));
    EXPECT_FALSE(ds.GetAprinfo().isLoaded);
    EXPECT_EQ(ds.GetAbsCoord().GetCount(), 0u);
    EXPECT_EQ(ds.GetCurveList(CURVE_MARKS).GetCount(), 0u);
    EXPECT_EQ(ds.GetHistory().GetCount(), 0u);
    EXPECT_EQ(ds.GetSideways().GetCount(), 0u);
    // What was released loads again.
    EXPECT_TRUE(ds.Load(LEVEL)) << ds.GetLastMessage();
    EXPECT_TRUE(ds.IsLoaded(ABS_COORD));
    EXPECT_TRUE(ds.Load(SIDEWAYS));
    EXPECT_GT(ds.GetSideways().GetCount(), 0u);
}

TEST_F(Protocol, SaveOfAnUnchangedSetRewritesTheHeaderOnly)
{
    WriteRide();
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path_), 1));
    const uint64_t blocks = ds.GetFile().GetBlockCount();
    // The save time and the point count are spoiled in memory only. Saving the header must rewrite
    // both from the data, so the reopened file shows 4001 points and a non-zero time.
    ds.GetDescription().SetTime(VDescriptionField::SaveTime, VTime::Zero());
    ds.GetDescription().SetU32(VDescriptionField::PointCount, 0);
    // An empty name saves back to the opened file. With nothing marked changed, the block count
    // stays the same and the set returns to read mode.
    EXPECT_TRUE(ds.Save(L""));
    EXPECT_TRUE(ds.GetLastMessage().empty());
    EXPECT_EQ(ds.GetOpenMode(), VDataSet::OpenedForReading);
    EXPECT_EQ(ds.GetFile().GetBlockCount(), blocks);

    VDataSet again;
    ASSERT_TRUE(again.Open(VFileName(path_), 1));
    EXPECT_EQ(again.GetDescription().GetU32(VDescriptionField::PointCount), 4001u);
    EXPECT_FALSE(again.GetDescription().GetTime(VDescriptionField::SaveTime) == VTime::Zero());
    const VRideSection section = again.GetDescription().GetRideSection();
    EXPECT_EQ(section.size, 20u);
    EXPECT_EQ(section.start.km, 101);
}

// The direction type of changed a-priori data goes into the header; data
// without one leaves the pair as it was.
TEST_F(Protocol, DirectionTypeFromTheAprioriData)
{
    // Types 3 and -1 are tried, and the file names use type + 1 (type4, type0). A negative type
    // leaves flag 0 and type 0 in the header. Type 3 gives flag 1 and type 3. The a-priori data
    // read back keeps the type either way.
    for (const int32_t type : {3, -1}) {
        const std::wstring path = dir_.wfile(L"type" + std::to_wstring(type + 1) + L".vzt");
        auto ride = MakeGeneratedDataSet(VGeneratedRide{0.1, 0, false});
        ride->GetAprinfo().dirType = type;
        ASSERT_TRUE(SaveGeneratedDataFile(*ride, path)) << ride->GetLastMessage();
        VDataSet back;
        ASSERT_TRUE(back.Open(VFileName(path), 1));
        EXPECT_EQ(back.GetDescription().GetByte(VDescriptionField::DirectionTypeFlag), type < 0 ? 0 : 1);
        EXPECT_EQ(back.GetDescription().GetByte(VDescriptionField::DirectionType), type < 0 ? 0 : type);
        EXPECT_EQ(back.GetFileAprinfo().dirType, type);
    }
}

// A ride file holding a second copy of a parameter and of a list (not
// written so by this program, but read): a save leaves exactly what it saved
// visible, whether it writes the kind anew or removes it.
TEST_F(Protocol, SaveOverTwoBlocksOfAType)
{
    WriteRide();
    const std::vector<int> types{GetParameterBlockType(LEVEL), GetParameterBlockType(SIDEWAYS)};
    {
        VBaseDataFile file;
        file.Open(path_, VBaseDataFile::ReadWrite);
        for (const int type : types) {
            // FindBlock(type, n) finds the n-th block of a type. A result at or past GetBlockCount
            // means there is none.
            const uint64_t index = file.FindBlock(type, 0);
            ASSERT_LT(index, file.GetBlockCount());
            const VDataFileBlockEntry* entry = file.LoadBlock(index);
            // The first block's header and payload are copied as they are and appended, so the
            // type gains a second block at n = 1.
            const std::vector<unsigned char> header(entry->header, entry->header + kBlockHeaderSize);
            const std::vector<unsigned char> payload(entry->data, entry->data + entry->GetStoredSize());
            file.AppendBlock(header.data(), payload.data());
            ASSERT_LT(file.FindBlock(type, 1), file.GetBlockCount());
        }
        file.Close();
    }
    {
        VDataSet ds;
        ASSERT_TRUE(ds.Open(VFileName(path_), 1));
        ASSERT_TRUE(ds.Load(LEVEL));
        // LEVEL gets a new value and SIDEWAYS is emptied. The save must write one anew and remove
        // the other, including both second copies.
        ds.GetParameter(LEVEL).GetItem(10) = 77;
        ds.MarkChanged(LEVEL);
        ASSERT_TRUE(ds.Load(SIDEWAYS));
        ASSERT_GT(ds.GetSideways().GetCount(), 0u);
        ds.GetSideways().GetItems().clear();
        ds.MarkChanged(SIDEWAYS);
        ASSERT_TRUE(ds.Save(L"")) << ds.GetLastMessage();
    }
    VDataSet back;
    ASSERT_TRUE(back.Open(VFileName(path_), 1));
    ASSERT_TRUE(back.Load(LEVEL));
    EXPECT_EQ(back.GetParameter(LEVEL).GetItem(10), 77);
    // The emptied list has no block at all afterwards, and neither type keeps a block at n = 1.
    EXPECT_FALSE(back.HasBlock(SIDEWAYS));
    for (const int type : types)
        EXPECT_EQ(back.GetFile().FindBlock(type, 1), VBaseDataFile::npos) << type;
}

TEST_F(Protocol, SaveOfAFileThatCannotBeWritten)
{
    WriteRide();
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path_), 1));
    ASSERT_TRUE(ds.Load(COMMENT));
    ds.GetComment().SetText(L"изменено");
    ds.MarkChanged(COMMENT);
    // Another reader holds the file: it cannot be opened for writing.
    VMainFile reader;
    // A read-only handle on the same file makes the open for writing fail.
    reader.Open(path_, VBaseDataFile::ReadOnly);
    EXPECT_FALSE(ds.Save(L""));
    EXPECT_EQ(ds.GetLastMessage(), L"Не удалось открыть файл для записи (" + path_ + L")");
    // The failed save keeps the file open in read mode with COMMENT still marked. Once the reader
    // closes, the same Save succeeds and clears the mark.
    EXPECT_TRUE(ds.GetFile().IsOpen());
    EXPECT_EQ(ds.GetOpenMode(), VDataSet::OpenedForReading);
    EXPECT_TRUE(ds.IsChanged(COMMENT));
    reader.Close();
    EXPECT_TRUE(ds.Save(L"")) << ds.GetLastMessage();
    EXPECT_FALSE(ds.IsChanged(COMMENT));
}

TEST_F(Protocol, RideSection)
{
    // Builds an unsaved set from raw absolute coordinates, optionally with a-priori data from a 3
    // km generated ride, and returns its ride section.
    const auto sectionOf = [](std::vector<double> xs, bool aprinfo) {
        VDataSet ds;
        VAbsCoordData& abs = ds.GetAbsCoord();
        abs.Create(xs.size(), 0, 0.0);
        for (size_t i = 0; i < xs.size(); ++i)
            abs.GetItem(i) = xs[i];
        ds.MarkChanged(ABS_COORD);
        if (aprinfo) {
            auto made = MakeGeneratedDataSet(VGeneratedRide{3, 0, false});
            ds.GetAprinfo() = made->GetAprinfo();
            ds.MarkChanged(APRINFO);
        }
        return ds.GetRideSection();
    };
    // Each end coordinate is split into km and m. For example, 1234.5 gives km 1, m 234.5, and
    // 2500.25 gives km 2, m 500.25. The size is 20 in every case.
    const auto expect = [](const VRideSection& s, int32_t km0, float m0, int32_t km1, float m1) {
        EXPECT_EQ(s.size, 20u);
        EXPECT_EQ(s.start.km, km0);
        EXPECT_FLOAT_EQ(s.start.m, m0);
        EXPECT_EQ(s.end.km, km1);
        EXPECT_FLOAT_EQ(s.end.m, m1);
    };
    // All zeros, a NaN, a start of -600000 or an end of 30000001 give the zero section. The values
    // -500000 and 30000000 are still accepted: -500000 becomes km -500, m 0.
    expect(sectionOf({0, 0, 0}, false), 0, 0, 0, 0);
    expect(sectionOf({1234.5, 2500.25}, false), 1, 234.5f, 2, 500.25f);
    expect(sectionOf({std::nan(""), 2500}, false), 0, 0, 0, 0);
    expect(sectionOf({-600000, 2500}, false), 0, 0, 0, 0);
    expect(sectionOf({-500000, 2500}, false), -500, 0, 2, 500);
    expect(sectionOf({100, 30000001}, false), 0, 0, 0, 0);
    expect(sectionOf({100, 30000000}, false), 0, 100, 30000, 0);
    expect(sectionOf({0, 250}, false), 0, 0, 0, 250);
    // With a-priori data its railway coordinates.
    expect(sectionOf({100, 2100}, true), 101, 100, 103, 100);
    // Without coordinates at all: zeros.
    VDataSet none;
    expect(none.GetRideSection(), 0, 0, 0, 0);
}

TEST_F(Protocol, FailedWriteGoesOnAndKeepsTheOldBlock)
{
    WriteRide();
    // The overstep count is read first from an untouched copy, so the later check can tell that
    // the old OVRS3 block survived.
    uint64_t stored = 0;
    {
        VDataSet plain;
        ASSERT_TRUE(plain.Open(VFileName(path_), 1));
        ASSERT_TRUE(plain.Load(OVRS3));
        stored = plain.GetOverstepList().GetOversteps().size();
        ASSERT_GT(stored, 0u);
    }
    // The file refuses block type 210. In the save below, writes fail for OVRS3 and STATISTICS,
    // LEVEL's write goes through, and LINES ends unmarked without a block.
    VDataSet ds(std::make_unique<VRefusingFile>(210));
    ASSERT_TRUE(ds.Open(VFileName(path_), 1));
    ASSERT_TRUE(ds.Load(LEVEL));
    ds.GetParameter(LEVEL).GetItem(10) = 77;
    ds.MarkChanged(LEVEL);
    ds.GetOverstepList().Add(GeneratedDeviations(1, 3).front());
    ds.MarkChanged(OVRS3);
    ds.MarkChanged(LINES);
    ds.MarkChanged(STATISTICS);
    LogCapture log;
    // Save returns false but goes on with the other kinds. The failure is logged, and the message
    // lists the kinds still marked changed.
    EXPECT_FALSE(ds.Save(L""));
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось записать в файл параметр: Отступления"));
    // Still changed, in ascending order: what was not written.
    EXPECT_EQ(ds.GetLastMessage(), L"Следующие параметры не были записаны:\nОтступления\n" +
                                       std::wstring(GetParameterName(STATISTICS)));
    EXPECT_FALSE(ds.IsChanged(LEVEL));
    EXPECT_FALSE(ds.IsChanged(LINES));
    EXPECT_TRUE(ds.GetFile().IsOpen());

    // Reading back shows the new LEVEL value and the old overstep count, so the failed write left
    // the previous block in place.
    VDataSet plain;
    ASSERT_TRUE(plain.Open(VFileName(path_), 1));
    ASSERT_TRUE(plain.Load(LEVEL));
    EXPECT_EQ(plain.GetParameter(LEVEL).GetItem(10), 77);
    ASSERT_TRUE(plain.Load(OVRS3));
    EXPECT_EQ(plain.GetOverstepList().GetOversteps().size(), stored);
    EXPECT_FALSE(plain.HasBlock(LINES));
}

}  // namespace protocol_test
