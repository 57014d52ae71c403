/*
 * Runs the lim exporter and the loopback test servers under concurrent use so that races between
 * threads can surface. The first test runs ExportSelected on a worker thread, as the dialog does,
 * and its status callback feeds a StatusQueue. The test's thread drains that queue and reads both
 * fake servers' records while the worker is still sending. The second test creates and destroys
 * fake HTTP and FTP servers in rounds while four client threads keep posting and uploading to
 * whatever ports were published last.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep.h"
#include "reportlib/limexporter.h"
#include "reportlib/testing/fakeftpserver.h"
#include "reportlib/testing/fakehttpserver.h"
#include "reportlib/testing/sockettransport.h"

namespace limexporter_tsan_test {

using testing_support::FakeFtpServer;
using testing_support::FakeHttpServer;
using testing_support::HttpScript;

const std::string kPassword = "s3cr3t";
constexpr std::size_t kIncidents = 4;

// Incidents differ only in their number: it sets the way coordinate to 100 + number, the seconds
// of the second timestamp to 9 + number, and is passed through as an argument. For example, number
// 2 gives coordinate 102 and 11 seconds.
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

// Each call sets one option on the process-wide VExportOptions instance and then marks that
// instance initialized.
void SetOption(const std::wstring& name, const std::wstring& value)
{
    VSingleton<VExportOptions>::Instance().GetOption(name).SetValue(value);
    VSingleton<VExportOptions>::SetInitialized();
}

// The statuses as the dialog's CallAfter hands them to the window thread.
class StatusQueue {
public:
    // The condition variable is notified after the lock is released, so the woken Pop does not
    // block again on the mutex.
    void Push(std::size_t row, int32_t status)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.emplace_back(row, status);
        }
        ready_.notify_one();
    }
    // The next status, or false after a bounded wait.
    bool Pop(std::pair<std::size_t, int32_t>& item)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The ten-second bound means a worker that stops reporting makes Pop return false. The
        // drain loop then ends and the size assertion fails instead of the test hanging.
        if (!ready_.wait_for(lock, std::chrono::seconds(10), [this] { return !items_.empty(); }))
            return false;
        item = items_.front();
        items_.pop_front();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::pair<std::size_t, int32_t>> items_;
};

// An export command on a worker thread, as the dialog runs it, while the
// test's thread takes the statuses as they come, for the web service
// accepting and then refusing so that every incident goes to FTP.
TEST(LimExporterThreads, ExportOnAWorkerDeliversStatusesToTheWindowThread)
{
    testing_support::ScopedOptions options;
    testing_support::TempDir dir;
    FakeHttpServer http;
    FakeFtpServer ftp;
    ftp.SetPassword(kPassword);
    testing_support::SetDetectOption(L"VPS_VENDOR", L"ВЕЛБРА");
    SetOption(L"MIRVAL_HTTP_ADDRESS", L"127.0.0.1:" + std::to_wstring(http.Port()) + L"/incident");
    SetOption(L"HTTP_SERVER", L"ЕК АСУИ");
    SetOption(L"MIRVAL_FTP_ADDRESS", Utf8ToWString(ftp.Address()));
    SetOption(L"MIRVAL_FTP_DIRECTORY", L"in");
    SetOption(L"MIRVAL_FTP_USER", L"car");
    SetOption(L"MIRVAL_FTP_PASSWORD", Utf8ToWString(kPassword));

    // One exporter and one set of four incidents serve both cases, so the second case overwrites
    // the statuses the first case left.
    testing_support::SocketTransport transport(500);
    VLimExporter exporter(transport);
    exporter.SetFolder(dir.wpath());
    for (std::size_t i = 0; i < kIncidents; ++i)
        exporter.AddIncident(MakeIncident(static_cast<int>(i)));

    struct Case {
        const char* name;
        std::string answer;
        int32_t status;
        std::size_t uploads;
        std::size_t posts;  // a refusal skips the web service for the rest of the command
    };
    // "accepted" answers code 0 to every post: four posts, no uploads, and each final status is
    // EXPORT_WEB. "refused" answers code 5: the first post is refused, the rest skip the web
    // service, and all four incidents are uploaded, which gives one post and four uploads.
    const Case cases[] = {
        {"accepted", "<r><code>0</code></r>", EXPORT_WEB, 0, kIncidents},
        {"refused", "<r><code>5</code><description>нет</description></r>", EXPORT_FTP, kIncidents, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http.SetScript(HttpScript::Answer, c.answer);
        // The HTTP server's record of requests keeps growing across cases, so only the difference
        // is compared. FTP uploads are not counted this way, which works because the first case
        // expects none.
        const std::size_t postsBefore = http.Requests().size();
        StatusQueue queue;
        std::vector<std::size_t> rows;
        // Rows are handed over in reverse, 3, 2, 1, 0. The expectations below still require the
        // statuses in ascending row order.
        for (std::size_t i = 0; i < kIncidents; ++i)
            rows.push_back(kIncidents - 1 - i);
        // The lambdas capture rows, queue and exporter by reference. The join below runs before
        // those objects leave scope.
        std::thread worker([&] {
            exporter.ExportSelected(rows, [&](std::size_t row, int32_t status) { queue.Push(row, status); });
        });
        std::vector<std::pair<std::size_t, int32_t>> seen;
        std::pair<std::size_t, int32_t> item;
        // Each incident yields two statuses, 1 and then its final status, so four incidents give
        // eight. The loop also stops early if Pop times out.
        while (seen.size() < 2 * kIncidents && queue.Pop(item)) {
            seen.push_back(item);
            // The window reads the server's record while the worker still sends.
            (void)http.Requests();
            (void)ftp.Uploads();
        }
        // The thread is joined before the ASSERT, because an ASSERT failure returns from the test.
        // That return would destroy a joinable std::thread and terminate the process.
        worker.join();
        ASSERT_EQ(seen.size(), 2 * kIncidents);
        for (std::size_t i = 0; i < kIncidents; ++i) {
            EXPECT_EQ(seen[2 * i], std::make_pair(i, int32_t{1}));
            EXPECT_EQ(seen[2 * i + 1], std::make_pair(i, c.status));
            EXPECT_EQ(exporter.GetIncident(i).GetStatus(), c.status);
        }
        EXPECT_EQ(ftp.Uploads().size(), c.uploads);
        EXPECT_EQ(http.Requests().size() - postsBefore, c.posts);
    }
}

// Loopback servers made and destroyed while clients keep connecting to
// them: each server's thread ends in its destructor whatever its client is
// doing, and the clients see failures, never hang.
TEST(LimExporterThreads, ServersComeAndGoWhileClientsConnect)
{
    // A port of 0 means no server has been published yet. Clients yield until the first round
    // stores a real port.
    std::atomic<uint16_t> httpPort{0};
    std::atomic<uint16_t> ftpPort{0};
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0};
    auto client = [&](bool web) {
        // Each client owns its transport, so only the servers and the atomics are shared between
        // threads.
        testing_support::SocketTransport transport(200);
        while (!stop.load()) {
            const uint16_t port = web ? httpPort.load() : ftpPort.load();
            if (port == 0) {
                std::this_thread::yield();
                continue;
            }
            if (web) {
                VHttpPost post{"127.0.0.1", port, "/incident", "text/xml;charset=utf-8", "<incident/>"};
                (void)transport.Post(post);
            } else {
                VFtpUpload upload{"127.0.0.1", port, "car", kPassword, "/in", "a.xml", "<incident/>"};
                (void)transport.Upload(upload);
            }
            // Every finished call counts, whether it succeeded or failed.
            attempts.fetch_add(1);
        }
    };
    std::vector<std::thread> clients;
    // Two HTTP clients and two FTP clients.
    for (bool web : {true, true, false, false})
        clients.emplace_back(client, web);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The test runs at most six rounds, all within twenty seconds. The servers are destroyed at
    // the end of each round's body while clients may still be connected. Until the next round
    // stores new ports, clients keep reaching the ports of the servers just destroyed.
    for (int round = 0; round < 6 && std::chrono::steady_clock::now() < deadline; ++round) {
        FakeHttpServer http;
        FakeFtpServer ftp;
        ftp.SetPassword(kPassword);
        httpPort.store(http.Port());
        ftpPort.store(ftp.Port());
        const int before = attempts.load();
        // A round waits for four more finished calls in total, not necessarily one from each
        // client.
        while (attempts.load() < before + 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)http.Requests();
        (void)ftp.Uploads();
    }
    // Clients leave their loop only between calls, so the joins below complete only after every
    // pending call has returned.
    stop.store(true);
    for (auto& t : clients)
        t.join();
    EXPECT_GT(attempts.load(), 0);
}

}  // namespace limexporter_tsan_test
