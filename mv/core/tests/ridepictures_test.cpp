/*
 * Tests how ride pictures are requested and fetched. MakeZazorPictureRequest and
 * MakeOverstepPictureRequest turn a gap row or a deviation into a VPictureRequest carrying a
 * title, caption lines, a frame counter and the travel direction and orientation.
 * MakePictureFailureText joins a request's failure template with an optional exception message.
 * FetchPictures sends the request to the camera or rail-profile servers named in the options and
 * returns a picture source per side. Log captures check which cases are reported, and the fixture
 * points both cameras at local fake servers before each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/chain/testing/fakepprserver.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ridecontrol/imagesource.h"
#include "calclib/ridecontrol/testing/fakecameraserver.h"
#include "mv/core/ridelistrows.h"
#include "mv/core/ridepictures.h"

namespace ridepictures_test {

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// Builds a gap row at 12 km 345.6 m with frame counter 777. Its coordinate 1234.5 is the one that
// appears, with two decimals, in the missing-direction log lines.
VZazorRow Gap(float left, float right, int32_t direction = 1, int32_t orientation = 1)
{
    VZazorRow row;
    row.leftGap = left;
    row.rightGap = right;
    row.wayCoord = VWayCoord(12, 345.6f);
    row.coordinate = 1234.5;
    row.counter = 777;
    row.direction = direction;
    row.orientation = orientation;
    return row;
}

// Builds a shared deviation with dpp 43210, direction code 10101 and way 1. The default
// orientation of -1 differs from the default direction of 1, so tests can tell the two apart.
std::shared_ptr<const VBasicOverstep> Deviation(int32_t direction = 1, int32_t orientation = -1)
{
    VOverstepData data;
    data.dpp = 43210;
    data.wayCoord = VWayCoord(123, 456.4f);
    data.dirCode = L"10101";
    data.wayName = L"1";
    data.moveDirection = direction;
    data.carOrientation = orientation;
    return std::make_shared<const VBasicOverstep>(std::move(data));
}

}  // namespace

// A negative gap drops its side from the title, while a non-negative one, zero included, is kept
// and truncated. For example, 2.7 reads "левый 2 мм" in the title but "2.7 мм" in the left line,
// and 345.6 m rounds to 346 m.
TEST(RidePictureRequest, RailGapTitleLinesAndFailureTexts)
{
    struct Case {
        float left, right;
        const wchar_t* title;
        const wchar_t* leftLine;
        const wchar_t* rightLine;
    };
    const Case cases[] = {
        {2.7f, -1.0f, L"Зазор: 12 км 346 м: левый 2 мм", L"Зазор: 2.7 мм", L"Зазор: -1 мм"},
        {2.7f, 3.9f, L"Зазор: 12 км 346 м: левый 2 мм; правый 3 мм", L"Зазор: 2.7 мм", L"Зазор: 3.9 мм"},
        {-1.0f, 0.0f, L"Зазор: 12 км 346 м: правый 0 мм", L"Зазор: -1 мм", L"Зазор: 0 мм"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.title));
        LogCapture log;
        const VPictureRequest r = MakeZazorPictureRequest(Gap(c.left, c.right));
        // A gap whose direction and orientation are both set must log nothing.
        EXPECT_TRUE(log.Records().empty());
        EXPECT_EQ(r.kind, VPictureKind::UnderCar);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.leftLines, (std::vector<std::wstring>{c.leftLine, L"Левая нить. 12 км 346 м"}));
        EXPECT_EQ(r.rightLines, (std::vector<std::wstring>{c.rightLine, L"Правая нить. 12 км 346 м"}));
        EXPECT_EQ(r.counter, 777);
        EXPECT_EQ(r.moveDirection, 1);
        EXPECT_EQ(r.carOrientation, 1);
        EXPECT_EQ(r.overstep, nullptr);
    }
    // Failure texts name the side. With an exception, its message follows after a space; without
    // one, the text ends at the full stop.
    const VPictureRequest r = MakeZazorPictureRequest(Gap(1, 1));
    const std::runtime_error error("connect: refused");
    EXPECT_EQ(MakePictureFailureText(r.leftFailure, &error),
              L"Ошибка при получении изображения подвагонной камеры (левая нить). connect: refused");
    EXPECT_EQ(MakePictureFailureText(r.leftFailure, nullptr),
              L"Ошибка при получении изображения подвагонной камеры (левая нить).");
    EXPECT_EQ(MakePictureFailureText(r.rightFailure, &error),
              L"Ошибка при получении изображения подвагонной камеры (правая нить). connect: refused");
    EXPECT_EQ(MakePictureFailureText(r.rightFailure, nullptr),
              L"Ошибка при получении изображения подвагонной камеры (правая нить).");
}

// A gap or deviation without its direction or orientation is logged and
// asked with 0.
TEST(RidePictureRequest, MissingDirectionOrOrientationIsLogged)
{
    struct Case {
        int32_t direction, orientation;
        bool directionLine, orientationLine;
    };
    // Only 0 counts as missing: -1 is a valid value and is not logged, as the last case shows.
    const Case cases[] = {{0, 1, true, false}, {-1, 0, false, true}, {0, 0, true, true}, {1, -1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.orientation);
        LogCapture log;
        const VPictureRequest gap = MakeZazorPictureRequest(Gap(2, 3, c.direction, c.orientation));
        EXPECT_EQ(gap.moveDirection, c.direction);
        EXPECT_EQ(gap.carOrientation, c.orientation);
        EXPECT_EQ(log.Has(L"Для зазора в точке 1234.50 не указано направление движения"), c.directionLine);
        EXPECT_EQ(log.Has(L"Для зазора в точке 1234.50 не указана ориентация вагона"), c.orientationLine);
        const auto deviation = Deviation(c.direction, c.orientation);
        const std::wstring text = deviation->GetDebugString();
        const VPictureRequest d = MakeOverstepPictureRequest(deviation, 0);
        EXPECT_EQ(d.moveDirection, c.direction);
        EXPECT_EQ(d.carOrientation, c.orientation);
        // The deviation's lines are counted at error level and embed its debug string, so they
        // cannot be confused with the gap's lines.
        EXPECT_EQ(log.Count(VLOG_ERROR, L"Для отступления " + text + L" не указано направление движения"),
                  c.directionLine ? 1u : 0u);
        EXPECT_EQ(log.Count(VLOG_ERROR, L"Для отступления " + text + L" не указана ориентация вагона"),
                  c.orientationLine ? 1u : 0u);
        // Each missing value logs one line for the gap and one for the deviation, hence two
        // records per flag.
        EXPECT_EQ(log.Records().size(), 2u * (c.directionLine + c.orientationLine));
    }
}

// Mode 1 asks for a rail profile picture that carries the deviation itself and no caption lines.
// Modes 0 and 2 both ask the under-car cameras, with the same two caption lines on each side.
TEST(RidePictureRequest, DeviationPicturesByMode)
{
    ScopedOptions options;
    const auto deviation = Deviation();
    const std::wstring title = L"Отступление: " + deviation->GetDebugString();

    const VPictureRequest profile = MakeOverstepPictureRequest(deviation, 1);
    EXPECT_EQ(profile.kind, VPictureKind::RailProfile);
    EXPECT_EQ(profile.overstep, deviation);
    EXPECT_EQ(profile.title, title);
    EXPECT_TRUE(profile.leftLines.empty());

    for (const int mode : {0, 2}) {
        const VPictureRequest cameras = MakeOverstepPictureRequest(deviation, mode);
        EXPECT_EQ(cameras.kind, VPictureKind::UnderCar);
        // The camera frame counter is taken from the deviation's dpp, 43210.
        EXPECT_EQ(cameras.counter, 43210);
        EXPECT_EQ(cameras.moveDirection, 1);
        EXPECT_EQ(cameras.carOrientation, -1);
        EXPECT_EQ(cameras.title, title);
        const std::vector<std::wstring> lines = {
            L"Дата: " + deviation->GetTimeText() + L" Направление: 10101 Путь: 1 123 км 456 м",
            deviation->GetTypeText() + L" " + deviation->GetValueText() + L" мм " + deviation->GetCommentText() +
                L" Уст: " + deviation->GetPrkSpeedsText() + L" Огр: " + deviation->GetRestrictionText()};
        EXPECT_EQ(cameras.leftLines, lines);
        EXPECT_EQ(cameras.rightLines, lines);
    }
    // The profile request's failure text names no side. Unlike the camera texts, it has no
    // trailing full stop when there is no exception.
    const std::runtime_error error("resolve: no host");
    EXPECT_EQ(MakePictureFailureText(profile.leftFailure, &error),
              L"Ошибка при получении изображения подвагонной камеры. resolve: no host");
    EXPECT_EQ(MakePictureFailureText(profile.leftFailure, nullptr),
              L"Ошибка при получении изображения подвагонной камеры");
}

// Members are built in declaration order, so scoped, options and both fake servers all exist
// before PointCamerasAt runs in the constructor body.
class RidePictureFetch : public ::testing::Test {
protected:
    RidePictureFetch()
    {
        PointCamerasAt(options, left, right);
    }

    ScopedOptions scoped;
    VCalcOptions options;
    FakeCameraServer left, right;
};

// Each camera is asked on its own: one that fails costs its side alone.
TEST_F(RidePictureFetch, EachCameraOnItsOwn)
{
    const VPictureRequest request = MakeZazorPictureRequest(Gap(2, 3));
    struct Case {
        const char* what;
        bool leftSilent, rightSilent;
    };
    // Each case sets both servers' default answers, and a silent camera yields no picture for its
    // side.
    for (const Case c : {Case{"both", false, false}, Case{"left silent", true, false},
                         Case{"right silent", false, true}, Case{"both silent", true, true}}) {
        SCOPED_TRACE(c.what);
        left.SetDefaultAnswer(c.leftSilent ? CameraSilent() : CameraPicture("left picture"));
        right.SetDefaultAnswer(c.rightSilent ? CameraSilent() : CameraPicture("right picture"));
        // Request counts are taken before the fetch because the servers keep their history across
        // cases. Each fetch must ask each camera exactly once, even when the other camera is
        // silent.
        const std::size_t leftAsked = left.GetRequests().size(), rightAsked = right.GetRequests().size();
        LogCapture log;
        const VPictureSources sources = FetchPictures(request, options, 300ms);
        ASSERT_EQ(left.GetRequests().size(), leftAsked + 1);
        ASSERT_EQ(right.GetRequests().size(), rightAsked + 1);
        // Both cameras are asked for the gap's frame counter, 777.
        EXPECT_EQ(RequestedCameraFrame(left.GetRequests().back()), 777);
        EXPECT_EQ(RequestedCameraFrame(right.GetRequests().back()), 777);
        EXPECT_EQ(sources.left == nullptr, c.leftSilent);
        EXPECT_EQ(sources.right == nullptr, c.rightSilent);
        if (sources.left) {
            EXPECT_EQ(ReadPictureBytes(*sources.left), "left picture");
        }
        if (sources.right) {
            EXPECT_EQ(ReadPictureBytes(*sources.right), "right picture");
        }
        // A silent side logs its own side's failure text, ending in the separator that precedes a
        // message. The side that answered logs nothing.
        EXPECT_EQ(log.Count(VLOG_ERROR, L"Ошибка при получении изображения подвагонной камеры (левая нить). "),
                  c.leftSilent ? 1u : 0u);
        EXPECT_EQ(log.Count(VLOG_ERROR, L"Ошибка при получении изображения подвагонной камеры (правая нить). "),
                  c.rightSilent ? 1u : 0u);
    }
}

// A rail profile request goes to the server named by PPR_SERVER_ADDRESS and PPR_SERVER_PORT, and
// only the left source is filled.
TEST_F(RidePictureFetch, RailProfilePictureOrItsFailure)
{
    FakePprServer ppr;
    options.GetOption(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
    options.GetOption(L"PPR_SERVER_PORT").SetValue(std::to_wstring(ppr.GetPort()));
    // The fake answers its first query with a raw reply, whose bytes the left source must yield
    // unchanged.
    ppr.SetAnswer(0, PprRaw(5, "image"));
    const VPictureRequest request = MakeOverstepPictureRequest(Deviation(), 1);
    VPictureSources sources = FetchPictures(request, options, 300ms);
    ASSERT_NE(sources.left, nullptr);
    EXPECT_EQ(sources.right, nullptr);
    EXPECT_EQ(ReadPictureBytes(*sources.left), "image");
    EXPECT_EQ(ppr.GetQueries().size(), 1u);

    // A server that cannot be reached: no source, the failure logged.
    options.GetOption(L"PPR_SERVER_PORT").SetValue(L"1");
    // The capture starts here so that only the records of the failing fetch are counted.
    LogCapture log;
    sources = FetchPictures(request, options, 300ms);
    EXPECT_EQ(sources.left, nullptr);
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Ошибка при получении изображения подвагонной камеры. "), 1u);
}

}  // namespace ridepictures_test
