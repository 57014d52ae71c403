/*
 * Tests how graph descriptions are listed from the program's folder and the user's folder. It
 * covers the filter match against a description's word list, grouping by group name with an
 * ungrouped bucket, program files before user files, and the logging of unreadable files and
 * duplicate names. Folders creates both folders in a temporary directory, and List runs
 * ListGraphDescriptions over them for one filter word.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "grlib/parameterdrawing.h"
#include "grlib/testing/graphfiles.h"
#include "uilib/graphlisting.h"

namespace graphlisting_test {

namespace {

using testing_support::LogCapture;
using testing_support::MakeGraphDescription;
using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteGraphFile;

TEST(GraphListing, FilterWordsAreSplitTrimmedAndMatchedExactly)
{
    // A description's filter is split at ';' and ',' and each word is trimmed of whitespace, tabs
    // and newlines included. The tree word must equal one word exactly, letter case included. An
    // empty filter, two separators in a row, a blank word or a trailing separator each yield an
    // empty word, which matches an empty tree word. A space is no separator, so "main office"
    // stays one word.
    const struct {
        std::wstring description, tree;
        bool listed;
    } cases[] = {
        {L"one; two,three", L"two", true},
        {L"one; two,three", L"three", true},
        {L"one; two,three", L"Two", false},
        {L"one; two,three", L"tw", false},
        {L"main", L"main", true},
        {L"main", L"", false},
        {L"", L"", true},          // an empty filter is one empty word
        {L"a;;b", L"", true},      // two separators in a row
        {L"a, ,b", L"", true},     // a blank word trims to empty
        {L"a,b;", L"", true},
        {L"\tmain \n", L"main", true},
        {L"main office", L"main", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsGraphListedFor(c.description, c.tree), c.listed)
            << WStringToUtf8(c.description) << " / " << WStringToUtf8(c.tree);
}

// dir is declared first because program and user are initialised from it.
struct Folders {
    TempDir dir;
    std::string program = dir.file("program");
    std::string user = dir.file("user");

    Folders()
    {
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(user);
    }

    std::vector<VListedGraphGroup> List(const std::wstring& filter) const
    {
        // The folders are held as UTF-8 strings and widened for the listing call.
        return ListGraphDescriptions(Utf8ToWString(program), Utf8ToWString(user), filter);
    }
};

std::vector<std::wstring> GroupNames(const std::vector<VListedGraphGroup>& groups)
{
    std::vector<std::wstring> names;
    for (const auto& g : groups)
        names.push_back(g.name);
    return names;
}

TEST(GraphListing, GroupsBothFoldersUnderTheFilter)
{
    Folders f;
    WriteGraphFile(f.program + "/a.xml", MakeGraphDescription(L"Геометрия", L"Путь", L"main"));
    // A file in a nested, hidden subfolder is still found. With an empty group it goes to the
    // "Прочие" bucket.
    WriteGraphFile(f.program + "/sub/.hidden/b.xml", MakeGraphDescription(L"Без группы", L"", L"main;office"));
    WriteGraphFile(f.user + "/c.xml", MakeGraphDescription(L"Свой", L"Путь", L"office, main"));
    WriteGraphFile(f.user + "/d.xml", MakeGraphDescription(L"Чужой", L"Путь", L"office"));
    // Not an .xml file, so it is left out even though its content looks like a description.
    WriteBytes(f.user + "/notes.txt", "<graphics name='not listed'/>");

    // The filter "main" drops d.xml, whose only word is "office".
    const std::vector<VListedGraphGroup> groups = f.List(L"main");
    ASSERT_EQ(groups.size(), 2u);
    std::vector<std::wstring> names = GroupNames(groups);
    // Sorted because the test does not rely on the order of the groups.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Прочие", L"Путь"}));
    for (const VListedGraphGroup& group : groups) {
        if (group.name == L"Прочие") {
            ASSERT_EQ(group.graphs.size(), 1u);
            EXPECT_EQ(group.graphs[0].drawing->GetName(), L"Без группы");
            EXPECT_EQ(group.graphs[0].origin, VGraphOrigin::Program);
            EXPECT_EQ(group.graphs[0].path, Utf8ToWString(f.program + "/sub/.hidden/b.xml"));
        } else {
            // The program's folder first, then the user's.
            ASSERT_EQ(group.graphs.size(), 2u);
            EXPECT_EQ(group.graphs[0].drawing->GetName(), L"Геометрия");
            EXPECT_EQ(group.graphs[0].origin, VGraphOrigin::Program);
            EXPECT_EQ(group.graphs[1].drawing->GetName(), L"Свой");
            EXPECT_EQ(group.graphs[1].origin, VGraphOrigin::User);
            EXPECT_EQ(group.graphs[1].drawing->GetDescription().areas.size(), 1u);
        }
    }
    EXPECT_TRUE(f.List(L"nothing").empty());
    // An empty program folder path and a user folder that does not exist give an empty list.
    EXPECT_TRUE(ListGraphDescriptions(L"", Utf8ToWString(f.dir.file("missing")), L"main").empty());
}

// A file that is no description, in either folder, costs one log line and
// its own entry only; the program's folder is no exception.
TEST(GraphListing, UnreadableFilesAreLoggedOnceAndLeftOut)
{
    Folders f;
    WriteGraphFile(f.program + "/good.xml", MakeGraphDescription(L"Хороший", L"", L"main"));
    // Malformed XML, an attribute that cannot be converted, text that is no XML, and an empty file
    // each fail to read.
    WriteBytes(f.program + "/broken.xml", "<graphics name='x'");
    WriteBytes(f.program + "/badvalue.xml", "<graphics name='y'><area rel_size='много'/></graphics>");
    WriteBytes(f.user + "/broken.xml", "not xml");
    WriteBytes(f.user + "/empty.xml", "");
    WriteGraphFile(f.user + "/good.xml", MakeGraphDescription(L"Тоже хороший", L"", L"main"));
    LogCapture log;
    const std::vector<VListedGraphGroup> groups = f.List(L"main");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].graphs.size(), 2u);
    for (const char* broken : {"/program/broken.xml", "/program/badvalue.xml", "/user/broken.xml", "/user/empty.xml"})
        EXPECT_EQ(log.Count(VLOG_ERROR, Utf8ToWString(f.dir.path() + broken)), 1u) << broken;
    // Exactly four errors are logged, so the good files add none and no broken file is logged
    // twice.
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 4u);
}

TEST(GraphListing, ASecondNameIsLoggedWithItsPathAndListed)
{
    Folders f;
    WriteGraphFile(f.program + "/a.xml", MakeGraphDescription(L"Один", L"Путь", L"main"));
    // Equal names are duplicates across groups too. "один" differs only in letter case and is not
    // logged. The later file, from the user's folder, is named with its path.
    WriteGraphFile(f.user + "/b.xml", MakeGraphDescription(L"Один", L"Другая", L"main"));
    WriteGraphFile(f.user + "/c.xml", MakeGraphDescription(L"один", L"Путь", L"main"));
    LogCapture log;
    const std::vector<VListedGraphGroup> groups = f.List(L"main");
    std::size_t listed = 0;
    for (const auto& g : groups)
        listed += g.graphs.size();
    // All three stay listed; the duplicate costs a log line, not its entry.
    EXPECT_EQ(listed, 3u);
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
              std::vector<std::wstring>{L"Дублируются названия графиков: Один (" + Utf8ToWString(f.user) +
                                        L"/b.xml)"});
}

}  // namespace

}  // namespace graphlisting_test
