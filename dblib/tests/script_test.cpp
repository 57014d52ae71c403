/*
 * Tests how SQL scripts are split into statements and run. SplitSqlScript cuts the text on the
 * current terminator, drops comments outside quotes, reads CR LF as LF and obeys SET TERM lines
 * that change the terminator. ExecuteScript and ExecuteScriptFile run the pieces in a caller's
 * transaction. They either stop at the first failure or log it and go on. The file form also
 * refuses a file that is not valid UTF-8.
 */
#include <gtest/gtest.h>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/testing/tempdir.h"
#include "dblib/dblib.h"
#include "dblib/testing/fbtest.h"

namespace script_test {

using testing_support::BaseFixture;
using testing_support::LogCapture;

namespace {

struct SplitCase {
    const wchar_t* name;
    std::wstring script;
    std::vector<std::wstring> statements;
};

TEST(SplitSqlScript, Cases)
{
    const SplitCase cases[] = {
        {L"plain", L"a;b;", {L"a", L"b"}},
        {L"last statement without terminator", L"a;\nb", {L"a", L"\nb"}},
        {L"blank tail", L"a;\n  \n", {L"a"}},
        {L"two terminators give an empty piece", L"a;;b;", {L"a", L"", L"b"}},
        {L"line comment with its text", L"a; -- note; more\nb;", {L"a", L" \nb"}},
        {L"comment on the last line", L"a;\n-- end", {L"a"}},
        {L"block comment over lines", L"a /* x;\n y; */ b;", {L"a   b"}},
        {L"quotes keep comment marks and terminators",
         L"insert into t values ('--x', '/*y*/', 'a;b', 'it''s');",
         {L"insert into t values ('--x', '/*y*/', 'a;b', 'it''s')"}},
        {L"quoted name", L"select \"a;--b\" from t;", {L"select \"a;--b\" from t"}},
        {L"CR LF read as LF", L"a;\r\nb;\r\n", {L"a", L"\nb"}},
        {L"set term", L"set   TERM ^ ;\nbody; x;^\nSET TERM ; ^\nc;", {L"\nbody; x;", L"\nc"}},
        {L"set term needs blanks between its words", L"SETTERM ^;SET\tTERM^;", {L"SETTERM ^", L"SET\tTERM^"}},
        {L"not set term", L"SET TERMS ^;SET ТERM ^;", {L"SET TERMS ^", L"SET ТERM ^"}},
        // 25 000 leading blanks overflowed the stack of a regular expression.
        {L"long blank run", std::wstring(25000, L' ') + L"select 1;" + std::wstring(25000, L'\t') + L"SET TERM ^ ;x^",
         {std::wstring(25000, L' ') + L"select 1", L"x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitSqlScript(c.script), c.statements) << WStringToUtf8(c.name);
}

TEST(SplitSqlScript, EmptyTerminatorIsAnError)
{
    try {
        // After SET TERM the terminator text is empty, because the only character left is the
        // current terminator ;, which closes the command itself.
        SplitSqlScript(L"a;\nSET TERM ;\nb;");
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Не указан разделитель в команде SET TERM.");
    }
}

class Script : public BaseFixture {
protected:
    // Writes raw bytes into the fixture's temporary folder and returns the path, so a test
    // controls the exact encoding.
    std::string WriteScript(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_.file(name);
        testing_support::WriteBytes(path, bytes);
        return path;
    }
    // Reads the first column of the first row as an integer; it is used with count queries.
    int64_t Count(const std::wstring& sql) { return Query(sql)->GetField(0, 0).GetInteger(); }
};

TEST_F(Script, ProcedureWithSetTermCrLfAndQuotedComments)
{
    // UTF-8 with a byte-order mark, CR LF line ends, a procedure between
    // SET TERM lines, comment marks inside quoted texts, and a last
    // statement without a terminator.
    const std::string script =
        "\xEF\xBB\xBF-- dictionary\r\n"
        "CREATE TABLE notes (id INTEGER, txt VARCHAR(100));\r\n"
        "/* the procedure */\r\n"
        "SET TERM ^ ;\r\n"
        "CREATE PROCEDURE add_note (i INTEGER, t VARCHAR(100)) AS\r\n"
        "BEGIN\r\n"
        "  INSERT INTO notes VALUES (:i, :t);\r\n"
        "END^\r\n"
        "SET TERM ; ^\r\n"
        "COMMENT ON TABLE notes IS 'заметки -- не комментарий; /* и это */'";
    VIBTransaction tr;
    db_->StartTransaction(tr);
    // The last argument true makes the first failing statement throw; the script starts with a
    // byte-order mark, which is accepted.
    db_->ExecuteScriptFile(tr, WriteScript("create.sql", script).c_str(), true);
    db_->CommitTransaction(tr);

    db_->StartTransaction(tr);
    db_->ExecuteScript(tr,
                       L"EXECUTE PROCEDURE add_note(1, 'раз -- два');\n"
                       L"INSERT INTO notes VALUES (2, 'a;b /* c */')",
                       true);
    db_->CommitTransaction(tr);

    auto rows = Query(L"select txt from notes order by id");
    ASSERT_EQ(rows->GetRowCount(), 2u);
    EXPECT_EQ(rows->GetField(0, 0).GetString(), L"раз -- два");
    EXPECT_EQ(rows->GetField(1, 0).GetString(), L"a;b /* c */");
    auto comment = Query(L"select rdb$description from rdb$relations where rdb$relation_name = 'NOTES'");
    EXPECT_EQ(comment->GetField(0, 0).GetString(), L"заметки -- не комментарий; /* и это */");
}

TEST_F(Script, StopOnErrorOrLogAndGoOn)
{
    VIBTransaction tr;
    db_->StartTransaction(tr);
    {
        LogCapture log;
        // With false, the empty piece between the two terminators is logged at level 1 and B is
        // still inserted.
        db_->ExecuteScript(tr, L"insert into srv_db_info (db_id) values ('A');;insert into srv_db_info (db_id) values ('B');",
                           false);
        EXPECT_FALSE(log.TextsAtLevel(1).empty());
    }
    // With true, C is inserted and the unknown statement then throws VException out of the call.
    EXPECT_THROW(db_->ExecuteScript(tr, L"insert into srv_db_info (db_id) values ('C');no such statement;", true),
                 VException);
    db_->CommitTransaction(tr);
    // The statements before the failure stay executed in the transaction.
    EXPECT_EQ(Count(L"select count(*) from srv_db_info"), 3);
}

TEST_F(Script, FileChecks)
{
    VIBTransaction tr;
    db_->StartTransaction(tr);
    const std::string missing = dir_.file("missing.sql");
    try {
        // A missing file fails with std::runtime_error rather than VException; the message starts
        // with a fixed text followed by the path in parentheses.
        db_->ExecuteScriptFile(tr, missing.c_str(), true);
        FAIL();
    } catch (const VException&) {
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(WStringToUtf8(L"Не удалось открыть файл (") + missing + ")", 0), 0u);
    }
    const std::string cp1251 = WriteScript("cp1251.sql", WStringToCp1251(L"insert into srv_db_info (db_id) values ('Ж');"));
    try {
        // Windows-1251 bytes for a Cyrillic letter are not valid UTF-8, so the file is refused.
        // The count of 1 below shows it inserted nothing, while the plain ASCII file, being valid
        // UTF-8, runs.
        db_->ExecuteScriptFile(tr, cp1251.c_str(), true);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(WStringToUtf8(L"Требуется файл SQL в UTF-8 (") + cp1251 + ")", 0), 0u);
    }
    const std::string ascii = WriteScript("ascii.sql", "insert into srv_db_info (db_id) values ('A');\n");
    db_->ExecuteScriptFile(tr, ascii.c_str(), true);
    db_->CommitTransaction(tr);
    EXPECT_EQ(Count(L"select count(*) from srv_db_info"), 1);
}

}  // namespace

}  // namespace script_test
