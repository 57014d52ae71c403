/*
 * Tests the list of known bases. VBaseListEntry parses semicolon lines and fills defaults for the
 * missing day fields, and values are escaped and unescaped. VBaseListFile reads the numbered rows
 * and the current base from a ".databases" file in a temporary folder, then writes, chooses, and
 * deletes them. The tests also check that malformed or undecodable lines are logged, never become
 * the current base, and survive a save. ReadCurrentBase, the start-up reader, is checked against
 * the same files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/testing/tempdir.h"
#include "dblib/baselist.h"
#include "dblib/testing/fbtest.h"

namespace baselist_test {

using testing_support::LogCapture;

namespace {

TEST(BaseListEntry, ParseLines)
{
    struct Case {
        std::wstring line;
        std::wstring name, server, database, rides;
        int32_t backup, check;
    };
    // A four-field line gets backup 7 and check 2147483647, while an empty fifth field gives
    // backup 0. " -3x" reads as -3, skipping the leading blank and the trailing letter. Both "abc"
    // for backup and 99999999999 for check end at the values shown. An empty line is no error and
    // keeps the defaults.
    const Case cases[] = {
        {L"Основная;localhost;/data/a.fdb;/rides", L"Основная", L"localhost", L"/data/a.fdb", L"/rides", 7, 2147483647},
        {L"A;s;d;r;", L"A", L"s", L"d", L"r", 0, 2147483647},
        {L"A;;d;r;10", L"A", L"", L"d", L"r", 10, 2147483647},
        {L"A;s;d;r;14;30", L"A", L"s", L"d", L"r", 14, 30},
        {L"A;s;d;r; -3x;+5", L"A", L"s", L"d", L"r", -3, 5},
        {L"A;s;d;r;abc;99999999999", L"A", L"s", L"d", L"r", 0, 2147483647},
        {L"", L"", L"", L"", L"", 7, 2147483647},
    };
    for (const auto& c : cases) {
        const VBaseListEntry e(c.line);
        EXPECT_EQ(e.name, c.name) << WStringToUtf8(c.line);
        EXPECT_EQ(e.server, c.server);
        EXPECT_EQ(e.database, c.database);
        EXPECT_EQ(e.ridesFolder, c.rides);
        EXPECT_EQ(e.backupDays, c.backup) << WStringToUtf8(c.line);
        EXPECT_EQ(e.checkDays, c.check) << WStringToUtf8(c.line);
    }
    // An empty server gives the bare path; otherwise the result is "server:path".
    EXPECT_EQ(VBaseListEntry(L"A;;/d.fdb;r;10").GetConnectionString(), L"/d.fdb");
    EXPECT_EQ(VBaseListEntry(L"A;host;/d.fdb;r").GetConnectionString(), L"host:/d.fdb");
    // ToString always writes six fields and fills in the defaults.
    EXPECT_EQ(VBaseListEntry(L"A;s;d;r").ToString(), L"A;s;d;r;7;2147483647");
    const VBaseListEntry none;
    // A default-built entry has 2147483647 for backup, whereas parsing a four-field line gives 7.
    EXPECT_EQ(none.backupDays, 2147483647);
    EXPECT_EQ(none.checkDays, 2147483647);
}

TEST(BaseListEntry, WrongFieldCountIsAParseError)
{
    // Three fields and seven fields are both refused, and a name with semicolons splits into seven
    // fields.
    for (const std::wstring line : {L"a;b;c", L"a;b;c;d;1;2;3", L"Имя;с;точкой;с;запятой;1;2"}) {
        try {
            VBaseListEntry entry(line);
            FAIL() << WStringToUtf8(line);
        } catch (const VException&) {
            FAIL();
        } catch (const std::runtime_error& e) {
            // rfind from position 0 checks a prefix: the message must start with the text and the
            // whole line, followed by a space.
            EXPECT_EQ(std::string(e.what()).rfind(WStringToString(L"Ошибка разбора строки: " + line) + " ", 0), 0u)
                << e.what();
        }
    }
}

TEST(BaseListFile, EscapingRoundTrip)
{
    const std::wstring values[] = {L"plain", L"C:\\base\\new.fdb", L" leading blank", L"trailing ", L"\"quoted\"",
                                   L"tab\tand\nline", L"Кириллица"};
    for (const auto& v : values)
        EXPECT_EQ(VBaseListFile::UnescapeValue(VBaseListFile::EscapeValue(v)), v) << WStringToUtf8(v);
    // Escaping doubles each backslash.
    EXPECT_EQ(VBaseListFile::EscapeValue(L"C:\\b.fdb"), L"C:\\\\b.fdb");
    // A backslash that starts no escape stays as it is.
    EXPECT_EQ(VBaseListFile::UnescapeValue(L"D:\\data\\x.fdb"), L"D:\\data\\x.fdb");
}

class BaseListOnFile : public ::testing::Test {
protected:
    std::wstring Path() const { return dir_.wfile(L".databases"); }
    std::string Bytes() const { return testing_support::ReadBytes(dir_.file(".databases")); }
    void Write(const std::string& bytes) const { testing_support::WriteBytes(dir_.file(".databases"), bytes); }
    // Builds an entry with all six fields given, and with its database path derived from the name.
    static VBaseListEntry Make(const std::wstring& name)
    {
        VBaseListEntry e;
        e.name = name;
        e.server = L"localhost";
        e.database = L"/data/" + name + L".fdb";
        e.ridesFolder = L"/rides";
        e.backupDays = 7;
        e.checkDays = 30;
        return e;
    }
    testing_support::TempDir dir_;
};

TEST_F(BaseListOnFile, MissingFileIsAnEmptyList)
{
    VBaseListFile file(Path());
    EXPECT_TRUE(file.ReadList().empty());
    EXPECT_FALSE(file.HasCurrent());
    VBaseListEntry current;
    // ReadCurrentBase reports false on a missing file and leaves the entry's database empty.
    EXPECT_FALSE(ReadCurrentBase(Path(), current));
    EXPECT_EQ(current.database, L"");
}

TEST_F(BaseListOnFile, AddChooseAndReadBack)
{
    {
        VBaseListFile file(Path());
        // Row index 0 is written under the key Database1, so keys count from one.
        file.AddEntry(0, Make(L"Первая"));
        VBaseListEntry second = Make(L"Вторая");
        second.database = L"C:\\bases\\second.fdb";
        file.AddEntry(1, second);
        EXPECT_TRUE(file.Flush());
        // ChooseCurrent is called after the Flush, and the file still holds the rows when read
        // after the scope ends.
        file.ChooseCurrent(1);
    }
    const std::string bytes = Bytes();
    EXPECT_NE(bytes.find(WStringToUtf8(L"Database1=Первая;localhost;/data/Первая.fdb;/rides;7;30")), std::string::npos);
    EXPECT_NE(bytes.find("C:\\\\bases\\\\second.fdb"), std::string::npos);

    VBaseListFile again(Path());
    const auto list = again.ReadList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].database, L"C:\\bases\\second.fdb");
    // The start-up reader undoes the escaping the same way.
    VBaseListEntry current;
    ASSERT_TRUE(ReadCurrentBase(Path(), current));
    EXPECT_EQ(current.name, L"Вторая");
    EXPECT_EQ(current.database, L"C:\\bases\\second.fdb");
    EXPECT_EQ(current.checkDays, 30);
}

TEST_F(BaseListOnFile, FourFieldLineIsWrittenBackWithSix)
{
    Write("Database1=Old;srv;/old.fdb;/rides\n");
    VBaseListFile file(Path());
    // ChooseCurrent writes the file itself, with no Flush, and stores the chosen row in six-field
    // form with the defaults filled in.
    file.ChooseCurrent(0);
    EXPECT_NE(Bytes().find("Database=Old;srv;/old.fdb;/rides;7;2147483647"), std::string::npos);
}

// A choice the file cannot take leaves the current base as the file has
// it, in memory too: with one before and without.
TEST_F(BaseListOnFile, ChoiceThatCannotBeWrittenKeepsTheCurrentBase)
{
    // Two passes run: one with a current line in the file and one without.
    for (const std::string& current : {std::string("Database=Old;s;/o.fdb;r;7;9\n"), std::string()}) {
        SCOPED_TRACE(current);
        Write(current + "Database1=New;s;/n.fdb;r;1;2\n");
        VBaseListFile file(Path());
        const std::wstring before = file.GetCurrentLine();
        // A folder in place of the file makes the write fail.
        std::filesystem::remove(dir_.file(".databases"));
        std::filesystem::create_directory(dir_.file(".databases"));
        EXPECT_FALSE(file.ChooseCurrent(0));
        EXPECT_EQ(file.HasCurrent(), !current.empty());
        EXPECT_EQ(file.GetCurrentLine(), before);
        std::filesystem::remove(dir_.file(".databases"));
    }
    // A writable file then takes the choice; GetCurrentLine returns the row text without its key.
    Write("Database1=New;s;/n.fdb;r;1;2\n");
    VBaseListFile file(Path());
    EXPECT_TRUE(file.ChooseCurrent(0));
    EXPECT_EQ(file.GetCurrentLine(), L"New;s;/n.fdb;r;1;2");
    EXPECT_EQ(file.GetPath(), Path());
}

TEST_F(BaseListOnFile, SemicolonInANameIsRefused)
{
    VBaseListFile file(Path());
    // The name is refused before anything is stored, so no Database1 key appears.
    EXPECT_THROW(file.AddEntry(0, Make(L"a;b")), VException);
    EXPECT_FALSE(file.HasKey(L"Database1"));
}

TEST_F(BaseListOnFile, MalformedLinesDoNotStopReaders)
{
    // The current line has two fields, so it is logged as a parse error and there is no current
    // base. The seven-field row is listed with its whole text as the name. Database3 sits under a
    // group header and is not listed.
    Write("; comment line\nDatabase=x;y\nDatabase1=Good;s;/g.fdb;r;1;2\nDatabase2=too;many;fields;a;b;c;d\n"
          "[Group]\nDatabase3=inside a group\n");
    LogCapture log;
    VBaseListFile file(Path());
    const auto list = file.ReadList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, L"Good");
    EXPECT_EQ(list[1].name, L"too;many;fields;a;b;c;d");  // shown, so it can be deleted
    VBaseListEntry current;
    EXPECT_FALSE(ReadCurrentBase(Path(), current));
    EXPECT_TRUE(log.Contains(L"Ошибка разбора строки: x;y"));
    // Lines the list does not own are kept when the file is written.
    file.DeleteEntry(1);
    file.Flush();
    const std::string bytes = Bytes();
    // After the save the comment, the group and its key remain, and lines end with CRLF.
    EXPECT_EQ(bytes.find("Database2"), std::string::npos);
    EXPECT_NE(bytes.find("; comment line"), std::string::npos);
    EXPECT_NE(bytes.find("[Group]\r\nDatabase3=inside a group"), std::string::npos);
}

TEST_F(BaseListOnFile, ByteUndefinedInTheCodePageCostsOnlyItsLine)
{
    // 0x98 has no character in CP1251; the file is not UTF-8, so it is read
    // in the code page. Start-up must still find the current base.
    Write("Database=\xCE\xF1\xED;;/cur.fdb;r;1;2\r\nDatabase1=\x98" "bad;;/b.fdb;r\r\nDatabase2=\xC2;;/c.fdb;r\r\n");
    LogCapture log;
    VBaseListEntry current;
    ASSERT_TRUE(ReadCurrentBase(Path(), current));
    EXPECT_EQ(current.name, L"Осн");
    EXPECT_EQ(current.database, L"/cur.fdb");
    // The log names the damaged line by its one-based number and the file path.
    EXPECT_TRUE(log.Contains(L"Строка 2 файла " + Path()));
    VBaseListFile file(Path());
    EXPECT_FALSE(file.HasKey(L"Database1"));
    EXPECT_TRUE(file.HasKey(L"Database2"));
    // The damaged line survives a save byte for byte, and so does the rest.
    const std::string before = Bytes();
    ASSERT_TRUE(file.Flush());
    // An unchanged file is saved back byte for byte.
    EXPECT_EQ(Bytes(), before);
}

TEST_F(BaseListOnFile, DamagedLineNeverBecomesASettingAfterASave)
{
    struct Case {
        const char* name;
        std::string file;
        std::string damaged;  // the line as it must stay in the file
    };
    // The damaged current line, a damaged row in a file with LF line ends (saved back with CRLF),
    // and a last line with no ending (saved back without one) all stay in the file.
    const Case cases[] = {
        {"current base", "Database1=\xCE\xF1\xED;;/a.fdb;r\r\nDatabase=\x98" "evil;;/evil.fdb;r\r\n",
         "Database=\x98" "evil;;/evil.fdb;r\r\n"},
        {"list row, LF ends", "Database=\xCE;;/a.fdb;r\nDatabase1=\xC0\x98\xC1;;/x.fdb;r\n",
         "Database1=\xC0\x98\xC1;;/x.fdb;r\r\n"},
        {"last line without an end", "Database1=\xCE;;/a.fdb;r\r\nDatabase2=\x98", "Database2=\x98"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        std::vector<std::wstring> rows;
        // Two passes stand for two program starts: each reads, saves, and must see the same rows
        // and current line as the first.
        for (int start = 0; start < 2; ++start) {
            LogCapture log;
            VBaseListFile file(Path());
            EXPECT_TRUE(log.Contains(L"не читается и пропущена"));
            std::vector<std::wstring> now;
            for (const auto& e : file.ReadList())
                now.push_back(e.ToString());
            now.push_back(file.GetCurrentLine());
            if (start == 0)
                rows = now;
            else
                EXPECT_EQ(now, rows);
            EXPECT_EQ(file.GetCurrentLine().find(L"evil"), std::wstring::npos);
            // Each start saves: a change to the list, then the file written.
            file.Write(L"Touched", std::to_wstring(start));
            ASSERT_TRUE(file.Flush());
            EXPECT_NE(Bytes().find(c.damaged), std::string::npos);
        }
        VBaseListEntry entry;
        ReadCurrentBase(Path(), entry);
        EXPECT_NE(entry.database, L"/evil.fdb");
    }
}

TEST_F(BaseListOnFile, DamagedLineIsACommentWhenTheFileMustBecomeUtf8)
{
    Write("Database1=\xCE;;/a.fdb;r\r\nDatabase=\x98" "evil;;/evil.fdb;r\r\n");
    {
        VBaseListFile file(Path());
        // A name outside the code page forces the file to be rewritten as UTF-8.
        file.AddEntry(1, Make(L"名前"));  // no place for it in the code page
        ASSERT_TRUE(file.Flush());
    }
    const std::string bytes = Bytes();
    EXPECT_TRUE(IsUtf8Text(bytes));
    // The damaged line is kept as a comment line, prefixed with ';', with its undefined byte shown
    // as '?'.
    EXPECT_NE(bytes.find(";Database=?evil"), std::string::npos);
    VBaseListFile again(Path());
    EXPECT_FALSE(again.HasCurrent());
    const auto list = again.ReadList();
    ASSERT_EQ(list.size(), 2u);
    // The first row keeps its name as read from the code page.
    EXPECT_EQ(list[0].name, L"О");
    EXPECT_EQ(list[1].name, L"名前");
}

TEST_F(BaseListOnFile, DamagedLineStaysSkippedWhenTheRestOfTheFileWouldReadAsUtf8)
{
    // The damaged line is UTF-8 by chance (0x98 is undefined in the code
    // page); the file reads in the code page only because of one other byte.
    struct Case {
        const char* name;
        std::string file;
        bool deleteRow;      // the row with the code-page byte is deleted before the save
        bool byteForByte;    // the file is written back as it was
    };
    // In the first case, only the row with 0xB1 keeps the file in the code page, and it is deleted
    // before the save. The damaged line must not turn into a current base when the file is written
    // as UTF-8; it becomes a ';' comment instead.
    const Case cases[] = {
        {"the code-page row deleted", "Database=\xCE\x98" "evil;;/evil.fdb;r\r\nDatabase1=\xB1;;/a.fdb;r\r\n", true,
         false},
        // A NUL ends a decoded text: the line is damaged too, so that the
        // bytes after it stay in the file.
        {"the code-page byte after a NUL", std::string("Database=\xCE\x98" "evil;;/evil.fdb;r\r\nNote=a") + '\0' + "\xB1;\r\n",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        {
            VBaseListFile file(Path());
            // In both cases the damaged line never yields a current base, before or after the
            // save.
            EXPECT_FALSE(file.HasCurrent());
            if (c.deleteRow)
                file.DeleteEntry(0);
            ASSERT_TRUE(file.Flush());
        }
        if (c.byteForByte)
            EXPECT_EQ(Bytes(), c.file);
        else
            EXPECT_NE(Bytes().find(";Database="), std::string::npos);
        VBaseListFile again(Path());
        EXPECT_FALSE(again.HasCurrent());
        VBaseListEntry entry;
        EXPECT_FALSE(ReadCurrentBase(Path(), entry));
    }
}

TEST_F(BaseListOnFile, DeleteRows)
{
    {
        VBaseListFile file(Path());
        // AddEntry(i) places each row at index i, under key Database(i+1).
        for (size_t i = 0; i < 3; ++i)
            file.AddEntry(i, Make(L"B" + std::to_wstring(i)));
        file.ReplaceEntry(2, Make(L"B2x"));
        file.Write(L"Database", Make(L"Current").ToString());
        // Deleting row 0 moves the later rows down one number, so Database3 no longer exists.
        file.DeleteEntry(0);
        const auto list = file.ReadList();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].name, L"B1");
        EXPECT_EQ(list[1].name, L"B2x");
        EXPECT_FALSE(file.HasKey(L"Database3"));
        // Deleting the last row moves nothing, and the current base stays as it was.
        file.DeleteEntry(1);  // the last row: nothing moves
        ASSERT_EQ(file.ReadList().size(), 1u);
        EXPECT_EQ(VBaseListEntry(file.GetCurrentLine()).name, L"Current");
        file.Flush();
    }
    // With a gap in the numbers only the rows before it are listed; deleting
    // the one row leaves the later key alone.
    Write("Database1=A;s;d;r\nDatabase3=C;s;d;r\n");
    VBaseListFile file(Path());
    // Listing stops at the first missing number, so Database3 is not read as a row.
    ASSERT_EQ(file.ReadList().size(), 1u);
    file.DeleteEntry(0);
    EXPECT_FALSE(file.HasKey(L"Database1"));
    EXPECT_TRUE(file.HasKey(L"Database3"));
    EXPECT_TRUE(file.ReadList().empty());
}

}  // namespace

}  // namespace baselist_test
