/*
 * Tests how query results convert between Firebird column types and C++ types. Before each test,
 * the Values fixture creates the test tables from a script. InsertRows adds one row with a value
 * in every column and one row with only NULLs, so tests read known data back through Query, Exec
 * or ExecuteStatement with a handler. VIBDataHandlerParameter collects rows that are read by index
 * or by column name, and each VIBValue converts on demand to an integer, double, text or std::tm.
 * Further tests cover parameter binding, statement kinds, the length limit and its logging,
 * constraint messages, type sizes and BLOB helpers.
 */
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <regex>
#include <sstream>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/testing/tempdir.h"
#include "dblib/dblib.h"
#include "dblib/ibclient.h"
#include "dblib/testing/fbtest.h"

namespace values_test {

using testing_support::BaseFixture;
using testing_support::LogCapture;

namespace {

// Used only as the data of a hand-built SQL_LONG value, which has no column name.
const int32_t kNoSuchId = 4711;

// Fills std::tm the way its fields count, with years since 1900 and months from 0. So 2024-03-15
// gives tm_year 124 and tm_mon 2, and every field not set stays 0.
std::tm MakeTm(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// A Cyrillic text of the given length in characters.
std::wstring LongCyrillic(size_t length)
{
    // The text repeats the alphabet cyclically. 40 000 characters are at least 40 000 bytes,
    // beyond the 32 767-byte limit checked in ConversionTable.
    const std::wstring alphabet = L"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя ";
    std::wstring text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(alphabet[i % alphabet.size()]);
    return text;
}

class Values : public BaseFixture {
protected:
    void SetUp() override
    {
        // Runs the base setup before the script, which executes through db_ in its own committed
        // transaction, so every test sees the tables.
        BaseFixture::SetUp();
        VIBTransaction tr;
        db_->StartTransaction(tr);
        db_->ExecuteScriptFile(tr, testing_support::SqlScriptPath("testdata/value_types.sql").c_str(), true);
        db_->CommitTransaction(tr);
    }

    // Row 1 holds a value in every column, row 2 only NULLs.
    void InsertRows()
    {
        // The length 11 is given explicitly so the leading zero byte is kept: four escaped bytes
        // plus seven for the blank and binary.
        binary_ = std::string("\x00\x01\xFF\x80 binary", 11);
        longText_ = LongCyrillic(40000);
        VIBParameters p;
        // Parameters follow the fifteen placeholders in order. The 18-digit NUMERIC value is
        // passed as text, since it has more digits than a double holds exactly, and the TIME is
        // passed as text too.
        p.AddInteger(1)
            .AddInteger(12)
            .AddInteger(-7)
            .AddInteger(9000000000LL)
            .AddDouble(123.45)
            .AddString(L"-12345678901234.5678")
            .AddDouble(1.5)
            .AddDouble(2.0)
            .AddString(L"42")
            .AddString(L"Путь № 1 'главный'")
            .AddDate(MakeTm(2024, 3, 15))
            .AddString(L"13:45:30")
            .AddTimestamp(MakeTm(2024, 3, 15, 13, 45, 30))
            .AddString(longText_)
            .AddBlob(binary_);
        Exec(L"insert into test_values (id, v_smallint, v_integer, v_bigint, v_numeric, v_numeric18, v_float, "
             L"v_double, v_char, v_varchar, v_date, v_time, v_timestamp, v_text, v_binary) "
             L"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             p);
        VIBParameters nulls;
        nulls.AddInteger(2);
        // Only id is given, so every other column of row 2 is NULL.
        Exec(L"insert into test_values (id) values (?)", nulls);
    }

    std::string binary_;
    std::wstring longText_;
};

TEST_F(Values, ConversionTable)
{
    InsertRows();
    auto rows = Query(L"select * from test_values order by id");
    ASSERT_EQ(rows->GetRowCount(), 2u);
    ASSERT_EQ(rows->GetColumnCount(), 15);
    // Reads row 0 by column name; the returned reference lives as long as rows.
    auto field = [&](const wchar_t* name) -> const VIBValue& { return rows->GetFieldByName(0, name); };
    // The classic locale makes number and date text independent of the machine's settings.
    const std::locale classic = std::locale::classic();

    EXPECT_EQ(field(L"v_smallint").GetInteger(), 12);
    EXPECT_EQ(field(L"v_smallint").GetString(classic), L"12");
    EXPECT_EQ(field(L"v_integer").GetInteger(), -7);
    EXPECT_DOUBLE_EQ(field(L"v_integer").GetDouble(), -7.0);
    EXPECT_EQ(field(L"v_bigint").GetInteger(), 9000000000LL);
    EXPECT_EQ(field(L"v_bigint").GetString(classic), L"9000000000");

    // NUMERIC is an integer with a scale: the integer is not scaled, the
    // double and the text are.
    EXPECT_EQ(field(L"v_numeric").GetInteger(), 12345);
    // 12345 with scale -2 is 12345 × 10^-2 = 123.45.
    EXPECT_DOUBLE_EQ(field(L"v_numeric").GetDouble(), 123.45);
    EXPECT_EQ(field(L"v_numeric").GetString(classic), L"123.45");
    EXPECT_EQ(field(L"v_numeric").GetScale(), -2);
    EXPECT_EQ(field(L"v_numeric18").GetString(classic), L"-12345678901234.5678");

    EXPECT_DOUBLE_EQ(field(L"v_float").GetDouble(), 1.5);
    EXPECT_EQ(field(L"v_float").GetString(classic), L"1.5");
    // A whole double prints without a fraction and reads as the integer 2.
    EXPECT_EQ(field(L"v_double").GetString(classic), L"2");
    EXPECT_EQ(field(L"v_double").GetInteger(), 2);

    // A CHAR holding only digits converts to an integer.
    EXPECT_EQ(field(L"v_char").GetInteger(), 42);
    EXPECT_EQ(field(L"v_char").GetString(classic), L"42");
    EXPECT_EQ(field(L"v_varchar").GetString(classic), L"Путь № 1 'главный'");
    // A VARCHAR column is delivered as SQL_TEXT; the low bit is the nullable flag of a Firebird
    // type code.
    EXPECT_EQ(field(L"v_varchar").GetType(), SQL_TEXT | 1);
    EXPECT_THROW(field(L"v_varchar").GetDouble(), VException);

    // In the classic locale, dates print as month/day/two-digit year.
    EXPECT_EQ(field(L"v_date").GetString(classic), L"03/15/24");
    EXPECT_EQ(field(L"v_time").GetString(classic), L"13:45:30");
    EXPECT_EQ(field(L"v_timestamp").GetString(classic), L"03/15/24 13:45:30");
    const std::tm stamp = field(L"v_timestamp").GetDateTime();
    EXPECT_EQ(stamp.tm_year, 124);
    EXPECT_EQ(stamp.tm_mon, 2);
    EXPECT_EQ(stamp.tm_mday, 15);
    EXPECT_EQ(stamp.tm_hour, 13);
    EXPECT_EQ(stamp.tm_min, 45);
    EXPECT_EQ(stamp.tm_sec, 30);
    // A DATE or TIME column fills only its own part of std::tm.
    EXPECT_EQ(field(L"v_date").GetDateTime().tm_mday, 15);
    EXPECT_EQ(field(L"v_time").GetDateTime().tm_min, 45);
    try {
        // A timestamp has no integer form and is refused with VException.
        field(L"v_timestamp").GetInteger();
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Тип данных не поддерживается.");
        EXPECT_EQ(e.GetDetails(), L"[511]");
    }

    // A text BLOB is read whole as text, keeping its column name; a long
    // text is not cut at 32 767 bytes.
    EXPECT_EQ(field(L"v_text").GetType() & ~1, SQL_TEXT);
    // Equality with the whole 40 000-character text shows the BLOB was read completely, not cut.
    EXPECT_EQ(field(L"v_text").GetString(classic), longText_);
    // Name lookup ignores Latin letter case, so V_TEXT finds v_text.
    EXPECT_TRUE(rows->HasField(L"V_TEXT"));

    // A binary BLOB carries its identifier; its contents are read on demand.
    const VIBValue& binary = field(L"v_binary");
    EXPECT_EQ(binary.GetString(classic).rfind(L"BLOB(id=", 0), 0u);
    ISC_QUAD id{};
    // The value's data starts with the BLOB identifier, copied byte for byte into an ISC_QUAD.
    std::memcpy(&id, binary.GetData().data(), sizeof(id));
    VIBBlob blob;
    VIBTransaction tr;
    db_->StartTransaction(tr);
    // ReadBlob needs a transaction, which is opened here only for the read.
    db_->ReadBlob(tr, id, blob);
    db_->CommitTransaction(tr);
    ASSERT_EQ(blob.GetSize(), binary_.size());
    // Building the string with an explicit size keeps the zero bytes in the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.GetData()), blob.GetSize()), binary_);

    // Every column of the NULL row reads as NULL with the neutral values.
    for (int64_t c = 1; c < rows->GetColumnCount(); ++c) {
        const VIBValue& value = rows->GetField(1, static_cast<uint64_t>(c));
        EXPECT_TRUE(value.IsNull()) << c;
        EXPECT_EQ(value.GetString(classic), L"") << c;
        EXPECT_EQ(value.GetInteger(), 0) << c;
        EXPECT_EQ(value.GetDateTime().tm_year, 0) << c;
    }
}

TEST_F(Values, FieldAccessFailures)
{
    InsertRows();
    auto rows = Query(L"select id, v_char from test_values where id = 1");
    // Only two columns and one row were selected, so column index 2 and row 1 are out of range.
    EXPECT_THROW(rows->GetField(0, 2), std::out_of_range);
    EXPECT_THROW(rows->GetField(1, 0), std::out_of_range);
    EXPECT_EQ(rows->GetFieldByName(0, L"ID").GetInteger(), 1);
    try {
        // An unknown name throws VException with the name as details, whereas a bad row index, as
        // below, throws std::out_of_range.
        rows->GetFieldByName(0, L"missing");
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Не удалось получить значение поля.");
        EXPECT_EQ(e.GetDetails(), L"missing");
    }
    EXPECT_THROW(rows->GetFieldByName(5, L"id"), std::out_of_range);
    // A name must belong to a selected column, even when the table has that column.
    EXPECT_FALSE(rows->HasField(L"v_text"));
}

// Every row of a result answers by the names of its columns (the alias,
// Latin letter case ignored, a Cyrillic alias too); a value copied out keeps its
// name after the result is gone; a handler used again knows only the
// columns of its latest statement.
TEST_F(Values, ColumnNamesOfEveryRow)
{
    InsertRows();
    // Starts as a NULL SQL_LONG so a row value can be assigned to it inside the block and read
    // after the result is gone.
    VIBValue kept = VIBValue::MakeNull(SQL_LONG);
    {
        auto rows = Query(L"select id as \"Номер\", v_char as code, v_integer from test_values order by id");
        ASSERT_EQ(rows->GetRowCount(), 2u);
        for (uint64_t row = 0; row < 2; ++row) {
            EXPECT_EQ(rows->GetFieldByName(row, L"Номер").GetInteger(), static_cast<int64_t>(row + 1)) << row;
            // Address equality shows that lookup by name returns the stored value itself, not a
            // copy.
            EXPECT_EQ(&rows->GetFieldByName(row, L"CODE"), &rows->GetField(row, 1)) << row;
            EXPECT_EQ(&rows->GetFieldByName(row, L"V_Integer"), &rows->GetField(row, 2)) << row;
            EXPECT_EQ(rows->GetField(row, 0).GetName(), L"Номер") << row;
            // The quoted alias keeps its letters, while the unquoted alias code comes back as
            // CODE, since Firebird upper-cases unquoted names.
            EXPECT_EQ(rows->GetField(row, 1).GetName(), L"CODE") << row;
        }
        EXPECT_TRUE(rows->HasField(L"Code"));
        EXPECT_FALSE(rows->HasField(L"v_char")) << "the column is known by its alias";
        // Row 1 holds id 2.
        kept = rows->GetField(1, 0);
    }
    EXPECT_EQ(kept.GetName(), L"Номер");
    EXPECT_EQ(kept.GetInteger(), 2);
    EXPECT_EQ(VIBValue(SQL_LONG, &kNoSuchId, 0).GetName(), L"");

    VIBDataHandlerParameter reused;
    VIBTransaction tr;
    db_->StartTransaction(tr);
    db_->ExecuteStatement(tr, "select id, v_char from test_values where id = 1", reused);
    // The same handler runs a second statement, and afterwards only its column amount is known.
    db_->ExecuteStatement(tr, "select v_integer as amount from test_values where id = 1", reused);
    db_->CommitTransaction(tr);
    ASSERT_EQ(reused.GetRowCount(), 1u);
    EXPECT_EQ(reused.GetFieldByName(0, L"amount").GetInteger(), -7);
    EXPECT_FALSE(reused.HasField(L"id"));
    EXPECT_THROW(reused.GetFieldByName(0, L"v_char"), VException);
}

TEST_F(Values, CharWithLeadingBlankIsNoInteger)
{
    VIBParameters p;
    p.AddInteger(3).AddString(L" 42").AddString(L"+17");
    Exec(L"insert into test_values (id, v_char, v_varchar) values (?, ?, ?)", p);
    auto rows = Query(L"select v_char, v_varchar from test_values where id = 3");
    // A leading blank makes the text no integer, and boost::bad_lexical_cast reaches the caller;
    // +17 in the VARCHAR column reads as 17.
    EXPECT_THROW(rows->GetField(0, 0).GetInteger(), boost::bad_lexical_cast);
    EXPECT_EQ(rows->GetField(0, 1).GetInteger(), 17);
}

TEST_F(Values, CyrillicRoundTrip)
{
    // Besides letters, the text holds Ё, guillemets, a dash and the № sign.
    const std::wstring text = L"Код дороги: Ёжик «ёлка» — №5";
    VIBParameters p;
    p.AddString(L"ЮЖ").AddString(text);
    Exec(L"insert into adm_road (code, name) values (?, ?)", p);
    auto rows = Query(L"select code, name from adm_road");
    ASSERT_EQ(rows->GetRowCount(), 1u);
    EXPECT_EQ(rows->GetField(0, 0).GetString(), L"ЮЖ");
    EXPECT_EQ(rows->GetField(0, 1).GetString(), text);

    // Cyrillic in the SQL text itself, given wide or as UTF-8 narrow text.
    EXPECT_EQ(Query(L"select name from adm_road where code = 'ЮЖ'")->GetRowCount(), 1u);
    VIBTransaction tr;
    db_->StartTransaction(tr);
    VIBDataHandlerParameter narrow;
    // Narrow SQL text is taken as UTF-8.
    db_->ExecuteStatement(tr, WStringToUtf8(L"select 'Привет' as greeting from rdb$database").c_str(), narrow);
    db_->CommitTransaction(tr);
    EXPECT_EQ(narrow.GetField(0, 0).GetString(), L"Привет");
}

TEST_F(Values, BoundTextWithQuotesIsData)
{
    // Quotes, a terminator, comment marks and a delete clause are bound as a parameter, so they
    // are stored and matched as plain text.
    const std::wstring hostile = L"x'); delete from adm_road; --\" /* '";
    VIBParameters p;
    p.AddString(L"R1").AddString(hostile);
    Exec(L"insert into adm_road (code, name) values (?, ?)", p);
    VIBParameters q;
    q.AddString(hostile);
    auto rows = Query(L"select code, name from adm_road where name = ?", q);
    ASSERT_EQ(rows->GetRowCount(), 1u);
    EXPECT_EQ(rows->GetField(0, 0).GetString(), L"R1");
    EXPECT_EQ(rows->GetField(0, 1).GetString(), hostile);
    VIBParameters none;
    none.AddNull();
    // A NULL parameter makes name = ? unknown, so it matches nothing, and no row has a NULL name,
    // so the count is 0.
    EXPECT_EQ(Query(L"select count(*) from adm_road where name = ? or name is null", none)->GetField(0, 0).GetInteger(),
              0);
}

TEST_F(Values, ParameterCountMustMatch)
{
    VIBParameters p;
    p.AddInteger(1);
    try {
        // Two placeholders but one parameter: the mismatch surfaces as the general query failure.
        Query(L"select count(*) from adm_road where id = ? or id = ?", p);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Не удалось выполнить запрос.");
    }
}

// Counts the calls a statement makes on its handler.
class CountingHandler : public VIBDataHandler {
public:
    // Called once when a statement has result columns; the update below never calls it.
    void OnDescribe(const VIBDescriptor&) override { ++describes; }
    // Called for each fetched row, so the empty select gives none.
    void OnFetch(const VIBDescriptor&, VIBTransaction&) override { ++fetches; }
    int describes = 0;
    int fetches = 0;
};

TEST_F(Values, StatementKindsAndTheModifiedFlag)
{
    InsertRows();
    VIBTransaction tr;
    db_->StartTransaction(tr);

    CountingHandler select;
    db_->ExecuteStatement(tr, "select id from test_values where id < 0", select);
    EXPECT_EQ(select.describes, 1);
    EXPECT_EQ(select.fetches, 0);
    // A select leaves the modified flag clear, an update sets it, and commit clears it again.
    EXPECT_FALSE(tr.IsModified());

    VIBDataHandlerParameter empty;
    db_->ExecuteStatement(tr, "select id, v_char from test_values where id < 0", empty);
    EXPECT_EQ(empty.GetRowCount(), 0u);
    // The column count comes from the describe step, so it is known even with no rows.
    EXPECT_EQ(empty.GetColumnCount(), 2);

    CountingHandler update;
    db_->ExecuteStatement(tr, "update test_values set v_integer = 5 where id = 1", update);
    EXPECT_EQ(update.describes, 0);
    EXPECT_EQ(update.fetches, 0);
    EXPECT_TRUE(tr.IsModified());

    // SELECT ... FOR UPDATE and a procedure with outputs give their rows.
    VIBDataHandlerParameter locked;
    db_->ExecuteStatement(tr, "select id from test_values where id = 1 for update with lock", locked);
    ASSERT_EQ(locked.GetRowCount(), 1u);
    EXPECT_EQ(locked.GetField(0, 0).GetInteger(), 1);

    VIBDataHandlerParameter procedure;
    VIBParameters p;
    p.AddInteger(2).AddInteger(3);
    // A procedure with output parameters returns them as one row whose fields are found by name.
    db_->ExecuteStatement(tr, "execute procedure test_sum(?, ?)", procedure, p);
    ASSERT_EQ(procedure.GetRowCount(), 1u);
    EXPECT_EQ(procedure.GetFieldByName(0, L"total").GetInteger(), 5);
    EXPECT_EQ(procedure.GetFieldByName(0, L"label").GetString(), L"сумма");
    db_->CommitTransaction(tr);
    EXPECT_FALSE(tr.IsModified());
}

TEST_F(Values, StatementLengthLimitAndTiming)
{
    VIBTransaction tr;
    db_->StartTransaction(tr);
    std::wostringstream handle;
    // The transaction handle in hex with the 0x prefix, the form in which each logged statement
    // line ends.
    handle << L" [" << std::hex << std::showbase << tr.GetHandle() << L"]";
    std::string sql = "select 1 from rdb$database";
    // resize pads with blanks to exactly 65 536 bytes, which is accepted; one more byte makes 65
    // 537 and throws std::runtime_error.
    sql.resize(65536, ' ');
    VIBDataHandlerParameter rows;
    LogCapture log;
    db_->ExecuteStatement(tr, sql.c_str(), rows);
    EXPECT_EQ(rows.GetRowCount(), 1u);
    sql.push_back(' ');
    try {
        db_->ExecuteStatement(tr, sql.c_str(), rows);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Statement too long ibdatabase.cpp:", 0), 0u) << e.what();
    }
    db_->CommitTransaction(tr);

    // Each statement is logged at level 100 with its transaction and time.
    const auto statements = log.TextsAtLevel(100);
    // Each statement gives two lines, its text with the handle and then its time, so the too-long
    // statement's time is the fourth line.
    ASSERT_GE(statements.size(), 4u);
    EXPECT_EQ(statements[0].rfind(L"select 1 from rdb$database", 0), 0u);
    EXPECT_EQ(statements[0].substr(statements[0].size() - handle.str().size()), handle.str());
    const std::wregex seconds(L"\\[\\d+\\.\\d{3} sec\\.\\]");
    EXPECT_TRUE(std::regex_match(statements[1], seconds));
    // The failing statement was timed too.
    EXPECT_TRUE(std::regex_match(statements[3], seconds));
}

TEST_F(Values, UniqueViolationCarriesItsRussianMessage)
{
    VIBParameters p;
    p.AddString(L"МСК").AddString(L"Московская");
    Exec(L"insert into adm_road (code, name) values (?, ?)", p);
    try {
        Exec(L"insert into adm_road (code, name) values (?, ?)", p);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Не удалось выполнить запрос.");
        // The details hold the quoted message tied to the constraint and the table name, but not
        // the constraint's own name.
        EXPECT_NE(e.GetDetails().find(L"\"Код дороги должен быть уникальным\""), std::wstring::npos)
            << WStringToUtf8(e.GetDetails());
        EXPECT_EQ(e.GetDetails().find(L"UNQ_ROAD_CODE"), std::wstring::npos);
        EXPECT_NE(e.GetDetails().find(L"ADM_ROAD"), std::wstring::npos);
    }
    // A check constraint as well.
    VIBParameters blank;
    blank.AddString(L" ").AddString(L"x");
    try {
        // A single blank as the code breaks a check constraint, whose message is reported the same
        // way.
        Exec(L"insert into adm_road (code, name) values (?, ?)", blank);
        FAIL();
    } catch (const VException& e) {
        EXPECT_NE(e.GetDetails().find(L"Код дороги не должен быть пустым символом или пробелом"), std::wstring::npos);
    }
}

TEST(ValueBuild, TypeSizesAndBuiltValues)
{
    // For text, the size comes from the data, 3 for abc, and fixed types ignore the data pointer.
    // A BLOB with the nullable bit set takes 8 bytes, the size of its identifier.
    EXPECT_EQ(GetSqlTypeSize(SQL_TEXT, "abc"), 3);
    EXPECT_EQ(GetSqlTypeSize(SQL_DOUBLE, nullptr), 8);
    EXPECT_EQ(GetSqlTypeSize(SQL_BLOB + 1, nullptr), 8);
    EXPECT_EQ(GetSqlTypeSize(SQL_TYPE_DATE, nullptr), 4);
    EXPECT_EQ(GetSqlTypeSize(SQL_SHORT, nullptr), 2);
    struct Refused {
        short type;
        const wchar_t* message;
        const wchar_t* details;
    };
    // The nullable bit is refused on SQL_TEXT here although SQL_BLOB accepts it; an unknown code
    // such as 999 is refused with empty details.
    const Refused refused[] = {
        {SQL_VARYING, L"Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT.", L""},
        {SQL_D_FLOAT, L"Тип данных не поддерживается.", L"SQL_D_FLOAT"},
        {SQL_ARRAY, L"Тип данных не поддерживается.", L"SQL_ARRAY"},
        {SQL_TEXT + 1, L"Тип данных не поддерживается.", L""},
        {999, L"Тип данных не поддерживается.", L""},
    };
    for (const auto& r : refused) {
        try {
            GetSqlTypeSize(r.type, "x");
            FAIL() << r.type;
        } catch (const VException& e) {
            EXPECT_EQ(e.GetDescription(), r.message);
            EXPECT_EQ(e.GetDetails(), r.details);
        }
    }

    const VIBValue text(SQL_TEXT, "abc  ", 0);
    // Trailing blanks of a text are trimmed on read.
    EXPECT_EQ(text.GetString(), L"abc");
    EXPECT_FALSE(text.IsNull());
    const std::tm when = MakeTm(2023, 12, 31, 23, 59, 58);
    // A timestamp built from std::tm reads back the same fields and prints as month/day/two-digit
    // year.
    const VIBValue stamp(SQL_TIMESTAMP, &when, 0);
    EXPECT_EQ(stamp.GetDateTime().tm_year, 123);
    EXPECT_EQ(stamp.GetDateTime().tm_sec, 58);
    EXPECT_EQ(stamp.GetString(), L"12/31/23 23:59:58");
    const double half = 0.5;
    EXPECT_EQ(VIBValue(SQL_DOUBLE, &half, 0).GetString(), L"0.5");
    // 0.5 prints as 0.5 and reads as the integer 0.
    EXPECT_EQ(VIBValue(SQL_DOUBLE, &half, 0).GetInteger(), 0);
}

TEST(Blob, Base64AndFiles)
{
    // An empty BLOB encodes to empty text; inputs of 1, 2 and 3 bytes end with two, one and no =
    // padding.
    EXPECT_EQ(VIBBlob().ToBase64(), "");
    EXPECT_EQ(VIBBlob("a", 1).ToBase64(), "YQ==");
    EXPECT_EQ(VIBBlob("ab", 2).ToBase64(), "YWI=");
    EXPECT_EQ(VIBBlob("abc", 3).ToBase64(), "YWJj");
    // These bytes produce + and /, the two non-alphanumeric characters of the standard Base64
    // alphabet.
    EXPECT_EQ(VIBBlob("\xFB\xFF", 2).ToBase64(), "+/8=");

    // The explicit length keeps the leading zero byte in the stream.
    std::istringstream in(std::string("\x00\x01\x02zz", 5));
    const VIBBlob fromStream(in);
    ASSERT_EQ(fromStream.GetSize(), 5u);
    const VIBBlob copy = fromStream;
    EXPECT_EQ(copy.GetData(), fromStream.GetData());  // copies share the bytes

    testing_support::TempDir dir;
    const std::wstring file = dir.wfile(L"blob.bin");
    fromStream.SaveToFile(file.c_str());
    EXPECT_EQ(testing_support::ReadBytes(dir.file("blob.bin")), std::string("\x00\x01\x02zz", 5));
    // A path through missing folders makes SaveToFile throw VException with that path as details.
    const std::wstring bad = dir.wfile(L"no/such/folder/blob.bin");
    try {
        fromStream.SaveToFile(bad.c_str());
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Не удалось записать BLOB в файл.");
        EXPECT_EQ(e.GetDetails(), bad);
    }
}

}  // namespace

}  // namespace values_test
