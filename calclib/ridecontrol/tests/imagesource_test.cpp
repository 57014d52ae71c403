/*
 * Checks the two image sources and their shared wire helpers against fake servers. An answer is a
 * little-endian 32-bit count followed by that many bytes, capped at kImageMaxAnswerBytes. A
 * request is 1024 bytes with the frame at offset 36. PPR file codes are formatted as text.
 * VImageSourceZazorMV chooses one of two fake camera servers from direction, orientation and side,
 * and steps a frame shift by five. VImageSourcePPR makes one query for a deviation's codes. Each
 * fixture writes its options before building a source, because the constructor makes the first
 * fetch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/chain/testing/fakepprserver.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ridecontrol/imagesourceppr.h"
#include "calclib/ridecontrol/imagesourcezazormv.h"
#include "calclib/ridecontrol/imagetransfer.h"
#include "calclib/ridecontrol/testing/fakecameraserver.h"

namespace imagesource_test {

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A silent server costs this time-out; the tests allow 500 ms beyond it before failing.
constexpr milliseconds kShortTimeout{300};

// Packs the fields into bits: minute 0–5, hour 6–10, day 11–15, month 16–19 and year 20–31. For
// all-ones input this gives the maxima 63, 31, 31, 15 and 4095, as the formatting case for
// 0xFFFFFFFF shows.
uint32_t PackFileCode(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute)
{
    return year << 20 | month << 16 | day << 11 | hour << 6 | minute;
}

const uint32_t kMay17 = PackFileCode(2024, 5, 17, 13, 45);

// Lowest byte first: Le32(3) is the bytes 03 00 00 00.
std::string Le32(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// Whether every byte of a request but its frame is zero.
bool RestIsZero(const std::string& request)
{
    // Bytes 36 to 39 hold the frame and may be anything; every other byte must be zero.
    for (size_t i = 0; i < request.size(); ++i)
        if ((i < 36 || i >= 40) && request[i] != 0)
            return false;
    return true;
}

// ---- the answer reader ----

// Serves zeros on demand, remembering what was asked: the cap can be shown
// without holding 64 MiB of input.
class ZeroBytes : public VImageByteSource {
public:
    // Stores the count as four little-endian bytes, to be handed out by the first read.
    explicit ZeroBytes(uint32_t count) : header_(Le32(count)) {}
    // Expects the first call to ask for the 4-byte count and copies the header into it; every
    // later call is answered with zeros.
    void ReadExactly(void* data, size_t n) override
    {
        asked.push_back(n);
        if (asked.size() == 1)
            std::memcpy(data, header_.data(), n);
        else
            std::memset(data, 0, n);
    }
    // The sizes requested, in call order, so the test can check that the reader asks for the whole
    // body in one read and never asks for it when the count is over the cap.
    std::vector<size_t> asked;

private:
    std::string header_;
};

TEST(ImageAnswer, CountCapAndBytes)
{
    // The cases trace position. "picture" consumes 4+3=7 bytes and leaves "XYZ" unread. A count of
    // 0 stops after 4. A failed count read leaves the position at 0, while a short body or an
    // over-cap count leaves it at 4. The cap is 67108864, so 67108865 is rejected, and 2^31 is
    // also rejected by the cap rather than read as a negative number.
    const struct {
        const char* what;
        std::string input;
        const char* error;  // the start of the error, or none
        std::string picture;
        size_t position;    // bytes taken from the input
    } cases[] = {
        {"picture", Le32(3) + "abcXYZ", nullptr, "abc", 7},
        {"count 0: not found", Le32(0) + "abc", nullptr, "", 4},
        {"one byte", Le32(1) + "z", nullptr, "z", 5},
        {"no count", "ab", "read: ", "", 0},
        {"short picture", Le32(5) + "abc", "read: ", "", 4},
        {"count above the cap", Le32(kImageMaxAnswerBytes + 1) + "abc",
         "Слишком большой ответ сервера изображений: 67108865 байт", "", 4},
        {"count of 2^31", Le32(0x80000000u), "Слишком большой ответ сервера изображений: 2147483648 байт", "", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VMemoryByteSource source(c.input);
        try {
            EXPECT_EQ(ReadImageAnswer(source), c.picture);
            EXPECT_EQ(c.error, nullptr);
        } catch (const std::runtime_error& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            // rfind with position 0 matches only at the start, so this checks the message prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
        EXPECT_EQ(source.GetPosition(), c.position);
    }

    // At the cap the picture is read; one above it nothing is asked for.
    ZeroBytes atCap(kImageMaxAnswerBytes);
    // At exactly the cap, the reader asks for 4 bytes and then the whole body in a single read.
    EXPECT_EQ(ReadImageAnswer(atCap).size(), kImageMaxAnswerBytes);
    EXPECT_EQ(atCap.asked, (std::vector<size_t>{4, kImageMaxAnswerBytes}));
    ZeroBytes aboveCap(kImageMaxAnswerBytes + 1);
    EXPECT_THROW(ReadImageAnswer(aboveCap), std::runtime_error);
    EXPECT_EQ(aboveCap.asked, std::vector<size_t>{4});
}

TEST(ImageAnswer, RequestCarriesTheFrameAt36)
{
    // A negative frame is written as its unsigned bit pattern: -2 becomes FE FF FF FF.
    for (const int32_t frame : {0, 1000, -2, 0x12345678}) {
        const VImageRequest request(frame);
        const std::string bytes(request.data(), request.data() + request.size());
        ASSERT_EQ(bytes.size(), 1024u);
        EXPECT_EQ(RequestedCameraFrame(bytes), frame);
        EXPECT_EQ(bytes.substr(36, 4), Le32(static_cast<uint32_t>(frame)));
        EXPECT_TRUE(RestIsZero(bytes)) << frame;
    }
}

TEST(ImageAnswer, PprFileCodeText)
{
    // The year is right-aligned to four characters with spaces; the other fields are two
    // zero-padded digits, all joined by underscores.
    const struct {
        uint32_t code;
        const wchar_t* text;
    } cases[] = {
        {kMay17, L"2024_05_17_13_45"},
        {PackFileCode(999, 1, 2, 3, 4), L" 999_01_02_03_04"},
        {0, L"   0_00_00_00_00"},
        {0xFFFFFFFFu, L"4095_15_31_31_63"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPprFileCode(c.code), c.text) << c.code;
}

// ---- the rail-gap source ----

class RailGapSource : public ::testing::Test {
protected:
    // Points both camera options at the fake servers and gives each camera distinct shifts, scale
    // and orientation, so the checks can tell which camera's options a source used.
    RailGapSource()
    {
        for (const auto& [prefix, server, positive, negative, scale, orientation] :
             {std::tuple{L"LEFT_CAMERA_", &left, L"1", L"2", L"0.5", L"Горизонтальная"},
              std::tuple{L"RIGHT_CAMERA_", &right, L"3", L"4", L"0.7", L"Вертикальная"}}) {
            const std::wstring p = prefix;
            options.GetOption(p + L"SERVER_ADDRESS").SetValue(L"127.0.0.1");
            options.GetOption(p + L"SERVER_PORT").SetValue(std::to_wstring(server->GetPort()));
            options.GetOption(p + L"SHIFT_POSITIVE").SetValue(positive);
            options.GetOption(p + L"SHIFT_NEGATIVE").SetValue(negative);
            options.GetOption(p + L"SCALE").SetValue(scale);
            options.GetOption(p + L"ORIENTATION").SetValue(orientation);
        }
    }

    // With zero shifts, the requested frame equals the base frame plus only the stepping.
    void NoShifts()
    {
        for (const wchar_t* name : {L"LEFT_CAMERA_SHIFT_POSITIVE", L"LEFT_CAMERA_SHIFT_NEGATIVE",
                                    L"RIGHT_CAMERA_SHIFT_POSITIVE", L"RIGHT_CAMERA_SHIFT_NEGATIVE"})
            options.GetOption(name).SetValue(L"0");
    }

    // Direction 1, orientation 1 and side -1 select the left camera with its positive shift, so
    // under NoShifts the first request is for frame 1000.
    std::unique_ptr<VImageSourceZazorMV> Make(int frame = 1000, milliseconds timeout = kShortTimeout)
    {
        return std::make_unique<VImageSourceZazorMV>(1, 1, -1, frame, options, timeout);
    }

    ScopedOptions scoped;
    VCalcOptions options;
    FakeCameraServer left, right;
};

// The camera that sees the rail asked for follows the movement against the
// car's orientation; the shift option follows the orientation alone.
TEST_F(RailGapSource, MirroringAndTheCameraOptions)
{
    // The cases fit this rule: the camera is the asked side (-1 for left, any other value for
    // right), swapped when direction times orientation is -1. Orientation 1 takes the camera's
    // positive shift and any other value its negative one. For example, (1,-1,-1) swaps to the
    // right camera with shift 4, giving frame 1004. The name keeps the asked side and the base
    // frame.
    const struct {
        int direction, orientation, side;
        bool rightCamera;
        int shift;
        const wchar_t* name;
    } cases[] = {
        {1, -1, -1, true, 4, L"zazor_1000_left"},
        {-1, 1, -1, true, 3, L"zazor_1000_left"},
        {-1, 1, 1, false, 1, L"zazor_1000_right"},
        {0, -1, -1, false, 2, L"zazor_1000_left"},   // direction not known: no mirroring
        {0, 1, 1, true, 3, L"zazor_1000_right"},
        {1, 1, -1, false, 1, L"zazor_1000_left"},
        {-1, -1, 1, true, 4, L"zazor_1000_right"},
        {1, 0, 1, true, 4, L"zazor_1000_right"},     // orientation 0: the negative shift
        {1, 1, 7, true, 3, L"zazor_1000_right"},     // any side but -1 is the right one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.orientation << " " << c.side);
        // The fake servers persist across cases, so request counts are compared against their
        // values before this case.
        const size_t leftBefore = left.GetRequests().size(), rightBefore = right.GetRequests().size();
        VImageSourceZazorMV source(c.direction, c.orientation, c.side, 1000, options, kShortTimeout);
        const FakeCameraServer& used = c.rightCamera ? right : left;
        const FakeCameraServer& unused = c.rightCamera ? left : right;
        const std::vector<std::string> requests = used.GetRequests();
        ASSERT_EQ(requests.size(), (c.rightCamera ? rightBefore : leftBefore) + 1);
        EXPECT_EQ(unused.GetRequests().size(), c.rightCamera ? leftBefore : rightBefore);
        EXPECT_EQ(RequestedCameraFrame(requests.back()), 1000 + c.shift);
        EXPECT_EQ(source.GetCameraSide(), c.rightCamera ? 1 : -1);
        EXPECT_EQ(source.GetName(), c.name);
        // The scale and the orientation come from the chosen camera's options; only the left
        // camera's orientation text is horizontal.
        EXPECT_EQ(source.GetRulerScale(), c.rightCamera ? 0.7 : 0.5);
        EXPECT_EQ(source.IsHorizontal(), !c.rightCamera);
        EXPECT_EQ(ReadPictureBytes(source), DefaultCameraPicture(1000 + c.shift));
    }
}

// Each Next adds 5 to the shift and fetches again: 1000, 1005, 1010, 1015. Previous takes away 5,
// giving 1010 and a shift of 10. The frame text keeps the base frame, the shift option is never
// written back, and every fetch uses one connection.
TEST_F(RailGapSource, StepsMoveTheShiftByFive)
{
    NoShifts();
    auto source = Make();
    for (int i = 0; i < 3; ++i)
        source->Next();
    const std::vector<std::string> requests = left.GetRequests();
    ASSERT_EQ(requests.size(), 4u);
    const int32_t frames[] = {1000, 1005, 1010, 1015};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].size(), 1024u);
        EXPECT_EQ(RequestedCameraFrame(requests[i]), frames[i]);
        EXPECT_TRUE(RestIsZero(requests[i])) << i;
    }
    EXPECT_EQ(source->GetFrameText(), L"1000");
    EXPECT_EQ(source->GetName(), L"zazor_1000_left");
    EXPECT_EQ(ReadPictureBytes(*source), DefaultCameraPicture(1015));
    source->Previous();
    EXPECT_EQ(RequestedCameraFrame(left.GetRequests().back()), 1010);
    EXPECT_EQ(source->GetShift(), 10);
    // The options keep their shift.
    EXPECT_EQ(options.GetOption(L"LEFT_CAMERA_SHIFT_POSITIVE").GetValue(), L"0");
    EXPECT_EQ(left.GetConnectionCount(), 1);
}

TEST_F(RailGapSource, AFrameTheServerLacksKeepsThePicture)
{
    NoShifts();
    // A count of 0 for frame 1005 is logged as not found and keeps the last picture, yet the shift
    // still moves to 5, so the following Next asks for 1010.
    left.SetAnswer(1005, CameraRaw(0));
    auto source = Make();
    LogCapture log;
    source->Next();
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR), std::vector<std::wstring>{L"Запрошенный кадр не обнаружен (1005)"});
    EXPECT_EQ(ReadPictureBytes(*source), DefaultCameraPicture(1000));
    EXPECT_EQ(source->GetShift(), 5);
    source->Next();
    EXPECT_EQ(ReadPictureBytes(*source), DefaultCameraPicture(1010));
}

// A failed fetch reaches the caller naming its step; the connection is
// closed, so a later step fails at once instead of reading a stale answer.
TEST_F(RailGapSource, FailedFetchesReachTheCaller)
{
    NoShifts();
    // Every case fails the first Next and leaves the picture at frame 1000. The later Next must
    // fail within 100 ms without talking to the server.
    const struct {
        const char* what;
        CameraAnswer answer;
        const char* error;
    } cases[] = {
        {"closed in the middle", CameraRaw(100, "partial", true), "read: "},
        {"silent", CameraSilent(), "read: "},
        {"count of 2^31", CameraRaw(0x80000000u), "Слишком большой ответ сервера изображений: 2147483648 байт"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        left.SetAnswer(1005, c.answer);
        auto source = Make();
        const auto started = Clock::now();
        try {
            source->Next();
            ADD_FAILURE() << "fetched";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
        // A silent server costs the time-out and not much more.
        EXPECT_LT(Clock::now() - started, kShortTimeout + milliseconds(500));
        EXPECT_EQ(ReadPictureBytes(*source), DefaultCameraPicture(1000));
        const auto again = Clock::now();
        EXPECT_THROW(source->Next(), std::runtime_error);
        EXPECT_LT(Clock::now() - again, milliseconds(100));
    }
}

TEST_F(RailGapSource, ASilentServerFailsTheConstructorAtTheTimeOut)
{
    // The constructor's own first fetch meets the silence, so construction takes at least the
    // time-out and then throws a read error.
    left.SetDefaultAnswer(CameraSilent());
    const auto started = Clock::now();
    try {
        Make();
        ADD_FAILURE() << "made";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("read: ", 0), 0u) << e.what();
    }
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, kShortTimeout);
    EXPECT_LT(waited, kShortTimeout + milliseconds(500));
}

TEST_F(RailGapSource, NoServerFailsTheConstructorNamingConnect)
{
    // A port with nothing listening makes the connect fail inside the constructor.
    options.GetOption(L"LEFT_CAMERA_SERVER_PORT").SetValue(std::to_wstring(GetClosedPort()));
    try {
        Make();
        ADD_FAILURE() << "made";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("connect: ", 0), 0u) << e.what();
    }
}

TEST_F(RailGapSource, FixedTextsAndTheIndex)
{
    // The zazor source has fixed placeholder texts and an index that stays -1; SetIndex and Accept
    // neither change it nor send a request.
    auto source = Make();
    EXPECT_EQ(source->GetCoordText(), L"Недоступно");
    EXPECT_EQ(source->GetWayText(), L"Недоступно");
    EXPECT_EQ(source->GetCaption(), L"Недоступно");
    EXPECT_EQ(source->GetDateText(), L"Вернуть текущую дату");
    EXPECT_TRUE(source->HasRuler());
    EXPECT_EQ(source->GetIndex(), -1);
    const size_t requests = left.GetRequests().size();
    const std::string before = ReadPictureBytes(*source);
    source->SetIndex(7);
    source->Accept();
    EXPECT_EQ(source->GetIndex(), -1);
    EXPECT_EQ(left.GetRequests().size(), requests);
    EXPECT_EQ(ReadPictureBytes(*source), before);
}

// ---- the rail-profile source ----

std::shared_ptr<const VBasicOverstep> Deviation()
{
    // Supplies the codes sent in the query (file code and frame code 117) and the fields behind
    // the name and texts: dpp, way coordinate, direction code and way name.
    VOverstepData data;
    data.pprFileCode = static_cast<int32_t>(kMay17);
    data.pprFrameCode = 117;
    data.dpp = 43210;
    data.wayCoord = VWayCoord(123, 456.4f);
    data.dirCode = L"10101";
    data.wayName = L"1";
    return std::make_shared<const VBasicOverstep>(std::move(data));
}

class PprPictureSource : public ::testing::Test {
protected:
    PprPictureSource()
    {
        options.GetOption(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
        options.GetOption(L"PPR_SERVER_PORT").SetValue(std::to_wstring(server.GetPort()));
    }

    std::unique_ptr<VImageSourcePPR> Make()
    {
        // The second argument appears as the first field of every query, which is the key used by
        // server.SetAnswer(0, ...).
        return std::make_unique<VImageSourcePPR>(Deviation(), 0, options, kShortTimeout);
    }

    ScopedOptions scoped;
    VCalcOptions options;
    FakePprServer server;
};

TEST_F(PprPictureSource, FetchesOnceWithTheDeviationsCodes)
{
    // The whole picture is fetched once, during construction.
    server.SetAnswer(0, PprRaw(5, "image"));
    auto source = Make();
    EXPECT_EQ(server.GetQueries(), (std::vector<PprQuery>{{0, kMay17, 117}}));
    EXPECT_EQ(source->GetSize(), 5u);
    EXPECT_EQ(ReadPictureBytes(*source), "image");
    char buffer[8];
    // A read asking for more bytes than remain reports failure, but the six-byte read still leaves
    // the five picture bytes at the start of the buffer.
    EXPECT_TRUE(source->Read(buffer, 2).good());
    EXPECT_FALSE(source->Read(buffer, 6).good());  // fewer bytes than asked
    EXPECT_EQ(std::string(buffer, 5), "image");

    // The name joins the formatted file code and the frame code. Coordinate 456.4 shows as 456 m,
    // the frame text is the dpp, and the way text is direction code, hyphen, way name.
    EXPECT_EQ(source->GetName(), L"PPR_2024_05_17_13_45[117]");
    EXPECT_EQ(source->GetCoordText(), L"123 км 456 м");
    EXPECT_EQ(source->GetFrameText(), L"43210");
    EXPECT_EQ(source->GetWayText(), L"10101-1");
    EXPECT_EQ(source->GetCaption(), L"10101-1 " + Deviation()->GetDebugString() + L" [43210]");
    // The date text shows the current time, so only its pattern can be checked.
    EXPECT_TRUE(std::regex_match(source->GetDateText(), std::wregex(LR"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)")))
        << source->GetDateText();
    EXPECT_FALSE(source->HasRuler());
    EXPECT_EQ(source->GetRulerScale(), 1.0);
    EXPECT_FALSE(source->IsHorizontal());

    // Steps, the index and Accept change nothing and ask nothing.
    source->Next();
    // Next, Previous, SetIndex and Accept make no further query and leave the picture unchanged.
    source->Previous();
    source->SetIndex(3);
    source->Accept();
    EXPECT_EQ(source->GetIndex(), -1);
    EXPECT_EQ(server.GetQueries().size(), 1u);
    EXPECT_EQ(ReadPictureBytes(*source), "image");
}

// Every failed fetch is a log line and a source without a picture.
TEST_F(PprPictureSource, FailedFetchesAreLogged)
{
    // Unlike the zazor source, a failed PPR fetch does not throw. It leaves one error log line, a
    // size of 0 and a name still built from the codes. A count of 0 is logged as not found, naming
    // the file code as an .lsf file with the frame.
    const struct {
        const char* what;
        PprAnswer answer;
        const wchar_t* logged;
    } cases[] = {
        {"count 0", PprRaw(0), L"Запрошенный код кадра не обнаружен (2024_05_17_13_45.lsf[117])"},
        {"closed in the middle", PprRaw(100, "partial", true), L"read: "},
        {"silent", PprSilent(), L"read: "},
        {"count of 2^31", PprRaw(0x80000000u), L"Слишком большой ответ сервера изображений: 2147483648 байт"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.SetAnswer(0, c.answer);
        LogCapture log;
        const auto started = Clock::now();
        auto source = Make();
        // Even a silent server may keep construction only about as long as the time-out.
        EXPECT_LT(Clock::now() - started, kShortTimeout + milliseconds(500));
        const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.logged, 0), 0u) << errors[0];
        EXPECT_EQ(source->GetSize(), 0u);
        EXPECT_EQ(source->GetName(), L"PPR_2024_05_17_13_45[117]");
    }
}

TEST_F(PprPictureSource, MissingSettingsMeanNoConnection)
{
    // An empty address or port is logged and no connection is tried; the server's connection count
    // stays 0 over both cases.
    const struct {
        std::wstring address, port;
        const wchar_t* logged;
    } cases[] = {
        {L"", L"7000", L"Необходимо указать в настройках адрес сервера изображений ППР"},
        {L"127.0.0.1", L"", L"Необходимо указать в настройках порт сервера изображений ППР"},
    };
    for (const auto& c : cases) {
        options.GetOption(L"PPR_SERVER_ADDRESS").SetValue(c.address);
        options.GetOption(L"PPR_SERVER_PORT").SetValue(c.port);
        LogCapture log;
        auto source = Make();
        EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR), std::vector<std::wstring>{c.logged});
        EXPECT_FALSE(source->IsConnected());
        EXPECT_EQ(source->GetSize(), 0u);
    }
    EXPECT_EQ(server.GetConnectionCount(), 0);
    // A null deviation makes the constructor throw.
    EXPECT_THROW(VImageSourcePPR(nullptr, 0, options), std::runtime_error);
}

TEST_F(PprPictureSource, NoServerFailsTheConstructor)
{
    // A refused connect throws from the constructor, whereas failures in the answer are only
    // logged.
    options.GetOption(L"PPR_SERVER_PORT").SetValue(std::to_wstring(GetClosedPort()));
    EXPECT_THROW(Make(), std::runtime_error);
}

}  // namespace

}  // namespace imagesource_test
