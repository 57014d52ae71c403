// The open-base dialog's decisions over a ".databases" in a temporary
// folder: rows, buttons, and each change on disk at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "dblib/dbfunc.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/basedescription.h"
#include "uilib/openbasemodel.h"
#include "dblib/testing/baselistfixture.h"

namespace openbasemodel_test {

using testing_support::ScriptedPrompter;

namespace {

// The base fixture supplies the list path and writes and reads the list on disk; KeyOnDisk reads
// "-" for a key that is absent. The prompter's answers script the yes or no replies, and its
// questions and messages record what the model asked and said.
class OpenBaseModel : public testing_support::BaseListFixture {
protected:

    VLocalBaseSite site_{1};
    ScriptedPrompter prompter_;
};

TEST_F(OpenBaseModel, ButtonsBySelection)
{
    // Buttons by the number of selected rows: none enables only the first, exactly one enables all
    // four, and two enable the first and the third.
    struct Case {
        std::size_t selected;
        VOpenBaseButtons buttons;
    };
    const Case cases[] = {
        {0, {true, false, false, false}},
        {1, {true, true, true, true}},
        {2, {true, false, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VOpenBaseModel::GetButtons(c.selected), c.buttons) << c.selected;
    // Columns 0 to 2 have titles, and a column past them gives empty text.
    EXPECT_EQ(std::wstring(VOpenBaseModel::GetColumnTitle(0)), L"Название");
    EXPECT_EQ(std::wstring(VOpenBaseModel::GetColumnTitle(1)), L"База");
    EXPECT_EQ(std::wstring(VOpenBaseModel::GetColumnTitle(2)), L"Файлы");
    EXPECT_EQ(std::wstring(VOpenBaseModel::GetColumnTitle(3)), L"");
}

TEST_F(OpenBaseModel, MissingFileHasNoRowsAndANewBaseComesLastOnDiskAtOnce)
{
    // No list file exists yet, so the model starts with no rows, and a cell of a missing row reads
    // as empty.
    VBaseListFile file(ListPath());
    VOpenBaseModel model(file, prompter_, site_);
    EXPECT_EQ(model.GetRowCount(), 0u);
    EXPECT_EQ(model.GetCellText(0, 0), L"");

    const VBaseListEntry fresh = VOpenBaseModel::MakeNewEntry();
    EXPECT_EQ(fresh.ToString(), L"Новая база;localhost;;;2147483647;2147483647");
    VBaseListEntry entry = fresh;
    entry.database = L"C:\\bases\\a.fdb";
    // Each add is written at once under the next free key, so the second add lands as Database2
    // after the first.
    ASSERT_TRUE(model.Add(entry));
    entry.name = L"Вторая";
    entry.server.clear();
    ASSERT_TRUE(model.Add(entry));
    EXPECT_EQ(KeyOnDisk(L"Database2"), L"Вторая;;C:\\bases\\a.fdb;;2147483647;2147483647");
    ASSERT_EQ(model.GetRowCount(), 2u);
    // The base cell joins server and database with a colon, and shows the database alone when the
    // server is empty.
    EXPECT_EQ(model.GetCellText(0, 1), L"localhost:C:\\bases\\a.fdb");
    EXPECT_EQ(model.GetCellText(1, 1), L"C:\\bases\\a.fdb");
    // Adding never makes a base current: the Database key stays absent.
    EXPECT_EQ(KeyOnDisk(L"Database"), L"-");

    entry.name = L"Изменённая";
    entry.ridesFolder = L"/rides";
    // Replace addresses a row by its index and rewrites that row's key; index 2 is past the two
    // rows and is refused.
    ASSERT_TRUE(model.Replace(1, entry));
    EXPECT_EQ(KeyOnDisk(L"Database2"), L"Изменённая;;C:\\bases\\a.fdb;/rides;2147483647;2147483647");
    EXPECT_EQ(model.GetCellText(1, 2), L"/rides");
    EXPECT_FALSE(model.Replace(2, entry));
    EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(OpenBaseModel, DeleteAsksAndMovesTheRowsUp)
{
    // Database holds the current base and Database1 to Database3 are the rows, so row 0 is "A".
    WriteList("Database=Cur;s;/c.fdb;r;1;2\nDatabase1=A;s;/a.fdb;r\nDatabase2=B;s;/b.fdb;r\nDatabase3=C;s;/c.fdb;r\n");
    VBaseListFile file(ListPath());
    VOpenBaseModel model(file, prompter_, site_);
    // The first answer declines the first deletion and the second accepts the next.
    prompter_.answers = {false, true};
    const std::string before = ListOnDisk();
    // A declined deletion leaves the file and the rows as they were.
    EXPECT_FALSE(model.Delete(0));
    EXPECT_EQ(ListOnDisk(), before);
    EXPECT_EQ(model.GetRowCount(), 3u);
    ASSERT_TRUE(model.Delete(0));
    // The question names the row by its name only.
    ASSERT_EQ(prompter_.questions.size(), 2u);
    EXPECT_EQ(prompter_.questions[0].caption, L"Удаление базы");
    EXPECT_EQ(prompter_.questions[0].text, L"Удалить базу \"A\" из списка? При этом файлы базы априорных данных и "
                                           L"файлы поездок сохранятся");
    // Later keys move down by one, the freed last key is removed, and the current base under
    // Database stays.
    EXPECT_EQ(KeyOnDisk(L"Database1"), L"B;s;/b.fdb;r");
    EXPECT_EQ(KeyOnDisk(L"Database2"), L"C;s;/c.fdb;r");
    EXPECT_EQ(KeyOnDisk(L"Database3"), L"-");
    EXPECT_EQ(KeyOnDisk(L"Database"), L"Cur;s;/c.fdb;r;1;2");
    EXPECT_EQ(model.GetCellText(0, 0), L"B");
    // Only two rows remain, so row 2 is refused.
    EXPECT_FALSE(model.Delete(2));
    // A row past the list is no choice, and nothing to tell.
    EXPECT_FALSE(model.Choose(2));
    EXPECT_EQ(KeyOnDisk(L"Database"), L"Cur;s;/c.fdb;r;1;2");
    EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(OpenBaseModel, OpenOnlyABaseThatOpens)
{
    // A path in the temporary folder that is never created.
    const std::string missing = dir_.file("gone.fdb");
    // Row 0 is the fixture's line for a base that opens; row 1 points to the missing file.
    WriteList("Database=Cur;;/c.fdb;r;1;2\nDatabase1=" + FixtureLine("Есть") + "\nDatabase2=Нет;;" + missing + ";r\n");
    VBaseListFile file(ListPath());
    VOpenBaseModel model(file, prompter_, site_);

    // A missing file: said so; the current base stays, on disk and in memory.
    const std::string before = ListOnDisk();
    EXPECT_FALSE(model.Open(1));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text.rfind(L"Не удалось подключиться к базе: ", 0), 0u)
        << prompter_.messages[0].text;
    EXPECT_EQ(ListOnDisk(), before);
    EXPECT_EQ(file.GetCurrentLine(), L"Cur;;/c.fdb;r;1;2");

    // A four-field row of a base that opens becomes six fields, on disk.
    ASSERT_TRUE(model.Open(0));
    EXPECT_EQ(KeyOnDisk(L"Database"), StringToWString(FixtureLine("Есть")) + L";7;2147483647");
    // The successful open adds no message.
    EXPECT_EQ(prompter_.messages.size(), 1u);
}

// A line that does not parse is listed under its whole text and can be
// deleted; editing or opening it shows the parse error and changes nothing.
TEST_F(OpenBaseModel, MalformedLineIsListedAndDeletable)
{
    // Database1 has three fields and does not parse; Database2 has six and does.
    WriteList("Database1=a;b;c\nDatabase2=Good;s;/g.fdb;r;1;2\n");
    VBaseListFile file(ListPath());
    VOpenBaseModel model(file, prompter_, site_);
    ASSERT_EQ(model.GetRowCount(), 2u);
    EXPECT_EQ(model.GetCellText(0, 0), L"a;b;c");

    VBaseListEntry entry;
    // Editing and opening the unparsed row each show the parse error, which gives two messages,
    // and neither makes a base current.
    EXPECT_FALSE(model.GetEntryToEdit(0, entry));
    EXPECT_FALSE(model.Open(0));
    ASSERT_EQ(prompter_.messages.size(), 2u);
    for (const auto& message : prompter_.messages)
        EXPECT_EQ(message.text.rfind(L"Ошибка разбора строки: a;b;c", 0), 0u) << message.text;
    EXPECT_EQ(KeyOnDisk(L"Database"), L"-");
    // The row that parses still edits normally.
    EXPECT_TRUE(model.GetEntryToEdit(1, entry));
    EXPECT_EQ(entry.name, L"Good");

    prompter_.answers = {true};
    // Deleting needs no parse, and the good row moves up into Database1.
    ASSERT_TRUE(model.Delete(0));
    EXPECT_EQ(KeyOnDisk(L"Database1"), L"Good;s;/g.fdb;r;1;2");
    EXPECT_EQ(model.GetRowCount(), 1u);
}

// A file that cannot be written is said so after every kind of change, and
// a choice it could not take is no choice.
TEST_F(OpenBaseModel, FailingWriteIsSaid)
{
    WriteList("Database1=" + FixtureLine("Есть") + "\n");
    VBaseListFile file(ListPath());
    VOpenBaseModel model(file, prompter_, site_);
    // Once the model has loaded, a folder takes the list file's name, so every write that follows
    // fails.
    std::filesystem::remove(dir_.file(".databases"));
    std::filesystem::create_directory(dir_.file(".databases"));
    prompter_.answers = {true};
    EXPECT_FALSE(model.Open(0));
    EXPECT_FALSE(file.HasCurrent());
    EXPECT_FALSE(model.Add(VOpenBaseModel::MakeNewEntry()));
    EXPECT_FALSE(model.Replace(0, VOpenBaseModel::MakeNewEntry()));
    EXPECT_FALSE(model.Delete(1));
    // Each of the four failing changes reports the same save error, naming the list path.
    const std::wstring said = L"Не удалось сохранить файл: " + ListPath();
    ASSERT_EQ(prompter_.messages.size(), 4u);
    for (const auto& message : prompter_.messages) {
        EXPECT_EQ(message.caption, L"Ошибка");
        EXPECT_EQ(message.text, said);
    }
}

TEST_F(OpenBaseModel, EntryThatTheFileCannotKeepIsRefused)
{
    VBaseListFile file(ListPath());
    VOpenBaseModel model(file, prompter_, site_);
    VBaseListEntry entry = VOpenBaseModel::MakeNewEntry();
    // The name holds the field separator, so the line could not be read back; Add refuses it with
    // one message and writes no key.
    entry.name = L"a;b";
    EXPECT_FALSE(model.Add(entry));
    EXPECT_EQ(model.GetRowCount(), 0u);
    EXPECT_FALSE(file.HasKey(L"Database1"));
    ASSERT_EQ(prompter_.messages.size(), 1u);
}

}  // namespace

}  // namespace openbasemodel_test
