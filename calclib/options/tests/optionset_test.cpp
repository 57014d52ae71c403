/*
 * Tests VOptionSet, an ordered list of VOption grouped into pages, through SmallSet, a four-option
 * subclass. WriteStream writes every option in order. ReadStream, ReadFrom and Load overlay
 * NAME=value lines onto the options of those names, each onto the last option of its name, and
 * Save or SaveAs writes the text to a file. The tests pin line parsing, encodings, hash look-up
 * across table growth and save failures. They also cover the load status and the write-back that
 * only an object marked by OnSingletonCreated does when destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/optionset.h"

namespace optionset_test {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// A small set shaped like the program's: pages, yes/no and choice options,
// free values.
class SmallSet : public VOptionSet {
public:
    // Each page is added before its options, and each option's group names its page; SetPath is
    // made public for the write-back tests.
    SmallSet()
    {
        AddPage(L"Карточки");
        AddOption(VOption(VOption::Text, L"SHOW_MARKS", L"Да", L"Карточки", L"выводить разметку", L"Да;Нет"));
        AddOption(VOption(VOption::Text, L"ORIENTATION", L"Вертикальная", L"Карточки", L"Ориентация",
                          L"Вертикальная;Горизонтальная"));
        AddPage(L"Прочее");
        AddOption(VOption(VOption::Text, L"COMMAND", L"", L"Прочее", L"Произвольная команда"));
        AddOption(VOption(VOption::FolderPath, L"FOLDER", L"D:\\DATA\\", L"Прочее", L"Папка"));
    }
    using VOptionSet::SetPath;
};

// The exact bytes of a default SmallSet: for each option a comment line with page, description and
// any choices in brackets, then NAME=value.
const std::string kFresh =
    "// Карточки : выводить разметку [Да;Нет]\r\nSHOW_MARKS=Да\r\n"
    "// Карточки : Ориентация [Вертикальная;Горизонтальная]\r\nORIENTATION=Вертикальная\r\n"
    "// Прочее : Произвольная команда\r\nCOMMAND=\r\n"
    "// Прочее : Папка\r\nFOLDER=D:\\DATA\\\r\n";

std::string Text(const VOptionSet& set)
{
    std::ostringstream out;
    set.WriteStream(out);
    return out.str();
}

// Starts from the defaults, so options the text does not name keep their default values.
SmallSet Read(const std::string& bytes)
{
    SmallSet set;
    std::istringstream in(bytes);
    set.ReadStream(in);
    return set;
}

std::wstring V(const VOptionSet& set, const wchar_t* name) { return set.GetOption(name).GetValue(); }

// Counts the folder's entries, to show that saving leaves no temporary file behind.
size_t CountEntries(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

using testing_support::LogCapture;

}  // namespace

TEST(VOptionSet, WritesEveryOptionInOrder)
{
    SmallSet set;
    EXPECT_EQ(Text(set), kFresh);
    EXPECT_EQ(set.GetOptionCount(), 4u);
    EXPECT_EQ(set.GetPages(), (std::vector<std::wstring>{L"Карточки", L"Прочее"}));
    EXPECT_EQ(set.GetOptionAt(2).GetName(), L"COMMAND");
    // GetOptionAt is bounds-checked: index 4 of four options throws out_of_range.
    EXPECT_THROW(set.GetOptionAt(4), std::out_of_range);
    // A set that was never loaded reports an empty load status.
    EXPECT_EQ(set.GetLoadStatus(), L"");
}

// What reading an option text does with each kind of line.
TEST(VOptionSet, ReadStreamCases)
{
    // Only the text before the first = is the key, so a blank before it makes a different key,
    // while blanks and further = signs after it stay in the value. A value outside an option's
    // choices gives that option's default. A line starting with // is a comment whatever it holds.
    struct Case {
        const char* what;
        std::string text;
        const wchar_t* name;
        std::wstring value;
    } cases[] = {
        {"value outside the choices gives the default", "//\r\nSHOW_MARKS=нет\r\n", L"SHOW_MARKS", L"Да"},
        {"choice taken", "//\r\nORIENTATION=Горизонтальная\r\n", L"ORIENTATION", L"Горизонтальная"},
        {"choice with a trailing blank gives the default", "//\r\nORIENTATION=Горизонтальная \r\n",
         L"ORIENTATION", L"Вертикальная"},
        {"blank before = names another key", "//\r\nCOMMAND =x\r\n", L"COMMAND", L""},
        {"blank after = stays in the value", "//\r\nCOMMAND= x\r\n", L"COMMAND", L" x"},
        {"value holding =", "//\r\nCOMMAND=run key=value\r\n", L"COMMAND", L"run key=value"},
        {"no final line end", "//\r\nCOMMAND=last", L"COMMAND", L"last"},
        {"LF line ends", "// c\nCOMMAND=lf\n", L"COMMAND", L"lf"},
        {"byte-order mark before the comment", "\xEF\xBB\xBF// c\r\nCOMMAND=bom\r\n", L"COMMAND", L"bom"},
        {"byte-order mark before an option line", "\xEF\xBB\xBF" "COMMAND=bom\r\n", L"COMMAND", L"bom"},
        {"CP1251 value", "//\r\nCOMMAND=\xCF\xF3\xF2\xFC\r\n", L"COMMAND", L"Путь"},
        {"empty value", "//\r\nFOLDER=\r\n", L"FOLDER", L""},
        {"unknown key and lines without = skipped", "//\r\nNOT_A_KEY=1\r\njunk\r\n\r\nCOMMAND=ok\r\n", L"COMMAND",
         L"ok"},
        {"text ending with a zero byte", std::string("//\r\nCOMMAND=z\r\n") + '\0', L"COMMAND", L"z"},
        {"text ending with a zero byte, no line end", std::string("//\r\nSHOW_MARKS=Нет") + '\0', L"SHOW_MARKS",
         L"Нет"},
        {"a comment line holding = is still a comment", "// x : COMMAND=bad\r\nFOLDER=f\r\n", L"COMMAND", L""},
    };
    // Each case reads into a fresh SmallSet, so a rejected or skipped line shows up as the default
    // value.
    for (const auto& c : cases) {
        SmallSet set = Read(c.text);
        EXPECT_EQ(V(set, c.name), c.value) << c.what;
    }
}

// Lines are matched by key, not by position, so a missing comment or an added note cannot move a
// value onto another option.
TEST(VOptionSet, MissingCommentLineDoesNotShiftLaterOptions)
{
    // The file the program wrote, edited by hand: the comment of ORIENTATION
    // is gone, and a line was added.
    std::string text =
        "// Карточки : выводить разметку [Да;Нет]\r\nSHOW_MARKS=Нет\r\n"
        "ORIENTATION=Горизонтальная\r\n"
        "// Прочее : Произвольная команда\r\nCOMMAND=cmd\r\n"
        "// my note\r\n"
        "// Прочее : Папка\r\nFOLDER=E:\\\r\n";
    SmallSet set = Read(text);
    EXPECT_EQ(V(set, L"SHOW_MARKS"), L"Нет");
    EXPECT_EQ(V(set, L"ORIENTATION"), L"Горизонтальная");
    EXPECT_EQ(V(set, L"COMMAND"), L"cmd");
    EXPECT_EQ(V(set, L"FOLDER"), L"E:\\");
}

// Values with blanks at both ends, quotes, = signs and non-ASCII text read back unchanged, and
// writing the read set gives the same bytes.
TEST(VOptionSet, WrittenTextReadsBackExactly)
{
    SmallSet a;
    a.GetOption(L"SHOW_MARKS").SetValue(L"Нет");
    a.GetOption(L"ORIENTATION").SetChoice(1);
    a.GetOption(L"COMMAND").SetValue(L" cmd /C start x=\"%f\" ");
    a.GetOption(L"FOLDER").SetValue(L"Папка с пробелом\\");
    SmallSet b = Read(Text(a));
    for (size_t i = 0; i < a.GetOptionCount(); ++i)
        EXPECT_EQ(b.GetOptionAt(i).GetValue(), a.GetOptionAt(i).GetValue());
    EXPECT_EQ(Text(b), Text(a));
}

// ReadStream overlays: options absent from the text keep their current values, and ResetToDefaults
// then restores every value along with its hash.
TEST(VOptionSet, ReadingChangesOnlyNamedOptions)
{
    SmallSet set;
    set.GetOption(L"COMMAND").SetValue(L"before");
    set.GetOption(L"SHOW_MARKS").SetValue(L"Нет");
    std::istringstream in("//\r\nFOLDER=new\r\n");
    set.ReadStream(in);
    EXPECT_EQ(V(set, L"COMMAND"), L"before");
    EXPECT_EQ(V(set, L"SHOW_MARKS"), L"Нет");
    EXPECT_EQ(V(set, L"FOLDER"), L"new");

    set.ResetToDefaults();
    EXPECT_EQ(Text(set), kFresh);
    EXPECT_EQ(set.GetOption(L"COMMAND").GetValueHash(), HashName(L""));
}

TEST(VOptionSet, LookupErrors)
{
    SmallSet set;
    // Both look-ups return a reference to the same stored option.
    EXPECT_EQ(&set.GetOptionByHash(HashName(L"FOLDER")), &set.GetOption(L"FOLDER"));
    try {
        set.GetOption(L"MISSING_KEY");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Переменная MISSING_KEY отсутствует в списке. optionset.cpp:", 0), 0u)
            << e.what();
    }
    // The hash look-up has no name to report, so its message leaves the name out.
    try {
        static_cast<const SmallSet&>(set).GetOptionByHash(HashName(L"MISSING_KEY"));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Переменная отсутствует в списке. optionset.cpp:", 0), 0u) << e.what();
    }
}

// A second option with an existing name is appended, not merged. Look-up and reading reach only
// the later one, at index 4, while writing emits both.
TEST(VOptionSet, SameNameTwiceBothWrittenLastLookedUp)
{
    SmallSet set;
    set.AddOption(VOption(VOption::Text, L"COMMAND", L"second", L"Прочее", L"Вторая"));
    EXPECT_EQ(set.GetOptionCount(), 5u);
    EXPECT_EQ(V(set, L"COMMAND"), L"second");
    std::istringstream in("COMMAND=read\r\n");
    set.ReadStream(in);
    // The first COMMAND keeps its empty default because reading assigned to index 4.
    EXPECT_EQ(set.GetOptionAt(2).GetValue(), L"");
    EXPECT_EQ(set.GetOptionAt(4).GetValue(), L"read");
    EXPECT_NE(Text(set).find("// Прочее : Вторая\r\nCOMMAND=read\r\n"), std::string::npos);
}

// The look-up by name hash finds every option however many there are, across
// each growth of its table (the 8th option fills the first table half, the
// 9th grows it), the last of a name also when it arrives with a growth, in
// copies too; a name never added is not found.
TEST(VOptionSet, LookupAcrossGrowth)
{
    VOptionSet set;
    auto name = [](size_t i) { return L"OPTION_" + std::to_wstring(i); };
    // expectAll requires the hash look-up to return the very option at each position unless a
    // later option shares its name, and the name look-up to agree with it. A name prefix, an
    // absent name and the empty name must each throw.
    auto expectAll = [&](const VOptionSet& s, size_t count, const std::string& step) {
        ASSERT_EQ(s.GetOptionCount(), count) << step;
        for (size_t i = 0; i < count; ++i) {
            const VOption& option = s.GetOptionAt(i);
            const VOption& found = s.GetOptionByHash(option.GetNameHash());
            // Only the last option of a name is found by it.
            bool last = true;
            for (size_t j = i + 1; j < count; ++j)
                last = last && s.GetOptionAt(j).GetName() != option.GetName();
            EXPECT_EQ(&found == &option, last) << step << " " << i;
            EXPECT_EQ(&s.GetOption(option.GetName()), &found) << step << " " << i;
        }
        for (const wchar_t* absent : {L"OPTION_", L"ABSENT", L""})
            EXPECT_THROW(s.GetOption(absent), std::runtime_error) << step;
    };
    for (size_t i = 0; i < 8; ++i)
        set.AddOption(VOption(VOption::Text, name(i), L"", L"", L""));
    expectAll(set, 8, "half full");
    // The ninth option repeats name 3 just as the table grows; from here on OPTION_3 resolves to
    // index 8.
    set.AddOption(VOption(VOption::Text, name(3), L"again", L"", L""));
    expectAll(set, 9, "grown by a name again");
    EXPECT_EQ(set.GetOption(name(3)).GetValue(), L"again");
    for (size_t i = 9; i < 300; ++i)
        set.AddOption(VOption(VOption::Text, name(i), std::to_wstring(i), L"", L""));
    expectAll(set, 300, "300");
    // expectAll compares addresses within the copy, so the copy's look-up must lead to its own
    // options, not to those of set.
    const VOptionSet copy = set;
    expectAll(copy, 300, "copy");
    std::istringstream in("OPTION_250=read\r\nOPTION_3=read too\r\n");
    set.ReadStream(in);
    EXPECT_EQ(set.GetOption(name(250)).GetValue(), L"read");
    // OPTION_3 in the text goes to index 8, the last option of that name, leaving index 3 empty.
    EXPECT_EQ(set.GetOptionAt(8).GetValue(), L"read too");
    EXPECT_EQ(set.GetOptionAt(3).GetValue(), L"");
    // An empty set's hash look-up throws.
    EXPECT_THROW(VOptionSet().GetOptionByHash(HashName(L"ANY")), std::runtime_error);
}

// Load records the path, and Save rewrites that same file in UTF-8, replacing it in place so the
// folder still holds one entry.
TEST(VOptionSet, FilesCp1251ReadAndWrittenBackAsUtf8)
{
    TempDir dir;
    const std::string path = dir.file("opts");
    // "Путь" in CP1251, no final line end.
    WriteBytes(path, "// \xCA\xEE\xEC\xE0\xED\xE4\xE0\r\nCOMMAND=\xCF\xF3\xF2\xFC");
    SmallSet set;
    set.Load(Utf8ToWString(path));
    EXPECT_EQ(set.GetPath(), Utf8ToWString(path));
    EXPECT_EQ(V(set, L"COMMAND"), L"Путь");
    set.Save();
    const std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find("COMMAND=Путь\r\n"), std::string::npos);
    // The written file begins directly with the comment marker, with no byte-order mark.
    EXPECT_EQ(bytes.substr(0, 3), "// ");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

// ReadFrom reads without taking the path, unlike Load. A missing file is logged at debug level,
// returns 0 and leaves the values as they were.
TEST(VOptionSet, ReadFromKeepsPathAndIgnoresMissingFile)
{
    TempDir dir;
    SmallSet set;
    set.GetOption(L"COMMAND").SetValue(L"kept");
    {
        LogCapture log;
        EXPECT_EQ(set.ReadFrom(dir.wfile(L"absent")), 0u);
        EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"Не удалось открыть файл конфигурации " + dir.wfile(L"absent") + L"."));
    }
    EXPECT_EQ(V(set, L"COMMAND"), L"kept");
    EXPECT_EQ(set.GetPath(), L"");

    // The count is of the lines that name an option of the set: an unknown
    // name, a comment and an empty line are not counted.
    WriteBytes(dir.file("present"), "//\r\nCOMMAND=read\r\nUNKNOWN=x\r\n\r\n");
    EXPECT_EQ(set.ReadFrom(dir.wfile(L"present")), 1u);
    EXPECT_EQ(V(set, L"COMMAND"), L"read");
    EXPECT_EQ(set.GetPath(), L"");
    set.Save();  // no path: nothing written, nothing thrown
}

// SaveAs throws a runtime_error whose message starts with the target path and a blank; the text
// after that is not pinned.
TEST(VOptionSet, SaveFailureThrowsAndLeavesTargetAlone)
{
    TempDir dir;
    SmallSet set;
    const std::wstring missingFolder = dir.wfile(L"no/such/folder/.opts");
    try {
        set.SaveAs(missingFolder);
        FAIL();
    } catch (const std::runtime_error& e) {
        const std::string expected = "Не удалось записать файл конфигурации " + WStringToUtf8(missingFolder) + " ";
        EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
    // A target that cannot be replaced (a folder) stays as it was, and no
    // temporary file is left behind.
    std::filesystem::create_directory(dir.file("target"));
    WriteBytes(dir.file("target/inside"), "x");
    EXPECT_THROW(set.SaveAs(dir.wfile(L"target")), std::runtime_error);
    EXPECT_EQ(ReadBytes(dir.file("target/inside")), "x");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

// Copies and assigned objects carry the path along, yet only an object marked by
// OnSingletonCreated writes to it when destroyed.
TEST(VOptionSet, OnlyTheProcessWideObjectWritesBack)
{
    TempDir dir;
    const std::string path = dir.file(".opts");
    WriteBytes(path, "user file");
    {
        SmallSet set;
        set.SetPath(Utf8ToWString(path));
        set.GetOption(L"COMMAND").SetValue(L"stale");
        SmallSet copy(set);
        SmallSet assigned;
        assigned = set;
        EXPECT_EQ(copy.GetPath(), set.GetPath());
        EXPECT_EQ(assigned.GetPath(), set.GetPath());
        EXPECT_EQ(V(assigned, L"COMMAND"), L"stale");
    }
    // Three objects holding this path were destroyed, and the user's file is unchanged.
    EXPECT_EQ(ReadBytes(path), "user file");

    {
        SmallSet processWide;
        processWide.OnSingletonCreated();
        SmallSet edited;
        edited.SetPath(Utf8ToWString(path));
        edited.GetOption(L"COMMAND").SetValue(L"saved");
        processWide = edited;  // takes the values and the path, keeps its role
    }
    // Destroying the marked object wrote the values and the path it took by assignment.
    EXPECT_NE(ReadBytes(path).find("COMMAND=saved\r\n"), std::string::npos);

    // Write-back to a place that cannot be written does not throw out of
    // the destructor; it is logged as an error.
    LogCapture log;
    {
        SmallSet processWide;
        processWide.OnSingletonCreated();
        processWide.SetPath(dir.wfile(L"no/such/folder/.opts"));
    }
    // The logged text begins the same way as the message that SaveAs throws.
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось записать файл конфигурации " + dir.wfile(L"no/such/folder/.opts")));
}

// ReadFrom logs each unparsable line as a warning with its 1-based line number and goes on. The
// count of 1 therefore covers only FOLDER, and COMMAND keeps its default.
TEST(VOptionSet, BadLinesAreLoggedAndSkipped)
{
    TempDir dir;
    // A line without "=", and a line whose bytes are neither UTF-8 nor CP1251
    // (0x98 has no character there).
    WriteBytes(dir.file("bad"), "//\r\njunk\r\nCOMMAND=\x98\r\nFOLDER=f\r\n");
    SmallSet set;
    LogCapture log;
    EXPECT_EQ(set.ReadFrom(dir.wfile(L"bad")), 1u);
    EXPECT_EQ(V(set, L"COMMAND"), L"");
    EXPECT_EQ(V(set, L"FOLDER"), L"f");
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Не удалось разобрать строку 2 файла конфигурации " + dir.wfile(L"bad")));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Не удалось разобрать строку 3 файла конфигурации " + dir.wfile(L"bad")));
}

// Write turns each CR and each LF inside a value into a blank, so CR LF becomes two blanks. The
// embedded SHOW_MARKS=Нет therefore never becomes a line of its own on reading.
TEST(VOptionSet, LineBreakInValueStaysOnItsLine)
{
    SmallSet a;
    a.GetOption(L"COMMAND").SetValue(L"first\r\nSHOW_MARKS=Нет\nlast");
    const std::string text = Text(a);
    EXPECT_NE(text.find("\r\nCOMMAND=first  SHOW_MARKS=Нет last\r\n"), std::string::npos);
    SmallSet b = Read(text);
    EXPECT_EQ(V(b, L"SHOW_MARKS"), L"Да");
    EXPECT_EQ(V(b, L"COMMAND"), L"first  SHOW_MARKS=Нет last");
}

// ResetLoadStatus sets the not-loaded text, and assignment copies the status along with the
// values.
TEST(VOptionSet, LoadStatus)
{
    SmallSet set;
    EXPECT_EQ(set.GetLoadStatus(), L"");
    set.ResetLoadStatus();
    EXPECT_EQ(set.GetLoadStatus(), L"Загрузка не производилась");
    SmallSet copy;
    copy = set;
    EXPECT_EQ(copy.GetLoadStatus(), L"Загрузка не производилась");
}

}  // namespace optionset_test
