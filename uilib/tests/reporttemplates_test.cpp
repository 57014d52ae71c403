/*
 * Checks four things: loading report templates from two folders, filtering them by a tree name,
 * reporting duplicate names, and deciding what a left press in the report tree does. TwoFolders
 * makes both folders in a temporary directory. Write creates any parent folders before it writes
 * template text. Load reads both folders and can report how many files failed. Names turns the
 * loaded reports into group/name texts for comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "reportlib/testing/reporttemplatetext.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/reporttemplates.h"

namespace reporttemplates_test {

namespace {

using testing_support::LogCapture;
using testing_support::MakeReportTemplateText;
using testing_support::TempDir;
using testing_support::WriteBytes;

struct TwoFolders {
    TempDir dir;
    // Initialized after dir, in declaration order, so dir.file can already be used here.
    std::string first = dir.file("first");
    std::string second = dir.file("second");

    TwoFolders()
    {
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
    }
    void Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBytes(path, MakeReportTemplateText(attributes));
    }
    std::deque<std::shared_ptr<VXMLReportBuilder>> Load(int* failed = nullptr)
    {
        return LoadReportTemplates(Utf8ToWString(first), Utf8ToWString(second), false, failed);
    }
};

std::vector<std::wstring> Names(const std::deque<std::shared_ptr<VXMLReportBuilder>>& reports)
{
    std::vector<std::wstring> names;
    for (const auto& r : reports)
        names.push_back(r->GetGroup() + L"/" + r->GetName());
    return names;
}

// Subfolders are searched, a hidden one too, and only .xml files are loaded. A template without a
// group lands in Остальные, and one without a name is named by its file path. Sorting compares
// UTF-16 units. So B comes before the Cyrillic groups, and within Путь the path, which starts with
// /, comes before Latin a, which comes before Cyrillic А and Б.
TEST(ReportTemplates, LoadedFromBothFoldersSortedByGroupThenName)
{
    TwoFolders f;
    f.Write(f.first + "/a.xml", {{"name", "Б"}, {"group", "Путь"}});
    f.Write(f.first + "/sub/.hidden/b.xml", {{"name", "А"}, {"group", "Путь"}});
    f.Write(f.second + "/c.xml", {{"name", "a"}, {"group", "Путь"}});
    f.Write(f.second + "/d.xml", {{"name", "Z"}, {"group", "B"}});
    f.Write(f.second + "/e.xml", {{"name", "без группы"}});
    f.Write(f.second + "/f.xml", {{"group", "Путь"}});
    WriteBytes(f.second + "/notes.txt", MakeReportTemplateText({{"name", "not listed"}}));
    // Starts at -1, so reading 0 afterwards shows that Load wrote the count rather than adding to
    // it.
    int failed = -1;
    const auto reports = f.Load(&failed);
    EXPECT_EQ(failed, 0);
    const std::wstring noName = Utf8ToWString(f.second + "/f.xml");
    EXPECT_EQ(Names(reports), (std::vector<std::wstring>{L"B/Z", L"Остальные/без группы", L"Путь/" + noName,
                                                         L"Путь/a", L"Путь/А", L"Путь/Б"}));
}

// A file that is not well-formed XML and one without a report element are each counted. Each is
// logged once at error level with its path, while the good file still loads.
TEST(ReportTemplates, AFileThatIsNoTemplateIsLoggedAndSkipped)
{
    TwoFolders f;
    f.Write(f.first + "/good.xml", {{"name", "Хороший"}});
    WriteBytes(f.first + "/broken.xml", "<template><report");
    WriteBytes(f.second + "/other.xml", "<template><nothing/></template>");
    LogCapture log;
    int failed = 0;
    const auto reports = f.Load(&failed);
    EXPECT_EQ(Names(reports), std::vector<std::wstring>{L"Остальные/Хороший"});
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(log.Count(VLOG_ERROR, Utf8ToWString(f.first + "/broken.xml")), 1u);
    EXPECT_EQ(log.Count(VLOG_ERROR, Utf8ToWString(f.second + "/other.xml")), 1u);
}

// The report text holds names separated by semicolons. The tree name is matched regardless of
// case, Cyrillic too. An empty tree name lists every report, and an empty report list is hidden
// from any named tree.
TEST(ReportTemplates, FilterRegardlessOfLetterCase)
{
    const struct {
        std::wstring report, tree;
        bool listed;
    } cases[] = {
        {L"main;Station", L"station", true},
        {L"main;repair", L"station", false},
        {L"main;repair", L"", true},
        {L"", L"", true},
        {L"СТАНЦИЯ", L"станция", true},
        {L"mainstation", L"station", true},  // a part of a word will do
        {L"", L"main", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReportListedFor(c.report, c.tree), c.listed) << WStringToUtf8(c.report) << " / " << WStringToUtf8(c.tree);
}

TEST(ReportTemplates, DuplicateNamesAndShortNamesAreLoggedWithTheLaterPath)
{
    TwoFolders f;
    f.Write(f.first + "/a.xml", {{"name", "Ведомость"}, {"short_name", "В"}, {"group", "1"}});
    f.Write(f.second + "/b.xml", {{"name", "Ведомость"}, {"short_name", "Другая"}, {"group", "2"}});
    f.Write(f.second + "/c.xml", {{"name", "Третья"}, {"short_name", "В"}, {"group", "2"}});
    const auto reports = f.Load();
    ASSERT_EQ(reports.size(), 3u);
    // Capture starts after Load, so only the messages from Add are seen.
    LogCapture log;
    VReportNameSets names;
    for (const auto& r : reports)
        names.Add(*r);
    // A repeat is reported with the path of the later file, whatever its group, and the name and
    // the short name are checked separately.
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
              (std::vector<std::wstring>{
                  L"Дублируются названия отчетных форм: Ведомость (" + Utf8ToWString(f.second) + L"/b.xml)",
                  L"Дублируются короткие названия отчетных форм: В (" + Utf8ToWString(f.second) + L"/c.xml)"}));
    log.Restart();
    // Clear forgets the names seen, so adding the first report again logs nothing.
    names.Clear();
    names.Add(*reports[0]);
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
}

// Depths 0 and 3 give all three flags false. Depth 1 sets the first flag, and only on the picture.
// Depth 2 always sets the third flag, and sets the second as well on the picture.
TEST(ReportTemplates, WhatALeftPressDoes)
{
    const struct {
        int depth;
        bool onPicture;
        VReportTreeClick click;
    } cases[] = {
        {0, false, {}},
        {0, true, {}},
        {1, false, {false, false, false}},
        {1, true, {true, false, false}},
        {2, false, {false, false, true}},
        {2, true, {false, true, true}},
        {3, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideReportTreeClick(c.depth, c.onPicture), c.click) << c.depth << c.onPicture;
}

}  // namespace

}  // namespace reporttemplates_test
