// The requests for joint-bar images a ride logs at the frames that carry a
// joint-bar mark.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/intake/testing/framebuilder.h"
#include "calclib/intake/testing/framefile.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/fakerideoutput.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"

namespace jointbarimages_test {

using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::VGeneratedRide;

constexpr char kImageServer[] = "img.local";

// The image server's address is a process-wide setting of the debug file,
// read once, at the first ride of the process: it is written before any
// test runs, so that every ride of this program has one. Rides log it and
// nothing else of it unless a frame carries a joint-bar mark.
class ImageServerSetting : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::filesystem::path file = GetDebugFilePath(VDebugFile::Settings);
        std::filesystem::create_directories(file.parent_path());
        testing_support::WriteBytes(file.string(), std::string("RA_IMAGE_SERVER=") + kImageServer + "\n");
    }
};

::testing::Environment* const kImageServerSetting = ::testing::AddGlobalTestEnvironment(new ImageServerSetting);

// A replay of the generated kilometre whose frames 400 and 800 carry the
// left and the right joint-bar mark, and the frame 1200 both: each mark is
// a request for the image of its side at the frame's system coordinate.
TEST(JointBarImages, EachMarkRequestsTheImageOfItsSide)
{
    TempDir dir;
    VGeneratedRide ride(testing_support::OneKilometreSpec());
    testing_support::VRideProcessScope process(ride);
    // The marks 13 and 14: bits 15 and 12 of the frame's marks word.
    const std::uint8_t left = 0x80, right = 0x10;
    const std::vector<std::pair<std::size_t, std::uint8_t>> marked = {{400, left}, {800, right}, {1200, left | right}};
    std::vector<VMeasurementFrame> frames;
    for (std::size_t i = 0; i < ride.FrameCount(); ++i) {
        testing_support::VFrameBuilder frame(ride.Maker().Frame(i));
        for (const auto& [at, buttons] : marked)
            if (i == at)
                frame.Set(L"buttons2", buttons);
        frames.push_back(frame.Frame());
    }
    const std::string file = dir.file("ride.inm");
    ASSERT_TRUE(testing_support::WriteFrameFile(file, frames));

    LogCapture log;
    VRideControlSetup setup = testing_support::MakeTestRideSetup(dir.wfile(L"work"));
    std::filesystem::create_directories(dir.file("work"));
    setup.makeOutputs = [] { return std::make_shared<testing_support::FakeRideOutput>(); };
    setup.folderClock = testing_support::TestRideStart;
    VMvRideControl control(std::move(setup));
    const auto descr = testing_support::DescribeGeneratedRide(ride, file, testing_support::TestRideStart());
    ASSERT_LE(descr->inm.firstFrame, 400u);
    ASSERT_TRUE(control.Start(descr));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!control.finished.get() && !control.failed_flag.get() && std::chrono::steady_clock::now() < limit) {
        control.TakeMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(control.finished.get());
    control.Stop();

    EXPECT_TRUE(log.Has(L"Адрес сервера изображений: img.local"));
    const auto request = [&](std::size_t frame, const wchar_t* side) {
        const auto coord = static_cast<std::uint32_t>(std::floor(ride.Maker().Coord(frame)));
        return L"Запрос изображения накладки: системная координата " + std::to_wstring(coord) + L"; сторона " + side;
    };
    std::vector<std::wstring> requests;
    for (const std::wstring& t : log.TextsAtLevel(VLOG_DEBUG))
        if (t.rfind(L"Запрос изображения накладки", 0) == 0)
            requests.push_back(t);
    EXPECT_EQ(requests, (std::vector<std::wstring>{request(400, L"лев."), request(800, L"прав."),
                                                   request(1200, L"лев."), request(1200, L"прав.")}));
}

}  // namespace jointbarimages_test
