#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/intake/framedecoder.h"
#include "calclib/intake/framepool.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"

namespace intake_tsan_test {

// Receiver threads decode frames (the settings of ".mvdebug" made on first
// use by whichever thread comes first, the calculation options read from
// their snapshot) and the ride thread collects markers, while the user
// interface edits and publishes both option sets: no data race, and every
// frame decodes with one consistent offset.
TEST(IntakeThreads, DecodeWhileOptionsChange)
{
    const testing_support::ScopedOptions options;
    VSingleton<VCalcOptions>::SetInitialized();
    VSingleton<VDetectOptions>::SetInitialized();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<long> frames{0};

    const testing_support::VRideMaker maker;
    auto receiver = [&] {
        VFrameDecoder ride(VFrameDecodeContext::FromProcess());
        for (std::size_t i = 0; !stop.load() || i < 200; ++i) {
            const VMeasurementFrame frame = maker.Frame(i % 1000);
            const VMvImportedParameter lone(frame);
            const std::uint32_t raw = frame.raSysCoord();
            if (lone.raSysCoord != raw && lone.raSysCoord != raw + 5)
                ++wrong;
            // The ride's decoding modes, a snapshot taken while the user
            // interface publishes new ones.
            const auto rideOptions = VSingleton<VDetectOptions>::Snapshot();
            VMvParameter chain(ride.Decode(frame));
            chain.AddMarker(1, 7, *rideOptions);
            chain.AddMarker(5, 8, *rideOptions);
            if (!chain.HasMarkers())
                ++wrong;
            ++frames;
        }
    };
    std::vector<std::thread> receivers;
    for (int i = 0; i < 2; ++i)
        receivers.emplace_back(receiver);

    std::thread gui([&] {
        for (int i = 0; i < 200; ++i) {
            VSingleton<VCalcOptions>::Instance().GetOption(L"RA_COORD_OFFSET_POSITIVE_SPEED").SetValue(i % 2 ? L"5" : L"0");
            VSingleton<VCalcOptions>::Publish();
            VSingleton<VDetectOptions>::Instance().GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(i % 2 ? L"Да" : L"Нет");
            VSingleton<VDetectOptions>::Publish();
        }
    });
    gui.join();
    stop = true;
    for (auto& t : receivers)
        t.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(frames.load(), 0);
}

}  // namespace intake_tsan_test

namespace intake_tsan_test {

// The ride thread makes records from its pool while the kilometres it has
// handed to another thread let theirs go there: the maker takes the blocks
// let go over in one go, and neither side sees the other's record.
TEST(IntakeThreads, FramePoolRecordsMadeHereAndLetGoThere)
{
    constexpr std::size_t kKeep = 64;
    VFramePool pool(kKeep);
    std::mutex handedMutex;
    std::vector<std::shared_ptr<VMvParameter>> handed;
    std::atomic<bool> done{false};
    std::thread releaser([&] {
        for (;;) {
            std::vector<std::shared_ptr<VMvParameter>> batch;
            {
                std::lock_guard<std::mutex> lock(handedMutex);
                batch.swap(handed);
            }
            for (const std::shared_ptr<VMvParameter>& r : batch)
                EXPECT_EQ(r->absCoord, r->frameNumber * 0.25);
            batch.clear();
            if (done.load() && batch.empty()) {
                std::lock_guard<std::mutex> lock(handedMutex);
                if (handed.empty())
                    break;
            }
            std::this_thread::yield();
        }
    });
    VMvParameter frame;
    for (int32_t i = 0; i < 20000; ++i) {
        frame.frameNumber = i;
        frame.absCoord = i * 0.25;
        std::shared_ptr<VMvParameter> made = pool.Make(frame);
        made->level.value = static_cast<float>(i);
        std::lock_guard<std::mutex> lock(handedMutex);
        handed.push_back(std::move(made));
    }
    done = true;
    releaser.join();
    EXPECT_LE(pool.GetKeptCount(), kKeep);
    EXPECT_GT(pool.GetKeptCount(), 0u);
}

}  // namespace intake_tsan_test
