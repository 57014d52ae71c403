// Writes the seed corpus of the ride data set's targets (sideways,
// controlarea, linemarks, profilemarks, dataset, derivedparams) with the project's own writers:
//   dataset_seeds <corpus folder>      (normally fuzz/corpus of the sources)
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/blockloaders.h"
#include "calclib/dataset/profilemarks.h"
#include "calclib/dataset/testing/comfortballastinputs.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "datasetlists_input.h"
#include "vztlib/bytes.h"
#include "vztlib/paramtypes.h"

namespace fs = std::filesystem;

namespace {

// Corpus folder taken from the command line; each target gets its own subfolder of it, and it is
// set in main before any seed is written.
fs::path g_root;
// Folder for the data files the writers need as an intermediate step; main removes it with all its
// contents after the last seed.
fs::path g_scratch;

// Creates the target's subfolder first, then truncates any seed of the same name, so running the
// tool again replaces seeds instead of appending to them.
void Put(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(g_root / target);
    std::ofstream out(g_root / target / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file as binary; a file that cannot be opened gives an empty string, because the
// stream iterator starts at its end.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The block a list's writer left in a fresh file, as a target's input.
template <class Write>
std::string Written(int32_t type, const Write& write)
{
    // Removed first so the block comes from a fresh file; ProfileMarks uses the same scratch name.
    const fs::path path = g_scratch / "block.vzt";
    fs::remove(path);
    VBaseDataFile file;
    file.Open(Utf8ToWString(path.string()), VBaseDataFile::Create);
    // A failed write is only reported: the seed is still encoded from whatever block Load gives.
    if (!write(file))
        std::fprintf(stderr, "block %d not written\n", type);
    VDataBlock block;
    block.Load(file, type, true);
    // Encode lays out element type, record count, record size and then the payload, the same
    // 12-byte head that WriteInput reads back.
    return datasetlists_input::Encode(block);
}

// A block of the given header values and payload, as a target's input.
std::string Raw(int32_t element, uint32_t count, uint32_t recordSize, const std::string& payload)
{
    // The head is kHead (12) bytes, with element at offset 0, count at 4 and record size at 8,
    // copied in host byte order as Encode does. Raw(Untyped, 2, 8, U32s({1, 2, 3, 4})), for
    // example, gives 12 + 16 = 28 bytes.
    std::string out(datasetlists_input::kHead, '\0');
    std::memcpy(out.data(), &element, 4);
    std::memcpy(out.data() + 4, &count, 4);
    std::memcpy(out.data() + 8, &recordSize, 4);
    return out + payload;
}

// Each value takes 4 bytes through vzt_bytes::StoreU32, so {1, 2} yields 8 bytes.
std::string U32s(std::initializer_list<uint32_t> values)
{
    std::string s;
    for (const uint32_t v : values) {
        char b[4];
        vzt_bytes::StoreU32(b, v);
        s.append(b, 4);
    }
    return s;
}

void Sideways()
{
    // One seed comes from the list's own writer with three items; the others are hand-built blocks
    // whose headers the writer would not produce.
    Put("sideways", "three_kinds", Written(kSidewaysBlockType, [](VBaseDataFile& f) {
            VSidewayList list;
            list.GetItems() = {{1, 3, 2}, {700, 800, 3}, {4000, 4990, 1}};
            list.SetLoaded();
            return list.Save(f, kSidewaysBlockType);
        }));
    // Three records of 12 bytes each: 3 × 12 = 36 bytes, the nine words given.
    Put("sideways", "dropped_records",
        Raw(VDataElementType::Untyped, 3, 12, U32s({5, 5, 1, 0, 5000, 1, 9, 2, 2})));
    // Two records of 8 bytes each, so the payload of four words (16 bytes) still equals count ×
    // size.
    Put("sideways", "record_size_8", Raw(VDataElementType::Untyped, 2, 8, U32s({1, 2, 3, 4})));
}

void ControlAreas()
{
    // The areas mix negative, fractional and default fields; b's way coordinates use 32767 and
    // -32768, the two ends of the 16-bit signed range.
    Put("controlarea", "two_areas", Written(kControlAreaBlockType, [](VBaseDataFile& f) {
            VControlAreaList list;
            VControlArea a;
            a.first = 1;
            a.second = 2.5;
            a.section.start = VWayCoord(-1, 10.5f);
            a.section.end = VWayCoord(3, 20);
            VControlArea b;
            b.fifth = -7;
            b.section.start = VWayCoord(32767, 0);
            b.section.end = VWayCoord(-32768, 999.5f);
            list.GetItems() = {a, b};
            list.SetLoaded();
            return list.Save(f, kControlAreaBlockType);
        }));
    // Two all-zero records of 64 bytes each, 128 bytes in all.
    Put("controlarea", "record_size_64", Raw(VDataElementType::Untyped, 2, 64, std::string(128, '\0')));
}

void LineMarks()
{
    Put("linemarks", "two_marks", Written(kLineMarksBlockType, [](VBaseDataFile& f) {
            VLineMarkList list;
            list.GetItems() = {{100}, {250}};
            list.SetLoaded();
            return list.Save(f, kLineMarksBlockType);
        }));
    // Each 64-byte record holds two u32 words and then these 56 zero bytes (8 + 56 = 64).
    const std::string pad(56, '\0');
    Put("linemarks", "second_of_kind_1", Raw(VDataElementType::Int, 2, 64, U32s({100, 3}) + pad + U32s({200, 1}) + pad));
    // 9000 lies past index 8000, the last point of the 8001-point ride that the list targets read
    // against.
    Put("linemarks", "beyond_the_ride", Raw(VDataElementType::Int, 1, 64, U32s({9000, 3}) + pad));
    // The same record as the other seeds, but under the UInt element type instead of Int.
    Put("linemarks", "element_type_3", Raw(VDataElementType::UInt, 1, 64, U32s({100, 3}) + pad));
    // The grouped form: a group of two railway coordinates and one of one.
    const auto entry = [](int32_t km, float m) {
        // A 12-byte entry: four zero bytes, km as i32 at offset 4, metres as a float at offset 8.
        std::string e(12, '\0');
        vzt_bytes::StoreI32(e.data() + 4, km);
        std::memcpy(e.data() + 8, &m, 4);
        return e;
    };
    const auto header = [](uint32_t entries) {
        // A 44-byte group head, zero except for the entry count as u32 at offset 32.
        std::string h(44, '\0');
        vzt_bytes::StoreU32(h.data() + 32, entries);
        return h;
    };
    // The payload is 44 + 12 + 12 + 44 + 12 = 124 bytes, not count × size (2 × 12); the group
    // heads tell how many entries follow each of them.
    Put("linemarks", "grouped",
        Raw(VDataElementType::Float, 2, 12, header(2) + entry(101, 100) + entry(102, 500) + header(1) + entry(102, 900)));
}

void ProfileMarks()
{
    // Built inline rather than through Written, because this Save also takes a coordinate set,
    // made here with 8001 points, the ride size of the list targets.
    Put("profilemarks", "three_marks", [] {
        const fs::path path = g_scratch / "block.vzt";
        fs::remove(path);
        VBaseDataFile file;
        file.Open(Utf8ToWString(path.string()), VBaseDataFile::Create);
        VAbsCoordData abs;
        abs.Create(8001, 0, 0.0);
        VProfileMarkList list;
        list.GetItems() = {{0, 0, 12.5, false}, {400, 100, 13.75, true}, {3000, 750, -2, false}};
        list.SetLoaded();
        if (!list.Save(file, kProfileMarksBlockType, abs))
            std::fprintf(stderr, "profile marks not written\n");
        VDataBlock block;
        block.Load(file, kProfileMarksBlockType, true);
        // EncodeVersioned writes the block's tag into the first four bytes instead of the element
        // type, the field WriteVersionedInput reads as the version.
        return datasetlists_input::EncodeVersioned(block);
    }());
    const auto versioned = [](int32_t version, uint32_t count, uint32_t recordSize, const std::string& payload) {
        return Raw(version, count, recordSize, payload);
    };
    // Each 64-byte record holds two u32 words, a float height, and then these 52 zero bytes (8 + 4
    // + 52 = 64).
    const std::string pad(52, '\0');
    const auto height = [](float h) {
        std::string b(4, '\0');
        std::memcpy(b.data(), &h, 4);
        return b;
    };
    Put("profilemarks", "kind_3", versioned(2, 2, 64, U32s({10, 2}) + height(1) + pad + U32s({20, 3}) + height(2) + pad));
    // As with the line marks, 9000 lies past index 8000 of the ride.
    Put("profilemarks", "beyond_the_ride", versioned(2, 1, 64, U32s({9000, 1}) + height(1) + pad));
    // A 16-byte record of version 0 and 1: km as i32, metres as a float at offset 4, height as a
    // double at offset 8.
    const auto old = [](int32_t km, float m, double h) {
        std::string r(16, '\0');
        vzt_bytes::StoreI32(r.data(), km);
        std::memcpy(r.data() + 4, &m, 4);
        std::memcpy(r.data() + 8, &h, 8);
        return r;
    };
    // Two records of 16 bytes, so the 32 bytes match count × size.
    Put("profilemarks", "version_0", versioned(0, 2, 16, old(101, 100, 150.5) + old(102, 500.5f, 151)));
    // The header claims three 16-byte records (48 bytes), but only one (16 bytes) follows.
    Put("profilemarks", "version_1_short", versioned(1, 3, 16, old(101, 100, 150.5)));
}

void DataSet()
{
    using namespace testing_support;
    // All four rides share this path; each block removes the file before saving, so a failed save
    // leaves no earlier ride behind to be read as its seed.
    const fs::path path = g_scratch / "ride.vzt";
    {
        fs::remove(path);
        auto ride = MakeGeneratedDataSet(VGeneratedRide{0.01, 1, false});
        AddStoredKinds(*ride, VStoredKinds{2});
        if (!SaveGeneratedDataFile(*ride, Utf8ToWString(path.string())))
            std::fprintf(stderr, "generated ride not saved: %s\n", WStringToUtf8(ride->GetLastMessage()).c_str());
    }
    // The dataset and derivedparams targets both open a whole data file, so the same bytes seed
    // both.
    Put("dataset", "generated_ride", Slurp(path));
    Put("derivedparams", "generated_ride", Slurp(path));
    {
        // The inputs of the comfort, switch, rail and ballast codes.
        fs::remove(path);
        auto ride = MakeGeneratedDataSet(VGeneratedRide{0.15, 1, true});
        AddStoredKinds(*ride, VStoredKinds{2});
        AddComfortBallastInputs(*ride);
        // Derived: made again from the file's channels.
        ride->ClearChanged(UNI_WEAR);
        if (!SaveGeneratedDataFile(*ride, Utf8ToWString(path.string())))
            std::fprintf(stderr, "comfort ride not saved: %s\n", WStringToUtf8(ride->GetLastMessage()).c_str());
    }
    Put("dataset", "comfort_ballast_ride", Slurp(path));
    Put("derivedparams", "comfort_ballast_ride", Slurp(path));
    {
        // A curve with its plan and level zero lines in absolute coordinates.
        fs::remove(path);
        auto ride = MakeGeneratedDataSet(VGeneratedRide{0.1, 1, false});
        const VAbsCoordData& abs = ride->GetAbsCoord();
        // Break points at -DBL_MAX here and DBL_MAX after the loop frame the curve marks, so the
        // zero lines cover every coordinate.
        VPointList plan{{-DBL_MAX, 0}}, level{{-DBL_MAX, 0}};
        for (const VCurve& curve : ride->GetCurveList(CURVE_MARKS).GetItems())
            for (size_t i = 0; i < curve.GetPlanMarks().size(); ++i) {
                // Plan and level marks share index i, so both zero lines get a point at the same
                // absolute coordinate.
                const double x = abs.GetItem(curve.GetPlanMark(i).index);
                plan.emplace_back(x, curve.GetPlanMark(i).value / 1.4017381553125878);
                level.emplace_back(x, curve.GetLevelMark(i).value);
            }
        plan.emplace_back(DBL_MAX, 0);
        level.emplace_back(DBL_MAX, 0);
        // Each zero line gets kind 0 and its points, and is marked changed so that the save writes
        // it.
        for (const auto& [code, points] : {std::pair{ZEROLINE_PLAN, plan}, std::pair{ZEROLINE_LEVEL, level}}) {
            ride->GetZeroLine(code).SetKind(0);
            ride->GetZeroLine(code).SetBreakPoints(points);
            ride->MarkChanged(code);
        }
        if (!SaveGeneratedDataFile(*ride, Utf8ToWString(path.string())))
            std::fprintf(stderr, "zero-line ride not saved: %s\n", WStringToUtf8(ride->GetLastMessage()).c_str());
    }
    Put("derivedparams", "zero_lines", Slurp(path));
    {
        fs::remove(path);
        VDataSet station;
        // 40 points at 0.25 steps: 500, 500.25, … up to 509.75.
        station.GetAbsCoord().Create(40, 0, 0.0);
        for (uint64_t i = 0; i < 40; ++i)
            station.GetAbsCoord().GetItem(i) = 500 + 0.25 * static_cast<double>(i);
        station.MarkChanged(ABS_COORD);
        station.GetDescription().SetText(VDescriptionField::StationCode, L"2000001");
        station.GetSideways().GetItems() = {{2, 30, 3}};
        station.GetSideways().SetLoaded();
        station.MarkChanged(SIDEWAYS);
        station.Save(Utf8ToWString(path.string()));
    }
    Put("dataset", "station_without_aprinfo", Slurp(path));
}

}  // namespace

int main(int argc, char** argv)
{
    // Without exactly one folder argument nothing is written and the exit code is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dataset_seeds <corpus folder>\n");
        return 2;
    }
    g_root = argv[1];
    g_scratch = fs::temp_directory_path() / "mv-dataset-seeds";
    fs::create_directories(g_scratch);
    // The options object lives for the whole run, so the detect option and the initialised calc
    // options hold for every writer called below.
    testing_support::ScopedOptions options;
    testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    VSingleton<VCalcOptions>::SetInitialized();
    Sideways();
    ControlAreas();
    LineMarks();
    ProfileMarks();
    DataSet();
    // Only the scratch folder is removed; the seeds under g_root stay.
    fs::remove_all(g_scratch);
    std::printf("seeds written to %s\n", g_root.c_str());
    return 0;
}
