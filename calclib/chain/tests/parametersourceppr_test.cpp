/*
 * Tests VParameterSourcePPR as a stage of the chain. Frames are held while they belong to one file
 * and released once a frame of another file arrives or Flush is called. Before release, the stage
 * asks the PPR server for every code of that file and writes each frame's row of the answers into
 * its ppr slots. The server address comes from the VCalcOptions singleton, which the fixture fills
 * through FakePprServer::UseInOptions. The checks cover the order and swapping of the codes, the
 * cleaning of steps and gaps, rows outside an array, failed queries, a missing server and frames
 * left at destruction.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/chain/parametersourceppr.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/chain/testing/fakepprserver.h"
#include "calclib/geometry/testing/pointstreams.h"
#include "calclib/options/calcoptions.h"

namespace parametersourceppr_test {

namespace {

using namespace testing_support;
using testing_support::LogCapture;
using FramePtr = std::shared_ptr<VMvParameter>;

// The codes of a run along the slots' own sides, in the order asked.
const std::vector<uint16_t> kForwardCodes = {1027, 1024, 1028, 1025, 1029, 1026, 1032, 1030, 1033, 1031,
                                             1036, 1034, 1037, 1035, 1051, 1050, 1054, 1053, 1052};
// The same with the sides swapped.
const std::vector<uint16_t> kSwappedCodes = {1024, 1027, 1025, 1028, 1026, 1029, 1030, 1032, 1031, 1033,
                                             1034, 1036, 1035, 1037, 1050, 1051, 1053, 1054, 1052};

// Frames move forward along the coordinate unless told otherwise.
FramePtr PprFrame(int32_t number, int32_t file, int32_t row, double coord, float speed = 60.0f)
{
    // pprFileCode groups frames into files and pprKadrCode picks the row of each answer array; the
    // positive default speed leaves the run forward.
    FramePtr f = MakeFrame(number, coord);
    f->pprFileCode.value = file;
    f->pprKadrCode.value = row;
    f->speed = speed;
    return f;
}

FramePtr PprFrame(int32_t number, int32_t file, int32_t row)
{
    // The coordinate 100 + number grows with the number, so a file built this way runs forward.
    return PprFrame(number, file, row, 100.0 + number);
}

// The calculation options the fake server entered its address into.
const VCalcOptions& ServerOptions()
{
    return VSingleton<VCalcOptions>::Instance();
}

std::vector<FramePtr> Drain(VParameterSourcePPR& stage)
{
    // Takes every frame the stage has made ready, in order.
    return testing_support::TakeReady<FramePtr>(stage);
}

std::vector<uint16_t> Codes(const std::vector<PprQuery>& queries, uint32_t file)
{
    std::vector<uint16_t> codes;
    // Keeps the codes asked for one file, in order, so files sharing one server can be checked
    // apart.
    for (const PprQuery& q : queries)
        if (q.fileCode == file)
            codes.push_back(q.code);
    return codes;
}

class PprSource : public ::testing::Test {
protected:
    // Points the options at this server before each test builds a stage from them; options_ is
    // declared first, so it is built before the server and destroyed after it.
    void SetUp() override { server.UseInOptions(); }

    ScopedOptions options_;
    FakePprServer server;
};

TEST_F(PprSource, HoldsAFileUntilTheNextOneAndFillsItsRows)
{
    server.SetAnswer(1032, PprWords({7, 4000000000u, 9}));
    VParameterSourcePPR stage(ServerOptions());
    const std::vector<FramePtr> fileA = {PprFrame(0, 5, 0, 100), PprFrame(1, 5, 1, 101), PprFrame(2, 5, 2, 102)};
    for (const auto& f : fileA)
        stage.Put(f);
    // Three frames of file 5 alone do not complete the file: nothing is released or asked.
    EXPECT_FALSE(stage.Ready());
    EXPECT_TRUE(server.GetQueries().empty());

    const FramePtr firstOfB = PprFrame(3, 6, 1, 103);
    stage.Put(firstOfB);
    // A frame of file 6 completes file 5: all 19 codes are asked for it in order, each with value
    // 0, while frame 3 stays held.
    EXPECT_EQ(Drain(stage), fileA);
    EXPECT_EQ(Codes(server.GetQueries(), 5), kForwardCodes);
    for (const PprQuery& q : server.GetQueries())
        EXPECT_EQ(q.value, 0);

    for (int32_t row = 0; row < 3; ++row) {
        const VPprValues& p = fileA[row]->ppr;
        EXPECT_EQ(p.impulseLeft.value, FakePprServer::DefaultValue(1027, row));
        EXPECT_EQ(p.impulseRight.value, FakePprServer::DefaultValue(1024, row));
        EXPECT_EQ(p.sleeperBoxRight.value, FakePprServer::DefaultValue(1035, row));
        EXPECT_EQ(p.equivCon.value, FakePprServer::DefaultValue(1052, row));
        EXPECT_FALSE(p.impulseLeft.corrupt);
        EXPECT_FALSE(p.equivCon.corrupt);
    }
    // The unsigned values are carried bit for bit in the integer slots.
    EXPECT_EQ(fileA[0]->ppr.intALeft.value, 7);
    // 4000000000 does not fit an int32_t; the slot holds its bit pattern, which the cast back to
    // uint32_t restores.
    EXPECT_EQ(static_cast<uint32_t>(fileA[1]->ppr.intALeft.value), 4000000000u);
    EXPECT_FALSE(fileA[1]->ppr.intALeft.corrupt);

    stage.Put(PprFrame(4, 6, 2, 104));
    // Frame 4 is in the same file as frame 3, so nothing is released until Flush.
    EXPECT_FALSE(stage.Ready());
    stage.Flush();
    const std::vector<FramePtr> fileB = Drain(stage);
    EXPECT_EQ(Numbers(fileB), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(Codes(server.GetQueries(), 6), kForwardCodes);
    EXPECT_EQ(fileB[0]->ppr.tempLeft.value, FakePprServer::DefaultValue(1054, 1));
    EXPECT_TRUE(stage.Empty());
    // Both files were asked over the one connection opened for the first.
    EXPECT_EQ(server.GetConnectionCount(), 1);
}

// The codes asked follow the side transform of the file's direction (by the
// coordinates of its first and last frame) and run (by the last frame's
// speed): exactly one of them against the slots' sides swaps the codes.
TEST_F(PprSource, DirectionAndRunChooseTheCodes)
{
    // For example, coordinates 110 to 100 with speed 40 go backwards on a forward run, so exactly
    // one is against and the codes swap; with speed -40 both are against and cancel out.
    const struct {
        double firstCoord, lastCoord;
        float lastSpeed;
        bool swapped;
    } cases[] = {
        {100, 110, 40, false},
        {100, 110, -40, true},
        {110, 100, 40, true},
        {110, 100, -40, false},
        {100, 100, 40, true},  // not growing counts as backwards
    };
    // A new file per case keeps each case's queries apart on the shared server.
    uint32_t file = 10;
    for (const auto& c : cases) {
        VParameterSourcePPR stage(ServerOptions());
        stage.Put(PprFrame(0, file, 0, c.firstCoord, 40));
        stage.Put(PprFrame(1, file, 1, c.lastCoord, c.lastSpeed));
        stage.Flush();
        const std::vector<FramePtr> out = Drain(stage);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(Codes(server.GetQueries(), file), c.swapped ? kSwappedCodes : kForwardCodes) << file;
        // The left slot receives what its code says.
        EXPECT_EQ(out[1]->ppr.impulseLeft.value, FakePprServer::DefaultValue(c.swapped ? 1024 : 1027, 1));
        ++file;
    }
}

TEST_F(PprSource, StepsAndGapsOfZeroBecomeMinusOneAndGapsAreRounded)
{
    const std::vector<float> values = {0.0f, 2.5f, -2.5f, 1.49f, 0.5f, -0.0f};
    // Besides 1027, which feeds impulseLeft unchanged, these codes feed the four step slots and
    // the two gap slots checked below.
    for (uint16_t code : {1027, 1028, 1025, 1029, 1026, 1051, 1050})
        server.SetAnswer(code, PprValues(values));
    VParameterSourcePPR stage(ServerOptions());
    for (int32_t row = 0; row < 6; ++row)
        stage.Put(PprFrame(row, 1, row));
    stage.Flush();
    const std::vector<FramePtr> out = Drain(stage);
    ASSERT_EQ(out.size(), 6u);

    const std::vector<float> steps = {-1.0f, 2.5f, -2.5f, 1.49f, 0.5f, -1.0f};
    // Zero, including -0.0, which equals 0, becomes -1 in both. Gaps are then rounded half away
    // from zero: 2.5 gives 3, -2.5 gives -3, 1.49 gives 1 and 0.5 gives 1. Steps keep their value.
    const std::vector<float> gaps = {-1.0f, 3.0f, -3.0f, 1.0f, 1.0f, -1.0f};
    for (size_t row = 0; row < out.size(); ++row) {
        const VPprValues& p = out[row]->ppr;
        EXPECT_EQ(p.impulseLeft.value, values[row]) << row;  // untouched
        EXPECT_EQ(p.stepVertLeft.value, steps[row]) << row;
        EXPECT_EQ(p.stepVertRight.value, steps[row]) << row;
        EXPECT_EQ(p.stepHorLeft.value, steps[row]) << row;
        EXPECT_EQ(p.stepHorRight.value, steps[row]) << row;
        EXPECT_EQ(p.zazorLeft.value, gaps[row]) << row;
        EXPECT_EQ(p.zazorRight.value, gaps[row]) << row;
    }
}

TEST_F(PprSource, RowsBeyondAnArrayLeaveTheirSlotsAlone)
{
    // 6 bytes: one element, the last two bytes ignored.
    server.SetAnswer(1027, PprRaw(6, std::string("\x00\x00\x80\x3f\x01\x02", 6)));
    VParameterSourcePPR stage(ServerOptions());
    // Row -1 names no row at all; kDefaultRows is just past the end of every default array.
    const FramePtr noRow = PprFrame(0, 1, -1);
    const FramePtr row0 = PprFrame(1, 1, 0);
    const FramePtr row1 = PprFrame(2, 1, 1);
    const FramePtr beyond = PprFrame(3, 1, static_cast<int32_t>(FakePprServer::kDefaultRows));
    const VPprValues before = noRow->ppr;
    for (const auto& f : {noRow, row0, row1, beyond})
        stage.Put(f);
    stage.Flush();
    EXPECT_EQ(Drain(stage).size(), 4u);

    for (const FramePtr& f : {noRow, beyond}) {
        EXPECT_EQ(f->ppr.impulseLeft.value, before.impulseLeft.value);
        EXPECT_EQ(f->ppr.impulseLeft.corrupt, before.impulseLeft.corrupt);
        EXPECT_EQ(f->ppr.zazorRight.value, before.zazorRight.value);
        EXPECT_EQ(f->ppr.intBRight.value, before.intBRight.value);
        EXPECT_EQ(f->ppr.equivCon.value, before.equivCon.value);
    }
    EXPECT_EQ(row0->ppr.impulseLeft.value, 1.0f);
    // Row 1 is past code 1027's one-element array but inside the default array of 1024.
    EXPECT_EQ(row1->ppr.impulseLeft.value, before.impulseLeft.value);
    EXPECT_EQ(row1->ppr.impulseRight.value, FakePprServer::DefaultValue(1024, 1));
    EXPECT_EQ(server.GetConnectionCount(), 1);  // the odd answer closed nothing
}

// A failed query is logged once, the file's frames pass on with the values
// fetched before the failure, and the next file is asked over a new
// connection.
TEST(PprSourceFailures, AFailedQueryCostsOneFileAndTheNextReconnects)
{
    // Code 1028 on file 1 is the third code asked forwards, so 1027 and 1024 are filled before it
    // fails. 0xFFFFFFF0 is 4294967280, the byte count the logged text shows.
    const struct {
        const char* name;
        PprAnswer answer;
        std::wstring logged;
    } cases[] = {
        {"zero length", PprRaw(0), L"Нет данных ППР"},
        {"short", PprRaw(8, "abcd", true), L"Не удалось получить данные от сервера ППР"},
        {"huge count", PprRaw(0xFFFFFFF0u), L"Слишком большой ответ сервера ППР: 4294967280 байт"},
        {"silent", PprSilent(), L"Не удалось получить данные от сервера ППР"},
        {"closed", PprAnswer{"", true}, L"Не удалось получить данные от сервера ППР"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedOptions options;
        FakePprServer server;
        server.UseInOptions();
        server.SetAnswer(1028, 1, c.answer);
        LogCapture log;
        VParameterSourcePPR stage(ServerOptions());
        // Options changed after the ride started do not move its server.
        SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(GetClosedPort()));
        const FramePtr a0 = PprFrame(0, 1, 0), a1 = PprFrame(1, 1, 1);
        const VPprValues before = a0->ppr;
        stage.Put(a0);
        stage.Put(a1);
        const FramePtr b0 = PprFrame(2, 2, 0);
        const auto started = std::chrono::steady_clock::now();
        // b0 opens file 2 and so triggers the queries for file 1.
        stage.Put(b0);
        // One time-out at most, not one per array (nineteen would take 19 s);
        // the margin leaves room for a slow, loaded test machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(9000));
        // Only file 1's frames come out; b0 is held as the first of file 2.
        EXPECT_EQ(Drain(stage), (std::vector<FramePtr>{a0, a1}));

        const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.logged, 0), 0u) << errors[0];
        // Asked up to the failing code, nothing after it.
        EXPECT_EQ(Codes(server.GetQueries(), 1), (std::vector<uint16_t>{1027, 1024, 1028}));
        // 1024 was answered before the failure. The step slot fed by 1028 and equivCon, fed by the
        // last code 1052, keep their earlier values.
        EXPECT_EQ(a0->ppr.impulseRight.value, FakePprServer::DefaultValue(1024, 0));
        EXPECT_EQ(a0->ppr.stepVertLeft.value, before.stepVertLeft.value);
        EXPECT_EQ(a0->ppr.equivCon.value, before.equivCon.value);

        // The next file reconnects and is filled.
        stage.Put(PprFrame(3, 2, 1));
        EXPECT_FALSE(stage.Ready());
        stage.Flush();
        const std::vector<FramePtr> fileB = Drain(stage);
        ASSERT_EQ(fileB.size(), 2u);
        // Every case ends with two connections, the zero-length answer included, so each failed
        // query drops the connection. The new connection goes to the server read at construction,
        // not to the closed port set afterwards.
        EXPECT_EQ(server.GetConnectionCount(), 2);
        EXPECT_EQ(Codes(server.GetQueries(), 2), kForwardCodes);
        EXPECT_EQ(fileB[1]->ppr.stepVertLeft.value, FakePprServer::DefaultValue(1028, 1));
        // Still a single error across both files.
        EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 1u);
    }
}

// Without a server frames pass straight through; one connection attempt is
// made per file and the same failure is logged once.
TEST(PprSourceWithoutServer, FramesPassThroughAndTheFailureIsLoggedOnce)
{
    const ScopedOptions options;
    SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
    SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(GetClosedPort()));
    LogCapture log;
    VParameterSourcePPR stage(ServerOptions());
    std::vector<FramePtr> in;
    for (int32_t i = 0; i < 9; ++i) {
        // i / 3 and i % 3 give three files with rows 0, 1 and 2 each.
        in.push_back(PprFrame(i, i / 3, i % 3));
        stage.Put(in.back());
        EXPECT_TRUE(stage.Ready()) << i;  // released at once
    }
    const VPprValues fresh;
    const std::vector<FramePtr> out = Drain(stage);
    EXPECT_EQ(out, in);
    // Frames come out with the defaults of a fresh VPprValues.
    EXPECT_EQ(out[0]->ppr.impulseLeft.value, fresh.impulseLeft.value);
    const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
    // Three files, each with its own attempt, yet only one error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(L"Не удалось соединиться с сервером ППР ", 0), 0u) << errors[0];
}

TEST(PprSourceWithoutServer, ABadPortIsLogged)
{
    const ScopedOptions options;
    SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
    SetCalcOption(L"PPR_SERVER_PORT", L"порт");
    LogCapture log;
    VParameterSourcePPR stage(ServerOptions());
    stage.Put(PprFrame(0, 1, 0));
    // With an unparsable port the frame is released at once and the error is logged.
    EXPECT_TRUE(stage.Ready());
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 1u);
    // Popped so that the stage is not destroyed while holding a frame, which would log an error.
    stage.Pop();
}

TEST_F(PprSource, FramesLeftAtDestructionAreReported)
{
    LogCapture log;
    {
        VParameterSourcePPR stage(ServerOptions());
        stage.Put(PprFrame(0, 1, 0));
    }
    // One file held at destruction, never asked for, is reported once.
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR), std::vector<std::wstring>{L"VParameterSourcePPR: Необработанные данные..."});
    EXPECT_TRUE(server.GetQueries().empty());
}

}  // namespace

}  // namespace parametersourceppr_test
