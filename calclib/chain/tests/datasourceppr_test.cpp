/*
 * Drives VDataSourceAsyncPPR against a FakePprServer on loopback. Each test checks what the client
 * returns, what the server was asked, which errors and debug lines reach the log, and whether the
 * client stays connected. Log texts are matched by prefix through rfind(prefix, 0) == 0. The cases
 * cover a silent server, a table of whole, split and broken answers, and the truncation of a
 * query's last argument. They also cover sending without a connection and connections that are
 * refused or fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/chain/datasourceppr.h"
#include "calclib/chain/testing/fakepprserver.h"

namespace datasourceppr_test {

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

// The fake answers this code with its default rows unless a test sets another answer.
constexpr uint16_t kCode = 1030;

class PprClient : public ::testing::Test {
protected:
    void Connect() { client.Connect(L"127.0.0.1", std::to_wstring(server.GetPort())); }

    FakePprServer server;
    VDataSourceAsyncPPR client;
};

TEST_F(PprClient, ASilentServerCostsOneTimeOutThenTheClientStaysClosed)
{
    server.SetAnswer(kCode, PprSilent());
    Connect();
    LogCapture log;
    auto started = Clock::now();
    EXPECT_TRUE(client.GetParameter<float>(kCode, 1).empty());
    const auto waited = Clock::now() - started;
    // The bounds bracket a single time-out, with room for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LE(waited, std::chrono::milliseconds(2000));
    const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(L"Не удалось получить данные от сервера ППР ", 0), 0u) << errors[0];
    EXPECT_FALSE(client.IsConnected());

    // Closed for good: the next exchange asks nothing and returns at once.
    started = Clock::now();
    // A different code and type, yet the server still records only the first query, so a closed
    // client does not reconnect on its own.
    EXPECT_TRUE(client.GetParameter<uint32_t>(kCode + 1, 1).empty());
    EXPECT_LE(Clock::now() - started, std::chrono::milliseconds(10));
    EXPECT_EQ(server.GetQueries().size(), 1u);
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 1u);
}

TEST_F(PprClient, AnswersAndFailures)
{
    // With the 4-byte count in front, PprRaw(10, ten 0x01 bytes) yields 10 / 4 = 2 words of
    // 0x01010101 and two spare bytes. A split at 2 cuts the count, and a split at 9 cuts the data.
    // A count of 8 with only 4 bytes and then a close leaves the read short.
    const struct {
        const char* what;
        PprAnswer answer;
        std::deque<uint32_t> values;  // returned
        const wchar_t* error;         // logged, or none
    } cases[] = {
        {"count 0", PprRaw(0), {}, L"Нет данных ППР "},
        {"10 bytes: two values, the rest ignored", PprRaw(10, std::string(10, '\x01')), {0x01010101u, 0x01010101u},
         nullptr},
        // The wait lasts until the transfer is whole, not until its first piece.
        {"count in two pieces 50 ms apart", PprInPieces(PprWords({1, 2, 3}), 2, 50), {1, 2, 3}, nullptr},
        {"data in two pieces", PprInPieces(PprWords({1, 2, 3}), 9, 50), {1, 2, 3}, nullptr},
        {"fewer bytes than counted, then closed", PprRaw(8, "abcd", true), {},
         L"Не удалось получить данные от сервера ППР "},
    };
    // Each case gets its own server and client, since a failing case leaves its client closed and
    // would spoil the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePprServer own;
        own.SetAnswer(kCode, c.answer);
        VDataSourceAsyncPPR fresh;
        fresh.Connect(L"127.0.0.1", std::to_wstring(own.GetPort()));
        LogCapture log;
        EXPECT_EQ(fresh.GetParameter<uint32_t>(kCode, 5), c.values);
        // An exchange asks with the second argument 0.
        EXPECT_EQ(own.GetQueries(), (std::vector<PprQuery>{{kCode, 5, 0}}));
        const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
        // Every logged error also leaves the client disconnected; every success keeps it connected
        // for the next exchange.
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
            EXPECT_FALSE(fresh.IsConnected());
        } else {
            EXPECT_TRUE(errors.empty());
            EXPECT_TRUE(fresh.IsConnected());
        }
    }
}

TEST_F(PprClient, TheSecondArgumentTravelsAsItsLow16Bits)
{
    Connect();
    client.SendQuery(kCode, 0x01020304u, 70000u);
    // ReadSize gives the byte count of the answer: the default rows times 4 bytes each.
    EXPECT_EQ(client.ReadSize(), FakePprServer::kDefaultRows * 4);
    const std::vector<PprQuery> queries = server.GetQueries();
    ASSERT_EQ(queries.size(), 1u);
    // 70000 is 0x11170; its low 16 bits are 0x1170, which is 4464.
    EXPECT_EQ(queries[0], (PprQuery{kCode, 0x01020304u, 4464}));
}

TEST(PprClientConnect, AQueryWithoutAConnectionIsNotSent)
{
    VDataSourceAsyncPPR client;
    try {
        // Never connected, so sending must throw the send-failure error rather than return.
        client.SendQuery(kCode, 1, 2);
        ADD_FAILURE() << "sent";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Не удалось отправить запрос серверу ППР ", 0), 0u) << e.what();
    }
}

TEST(PprClientConnect, MissingSettingsAndAnAbsentServer)
{
    FakePprServer server;
    const std::wstring port = std::to_wstring(server.GetPort());
    const std::wstring closed = std::to_wstring(GetClosedPort());
    // An empty host or port is refused before any network step and logs nothing at debug level. A
    // closed or unparsable port reaches the network, logs one debug line naming host and port, and
    // then throws.
    const struct {
        std::wstring host, port;
        const char* thrown;
        const wchar_t* debug;  // logged before the throw, or none
    } cases[] = {
        {L"", port, "Необходимо указать в настройках адрес сервера ППР ", nullptr},
        {L"127.0.0.1", L"", "Необходимо указать в настройках порт сервера ППР ", nullptr},
        {L"127.0.0.1", closed, "Не удалось соединиться с сервером ППР ", L"Сервер ППР 127.0.0.1:"},
        {L"127.0.0.1", L"порт", "Не удалось соединиться с сервером ППР ", L"Сервер ППР 127.0.0.1:порт: resolve"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thrown);
        LogCapture log;
        VDataSourceAsyncPPR client;
        try {
            client.Connect(c.host, c.port);
            ADD_FAILURE() << "connected";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.thrown, 0), 0u) << e.what();
        }
        EXPECT_FALSE(client.IsConnected());
        // After a failed connect, reading returns nothing instead of throwing.
        EXPECT_TRUE(client.GetParameter<float>(kCode, 1).empty());
        const std::vector<std::wstring> debug = log.TextsAtLevel(VLOG_DEBUG);
        if (c.debug) {
            ASSERT_EQ(debug.size(), 1u);
            EXPECT_EQ(debug[0].rfind(c.debug, 0), 0u) << debug[0];
            if (c.port == closed) {
                EXPECT_NE(debug[0].find(L"connect: "), std::wstring::npos) << debug[0];
            }
        } else {
            EXPECT_TRUE(debug.empty());
        }
    }
    // The settings were refused before the network: the server saw no one.
    EXPECT_EQ(server.GetConnectionCount(), 0);
}

}  // namespace

}  // namespace datasourceppr_test
