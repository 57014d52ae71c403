// Builds against the fixture database: query rows, field formats, previews,
// pictures, cancellation within rows and the parameters' offered values.
#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/recordingprogress.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/dblib.h"
#include "dblib/testing/fbtest.h"
#include "reportlib/testing/reportdatabase.h"
#include "reportlib/tests/templatefolder.h"
#include "reportlib/xmlreportbuilder.h"

namespace reportquery_test {

using templatefolder::Body;
using templatefolder::StartsWith;

// A system locale of the test's own: "," as the decimal point, and dates and
// times written as the marks of their conversions ("[x] [X]").
struct CommaPunct : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
};
struct CommaPunctNarrow : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};
struct MarkedTimePut : std::time_put<wchar_t> {
    iter_type do_put(iter_type out, std::ios_base&, wchar_t, const std::tm*, char format, char) const override
    {
        for (wchar_t c : std::wstring{L'[', static_cast<wchar_t>(format), L']'})
            *out++ = c;
        return out;
    }
};

std::locale SystemLocale()
{
    std::locale locale(std::locale::classic(), new CommaPunct);
    locale = std::locale(locale, new CommaPunctNarrow);
    return std::locale(locale, new MarkedTimePut);
}

// Answers a preview with the flags it was given; records what it was shown.
class FakePreview : public VPreview {
public:
    bool Preview(const std::wstring& title, const VIBDataHandlerParameter& result,
                 const std::wstring& previewText) override
    {
        titles.push_back(title);
        texts.push_back(previewText);
        rows = result.GetRowCount();
        return confirm;
    }
    std::vector<bool> GetSelection() override { return selection; }

    bool confirm = true;
    std::vector<bool> selection;
    std::vector<std::wstring> titles;
    std::vector<std::wstring> texts;
    uint64_t rows = 0;
};

// One database for the whole program: the project's schema, 25 report rows
// and an identifier; the tests only read it.
class ReportQuery : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new testing_support::TempDir;
        const std::string path = dir_->file("report.fdb");
        testing_support::CopyScriptDatabase({"create_base.sql", "create_base_data.sql"}, path);
        db_ = new std::shared_ptr<VIBDatabase>(std::make_shared<VIBDatabase>());
        (*db_)->Connect("", path.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
        testing_support::CreateReportTables(**db_, 25);
        VIBTransactionGuard tr(**db_);
        VIBDataHandler none;
        (*db_)->ExecuteStatementW(tr.Get(), L"insert into srv_db_info (db_id) values ('TESTDB42')", none);
        tr.Commit();
    }
    static void TearDownTestSuite()
    {
        if (db_ && *db_)
            (*db_)->Disconnect();
        delete db_;
        db_ = nullptr;
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(db_ && *db_ && (*db_)->IsConnected());
        transaction_ = std::make_shared<VIBTransaction>();
        (*db_)->StartTransaction(*transaction_);
    }
    void TearDown() override
    {
        if (transaction_ && transaction_->GetHandle())
            (*db_)->CommitTransaction(*transaction_);
    }

    std::string Build(VXMLReportBuilder& builder, VProgressInterface* progress = nullptr)
    {
        return builder.BuildReport(out_.wpath(), L"", *db_, transaction_, progress);
    }
    std::string BuildBody(const std::string& text, const std::locale& locale = std::locale::classic())
    {
        auto builder = folder_.Load(text, false, locale);
        return Body(Build(*builder));
    }

    static testing_support::TempDir* dir_;
    static std::shared_ptr<VIBDatabase>* db_;
    std::shared_ptr<VIBTransaction> transaction_;
    testing_support::ScopedOptions options_;
    templatefolder::TemplateFolder folder_;
    testing_support::TempDir out_;
};

testing_support::TempDir* ReportQuery::dir_ = nullptr;
std::shared_ptr<VIBDatabase>* ReportQuery::db_ = nullptr;

// Every element child of the query is copied for every row, row by row, and
// the copies go to the end of the query's parent, after the siblings that
// followed the query; a query without rows leaves nothing.
TEST_F(ReportQuery, RowsAfterSiblings)
{
    const std::string query = "<QUERY sql=\"select id, name from report_rows where id &lt;= %N% order by id\">"
                              "\n <r a=\"%ID%\"/>text<c>%name%</c></QUERY>";
    EXPECT_EQ(BuildBody("<t><report/><parameter name=\"N\" value=\"3\"/><h/>" + query + "<f/></t>"),
              "<t><report/><h/><f/><r a=\"1\"/><c>Строка 1</c><r a=\"2\"/><c>Строка 2</c>"
              "<r a=\"3\"/><c>Строка 3</c></t>");
    EXPECT_EQ(BuildBody("<t><report/><parameter name=\"N\" value=\"0\"/><h/>" + query + "<f/></t>"),
              "<t><report/><h/><f/></t>");
    // Parameters are processed before their siblings, a query before them
    // included.
    EXPECT_EQ(BuildBody("<t><report/><QUERY sql=\"select id from report_rows where id &lt;= %N% order by id\">"
                        "<r>%ID%</r></QUERY><parameter name=\"N\" value=\"2\"/></t>"),
              "<t><report/><r>1</r><r>2</r></t>");
    // A query at the top of the document has no element for its rows.
    const std::string top = folder_.Load("<QUERY sql=\"select id from report_rows where id &lt;= 2\"><report/>"
                                         "</QUERY>")->BuildReport(L"", L"", *db_, transaction_, nullptr);
    EXPECT_EQ(top.find("<report"), std::string::npos) << top;
    EXPECT_NE(top.find("<?db_id TESTDB42?>"), std::string::npos) << top;
    // A query inside a row sees the outer row's fields.
    EXPECT_EQ(BuildBody("<t><report/><query sql=\"select id from report_rows where id &lt;= 2 order by id\">"
                        "<g i=\"%ID%\"><Query sql=\"select name, note from report_rows where id = %ID%\">"
                        "<n>%NAME%|%note%</n></Query></g></query></t>"),
              "<t><report/><g i=\"1\"><n>Строка 1|n1</n></g><g i=\"2\"><n>Строка 2|</n></g></t>");
}

TEST_F(ReportQuery, DatabaseIdInProlog)
{
    const std::string built = folder_.Load("<t><report/></t>")->BuildReport(L"", L"", *db_, transaction_, nullptr);
    EXPECT_NE(built.find("<?db_id TESTDB42?>\n<t>"), std::string::npos) << built;
}

// Fields are written in the formatting locale (the user's dates, classic
// numbers, until the template's switches say otherwise) and, written with
// "%#", in the user's locale.
TEST_F(ReportQuery, FieldFormats)
{
    const std::string query = "<QUERY sql=\"select amount, stamp from report_rows where id = 1\">"
                              "<v>%amount% %stamp% %#amount% %#Stamp%</v></QUERY></t>";
    const struct {
        const char* parameters;
        const char* row;
    } cases[] = {
        {"", "<v>1.25 [x] [X] 1,25 [x] [X]</v>"},
        {"<parameter name=\"system_date_time_format\" value=\"нет\"/>", "<v>1.25 03/05/24 07:08:10 1,25 [x] [X]</v>"},
        {"<parameter name=\"SYSTEM_DATE_TIME_FORMAT\" value=\"Да\"/>", "<v>1.25 [x] [X] 1,25 [x] [X]</v>"},
        {"<parameter name=\"system_floating_point_format\" value=\"ДА\"/>", "<v>1,25 [x] [X] 1,25 [x] [X]</v>"},
        {"<parameter name=\"system_floating_point_format\" value=\"Нет\"/>", "<v>1.25 [x] [X] 1,25 [x] [X]</v>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildBody(std::string("<t><report/>") + c.parameters + query, SystemLocale()),
                  "<t><report/>" + std::string(c.row) + "</t>")
            << c.parameters;
}

// "%#" fields are replaced only in templates whose text holds "%#", a
// comment included; a named value can bring the placeholder in.
TEST_F(ReportQuery, SystemFormatFlag)
{
    const std::string query = "<QUERY sql=\"select amount from report_rows where id = 1\"><v>%X%</v></QUERY></t>";
    auto without = folder_.Load("<t><report/>" + query, false, SystemLocale());
    without->SetParameter(L"X", L"%#amount%");
    EXPECT_EQ(Body(Build(*without)), "<t><report/><v>%#amount%</v></t>");
    auto with = folder_.Load("<t><!-- %# --><report/>" + query, false, SystemLocale());
    with->SetParameter(L"X", L"%#amount%");
    EXPECT_EQ(Body(Build(*with)), "<t><report/><v>1,25</v></t>");
}

TEST_F(ReportQuery, Preview)
{
    const std::string query =
        "<QUERY sql=\"select id from report_rows where id &lt;= 5 order by id\" preview=\"ID=Номер\"%s>"
        "<r>%ID%</r></QUERY></t>";
    const auto make = [&](const std::string& extra) {
        std::string text = "<t><report/>" + query;
        text.replace(text.find("%s"), 2, extra);
        return folder_.Load(text);
    };
    auto preview = std::make_shared<FakePreview>();

    auto chosen = make("");
    preview->selection = {false, true, false, true, false};
    chosen->SetPreview(preview);
    EXPECT_EQ(Body(Build(*chosen)), "<t><report/><r>2</r><r>4</r></t>");
    EXPECT_EQ(preview->titles, std::vector<std::wstring>{L"Предварительный просмотр"});
    EXPECT_EQ(preview->texts, std::vector<std::wstring>{L"ID=Номер"});
    EXPECT_EQ(preview->rows, 5u);

    // An empty selection takes every row; a preview title of the template's.
    preview->selection.clear();
    auto titled = make(" preview_title=\"Выбор\"");
    titled->SetPreview(preview);
    EXPECT_EQ(Body(Build(*titled)), "<t><report/><r>1</r><r>2</r><r>3</r><r>4</r><r>5</r></t>");
    EXPECT_EQ(preview->titles.back(), L"Выбор");

    preview->confirm = false;
    auto cancelled = make("");
    cancelled->SetPreview(preview);
    try {
        Build(*cancelled);
        FAIL();
    } catch (const VUserException& e) {
        EXPECT_EQ(e.GetDescription(), L"Построение ведомости прервано пользователем");
    }

    // A selection shorter than the result leaves out the rows it does not
    // cover.
    preview->confirm = true;
    preview->selection = {false, true};
    auto shorter = make("");
    shorter->SetPreview(preview);
    EXPECT_EQ(Body(Build(*shorter)), "<t><report/><r>2</r></t>");

    // A result of one row is shown, one of none is not.
    preview->titles.clear();
    preview->selection.clear();
    for (const char* rows : {"1", "0"}) {
        auto builder = folder_.Load(std::string("<t><report/><QUERY sql=\"select id from report_rows where id &lt;= ") +
                                    rows + "\" preview=\"ID=Номер\"><r>%ID%</r></QUERY></t>");
        builder->SetPreview(preview);
        Build(*builder);
    }
    EXPECT_EQ(preview->titles.size(), 1u);

    // Previews switched off (by the query or a parameter) are not shown and
    // their selection does not apply.
    preview->titles.clear();
    preview->selection = {true};
    auto off = make(" do_preview=\"да\"");
    off->SetPreview(preview);
    EXPECT_EQ(Body(Build(*off)), "<t><report/><r>1</r><r>2</r><r>3</r><r>4</r><r>5</r></t>");
    auto byParameter = folder_.Load("<t><report/><parameter name=\"Preview\" value=\"Нет\"/><QUERY sql=\"select id "
                                    "from report_rows where id &lt;= 2 order by id\" preview=\"ID=Номер\"><r>%ID%</r>"
                                    "</QUERY></t>");
    byParameter->SetPreview(preview);
    EXPECT_EQ(Body(Build(*byParameter)), "<t><report/><r>1</r><r>2</r></t>");
    EXPECT_TRUE(preview->titles.empty());
}

TEST_F(ReportQuery, PicturesEmbedded)
{
    // "UElDLTE=" is "PIC-1" in Base64.
    EXPECT_EQ(BuildBody("<t><report/><QUERY sql=\"select id, picture, mime_type from report_rows where id = 1\">"
                        "<img src=\"%picture%\" t=\"%mime_type%\"/></QUERY></t>"),
              "<t><report/><img src=\"UElDLTE=\" t=\"image/png\"/></t>");
    // A NULL picture is no picture: an empty reference, nothing read.
    EXPECT_EQ(BuildBody("<t><report/><QUERY sql=\"select cast(null as blob sub_type 0) p from rdb$database\">"
                        "<img src=\"%p%\"/></QUERY></t>"),
              "<t><report/><img src=\"\"/></t>");
}

const std::string kChart = "<CHART width=\"120\" height=\"90\" title=\"График\">"
                           "<graph sql=\"select id x, amount y from report_rows where id &lt;= 5 order by id\" "
                           "type=\"LINE\"/><Graph/><img src=\"%chart%\"/></CHART>";

// Pictures written to files are counted through the build: blob0, blob1 ...
// in the folder blob of the output folder, named by the mime_type column
// ("blb" without one); a chart after them takes the next number, directly in
// the output folder.
TEST_F(ReportQuery, PictureFiles)
{
    const struct {
        const char* embed;
        const wchar_t* chartFormat;
        const char* chartFile;
    } cases[] = {{"Нет", L"PNG", "blob3.png"}, {"да", L"SVG", "blob3.svg"}};
    for (const auto& c : cases) {
        VSingleton<VBuildReportOptions>::Instance().GetOption(L"CHART_IMAGE_FORMAT").SetValue(c.chartFormat);
        testing_support::TempDir out;
        auto builder = folder_.Load(std::string("<t><report/><parameter name=\"EMBED_PICTURES\" value=\"") +
                                    c.embed +
                                    "\"/><QUERY sql=\"select id, picture, mime_type from report_rows where id "
                                    "&lt;= 2 order by id\"><img src=\"%picture%\"/></QUERY>"
                                    "<QUERY sql=\"select picture from report_rows where id = 3\">"
                                    "<img src=\"%picture%\"/></QUERY>" +
                                    kChart + "</t>");
        const std::string body = Body(builder->BuildReport(out.wpath(), L"", *db_, transaction_, nullptr));
        const std::string folder = std::filesystem::canonical(out.path()).string() + "/";
        EXPECT_EQ(body, "<t><report/><img src=\"file://" + folder + "blob/blob0.png\"/><img src=\"file://" +
                            folder + "blob/blob1.png\"/><img src=\"file://" + folder +
                            "blob/blob2.blb\"/><img src=\"file://" + folder + c.chartFile + "\"/></t>")
            << c.embed;
        EXPECT_EQ(testing_support::ReadBytes(out.file("blob/blob0.png")), "PIC-1");
        EXPECT_EQ(testing_support::ReadBytes(out.file("blob/blob1.png")), "PIC-2");
        EXPECT_EQ(testing_support::ReadBytes(out.file("blob/blob2.blb")), "PIC-3");
        const std::string chart = testing_support::ReadBytes(out.file(c.chartFile));
        EXPECT_EQ(chart.substr(0, 4), c.chartFormat == std::wstring(L"PNG") ? "\x89PNG" : "<?xm") << c.chartFile;
    }
}

// An embedded chart is a data URI of its picture type; the graph children
// go, the other children are copied after the chart's siblings with the
// reference in place of %chart%.
TEST_F(ReportQuery, EmbeddedChart)
{
    for (const wchar_t* format : {L"SVG", L"PNG"}) {
        VSingleton<VBuildReportOptions>::Instance().GetOption(L"CHART_IMAGE_FORMAT").SetValue(format);
        const std::string body =
            BuildBody("<t><report/><s>" + kChart.substr(0, kChart.size() - 8) + "<p>%CHART%</p>text</CHART><f/></s></t>");
        const std::string prefix =
            std::wstring(format) == L"SVG" ? "data:image/svg+xml;base64,PD94bWwg" : "data:image/png;base64,iVBORw0KGgo";
        const std::string head = "<t><report/><s><f/><img src=\"";
        ASSERT_EQ(body.compare(0, head.size() + prefix.size(), head + prefix), 0) << body.substr(0, 200);
        const std::size_t end = body.find('"', head.size());
        const std::string reference = body.substr(head.size(), end - head.size());
        EXPECT_TRUE(body.substr(end) == "\"/><p>" + reference + "</p>text</s></t>") << body.substr(end, 100);
    }
}

TEST_F(ReportQuery, ChartErrors)
{
    const auto error = [&](const std::string& chart) {
        auto builder = folder_.Load("<t><report/><s>" + chart + "</s></t>");
        try {
            Build(*builder);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("built");
    };
    for (const char* size : {"0", "-5", "40000", "x", ""}) {
        const std::string e = error(std::string("<CHART height=\"") + size + "\"><img src=\"%chart%\"/></CHART>");
        EXPECT_TRUE(StartsWith(e, std::string("Неверное значение атрибута height: ") + size)) << e;
    }
    const std::string type = error("<chart><GRAPH sql=\"select id x, id y from report_rows\" type=\"PIE\"/></chart>");
    EXPECT_TRUE(StartsWith(type, "Тип графика PIE не поддерживается")) << type;
}

// The user's cancel is asked for once every 10 rows; cancelling at row 10
// leaves no output file.
TEST_F(ReportQuery, CancelWithinRows)
{
    VSingleton<VBuildReportOptions>::SetInitialized();
    auto builder = folder_.Load("<t><report/><QUERY sql=\"select id from report_rows order by id\">"
                                "<r>%ID%</r></QUERY></t>");
    testing_support::RecordingProgress progress;
    progress.cancelAfter = 1000;
    Build(*builder, &progress);
    // t, report, the query, rows 0, 10 and 20, and the 25 copies.
    EXPECT_EQ(progress.cancelQuestions, 3 + 3 + 25);

    // Rows appended after a sibling of the query are processed once, by the
    // query: t, report, the query, row 0, the 3 copies, f.
    auto followed = folder_.Load("<t><report/><QUERY sql=\"select id from report_rows where id &lt;= 3\">"
                                 "<r>%ID%</r></QUERY><f/></t>");
    testing_support::RecordingProgress once;
    once.cancelAfter = 1000;
    Build(*followed, &once);
    EXPECT_EQ(once.cancelQuestions, 8);

    // The cancel is asked at rows 0 and 10, not 9 or 11: t, report, the
    // query, the checks, the copies.
    for (const auto& [rows, questions] : {std::pair{10, 3 + 1 + 10}, std::pair{11, 3 + 2 + 11}}) {
        auto counted = folder_.Load("<t><report/><QUERY sql=\"select id from report_rows where id &lt;= " +
                                    std::to_string(rows) + "\"><r>%ID%</r></QUERY></t>");
        testing_support::RecordingProgress asked;
        asked.cancelAfter = 1000;
        Build(*counted, &asked);
        EXPECT_EQ(asked.cancelQuestions, questions) << rows;
    }

    testing_support::RecordingProgress cancelling;
    cancelling.cancelAfter = 4;  // t, report, the query, row 0
    EXPECT_THROW(builder->BuildAndSave(out_.wpath(), L"", *db_, transaction_, &cancelling, 0), VUserException);
    EXPECT_EQ(cancelling.cancelQuestions, 5);
    EXPECT_FALSE(std::filesystem::exists(out_.file("report.xml")));
}

// A query needs both the database and the transaction.
TEST_F(ReportQuery, QueryNeedsTransaction)
{
    auto builder = folder_.Load("<t><report/><QUERY sql=\"select id from report_rows\"/></t>");
    try {
        builder->BuildReport(L"", L"", *db_, nullptr, nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(StartsWith(e.what(), "Null pointer ")) << e.what();
    }
}

TEST_F(ReportQuery, AvailQuery)
{
    auto builder = folder_.Load(
        "<r><report/><parameter name=\"A\" value=\"\" avail_query=\"select name from report_rows where id &lt;= 2 "
        "order by id\" avail_list=\"x\"/><parameter name=\"B\" value=\"\" avail_query=\"select id, name from "
        "report_rows\"/></r>");
    EXPECT_EQ(builder->GetParameterChoices(0, *db_), (std::vector<std::wstring>{L"Строка 1", L"Строка 2"}));
    try {
        builder->GetParameterChoices(1, *db_);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(StartsWith(e.what(), "Запрос должен возвращать одно значение ")) << e.what();
    }
    // Each call ran in a transaction of its own, committed or rolled back.
    EXPECT_EQ((*db_)->GetOpenTransactions().size(), 1u);
}

}  // namespace reportquery_test
