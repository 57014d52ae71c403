/*
 * Tests the incident exporter against loopback HTTP and FTP servers: each selected incident is
 * first posted as XML to a web service, and when that stage fails or the service refuses the
 * incident, it is uploaded as a file over FTP. The fixture fills the export options singleton with
 * both servers' addresses and the FTP credentials, adds three incidents and points the export log
 * at a temporary folder. Run collects the status callbacks that ExportSelected reports. Tests
 * check each incident's final status, what each fake server received, the captured log and the
 * export log file, and that the password never reaches either log.
 */
#include "reportlib/limexporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep.h"
#include "reportlib/exportanswer.h"
#include "reportlib/testing/fakeftpserver.h"
#include "reportlib/testing/fakehttpserver.h"
#include "reportlib/testing/sockettransport.h"

namespace limexporter_test {

using testing_support::FakeFtpServer;
using testing_support::FakeHttpServer;
using testing_support::HttpScript;
using testing_support::LogCapture;

// Password with non-ASCII characters, so the tests can check that it reaches the FTP server intact
// through the UTF-8 conversion and that it is masked in every log.
const std::string kPassword = "s3cr3t-Пароль";

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, because
// the stream then delivers no characters.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every incident shares the same way and overstep values; only the first way-coordinate component
// (100 + number), the number argument and the last timestamp's seconds (9 + number) differ, so
// incidents 0, 1 and 2 give distinct documents and file names.
VEkasuiIncident MakeIncident(int number)
{
    VOverstepData d;
    d.wayCoord = VWayCoord(100 + number, 250.0f);
    d.type = 1;
    d.degree = 4;
    d.value = 31;
    d.norm = 26;
    d.length = 12;
    return VEkasuiIncident(VEkasuiWay{L"Север", L"", L"1", L"17", L"", L"900"}, std::make_shared<VBasicOverstep>(d),
                           testing_support::MakeTime(2026, 3, 4), {0.5, 1.0, 0, 1, 1}, number, 0, 1,
                           testing_support::MakeTime(2026, 3, 5, 14, 7, 9 + number, 12));
}

// The export options and decoding modes of one test, the loopback servers
// and an exporter over the socket transport with short time-outs.
class Export : public ::testing::Test {
protected:
    // Members are built in declaration order, so the scoped options, the temporary folder and both
    // servers exist before the transport and the exporter that uses it; the body can then read the
    // servers' ports into the options.
    Export() : transport_(300), exporter_(transport_)
    {
        testing_support::SetDetectOption(L"VPS_VENDOR", L"ВЕЛБРА");
        SetOption(L"MIRVAL_HTTP_ADDRESS", L"127.0.0.1:" + std::to_wstring(http_.Port()) + L"/incident");
        SetOption(L"HTTP_SERVER", L"ЕК АСУИ");
        SetOption(L"MIRVAL_FTP_ADDRESS", Utf8ToWString(ftp_.Address()));
        SetOption(L"MIRVAL_FTP_DIRECTORY", L"in");
        SetOption(L"MIRVAL_FTP_USER", L"car");
        // The same password goes to the option and to the fake server, so the login succeeds
        // unless a test changes one side.
        SetOption(L"MIRVAL_FTP_PASSWORD", Utf8ToWString(kPassword));
        ftp_.SetPassword(kPassword);
        exporter_.SetFolder(dir_.wpath());
        // Rows 0, 1 and 2 passed to Run index these incidents; a row past the end, such as 7, is
        // ignored.
        for (int i = 0; i < 3; ++i)
            exporter_.AddIncident(MakeIncident(i));
    }

    static void SetOption(const std::wstring& name, const std::wstring& value)
    {
        // The option is changed in the process-wide singleton, so it stays set for later code in
        // the same test until another SetOption call replaces it.
        VSingleton<VExportOptions>::Instance().GetOption(name).SetValue(value);
        VSingleton<VExportOptions>::SetInitialized();
    }

    // Returns every (row, status) pair in callback order; the tests expect each exported row to
    // report a running status before its final one.
    std::vector<std::pair<std::size_t, int32_t>> Run(std::vector<std::size_t> rows)
    {
        std::vector<std::pair<std::size_t, int32_t>> seen;
        exporter_.ExportSelected(std::move(rows), [&](std::size_t row, int32_t status) { seen.push_back({row, status}); });
        return seen;
    }

    std::string ExportLog() const { return ReadFile(dir_.file("export.log")); }

    testing_support::ScopedOptions options_;
    testing_support::TempDir dir_;
    FakeHttpServer http_;
    FakeFtpServer ftp_;
    testing_support::SocketTransport transport_;
    VLimExporter exporter_;
};

// The server's default script accepts the document, so the status is EXPORT_WEB and the FTP server
// never sees a connection.
TEST_F(Export, AcceptedByTheWebServiceNeverTouchesFtp)
{
    LogCapture log;
    Run({0});
    EXPECT_EQ(exporter_.GetIncident(0).GetStatus(), EXPORT_WEB);
    const auto requests = http_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/incident");
    EXPECT_EQ(requests[0].headers.at("content-type"), "text/xml;charset=utf-8");
    // The document of the day the test runs.
    const std::string body = WStringToUtf8(exporter_.GetIncident(0).ToXml());
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(ftp_.Connections(), 0);
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Отступление экспортировано через web-службу"));
}

TEST_F(Export, RefusedByTheWebServiceGoesToFtp)
{
    // A well-formed answer with a non-zero code and a description counts as a refusal, and the
    // description appears in the logged message.
    http_.SetScript(HttpScript::Answer, "<r><code>5</code><description>нет пути</description></r>");
    LogCapture log;
    Run({1});
    EXPECT_EQ(exporter_.GetIncident(1).GetStatus(), EXPORT_FTP);
    EXPECT_TRUE(log.Has(L"Отступление не экспортировано через web-службу: код 5 (нет пути)"));
    const auto uploads = ftp_.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The directory option "in" is reached on the server as "/in".
    EXPECT_EQ(uploads[0].folder, "/in");
    EXPECT_EQ(uploads[0].fileName, WStringToUtf8(exporter_.GetIncident(1).GetFileName()));
    ASSERT_EQ(http_.Requests().size(), 1u);
    // The uploaded file holds exactly the bytes that were posted to the web service.
    EXPECT_EQ(uploads[0].bytes, http_.Requests()[0].body);
    EXPECT_EQ(ftp_.User(), "car");
    EXPECT_EQ(ftp_.Password(), kPassword);
    for (const wchar_t* text : {L"Установлено соединение с ftp-сервером 127.0.0.1", L"Файл успешно загружен",
                                L"Отступление загружено на ftp-сервер"})
        EXPECT_TRUE(log.Contains(VLOG_INFO, text)) << text;
}

// The web stage's failures, each followed by the FTP stage, which uploads.
TEST_F(Export, WebFailuresFallBackToFtp)
{
    struct Case {
        const char* name;
        HttpScript script;
        std::string body;
        std::wstring address;  // empty: the fixture's
        std::wstring message;
    };
    // The fixture server's address without the path, used both to rebuild the default option value
    // and to build the expected messages.
    const std::wstring local = L"127.0.0.1:" + std::to_wstring(http_.Port());
    const Case cases[] = {
        {"silent", HttpScript::Silence, "", L"", L"Не удалось получить ответ web-службы: http://" + local + L"/incident"},
        {"cut", HttpScript::CloseMidway, "", L"",
         L"Не удалось получить ответ web-службы (некорректный ответ): ЕК АСУИ"},
        {"endless", HttpScript::EndlessBody, "", L"",
         L"Не удалось получить ответ web-службы (некорректный ответ): ЕК АСУИ"},
        {"not a number", HttpScript::Answer, "<r><code>0x</code></r>", L"",
         L"Отступление не экспортировано через web-службу: код 0x (Не удалось получить корректный ответ web-службы)"},
        {"no root", HttpScript::Answer, "<?xml version=\"1.0\"?>", L"",
         L"Не удалось получить ответ web-службы (некорректный ответ): ЕК АСУИ"},
        {"no server", HttpScript::Answer, "", L"127.0.0.1:1", L"Не удалось соединиться с web-службой: http://127.0.0.1:1"},
        {"https", HttpScript::Answer, "", L"https://" + local, L"Не удалось соединиться с web-службой: https://" + local},
        {"no address", HttpScript::Answer, "", L"-", L"Загрузка на веб-службу не возможна - не указан адрес"},
    };
    for (const Case& c : cases) {
        http_.SetScript(c.script, c.body);
        // An empty case address keeps the fixture's value, "-" clears the option, and any other
        // text replaces it.
        SetOption(L"MIRVAL_HTTP_ADDRESS",
                  c.address.empty() ? local + L"/incident" : c.address == L"-" ? std::wstring() : c.address);
        // Uploads and connections accumulate over the cases, so each case compares against the
        // counts taken just before its own run.
        const std::size_t before = ftp_.Uploads().size();
        const int connections = http_.Connections();
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        Run({2});
        // A silent or endless server must be cut off by the transport's time-outs within three
        // seconds instead of blocking the export.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.name;
        EXPECT_TRUE(log.Contains(VLOG_ERROR, c.message)) << c.name;
        EXPECT_EQ(exporter_.GetIncident(2).GetStatus(), EXPORT_FTP) << c.name;
        EXPECT_EQ(ftp_.Uploads().size(), before + 1) << c.name;
        // With no address or an https address, the exporter must fail before it opens any
        // connection to the fake server.
        if (c.address == L"-" || c.address.find(L"https") == 0) {
            EXPECT_EQ(http_.Connections(), connections) << c.name;
        }
    }
}

TEST_F(Export, FtpFailures)
{
    // Every web answer in this test is a refusal, so each run reaches the FTP stage.
    http_.SetScript(HttpScript::Answer, "<r><code>1</code></r>");
    {
        // With a wrong password, incident 0 fails the login. Incident 1 then skips both stages, as
        // the export log records, but still logs an FTP upload error. That gives two errors
        // against one connection.
        ftp_.SetPassword("other");
        LogCapture log;
        Run({0, 1});
        EXPECT_EQ(exporter_.GetIncident(0).GetStatus(), EXPORT_FAILED);
        EXPECT_EQ(exporter_.GetIncident(1).GetStatus(), EXPORT_FAILED);
        EXPECT_TRUE(log.Has(L"Не удалось соединиться с ftp-сервером 127.0.0.1"));
        EXPECT_EQ(log.Count(VLOG_ERROR, L"Не удалось загрузить отступление на ftp-сервер"), 2u);
        EXPECT_EQ(ftp_.Connections(), 1);  // the second incident skips the stage
        EXPECT_NE(ExportLog().find("Загрузка отступления на ftp-сервер пропущена по результатам предыдущих операций"),
                  std::string::npos);
        EXPECT_NE(ExportLog().find("Загрузка отступления на web-службу пропущена по результатам предыдущих операций"),
                  std::string::npos);
    }
    {
        ftp_.SetPassword(kPassword);
        // The server now offers only its root folder, so the login succeeds but the target folder
        // is not found and nothing is uploaded.
        ftp_.SetFolders({"/"});
        LogCapture log;
        Run({0});
        EXPECT_EQ(exporter_.GetIncident(0).GetStatus(), EXPORT_FAILED);
        EXPECT_TRUE(log.Has(L"Не найден каталог на сервере"));
        EXPECT_TRUE(ftp_.Uploads().empty());
    }
    {
        // A server that never answers fails at the connection step and logs the same message as a
        // refused login.
        ftp_.SetSilent(true);
        LogCapture log;
        Run({0});
        EXPECT_EQ(exporter_.GetIncident(0).GetStatus(), EXPORT_FAILED);
        EXPECT_TRUE(log.Has(L"Не удалось соединиться с ftp-сервером 127.0.0.1"));
    }
}

// A missing FTP setting with a failing web service disables the upload;
// the rest of the command skips both stages and fails.
TEST_F(Export, MissingFtpSettings)
{
    // The web service refuses every incident, so only the FTP settings decide the outcome.
    http_.SetScript(HttpScript::Answer, "<r><code>3</code></r>");
    const std::pair<const wchar_t*, const wchar_t*> settings[] = {
        {L"MIRVAL_FTP_ADDRESS", L"Загрузка на ftp-сервер не возможна - не указан адрес"},
        {L"MIRVAL_FTP_DIRECTORY", L"Загрузка на ftp-сервер не возможна - не указана папка назначения"},
        {L"MIRVAL_FTP_USER", L"Загрузка на ftp-сервер не возможна - не указано имя пользователя"},
        {L"MIRVAL_FTP_PASSWORD", L"Загрузка на ftp-сервер не возможна - не указан пароль"},
    };
    for (const auto& [name, message] : settings) {
        // Keeps the current value so it can be restored after the case, which means each case
        // lacks exactly one setting.
        const std::wstring kept = VSingleton<VExportOptions>::Instance().GetOption(name).GetValue();
        SetOption(name, L"");
        const int webConnections = http_.Connections();
        LogCapture log;
        // Rows 2, 0, 0: the expected callbacks show row 0 first and only once, then row 2, so the
        // selection is sorted and duplicates are dropped. Row 0 contacts the web service once and
        // is then disabled; row 2 skips both stages and fails.
        const auto seen = Run({2, 0, 0});
        EXPECT_EQ(exporter_.GetIncident(0).GetStatus(), EXPORT_DISABLED) << name;
        EXPECT_EQ(exporter_.GetIncident(2).GetStatus(), EXPORT_FAILED) << name;
        EXPECT_TRUE(log.Contains(VLOG_ERROR, message)) << name;
        EXPECT_EQ(http_.Connections(), webConnections + 1) << name;
        const std::vector<std::pair<std::size_t, int32_t>> expected = {
            {0, EXPORT_RUNNING}, {0, EXPORT_DISABLED}, {2, EXPORT_RUNNING}, {2, EXPORT_FAILED}};
        EXPECT_EQ(seen, expected) << name;
        SetOption(name, kept);
    }
    // A missing setting stops the FTP stage before it connects, in every case.
    EXPECT_EQ(ftp_.Connections(), 0);
}

TEST_F(Export, NoRowNothingDone)
{
    // An empty selection reports nothing; the row 7 run afterwards contacts no server and writes
    // nothing to the export log.
    const auto seen = Run({});
    EXPECT_TRUE(seen.empty());
    Run({7});
    EXPECT_EQ(http_.Connections(), 0);
    EXPECT_EQ(ExportLog(), "");
}

TEST_F(Export, LogsKeepThePasswordOut)
{
    // Every incident is refused by the web service, so all three are uploaded and the FTP login
    // appears in the logs three times.
    http_.SetScript(HttpScript::Answer, "<r><code>2</code></r>");
    LogCapture log;
    Run({0, 1, 2});
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(exporter_.GetIncident(i).GetStatus(), EXPORT_FTP);
    const std::string text = ExportLog();
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    for (const std::wstring& line : log.Texts())
        EXPECT_EQ(line.find(Utf8ToWString(kPassword)), std::wstring::npos) << WStringToUtf8(line);
    // The FTP login line in the export log shows six asterisks in place of the password.
    EXPECT_NE(text.find("Загрузка отступления на ftp-сервер 127.0.0.1: имя пользователя car; пароль ******; папка in"),
              std::string::npos);
    // One block per incident, each closed by 58 hyphens at debug level.
    std::size_t blocks = 0;
    // Counts the 58-hyphen separators, each preceded by the 12-character debug level tag. The
    // search resumes past each match, and the 59-hyphen check rules out longer or adjacent runs.
    for (std::size_t at = text.find(std::string(58, '-')); at != std::string::npos;
         at = text.find(std::string(58, '-'), at + 58)) {
        ++blocks;
        EXPECT_EQ(text.compare(at - 12, 12, "  4|debug]  "), 0);
    }
    EXPECT_EQ(blocks, 3u);
    EXPECT_EQ(text.find(std::string(59, '-')), std::string::npos);
}

// An empty folder falls back to the application's log folder, and a folder given with a trailing
// slash does not produce a doubled separator.
TEST_F(Export, ExportLogWithoutAFolderGoesToTheLogFolder)
{
    exporter_.SetFolder(L"");
    EXPECT_EQ(exporter_.GetExportLogPath(), VAppFolders::Instance().GetLogFolder().GetPath() + L"/export.log");
    exporter_.SetFolder(L"/tmp/x/");
    EXPECT_EQ(exporter_.GetExportLogPath(), L"/tmp/x/export.log");
}

}  // namespace limexporter_test
