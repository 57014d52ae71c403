#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "calclib/ridecontrol/coordclientaddress.h"
#include "calclib/ridecontrol/coordserver.h"
#include "calclib/ridecontrol/testing/coordclient.h"
#include "calclib/ridecontrol/testing/coordpublisher.h"

namespace coordserver_test {

namespace {

using testing_support::CoordRequest2;
using testing_support::CoordRequestI;
using testing_support::CoordRequestJ;
using testing_support::LogCapture;
using testing_support::VFakeCoordClient;
using testing_support::WaitUntil;

constexpr const wchar_t* kPrefix = L"Сообщение Сервера Координат: ";

VCoordServerSettings Loopback(int verbose = 0)
{
    VCoordServerSettings s;
    s.address = "127.0.0.1";
    s.port = 0;
    s.verbose = verbose;
    return s;
}

uint32_t DppOf(const std::string& answer)
{
    uint32_t dpp = 0;
    std::memcpy(&dpp, answer.data() + 8, 4);
    return dpp;
}

// A server on a free port of 127.0.0.1 with a ride published.
class Served : public ::testing::Test {
protected:
    explicit Served(int verbose = 0) : server(Loopback(verbose))
    {
        EXPECT_TRUE(server.Start());
        testing_support::PublishRide(server.Published(), testing_support::MakePublishedRide());
    }

    VMvCoordServer server;
};

TEST_F(Served, AllThreeRequestsAreAnsweredInBothLayouts)
{
    VFakeCoordClient client(server.GetPort());
    ASSERT_TRUE(client.Connected());
    const std::optional<std::string> i = client.Ask(CoordRequestI(1000));
    const std::optional<std::string> j = client.Ask(CoordRequestJ(2000, 1.0f));
    const std::optional<std::string> q0 = client.Ask(CoordRequest2(3000, 0.0f, 0));
    const std::optional<std::string> q1 = client.Ask(CoordRequest2(3000, 0.0f, 1));
    ASSERT_TRUE(i && j && q0 && q1);
    EXPECT_EQ(i->substr(0, 8), "CXANSWER");
    EXPECT_EQ(j->substr(0, 8), "CXANSWRX");
    EXPECT_EQ(q0->size(), 313u);
    EXPECT_EQ(q1->size(), 1024u);
    double abs = 0;
    std::memcpy(&abs, j->data() + 13, 8);
    EXPECT_DOUBLE_EQ(abs, 501.0);

    // After Reset the ride's position is no longer served.
    server.Reset();
    const std::optional<std::string> now = client.Ask(CoordRequestI(0));
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(*now, std::string(313, '\0'));
}

// Two clients at once, each with three requests written in one go: every
// answer comes on its own connection, in the order sent.
TEST_F(Served, PipelinedRequestsOfTwoClientsStayApartAndInOrder)
{
    VFakeCoordClient a(server.GetPort());
    VFakeCoordClient b(server.GetPort());
    ASSERT_TRUE(a.Connected() && b.Connected());
    const std::string aRequests = CoordRequestI(11) + CoordRequestJ(12, 0.0f) + CoordRequest2(13, 0.0f, 0);
    const std::string bRequests = CoordRequest2(21, 0.0f, 1) + CoordRequestI(22) + CoordRequestJ(23, 0.0f);
    ASSERT_TRUE(a.Send(aRequests));
    ASSERT_TRUE(b.Send(bRequests));
    struct Expected {
        VFakeCoordClient* client;
        size_t size;
        uint32_t dpp;
    };
    const Expected expected[] = {{&b, 1024, 21}, {&a, 313, 11}, {&b, 313, 22},
                                 {&a, 1024, 12}, {&a, 313, 13}, {&b, 1024, 23}};
    for (const Expected& e : expected) {
        const std::optional<std::string> answer = e.client->Read(e.size);
        ASSERT_TRUE(answer.has_value()) << e.dpp;
        EXPECT_EQ(DppOf(*answer), e.dpp);
    }
    const std::vector<std::string> more = a.AskPipelined({CoordRequestI(31), CoordRequestI(32)});
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(DppOf(more[1]), 32u);
}

// Answers written back to back go out at once: held back for the client's
// delayed acknowledgement, every batch after the first would wait some
// 40 ms, 50 batches at least 2 s.
TEST_F(Served, PipelinedAnswersAreNotHeldBack)
{
    VFakeCoordClient client(server.GetPort());
    ASSERT_TRUE(client.Connected());
    const auto start = std::chrono::steady_clock::now();
    for (int batch = 0; batch < 50; ++batch)
        ASSERT_EQ(client.AskPipelined({CoordRequestI(1), CoordRequestJ(2, 0.0f), CoordRequestI(3)}).size(), 3u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
}

TEST_F(Served, AnUnknownSignatureClosesThatConnectionOnly)
{
    LogCapture log;
    VFakeCoordClient idle(server.GetPort());
    VFakeCoordClient bad(server.GetPort());
    ASSERT_TRUE(bad.Send("CXQUESTX" + std::string(4, '\0')));
    EXPECT_TRUE(bad.WaitForClose());
    EXPECT_TRUE(WaitUntil([&] { return log.Contains(VLOG_ERROR, L"Некорректная сигнатура: "); }));
    VFakeCoordClient next(server.GetPort());
    EXPECT_TRUE(next.Ask(CoordRequestI(5)).has_value());
    EXPECT_TRUE(idle.Ask(CoordRequestI(6)).has_value());
}

// A client that leaves after its answer: one debug line and no error.
TEST_F(Served, AClientThatLeavesLeavesOnlyADebugLine)
{
    LogCapture log;
    {
        VFakeCoordClient client(server.GetPort());
        ASSERT_TRUE(client.Ask(CoordRequestI(5)).has_value());
    }
    const std::wstring closed = std::wstring(kPrefix) + L"Ошибка чтения сигнатуры: соединение закрыто";
    EXPECT_TRUE(WaitUntil([&] { return log.Has(closed); }));
    EXPECT_EQ(log.Count(VLOG_DEBUG, closed), 1u);
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
    EXPECT_TRUE(log.Has(std::wstring(kPrefix) + L"входящее соединение 127.0.0.1"));
}

// A request cut off inside its body, and a client that never writes, hold
// up nobody.
TEST_F(Served, ASlowOrSilentClientHoldsUpNobody)
{
    VFakeCoordClient silent(server.GetPort());
    VFakeCoordClient slow(server.GetPort());
    ASSERT_TRUE(slow.Send(CoordRequestJ(7, 0.0f).substr(0, 10)));
    VFakeCoordClient quick(server.GetPort());
    EXPECT_TRUE(quick.Ask(CoordRequestI(8)).has_value());
    ASSERT_TRUE(slow.Send(CoordRequestJ(7, 0.0f).substr(10)));
    const std::optional<std::string> late = slow.Read(1024);
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(DppOf(*late), 7u);
}

// A request held partial past the time-out (half a signature, a signature
// and half a body) closes its connection, no sooner; a request completed
// within it is answered, a client idle between requests stays, and a good
// client is served all the while.
TEST(CoordServer, APartialRequestIsClosedAfterTheTimeOut)
{
    using namespace std::chrono_literals;
    VCoordServerSettings settings = Loopback();
    settings.partialRequestTimeoutMs = 300;
    VMvCoordServer server(settings);
    ASSERT_TRUE(server.Start());
    testing_support::PublishRide(server.Published(), testing_support::MakePublishedRide());
    LogCapture log;
    VFakeCoordClient idle(server.GetPort());
    VFakeCoordClient good(server.GetPort());
    VFakeCoordClient late(server.GetPort());
    ASSERT_TRUE(idle.Ask(CoordRequestI(1)).has_value());
    const std::string request = CoordRequestJ(7, 0.0f);
    const auto before = std::chrono::steady_clock::now();
    VFakeCoordClient halfSignature(server.GetPort());
    VFakeCoordClient halfBody(server.GetPort());
    ASSERT_TRUE(halfSignature.Send(request.substr(0, 4)));
    ASSERT_TRUE(halfBody.Send(request.substr(0, 10)));
    ASSERT_TRUE(late.Send(request.substr(0, 10)));
    // Completed at a third of the time-out: answered.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(late.Send(request.substr(10)));
    const std::optional<std::string> answer = late.Read(1024);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(DppOf(*answer), 7u);
    while (std::chrono::steady_clock::now() - before < 250ms)
        ASSERT_TRUE(good.Ask(CoordRequestI(2)).has_value());
    EXPECT_TRUE(halfSignature.WaitForClose(3000));
    EXPECT_TRUE(halfBody.WaitForClose(3000));
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
    EXPECT_TRUE(WaitUntil([&] { return log.Count(VLOG_WARN, L"не получен целиком за 300 мс") == 2; }));
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
    // The others, the idle one longer than the time-out, are served still.
    EXPECT_TRUE(good.Ask(CoordRequestI(3)).has_value());
    EXPECT_TRUE(idle.Ask(CoordRequestI(4)).has_value());
    EXPECT_TRUE(late.Ask(CoordRequestI(5)).has_value());
}

// Clients that connect and leave as fast as they can: the lines of their
// connections reach the log a few times a second, the rest is counted in
// a line of its own within the sweep's second or so, and the server goes on
// serving.
TEST(CoordServer, AFloodOfConnectionsIsLoggedAFewTimesASecond)
{
    const std::wstring countText = std::wstring(kPrefix) + L"строк о соединениях не записано в журнал: ";
    LogCapture log;
    VCoordServerSettings settings = Loopback();
    settings.partialRequestTimeoutMs = 400;
    VMvCoordServer server(settings);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(server.Start());
    constexpr size_t kClients = 150;
    for (size_t i = 0; i < kClients; ++i) {
        VFakeCoordClient client(server.GetPort());
        ASSERT_TRUE(client.Connected()) << i;
    }
    const auto lines = [&] {
        return log.Count(VLOG_DEBUG, L"Добавлен обработчик входящего соединения") +
               log.Count(VLOG_DEBUG, L"входящее соединение ") + log.Count(VLOG_DEBUG, L": соединение закрыто");
    };
    const auto counted = [&] {
        uint64_t sum = 0;
        for (const std::wstring& text : log.Texts())
            if (text.rfind(countText, 0) == 0)
                sum += std::stoull(text.substr(countText.size()));
        return sum;
    };
    // Each client: the accept armed for it, its connection, its leaving;
    // and the accept armed after the last.
    EXPECT_TRUE(WaitUntil([&] { return lines() + counted() == 3 * kClients + 1; }));
    // The lines of the last clients may come after the loop.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(lines(), 20 + static_cast<size_t>(5 * seconds) + 1);
    EXPECT_GE(counted(), kClients);
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
    VFakeCoordClient client(server.GetPort());
    EXPECT_TRUE(client.Ask(CoordRequestI(1)).has_value());
}

// Five requests from 127.0.0.1 and 127.0.0.2: Stop's summary with the two
// addresses in ascending order; Stop returns promptly with connections
// still open and idle.
TEST(CoordServer, StopSummarisesRequestsAndClients)
{
    VMvCoordServer server(Loopback());
    LogCapture log;
    ASSERT_TRUE(server.Start());
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Успешно запущен Сервер Координат ID="));
    EXPECT_TRUE(log.Contains(VLOG_DEBUG, std::wstring(kPrefix) + L"запущен с TID="));
    EXPECT_TRUE(log.Has(std::wstring(kPrefix) + L"COORDSRV_VERBOSE=0"));
    VFakeCoordClient second(server.GetPort(), "127.0.0.2");
    VFakeCoordClient first(server.GetPort(), "127.0.0.1");
    ASSERT_TRUE(first.Connected() && second.Connected());
    EXPECT_EQ(second.AskPipelined({CoordRequestI(1), CoordRequestI(2), CoordRequestJ(3, 0.0f)}).size(), 3u);
    EXPECT_EQ(first.AskPipelined({CoordRequestI(4), CoordRequest2(5, 0.0f, 1)}).size(), 2u);
    VFakeCoordClient idle(server.GetPort());
    ASSERT_TRUE(idle.Send("CXQU"));

    // The count follows the answer's write, which the client may see first.
    EXPECT_TRUE(WaitUntil([&] { return server.GetRequestCount() == 5; }));
    log.Restart();
    const auto start = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const std::vector<std::wstring> info = log.TextsAtLevel(VLOG_INFO);
    const std::vector<std::wstring> tail(info.end() - std::min<size_t>(info.size(), 3), info.end());
    const std::vector<std::wstring> expected = {
        L"Сервер Координат: обработано 5 запросов от 2 клиентов",
        L"Сервер Координат: IP клиента: 127.0.0.1",
        L"Сервер Координат: IP клиента: 127.0.0.2",
    };
    EXPECT_EQ(tail, expected);
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Успешно остановлен Сервер Координат 0x"));
    EXPECT_TRUE(log.Has(L"Сервер координат завершил цикл"));
    EXPECT_EQ(server.GetRequestCount(), 5u);

    // A second Stop reports nothing; the server starts again and serves.
    log.Restart();
    server.Stop();
    EXPECT_TRUE(log.Records().empty());
    ASSERT_TRUE(server.Start());
    VFakeCoordClient again(server.GetPort());
    EXPECT_TRUE(again.Ask(CoordRequestI(0)).has_value());
}

TEST(CoordServer, VerboseLevelsGiveTheirPerRequestLines)
{
    struct Case {
        int verbose;
        size_t requestLines;
        size_t answerLines;
    };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 3, 3}}) {
        VMvCoordServer server(Loopback(c.verbose));
        ASSERT_TRUE(server.Start());
        LogCapture log;
        testing_support::PublishRide(server.Published(), testing_support::MakePublishedRide());
        VFakeCoordClient client(server.GetPort());
        EXPECT_EQ(client.AskPipelined({CoordRequestI(1), CoordRequestJ(2, 0.0f), CoordRequest2(3, 0.0f, 0)}).size(),
                  3u);
        server.Stop();
        EXPECT_EQ(log.Count(VLOG_DEBUG, L"входящий запрос"), c.requestLines) << c.verbose;
        EXPECT_EQ(log.Count(VLOG_DEBUG, std::wstring(kPrefix) + L"DPP="), c.answerLines) << c.verbose;
        EXPECT_EQ(log.Count(VLOG_INFO, std::wstring(kPrefix) + L"пара точек"), c.verbose > 0 ? 1u : 0u);
    }
}

// A port already taken, or an address that is none: a failed start, the
// process goes on, and nothing is reported as stopped.
TEST(CoordServer, AListenerThatCannotBeSetUpIsAFailedStart)
{
    VMvCoordServer holder(Loopback());
    ASSERT_TRUE(holder.Start());
    VCoordServerSettings taken = Loopback();
    taken.port = holder.GetPort();
    VCoordServerSettings nowhere = Loopback();
    nowhere.address = "300.1.2.3";
    for (const VCoordServerSettings& s : {taken, nowhere}) {
        LogCapture log;
        {
            VMvCoordServer server(s);
            EXPECT_FALSE(server.Start());
            EXPECT_TRUE(log.Has(L"Ошибка при запуске сервера координат"));
        }
        EXPECT_FALSE(log.Contains(L"Успешно остановлен"));
    }
    VFakeCoordClient client(holder.GetPort());
    EXPECT_TRUE(client.Ask(CoordRequestI(1)).has_value());
}

// The address of an accepted client: read from a live connection; not
// known, without an exception, once the client has reset its connection
// before the server came to it, or for a socket that never connected.
TEST(CoordServer, ClientAddressesThatCannotBeReadAreLeftOut)
{
    namespace asio = boost::asio;
    using asio::ip::tcp;
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));

    tcp::socket live(io, tcp::v4());
    live.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.2"), 0));
    live.connect(acceptor.local_endpoint());
    tcp::socket served(io);
    acceptor.accept(served);
    const VCoordClientAddress known = ReadCoordClientAddress(served);
    EXPECT_TRUE(known.known && known.isV4);
    EXPECT_EQ(known.text, L"127.0.0.2");
    EXPECT_EQ(FormatClientAddress(known.address), L"127.0.0.2");

    tcp::socket gone(io);
    gone.connect(acceptor.local_endpoint());
    gone.set_option(asio::socket_base::linger(true, 0));
    gone.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tcp::socket reset(io);
    acceptor.accept(reset);
    const VCoordClientAddress lost = ReadCoordClientAddress(reset);
    EXPECT_FALSE(lost.known);
    EXPECT_TRUE(lost.text.empty());
    EXPECT_FALSE(lost.error.empty());

    tcp::socket never(io);
    never.open(tcp::v4());
    EXPECT_FALSE(ReadCoordClientAddress(never).known);
}

TEST(CoordServer, DefaultsAndAddressTexts)
{
    const VCoordServerSettings s;
    EXPECT_EQ(s.address, "0.0.0.0");
    EXPECT_EQ(s.port, 12500);
    EXPECT_EQ(s.partialRequestTimeoutMs, 5000);
    EXPECT_EQ(FormatClientAddress(0x0100007Fu), L"127.0.0.1");
    EXPECT_EQ(FormatClientAddress(0xFE01A8C0u), L"192.168.1.254");
}

}  // namespace

}  // namespace coordserver_test
