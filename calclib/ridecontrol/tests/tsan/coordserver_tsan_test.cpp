#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "calclib/ridecontrol/coordserver.h"
#include "calclib/ridecontrol/testing/coordclient.h"
#include "calclib/ridecontrol/testing/coordpublisher.h"

namespace coordserver_tsan_test {

namespace {

using testing_support::CoordRequest2;
using testing_support::CoordRequestI;
using testing_support::CoordRequestJ;
using testing_support::VFakeCoordClient;

VCoordServerSettings Loopback(int verbose)
{
    VCoordServerSettings s;
    s.address = "127.0.0.1";
    s.port = 0;
    s.verbose = verbose;
    return s;
}

double AbsOf(const std::string& answer)
{
    double abs = 0;
    std::memcpy(&abs, answer.data() + 13, 8);
    return abs;
}

// Is the answer one of those a request can get: a position, a no-data
// answer or the zero bytes of a reset current answer, of its exact size.
bool Whole(const std::string& answer, size_t size)
{
    if (answer.size() != size)
        return false;
    const std::string signature = answer.substr(0, 8);
    return signature == "CXANSWER" || signature == "CXANSWRX" || answer == std::string(size, '\0');
}

// The ride thread publishes the position, the point pair, now and then the
// a-priori data and a reset, while four clients ask pipelined requests of
// all kinds: every answer comes whole and the server stops cleanly.
TEST(CoordServerThreads, RideThreadPublishesWhileClientsAsk)
{
    VMvCoordServer server(Loopback(2));
    ASSERT_TRUE(server.Start());
    testing_support::VPublishedRide ride = testing_support::MakePublishedRide();
    testing_support::PublishRide(server.Published(), ride);

    std::atomic<bool> done{false};
    std::thread rideThread([&] {
        for (uint32_t i = 0; !done.load(); ++i) {
            testing_support::SetCurrentPosition(ride, 1000 + i, 50.0f);
            server.SetCurrentAnswer(ride.current);
            server.SetCurrentAnswerEx(ride.currentEx);
            server.SetPointPair(VMvCoordPointPair{0.0, static_cast<double>(i % 7), 2000.0, 500.0});
            server.SetRideTime(ride.rideTime + i);
            server.SetDirection(i % 2 == 0 ? 1 : -1);
            if (i % 50 == 0)
                server.SetAprinfo(ride.aprinfo);
            if (i % 97 == 0) {
                server.Reset();
                testing_support::PublishRide(server.Published(), ride);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    std::atomic<int> answered{0};
    std::atomic<int> broken{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, c] {
            VFakeCoordClient client(server.GetPort());
            if (!client.Connected()) {
                ++broken;
                return;
            }
            for (int round = 0; round < 40; ++round) {
                const std::vector<std::string> requests = {CoordRequestI(0), CoordRequestJ(0, 5.0f),
                                                           CoordRequest2(static_cast<uint32_t>(round), 0.0f, c % 2),
                                                           CoordRequestJ(0, 0.0f)};
                const std::vector<std::string> answers = client.AskPipelined(requests);
                if (answers.size() != requests.size())
                    ++broken;
                for (size_t i = 0; i < answers.size(); ++i)
                    if (!Whole(answers[i], testing_support::CoordAnswerSizeFor(requests[i])))
                        ++broken;
                answered += static_cast<int>(answers.size());
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    done = true;
    rideThread.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(answered.load(), 4 * 40 * 4);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return server.GetRequestCount() == 4 * 40 * 4; }));
    server.Stop();
    EXPECT_EQ(server.GetClients().size(), 1u);
}

// A pair set while requests are served is never lost: once the ride thread
// has set its last pair, the next answer is on that pair.
TEST(CoordServerThreads, TheLastPublishedPairIsAlwaysServed)
{
    VMvCoordServer server(Loopback(0));
    ASSERT_TRUE(server.Start());
    testing_support::PublishRide(server.Published(), testing_support::MakePublishedRide());
    VFakeCoordClient client(server.GetPort());
    ASSERT_TRUE(client.Connected());
    for (int round = 1; round <= 30; ++round) {
        std::thread rideThread([&] {
            for (int i = 0; i <= round * 10; ++i)
                server.SetPointPair(VMvCoordPointPair{0.0, static_cast<double>(i), 2000.0, 500.0});
        });
        // Requests while the pair changes, then one after the last set.
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(client.Ask(CoordRequestI(2000)).has_value());
        rideThread.join();
        const std::optional<std::string> answer = client.Ask(CoordRequestI(2000));
        ASSERT_TRUE(answer.has_value());
        EXPECT_DOUBLE_EQ(AbsOf(*answer), 500.0);
        const std::optional<std::string> start = client.Ask(CoordRequestI(1));
        ASSERT_TRUE(start.has_value());
        EXPECT_NEAR(AbsOf(*start), round * 10.0, 1.0) << round;
    }
}

// Stop from another thread while clients are in the middle of requests and
// idle connections wait.
TEST(CoordServerThreads, StopWhileClientsAreBusy)
{
    for (int run = 0; run < 3; ++run) {
        VMvCoordServer server(Loopback(1));
        ASSERT_TRUE(server.Start());
        testing_support::PublishRide(server.Published(), testing_support::MakePublishedRide());
        std::atomic<bool> stopped{false};
        std::vector<std::thread> clients;
        for (int c = 0; c < 3; ++c) {
            clients.emplace_back([&] {
                VFakeCoordClient client(server.GetPort());
                while (!stopped.load() && client.Ask(CoordRequestJ(7, 1.0f), 1000).has_value()) {
                }
            });
        }
        VFakeCoordClient idle(server.GetPort());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::thread stopper([&] { server.Stop(); });
        stopper.join();
        stopped = true;
        for (std::thread& t : clients)
            t.join();
        EXPECT_FALSE(idle.Ask(CoordRequestI(1), 200).has_value());
    }
}

}  // namespace

}  // namespace coordserver_tsan_test
