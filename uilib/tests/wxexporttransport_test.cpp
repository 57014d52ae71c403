/*
 * Tests the wx-based export transport against local fake HTTP and FTP servers: posting a body and
 * reading the answer, capping the answer's size, giving up on silent or broken servers, reporting
 * a refused connection, uploading bytes unchanged, working from another thread, and keeping the
 * password out of its error text. One toolkit initialisation and one socket set-up serve the whole
 * suite. ExportOverWx then runs the exporter over the same transport: the web service first, then
 * an FTP upload when the service refuses or stays silent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <wx/init.h>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep.h"
#include "reportlib/exportanswer.h"
#include "reportlib/limexporter.h"
#include "reportlib/testing/fakeftpserver.h"
#include "reportlib/testing/fakehttpserver.h"
#include "uilib/wxexporttransport.h"

namespace wxexporttransport_test {

namespace {

using testing_support::FakeFtpServer;
using testing_support::FakeHttpServer;
using testing_support::HttpScript;

// The timeout handed to the transport; every timing check allows four of these, so a slow machine
// passes but a transport that waits without bound does not.
constexpr int kTimeoutSeconds = 1;
const std::string kContentType = "text/xml;charset=utf-8";

class WxExportTransport : public ::testing::Test {
protected:
    // Runs once for the suite, and the initializer lives until TearDownTestSuite; the sockets are
    // set up here on the main thread, which WorksInAWorkerThread relies on.
    static void SetUpTestSuite()
    {
        initializer_ = new wxInitializer;
        ASSERT_TRUE(initializer_->IsOk());
        ASSERT_TRUE(VWxExportTransport::InitializeSockets());
    }
    static void TearDownTestSuite()
    {
        delete initializer_;
        initializer_ = nullptr;
    }

    // A POST to the loopback address on the given fake server's port, with the fixed path and
    // content type the checks below compare against.
    VHttpPost Post(uint16_t port, std::string body) const
    {
        return VHttpPost{"127.0.0.1", port, "/ekasui/incident", kContentType, std::move(body)};
    }

    // Each test gets its own transport; ExportOverWx builds its exporter over this one, so the
    // base member must exist first.
    VWxExportTransport transport_{kTimeoutSeconds};

private:
    static wxInitializer* initializer_;
};

wxInitializer* WxExportTransport::initializer_ = nullptr;

TEST_F(WxExportTransport, PostsTheBodyAndReturnsTheAnswer)
{
    FakeHttpServer http;
    http.SetScript(HttpScript::Answer, "<r><code>0</code></r>");
    const std::string body = "<?xml version=\"1.0\"?>\n<incident way=\"Путь 1\"/>";

    const VHttpResult result = transport_.Post(Post(http.Port(), body));

    EXPECT_EQ(result.outcome, VHttpOutcome::Answered);
    EXPECT_EQ(result.answer, "<r><code>0</code></r>");
    const auto requests = http.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/ekasui/incident");
    EXPECT_EQ(requests[0].headers.at("content-type"), kContentType);
    EXPECT_EQ(requests[0].body, body);
}

// The server never stops sending, so the answer is cut at kMaxExportAnswer + 1 bytes, one over the
// limit, which lets a caller see the limit was passed; the outcome is still Answered.
TEST_F(WxExportTransport, AnAnswerIsReadToOneByteOverTheLimit)
{
    FakeHttpServer http;
    http.SetScript(HttpScript::EndlessBody);
    const VHttpResult result = transport_.Post(Post(http.Port(), "x"));
    EXPECT_EQ(result.outcome, VHttpOutcome::Answered);
    EXPECT_EQ(result.answer.size(), kMaxExportAnswer + 1);
}

TEST_F(WxExportTransport, ASilentOrBrokenServerGivesNoAnswerWithinTheTimeout)
{
    // Silence never answers and CloseMidway drops the connection part way; both must end as
    // NoAnswer in under four timeouts rather than hang.
    for (const HttpScript script : {HttpScript::Silence, HttpScript::CloseMidway}) {
        SCOPED_TRACE(static_cast<int>(script));
        FakeHttpServer http;
        http.SetScript(script, "<r><code>0</code></r>");
        const auto start = std::chrono::steady_clock::now();
        const VHttpResult result = transport_.Post(Post(http.Port(), "x"));
        const auto spent = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.outcome, VHttpOutcome::NoAnswer);
        EXPECT_LT(spent, std::chrono::seconds(4 * kTimeoutSeconds));
    }
}

TEST_F(WxExportTransport, NoServerIsAFailedConnection)
{
    // The port comes from a server destroyed at the end of the block, so nothing listens there by
    // the time of the post.
    uint16_t closedPort = 0;
    {
        FakeHttpServer gone;
        closedPort = gone.Port();
    }
    EXPECT_EQ(transport_.Post(Post(closedPort, "x")).outcome, VHttpOutcome::ConnectFailed);
}

TEST_F(WxExportTransport, UploadsTheFileIntoTheFolder)
{
    FakeFtpServer ftp;
    ftp.SetPassword("s3cr#t");
    // More than one socket buffer, with bytes a text mode would change.
    const std::string content = "<?xml version=\"1.0\"?>\n<incident/>\r\n\x01\xff" + std::string(300000, 'z');
    // Host, port, user, password, folder, file name and bytes, in that order; the content's CR LF
    // and high bytes must arrive unchanged.
    const VFtpUpload upload{"127.0.0.1", ftp.Port(), "car", "s3cr#t", "/in", "1-2 3KM 4M.xml", content};

    EXPECT_EQ(transport_.Upload(upload), VFtpOutcome::Uploaded) << transport_.LastError();

    EXPECT_EQ(ftp.User(), "car");
    const auto uploads = ftp.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].folder, "/in");
    EXPECT_EQ(uploads[0].fileName, "1-2 3KM 4M.xml");
    EXPECT_EQ(uploads[0].bytes, content);
    EXPECT_EQ(transport_.LastError(), "");
}

// The dialog runs its transfers in a worker thread, with the sockets
// initialized on the main one.
TEST_F(WxExportTransport, WorksInAWorkerThread)
{
    FakeHttpServer http;
    FakeFtpServer ftp;
    VHttpResult posted;
    VFtpOutcome uploaded = VFtpOutcome::ConnectFailed;
    // Both transfers run on a thread that did not initialise the sockets; the results are written
    // by reference and read only after join.
    std::thread worker([&] {
        posted = transport_.Post(Post(http.Port(), "x"));
        uploaded = transport_.Upload(VFtpUpload{"127.0.0.1", ftp.Port(), "car", "secret", "/in", "a.xml", "x"});
    });
    worker.join();
    EXPECT_EQ(posted.outcome, VHttpOutcome::Answered);
    EXPECT_EQ(uploaded, VFtpOutcome::Uploaded);
}

// Each step that fails says how far the upload came; the password is in no
// text the transport gives, even when the server echoes it.
TEST_F(WxExportTransport, AFailedUploadSaysHowFarItCameWithoutThePassword)
{
    struct Case {
        const char* name;
        std::string password;
        std::string folder;
        std::string fileName;
        // A silent server accepts the connection but never replies, so only the timeout ends the
        // upload.
        bool silent;
        VFtpOutcome outcome;
    };
    const Case cases[] = {
        {"wrong password", "wrong-pass", "/in", "a.xml", false, VFtpOutcome::ConnectFailed},
        {"no folder", "secret", "/missing-secret", "a.xml", false, VFtpOutcome::NoFolder},
        {"silent server", "secret", "/in", "a.xml", true, VFtpOutcome::ConnectFailed},
        // A line break would end the STOR command and start another.
        {"line break in the name", "secret", "/in", "a.xml\r\nDELE b.xml", false, VFtpOutcome::ConnectFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFtpServer ftp;
        ftp.SetSilent(c.silent);
        const VFtpUpload upload{"127.0.0.1", ftp.Port(), "car", c.password, c.folder, c.fileName, "x"};
        const auto start = std::chrono::steady_clock::now();
        // Whatever the step, the outcome comes in under four timeouts, the error names the
        // server's address, contains no password text and nothing is stored; in the no-folder case
        // the folder itself contains the password text, so the error may not quote that folder
        // verbatim either.
        EXPECT_EQ(transport_.Upload(upload), c.outcome);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4 * kTimeoutSeconds));
        EXPECT_NE(transport_.LastError().find(ftp.Address()), std::string::npos) << transport_.LastError();
        EXPECT_EQ(transport_.LastError().find(c.password), std::string::npos) << transport_.LastError();
        EXPECT_TRUE(ftp.Uploads().empty());
    }
}

// The export's decisions over this transport, as the dialog will run them.
class ExportOverWx : public WxExportTransport {
protected:
    // Points the export options at the two fake servers (the web address with path /incident, FTP
    // folder "in", user and password), makes the fake FTP server accept that password, and adds
    // one incident at index 0; exporter_ is declared last, so the servers and folder it uses
    // already exist.
    ExportOverWx() : exporter_(transport_)
    {
        testing_support::SetDetectOption(L"VPS_VENDOR", L"ВЕЛБРА");
        SetOption(L"MIRVAL_HTTP_ADDRESS", L"127.0.0.1:" + std::to_wstring(http_.Port()) + L"/incident");
        SetOption(L"HTTP_SERVER", L"ЕК АСУИ");
        SetOption(L"MIRVAL_FTP_ADDRESS", Utf8ToWString(ftp_.Address()));
        SetOption(L"MIRVAL_FTP_DIRECTORY", L"in");
        SetOption(L"MIRVAL_FTP_USER", L"car");
        SetOption(L"MIRVAL_FTP_PASSWORD", Utf8ToWString(kPassword));
        ftp_.SetPassword(kPassword);
        exporter_.SetFolder(dir_.wpath());
        VOverstepData d;
        d.wayCoord = VWayCoord(101, 250.0f);
        d.type = 1;
        d.degree = 4;
        d.value = 31;
        d.norm = 26;
        d.length = 12;
        exporter_.AddIncident(VEkasuiIncident(VEkasuiWay{L"Север", L"", L"1", L"17", L"", L"900"},
                                              std::make_shared<VBasicOverstep>(d), testing_support::MakeTime(2026, 3, 4),
                                              {0.5, 1.0, 0, 1, 1}, 1, 0, 1,
                                              testing_support::MakeTime(2026, 3, 5, 14, 7, 9, 12)));
    }

    // Writes one export option and marks the options singleton initialized, so the exporter reads
    // the values set here.
    static void SetOption(const std::wstring& name, const std::wstring& value)
    {
        VSingleton<VExportOptions>::Instance().GetOption(name).SetValue(value);
        VSingleton<VExportOptions>::SetInitialized();
    }

    // Mixes ASCII and Cyrillic; the option holds it as a wide string while the FTP server compares
    // UTF-8 bytes, so the login checks the conversion too.
    const std::string kPassword = "s3cr3t-Пароль";
    testing_support::ScopedOptions options_;
    testing_support::TempDir dir_;
    FakeHttpServer http_;
    FakeFtpServer ftp_;
    VLimExporter exporter_;
};

// With the server's default answer the incident is marked EXPORT_WEB, the posted body is its XML
// in UTF-8, and FTP is never contacted.
TEST_F(ExportOverWx, AcceptedByTheWebService)
{
    exporter_.ExportSelected({0});
    EXPECT_EQ(exporter_.GetIncident(0).GetStatus(), EXPORT_WEB);
    const auto requests = http_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/incident");
    EXPECT_EQ(requests[0].headers.at("content-type"), kContentType);
    EXPECT_EQ(requests[0].body, WStringToUtf8(exporter_.GetIncident(0).ToXml()));
    EXPECT_EQ(ftp_.Connections(), 0);
}

TEST_F(ExportOverWx, RefusedByTheWebServiceThenUploaded)
{
    // A nonzero code is taken as a refusal: the exporter then uploads the very bytes it posted,
    // into "/in" built from the option "in", under the incident's file name.
    http_.SetScript(HttpScript::Answer, "<r><code>5</code><description>нет пути</description></r>");
    exporter_.ExportSelected({0});
    EXPECT_EQ(exporter_.GetIncident(0).GetStatus(), EXPORT_FTP);
    EXPECT_EQ(ftp_.User(), "car");
    EXPECT_EQ(ftp_.Password(), kPassword);
    const auto uploads = ftp_.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].folder, "/in");
    EXPECT_EQ(uploads[0].fileName, WStringToUtf8(exporter_.GetIncident(0).GetFileName()));
    ASSERT_EQ(http_.Requests().size(), 1u);
    EXPECT_EQ(uploads[0].bytes, http_.Requests()[0].body);
}

TEST_F(ExportOverWx, ASilentWebServiceEndsWithinTheTimeoutAndFtpFollows)
{
    // The silent web service must be abandoned within the timeout, after which the upload still
    // runs and the status becomes EXPORT_FTP.
    http_.SetScript(HttpScript::Silence);
    const auto start = std::chrono::steady_clock::now();
    exporter_.ExportSelected({0});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4 * kTimeoutSeconds));
    EXPECT_EQ(exporter_.GetIncident(0).GetStatus(), EXPORT_FTP);
    EXPECT_EQ(ftp_.Uploads().size(), 1u);
}

}  // namespace

}  // namespace wxexporttransport_test
