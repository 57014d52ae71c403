/*
 * Tests how VStationTrackFile names its file. The name is "St", the station code, the way code and
 * the clock value in base 36, joined by underscores and ending in ".vzq". When that file already
 * exists in the folder, the clock value steps up by one until the name is free. The name stays as
 * it was while any code is empty. Clear empties every field and points the file at the test home
 * folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "grlib/stationtrackfile.h"

namespace stationtrackfile_test {

using testing_support::TempDir;
using testing_support::WriteBytes;

// Replaces the clock with a lambda that returns the fixed `now`, so every name MakeFileName builds
// from it can be predicted. The three codes are set because MakeFileName does nothing while any of
// them is empty.
VStationTrackFile Filled(int64_t now)
{
    VStationTrackFile s;
    s.roadCode = L"1";
    s.stationCode = L"1234";
    s.wayCode = L"5";
    s.clock = [now] { return now; };
    return s;
}

// Fails the test if the path does not start with `folder`, then returns only the part after the
// last slash, so the expected names need no folder prefix.
std::wstring NameOf(const VFileName& file, const std::wstring& folder)
{
    const std::wstring path = file.GetPath();
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    return path.substr(path.find_last_of(L'/') + 1);
}

TEST(StationTrackFile, NamesTheFirstFreeCandidate)
{
    TempDir dir;
    VStationTrackFile s = Filled(1700000000);
    s.MakeFileName(dir.wpath());
    EXPECT_EQ(NameOf(s.file, dir.wpath()), L"St1234_5_s44we8.vzq");
    // Taking the first two candidates makes MakeFileName step the clock value twice: s44we8 and
    // s44we9 exist, so the third candidate, one base-36 digit past 9, is s44wea.
    WriteBytes(dir.file("St1234_5_s44we8.vzq"), "x");
    WriteBytes(dir.file("St1234_5_s44we9.vzq"), "x");
    s.MakeFileName(dir.wpath());
    EXPECT_EQ(NameOf(s.file, dir.wpath()), L"St1234_5_s44wea.vzq");
}

TEST(StationTrackFile, CountsPast2038)
{
    TempDir dir;
    // 2^31 + 5 is past the largest signed 32-bit value, so the expected name only matches if the
    // whole 64-bit clock value is written out.
    const int64_t now = (int64_t{1} << 31) + 5;
    VStationTrackFile s = Filled(now);
    s.MakeFileName(dir.wpath());
    const std::wstring first = L"St1234_5_" + ToBase36(static_cast<uint64_t>(now)) + L".vzq";
    EXPECT_EQ(NameOf(s.file, dir.wpath()), first);
    WriteBytes(dir.file(WStringToUtf8(first)), "x");
    s.MakeFileName(dir.wpath());
    EXPECT_EQ(NameOf(s.file, dir.wpath()), L"St1234_5_" + ToBase36(static_cast<uint64_t>(now) + 1) + L".vzq");
}

TEST(StationTrackFile, NothingWithoutTheCodes)
{
    TempDir dir;
    // Pointers to members clear each code in turn while the other two stay filled.
    for (auto clear : {&VStationTrackFile::roadCode, &VStationTrackFile::stationCode, &VStationTrackFile::wayCode}) {
        VStationTrackFile s = Filled(1700000000);
        // A preset path makes an untouched name visible: MakeFileName must leave it exactly as it
        // is.
        s.file = VFileName(L"/keep/this.vzq");
        s.*clear = L"";
        s.MakeFileName(dir.wpath());
        EXPECT_EQ(s.file.GetPath(), L"/keep/this.vzq");
    }
}

TEST(StationTrackFile, ClearEmptiesAndPointsAtTheProfile)
{
    TempDir dir;
    VStationTrackFile s = Filled(1700000000);
    s.stationName = L"Станция";
    s.parkName = L"Парк";
    s.MakeFileName(dir.wpath());
    s.Clear();
    EXPECT_EQ(s.roadCode + s.stationCode + s.stationName + s.parkName + s.wayCode, L"");
    EXPECT_TRUE(s.file.IsEmpty());
    EXPECT_EQ(s.file.GetFolder(), Utf8ToWString(testing_support::TestHome()) + L"/");
    // Clear leaves the codes empty, so the next MakeFileName must keep this profile path and not
    // build a new name.
    const std::wstring before = s.file.GetPath();
    s.MakeFileName(dir.wpath());
    EXPECT_EQ(s.file.GetPath(), before);
}

}  // namespace stationtrackfile_test
