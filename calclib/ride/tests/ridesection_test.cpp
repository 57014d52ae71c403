/*
 * Checks how ride-section folders are named and opened. MakeRideFolderName turns a time, a way and
 * a track into a folder name. OpenRideSection makes that folder under a spooler path and advances
 * a number the caller holds. The tests pin down the suffixes added when sections share a second,
 * and check that a refused index or a folder that cannot be made throws and leaves both the number
 * and the disk as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/ride/ridesection.h"

namespace ridesection_test {

namespace fs = std::filesystem;
using testing_support::MakeTime;
using testing_support::TempDir;

// Counts only the direct entries of the folder, so anything nested is not counted; a folder that
// does not exist counts as zero instead of throwing.
std::size_t CountEntries(const std::string& folder)
{
    if (!fs::exists(folder))
        return 0;
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

TEST(RideFolderName, StampAndWayWithTheForbiddenCharactersReplaced)
{
    // Worked example: 2024-03-05 07:08:09 with way 27001 and track 1 gives the date and time with
    // dots for separators, a space, then the way and the track joined by a hyphen.
    EXPECT_EQ(MakeRideFolderName(MakeTime(2024, 3, 5, 7, 8, 9), L"27001", L"1"), L"2024.03.05 07.08.09 27001-1");
    EXPECT_EQ(MakeRideFolderName(MakeTime(2024, 12, 31, 23, 59, 59), L"a:b*c?d\"e", L"<f>g|h/i\\j"),
              L"2024.12.31 23.59.59 a_b_c_d_e-_f_g_h_i_j");
    // Cyrillic and dots stay as they are.
    EXPECT_EQ(MakeRideFolderName(MakeTime(2024, 1, 2), L"Москва", L"2П.1"), L"2024.01.02 00.00.00 Москва-2П.1");
}

TEST(RideSection, SectionsOfOneSecondGetFoldersOfTheirOwn)
{
    TempDir temp;
    // Two levels below the temporary folder, neither of which exists yet, so opening the section
    // must make the missing parents.
    const std::wstring spooler = temp.wpath() + L"/spooler/deeper";
    const VTime now = MakeTime(2024, 3, 5, 7, 8, 9);
    // Starts at -1 and is 2 after three opens, so each successful open adds one.
    std::int64_t number = -1;
    const std::wstring first = OpenRideSection(number, 0, 2, spooler, now, L"27001", L"1");
    const std::wstring second = OpenRideSection(number, 1, 2, spooler, now, L"27001", L"1");
    const std::wstring third = OpenRideSection(number, 1, 2, spooler, now, L"27001", L"1");
    EXPECT_EQ(number, 2);
    EXPECT_EQ(first, spooler + L"/2024.03.05 07.08.09 27001-1");
    EXPECT_EQ(second, first + L"_2");
    EXPECT_EQ(third, first + L"_3");
    EXPECT_EQ(CountEntries(temp.path() + "/spooler/deeper"), 3u);
    for (const std::wstring& folder : {first, second, third})
        EXPECT_TRUE(fs::is_directory(std::string(folder.begin(), folder.end())));
}

TEST(RideSection, ARefusedSectionLeavesNoFolderAndKeepsTheNumber)
{
    TempDir temp;
    const std::wstring spooler = temp.wpath() + L"/spooler";
    const VTime now = MakeTime(2024, 3, 5, 7, 8, 9);
    std::int64_t number = 4;
    // Index equal to the count: just outside; one below: just inside.
    try {
        OpenRideSection(number, 2, 2, spooler, now, L"27001", L"1");
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
    EXPECT_THROW(OpenRideSection(number, 0, 0, spooler, now, L"27001", L"1"), std::out_of_range);
    // Both refusals leave the number at 4 and make no spooler folder, so the index is checked
    // before anything is created or counted.
    EXPECT_EQ(number, 4);
    EXPECT_FALSE(fs::exists(temp.path() + "/spooler"));

    OpenRideSection(number, 1, 2, spooler, now, L"27001", L"1");
    EXPECT_EQ(number, 5);
    EXPECT_EQ(CountEntries(temp.path() + "/spooler"), 1u);
}

TEST(RideSection, AFolderThatCannotBeMadeThrowsAndKeepsTheNumber)
{
    TempDir temp;
    // A file where the spooler folder should be.
    testing_support::WriteBytes(temp.file("spooler"), "x");
    std::int64_t number = 0;
    EXPECT_THROW(OpenRideSection(number, 0, 1, temp.wpath() + L"/spooler", MakeTime(2024, 3, 5), L"1", L"1"),
                 std::runtime_error);
    EXPECT_EQ(number, 0);
}

}  // namespace ridesection_test
