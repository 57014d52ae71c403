/*
 * Checks CheckDatabaseVersion against a table of stored schema versions. For each case the fixture
 * rewrites the single srv_version row and clears the recorded messages. It then calls the check
 * and compares the result, and the one message box if any, with the case. A scripted prompter,
 * tied to the fixture for its lifetime, records the boxes instead of showing them. A second test
 * passes a database that was never connected and expects false with an error box.
 */
#include <gtest/gtest.h>

#include <string>

#include "dblib/dbupdate.h"
#include "dblib/ibdatabase.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/databaseversion.h"

namespace databaseversion_test {

using testing_support::ScriptedPrompter;

namespace {

class DatabaseVersion : public testing_support::BaseFixture {
protected:
    // Deleting first leaves exactly one row, so the check reads the version just set. The insert
    // binds the number as a parameter rather than formatting it into the SQL.
    void SetVersion(int version)
    {
        Exec(L"delete from srv_version");
        VIBParameters p;
        p.AddInteger(version);
        Exec(L"insert into srv_version (version) values (?)", p);
    }

    ScriptedPrompter prompter_;
    // Declared after prompter_, so it is constructed from an already built prompter and destroyed
    // before it.
    ScriptedPrompter::Scope scope_{prompter_};
};

TEST_F(DatabaseVersion, VersionsAgainstTheProgramsSchema)
{
    // The table is written for a required version of 1396. If the constant changes, compilation
    // stops, so the cases must be revised along with it.
    static_assert(kRequiredSchemaVersion == 1396);
    const std::wstring older = L"Текущая база данных (версия 1395) устарела.\n";
    const std::wstring newer =
        L"Используемая база более новая, чем поддерживает программа.\nНеобходимо обновить программу.";
    struct Case {
        int version;
        bool reportOnly;
        bool result;
        // Empty: no box.
        std::wstring caption;
        std::wstring text;
        VPromptIcon icon;
    };
    // Below 1000 the check is refused with an error in both modes. From 1000 to 1395 it passes
    // silently unless reportOnly is set; then it returns false with an update box naming the
    // stored version, e.g. 1000 gives the text with "1000". Exactly 1396 returns false without a
    // box. 1397 gives a warning box.
    const Case cases[] = {
        {999, false, false, L"Ошибка", L"База данных устарела и не может быть использована", VPromptIcon::Error},
        {999, true, false, L"Ошибка", L"База данных устарела и не может быть использована", VPromptIcon::Error},
        {1000, false, true, L"", L"", VPromptIcon::Error},
        {1395, false, true, L"", L"", VPromptIcon::Error},
        {1395, true, false, L"Требуется обновление базы данных", older, VPromptIcon::Error},
        {1000, true, false, L"Требуется обновление базы данных",
         L"Текущая база данных (версия 1000) устарела.\n", VPromptIcon::Error},
        {1396, false, false, L"", L"", VPromptIcon::Error},
        {1396, true, false, L"", L"", VPromptIcon::Error},
        {1397, false, false, L"Требуется обновление программы", newer, VPromptIcon::Warning},
        {1397, true, false, L"Требуется обновление программы", newer, VPromptIcon::Warning},
    };
    for (const Case& c : cases) {
        SetVersion(c.version);
        // Cleared on each pass so that the size checks below count only this case's boxes.
        prompter_.messages.clear();
        EXPECT_EQ(CheckDatabaseVersion(*db_, c.reportOnly), c.result) << c.version << " " << c.reportOnly;
        if (c.caption.empty()) {
            EXPECT_TRUE(prompter_.messages.empty()) << c.version;
            continue;
        }
        // ASSERT ends the whole test here, so messages[0] is never read from an empty vector.
        ASSERT_EQ(prompter_.messages.size(), 1u) << c.version;
        EXPECT_EQ(prompter_.messages[0].caption, c.caption) << c.version;
        EXPECT_EQ(prompter_.messages[0].text, c.text) << c.version;
        EXPECT_EQ(prompter_.messages[0].icon, c.icon) << c.version;
    }
}

TEST_F(DatabaseVersion, NotConnected)
{
    // Default-constructed and never opened, so the check meets a database without a connection.
    VIBDatabase closed;
    EXPECT_FALSE(CheckDatabaseVersion(closed, false));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text, L"Отсутствует соединение с базой версии 3");
    EXPECT_EQ(prompter_.messages[0].icon, VPromptIcon::Error);
}

}  // namespace

}  // namespace databaseversion_test
