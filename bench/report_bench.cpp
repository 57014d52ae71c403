// Reports from templates on an embedded database: a template with a QUERY of
// 10 000 rows × 6 columns and three element children per row, a PARAMETER
// scope and a CHART of two graphs, built and saved as protected XML, and as
// HTML through the XSLT transformation of the built document applied to
// itself. Prints the builder's time per row beside the query's own time, the
// checksum's rate, the transformation's time and the peak memory.
//   build/bench/bench/report_bench [rows]
#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/reportoptions.h"
#include "dblib/dblib.h"
#include "reportlib/reportchecksum.h"
#include "reportlib/testing/reportdatabase.h"
#include "reportlib/xmldocument.h"
#include "reportlib/xmlreportbuilder.h"
#include "reportlib/xmltransform.h"
#include "resourceusage.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a duration to fractional milliseconds, the unit every timing below is kept and printed
// in.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Timed alone in main as well as run by the template's QUERY, so the builder's cost per row can be
// taken beyond the query's own; its six columns feed the %ID% to %MIME_TYPE% fields of the
// template.
const char* const kQuery = "select id, name, amount, stamp, note, mime_type from report_rows order by id";

// Each flag adds one part: query the QUERY block, chart the CHART of two graphs, protect the
// attribute "1" instead of "0". With all three false only the heading, the parameter and an empty
// table remain, the baseline that main subtracts from the other builds.
std::string MakeTemplate(bool query, bool chart, bool protect)
{
    std::string text =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "<report name=\"Ведомость\" service=\"\" protect=\"" +
        std::string(protect ? "1" : "0") +
        "\"/>\n<xsl:output method=\"html\" encoding=\"UTF-8\"/>\n"
        "<xsl:template match=\"/\"><html><head><style>%DEFAULT_CSS%</style></head><body>\n"
        "<h1>%REPORT_NAME% %YY%.%MM%.%DD%</h1>\n<table>\n<parameter name=\"P\" value=\"км\"/>\n";
    // Three table rows per result row, two fields each; %P% takes the value of the parameter
    // declared above.
    if (query)
        text += std::string("<QUERY sql=\"") + kQuery +
                "\">\n<tr class=\"a\"><td>%ID%</td><td>%NAME%</td></tr>\n"
                "<tr><td>%AMOUNT% %P%</td><td>%STAMP%</td></tr>\n"
                "<tr><td>%NOTE%</td><td>%MIME_TYPE%</td></tr>\n</QUERY>\n";
    text += "</table>\n";
    // The first graph takes every row; the second only ids divisible by 100, so 10 000 rows give
    // it 100 points.
    if (chart)
        text += "<CHART width=\"800\" height=\"600\" title=\"Суммы\" show_x_lines=\"1\" show_y_lines=\"1\">"
                "<graph sql=\"select id x, amount y from report_rows order by id\" type=\"LINE\" legend=\"сумма\"/>"
                "<graph sql=\"select id x, id * 0.5 y from report_rows where mod(id, 100) = 0 order by id\" "
                "type=\"STICK\" color=\"0xFF0000FF\"/><img src=\"%chart%\"/></CHART>\n";
    return text + "</body></html></xsl:template>\n</xsl:stylesheet>\n";
}

// Creates the file, detaches, then reconnects through VIBDatabase to fill the report tables with
// `rows` rows and add srv_db_info with its single row. Throws with the status text if the creation
// fails.
void CreateDatabase(VIBDatabase& db, const std::string& path, int rows)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    const std::string sql =
        "CREATE DATABASE '" + path + "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251";
    // Runs with no database attached (handle 0), as CREATE DATABASE allows; the handle then holds
    // the new attachment.
    isc_dsql_execute_immediate(status, &handle, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    if (status[0] == 1 && status[1])
        throw std::runtime_error("CREATE DATABASE: " + GetStatusText(status));
    isc_detach_database(status, &handle);
    db.Connect("", path.c_str(), "SYSDBA", "masterkey", true);
    testing_support::CreateReportTables(db, rows);
    VIBDataHandler none;
    VIBTransactionGuard guard(db);
    // The table's creation is committed in one transaction and its row inserted in another.
    db.ExecuteStatementW(guard.Get(), L"create table srv_db_info (db_id varchar(32))", none);
    guard.Commit();
    VIBTransactionGuard insert(db);
    db.ExecuteStatementW(insert.Get(), L"insert into srv_db_info values ('BENCH')", none);
    insert.Commit();
}

// The best of three runs of a build, in ms.
double TimeBuild(const std::wstring& templatePath, const std::filesystem::path& out,
                 std::shared_ptr<VIBDatabase> db, int mode, std::string* built = nullptr)
{
    // Starts huge so the first run always replaces it; the least disturbed of the three runs is
    // kept.
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        // A fresh builder and transaction each run; the template is loaded and the transaction
        // started before the clock, and the commit comes after it.
        VXMLReportBuilder builder(false);
        builder.LoadTemplate(templatePath);
        auto tr = std::make_shared<VIBTransaction>();
        db->StartTransaction(*tr);
        const auto start = Clock::now();
        // With `built` the report is only built into text and `mode` goes unused; otherwise it is
        // built and saved under `out` in that mode.
        if (built)
            *built = builder.BuildReport(out.wstring(), L"", db, tr, nullptr);
        else
            builder.BuildAndSave(out.wstring(), L"", db, tr, nullptr, mode);
        best = std::min(best, Ms(Clock::now() - start));
        db->CommitTransaction(*tr);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    VLog::Instance().SetLevel(VLOG_ERROR);
    VSingleton<VBuildReportOptions>::Instance().GetOption(L"CHART_IMAGE_FORMAT").SetValue(L"PNG");
    VSingleton<VBuildReportOptions>::SetInitialized();

    // Cleared first, since CREATE DATABASE fails on a file that already exists.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mv-report-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto db = std::make_shared<VIBDatabase>();
    CreateDatabase(*db, (folder / "bench.fdb").string(), rows);

    // Saves in binary mode, so no line endings are translated, and returns the path as the wide
    // string LoadTemplate takes.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).wstring();
    };
    // full and open differ only in protect; rows, chart and empty isolate the parts, so
    // differences between their times give each part's cost.
    const std::wstring full = write("full.xml", MakeTemplate(true, true, true));
    const std::wstring open = write("open.xml", MakeTemplate(true, true, false));
    const std::wstring rowsOnly = write("rows.xml", MakeTemplate(true, false, false));
    const std::wstring chartOnly = write("chart.xml", MakeTemplate(false, true, false));
    const std::wstring empty = write("empty.xml", MakeTemplate(false, false, false));

    // The query alone, as the builder runs it.
    double queryMs = 1e300;
    // The best of three runs, each in a transaction of its own, as for the builds.
    for (int run = 0; run < 3; ++run) {
        VIBTransactionGuard tr(*db);
        VIBDataHandlerParameter result;
        const auto start = Clock::now();
        db->ExecuteStatementW(tr.Get(), Utf8ToWString(kQuery), result);
        queryMs = std::min(queryMs, Ms(Clock::now() - start));
        tr.Commit();
    }

    std::string protectedText;
    std::string openText;
    const double emptyMs = TimeBuild(empty, folder, db, 0);
    const double rowsMs = TimeBuild(rowsOnly, folder, db, 0);
    const double chartMs = TimeBuild(chartOnly, folder, db, 0);
    // These two keep the built text: the protected one is checksummed below, the open one
    // transformed.
    const double protectedMs = TimeBuild(full, folder, db, 0, &protectedText);
    const double openMs = TimeBuild(open, folder, db, 0, &openText);
    const double xmlSaveMs = TimeBuild(full, folder, db, 0);

    // The HTML format has to be set and published before the build that saves in mode 1.
    VSingleton<VBuildReportOptions>::Instance().GetOption(L"REPORT_FILE_FORMAT").SetValue(L"HTML");
    VSingleton<VBuildReportOptions>::Publish();
    const double htmlSaveMs = TimeBuild(full, folder, db, 1);
    double transformMs = 1e300;
    std::size_t htmlBytes = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        // The built document is both input and stylesheet, since it keeps the template's
        // xsl:stylesheet root.
        htmlBytes = TransformXml(openText, openText).size();
        transformMs = std::min(transformMs, Ms(Clock::now() - start));
    }

    // The checksum of the built document, as the builder computes it before
    // serialising (the document parsed back from its text), the best of
    // three.
    double checksumMs = 1e300;
    {
        // Parsed once outside the loop, so only the checksum is timed.
        const VXmlDocPtr doc = ParseXmlText(protectedText);
        if (!doc)
            throw std::runtime_error("the built document does not parse");
        for (int run = 0; run < 3; ++run) {
            const auto start = Clock::now();
            (void)ComputeReportChecksum(doc.get());
            checksumMs = std::min(checksumMs, Ms(Clock::now() - start));
        }
    }

    // The builder's extra time per row in microseconds: with rowsMs 250, queryMs 40, emptyMs 10
    // and 10 000 rows, (250 - 40 - 10) * 1000 / 10 000 = 20 us.
    const double perRowUs = (rowsMs - queryMs - emptyMs) * 1000.0 / rows;
    // MB here means 1024 * 1024 bytes, for the size and the checksum rate alike.
    const double megabytes = static_cast<double>(protectedText.size()) / (1024.0 * 1024.0);
    std::printf("rows: %d, built document %.2f MB, HTML %.2f MB\n", rows, megabytes,
                static_cast<double>(htmlBytes) / (1024.0 * 1024.0));
    std::printf("query alone: %.1f ms; template without rows or chart: %.1f ms\n", queryMs, emptyMs);
    std::printf("builder per row beyond the query: %.2f us (target <= 20)\n", perRowUs);
    std::printf("chart of two graphs, 800 x 600 PNG: %.1f ms\n", chartMs - emptyMs);
    // The rate is megabytes over seconds: 5 MB checked in 25 ms gives 5 / 0.025 = 200 MB/s.
    std::printf("checksum: %.2f ms, %.0f MB/s of document (target >= 100); build protected %.1f ms, open %.1f ms\n",
                checksumMs, megabytes / (checksumMs / 1000.0), protectedMs, openMs);
    std::printf("transformation of the %d-row report: %.1f ms (target <= 1000)\n", rows, transformMs);
    std::printf("saved as protected XML: %.1f ms; as HTML: %.1f ms\n", xmlSaveMs, htmlSaveMs);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(PeakKilobytes()) / 1024.0);
    // Disconnects before the folder is removed, so the database file is no longer held open.
    db->Disconnect();
    std::filesystem::remove_all(folder);
    return 0;
}
