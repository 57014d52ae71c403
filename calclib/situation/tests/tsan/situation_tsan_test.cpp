#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "calclib/geometry/zeroline.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace situation_tsan_test {

using namespace situation_testing;

// The ride installs a new situation at every section (built aside and moved
// in, copied in, or rebuilt in place) and corrects its switches and joints,
// while the window's thread asks it about speeds, kilometres and switches:
// no data race, and every answer comes from one situation whole.
TEST(SituationThreads, InstallWhileQuerying)
{
    const SituationScope scope;
    VAprinfo slow = MakeAprinfo();
    slow.switchList.Add(Switch(L"1", L"1/11", 1, 1, 1000, 1025, 997, 1028));
    VAprinfo fast = slow;
    for (auto& record : fast.speedList.records)
        record.spd = VSpeeds(VSpeed(200), VSpeed(100));
    fast.kmList.records[2].km = 70;  // 1000..2000 is kilometre 70 here

    VSituation& shared = VSingleton<VSituation>::Instance();
    shared = VSituation(slow);
    VSingleton<VSituation>::SetInitialized();

    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<long> queries{0};

    std::thread window([&] {
        while (!stop.load()) {
            const VSituation& s = VSingleton<VSituation>::CheckInitialized();
            const int32_t pass = s.GetSpeeds(1500).GetSpeed(0).GetValue();
            if (pass != 120 && pass != 200)
                ++mixed;
            const int32_t km = s.GetKmNum(1500);
            if (km != 7 && km != 70)
                ++mixed;
            const auto aprinfo = s.GetAprinfoShared();
            const int32_t kmOfCopy = aprinfo->GetRealCoord(1500).km;
            if (kmOfCopy != 7 && kmOfCopy != 70)
                ++mixed;
            s.GetPkSpeeds(1500);
            s.GetAdminSectionPostfix(2600);
            s.HasSwitchAt(1010);
            s.IsOutsideFrogZone(1025);
            s.GetSwitchesInRange(VInterval(0, 5000, true, true));
            s.HasInsulatedJointNear(VInterval(1500, 1501, true, true));
            s.GetWorkingPlanLine()->GetValue(1500);
            s.GetRideKind();
            ++queries;
        }
    });

    const VSituation fastBuilt(fast);
    for (int i = 0; i < 150 || queries.load() < 50; ++i) {
        switch (i % 3) {
        case 0: shared = VSituation(i % 2 ? fast : slow); break;
        case 1: shared = fastBuilt; break;
        default: shared.SetAprinfo(slow); break;
        }
        shared.SetRideKind(i % 5);
        shared.AddSwitchCorrection(VSwitchCorrectionEvent(1, 1001, 0));
        shared.CorrectJoint(1504, 1);
        shared.SetWorkingPlanLine(VZeroLine());
        if (i > 100000)
            break;  // the window thread never got going; the check below says so
    }
    stop = true;
    window.join();
    EXPECT_EQ(0, mixed.load());
    EXPECT_GE(queries.load(), 50);
}

// The ride refits its working lines curve by curve while the window's thread
// asks the per-frame line queries, which read the lines without a lock: no
// data race, and every answer comes from one line whole.
TEST(SituationThreads, RefitsWhileQueryingTheLines)
{
    ResetOptions();
    VSituation situation(MakeAprinfo());
    const VZeroLine planA(VPointList{{1000, 0}, {1050, -20}, {1150, -20}, {1200, 0}});
    const VZeroLine planB(VPointList{{1000, 0}, {1050, 30}, {1150, 30}, {1200, 0}});
    const VZeroLine levelA(VPointList{{1000, 0}, {1050, 60}, {1150, 60}, {1200, 0}});
    const VZeroLine levelB(VPointList{{1000, 0}, {1100, 90}, {1200, 0}});
    situation.SetWorkingPlanLine(planA);
    situation.SetWorkingLevelLine(levelA);

    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<long> queries{0};
    std::thread window([&] {
        while (!stop.load()) {
            for (const double x : {1025.0, 1180.0, 1100.0, 1010.0, 1150.0}) {
                const double plan = situation.GetPlanZeroLine(x);
                if (plan != planA.GetValue(x) && plan != planB.GetValue(x))
                    ++mixed;
                const double level = situation.GetLevelZeroLine(x);
                if (level != levelA.GetValue(x) && level != levelB.GetValue(x))
                    ++mixed;
                const int32_t side = situation.GetCurveSide(x);
                if (side != 1 && side != -1)
                    ++mixed;
                situation.GetLevelZero(x);
                situation.GetLevelZeroLineSegment(x);
            }
            ++queries;
        }
    });
    for (int i = 0; i < 300 || queries.load() < 50; ++i) {
        situation.SetWorkingPlanLine(i % 2 ? planA : planB);
        situation.SetWorkingLevelLine(i % 3 ? levelA : levelB);
        if (i > 100000)
            break;
    }
    stop = true;
    window.join();
    EXPECT_EQ(0, mixed.load());
    EXPECT_GE(queries.load(), 50);
}

// The ride hands the situation its options (and takes them back) while the
// window's thread asks what depends on them: no data race, and every answer
// follows one set of options whole.
TEST(SituationThreads, RideOptionsWhileQuerying)
{
    ResetOptions();
    VSituation situation(MakeAprinfo());
    auto withInstruction = [](const wchar_t* instruction) {
        VDetectOptions options;
        options.GetOption(L"INSTRUCTION").SetValue(instruction);
        return std::make_shared<const VDetectOptions>(options);
    };
    const auto cp617 = withInstruction(L"ЦП-617");
    const auto cdi436 = withInstruction(L"ЦДИ-436/р");

    std::atomic<bool> stop{false};
    std::atomic<long> queries{0};
    std::thread window([&] {
        VMvParameter frame;
        frame.rideTime = 1000;
        while (!stop.load()) {
            situation.IsGauge1520OnSpala(500);
            situation.IsPrjCurve(500);
            situation.GetP50WearCorrection(500);
            situation.IsGeometryCorrupt(frame);
            situation.GetFrameTime(frame);
            ++queries;
        }
    });
    for (int i = 0; i < 300 || queries.load() < 50; ++i) {
        situation.SetRideOptions(i % 3 == 0 ? cp617 : i % 3 == 1 ? cdi436 : nullptr);
        if (i > 100000)
            break;
    }
    stop = true;
    window.join();
    EXPECT_GE(queries.load(), 50);
    situation.SetRideOptions(cp617);
    EXPECT_TRUE(situation.IsGauge1520OnSpala(500));
}

}  // namespace situation_tsan_test
