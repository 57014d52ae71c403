/*
 * Builds the inputs a sheet test needs. It provides way data with annotated objects, a situation
 * over that way, and detect and calc option sets combined into a ride context. It also gives the
 * start and environment a sheet is made with, and kilometre data with frames. The constructor
 * marks the detect-options singleton initialised before making the situation, then makes the first
 * context through Set. Every later Set rebuilds the context, so earlier holders of it keep the old
 * one.
 */
#include "sheetlib/testing/sheetfixture.h"

#include "baselib/singleton.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/situation.h"

namespace testing_support {

namespace {

// The test support of the base library comes with a test main, which the
// benchmark that uses this support cannot take.
VTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Starting from Zero leaves every field not set here, such as seconds, at zero.
    VTime t = VTime::Zero();
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    return t;
}

}  // namespace

VTime TestClock()
{
    return At(2026, 4, 3, 5, 6);
}

namespace {

// Fills the base and end shared by the a-priori record types; Present also marks the record as
// there.
template <class R>
R Stretch(double base, double end)
{
    R r;
    r.base = base;
    r.end = end;
    return r;
}

template <class R>
R Present(double base, double end)
{
    R r = Stretch<R>(base, end);
    r.isThere = true;
    return r;
}

}  // namespace

VAprinfo VFixtureWay::Plain()
{
    VAprinfo way = MakeWay(10, 3, 0.0);
    // One distance record covers 0 to 3000 m.
    auto distance = Stretch<VAprinfoDistRecord>(0, 3000);
    distance.pchCode = L"3";
    distance.roadName = L"дорога";
    way.pchList.records.push_back(distance);
    return way;
}

VAprinfo VFixtureWay::Full()
{
    VAprinfo way = Plain();
    auto bridge = Stretch<VAprinfoIndexRecord>(1100, 1130);
    bridge.value = 1;
    way.bridgeList.records.push_back(bridge);
    auto tunnel = Stretch<VAprinfoIndexRecord>(1300, 1340);
    tunnel.value = 1;
    way.tonnelList.records.push_back(tunnel);
    VAprinfoCrossing crossing;
    crossing.coord = 1450;
    crossing.name = L"Переезд";
    way.crossingList.records.push_back(crossing);

    // The curve runs from 880 to 1100, so it begins before 1000. Labels sit at both of its ends
    // and at two points between them.
    VAprinfoPlanCurve curve;
    curve.base = 880;
    curve.end = 1100;
    curve.isThere = true;
    curve.id = 1;
    for (double x : {880.0, 920.0, 1050.0, 1100.0}) {
        VAprinfoCrvLabel label;
        label.coord = x;
        curve.labels.push_back(label);
    }
    VAprinfoPlanRadius radius;
    radius.radius = 650;
    radius.width = 1530;
    radius.wear = 6;
    curve.radius.push_back(radius);
    way.crvPassport.curvePlanList.records.push_back(curve);

    auto speeds = Stretch<VAprinfoSpeedRecord>(0, 1600);
    speeds.spd = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(80));
    way.speedList.records.push_back(speeds);
    // The order speeds change at 1600, where the second record takes over.
    auto speeds2 = Stretch<VAprinfoSpeedRecord>(1600, 3000);
    speeds2.spd = VSpeeds(VSpeed(100), VSpeed(80), VSpeed(80));
    way.speedList.records.push_back(speeds2);

    auto limit = Stretch<VAprinfoTempSpeedRecord>(1200, 1400);
    limit.spd = VSpeeds(VSpeed(60), VSpeed(60), VSpeed(60));
    limit.reason_full = L"Ремонт пути";
    limit.time_end = At(2026, 12, 31);
    way.speedTmpList.records.push_back(limit);

    auto station = Present<VAprinfoPntRecord>(1800, 2300);
    station.name = L"Липки";
    way.pntList.records.push_back(station);

    auto division = Present<VAprinfoDivisionRecord>(1000, 3000);
    division.pchCode = L"3";
    division.pchuCode = L"7";
    way.divisionList.records.push_back(division);

    auto repair = Present<VAprinfoRepairRecord>(1500, 1600);
    repair.type_descr = L"Капремонт";
    repair.end_date = At(2025, 9, 1);
    way.repairList.records.push_back(repair);

    auto testrun = Present<VAprinfoTestrunRecord>(1620, 1680);
    testrun.machine = 2;
    testrun.spd = VSpeeds(VSpeed(40), VSpeed(40), VSpeed(40));
    way.testrunList.records.push_back(testrun);

    auto wob = Present<VAprinfoWobRecord>(1000, 1400);
    wob.num = L"12";
    way.wobLeftList.records.push_back(wob);
    auto wobRight = Present<VAprinfoWobRecord>(1000, 1300);
    wobRight.num = L"13";
    way.wobRightList.records.push_back(wobRight);

    auto descr = Present<VAprinfoObjectDescrRecord>(1700, 1750);
    descr.descr = L"Насыпь";
    way.subgradeList.records.push_back(descr);

    way.switchList.records.push_back(VAprinfoSwitchRecord(-1, 1, 1700, L"5", L"1/11", 1));
    way.switchList.records.push_back(VAprinfoSwitchRecord(1, 0, 1850, L"7", L"1/9", 2));

    VAprinfoSpalaRecord spala;
    spala.base = 1000;
    spala.end = 1500;
    spala.value = 3;
    way.spalaList.records.push_back(spala);

    VAprinfoBasicLabel joint;
    joint.coord = 1900;
    way.insJointList.records.push_back(joint);
    return way;
}

VSheetFixture::VSheetFixture(const VAprinfo& way)
    : detect_(std::make_shared<VDetectOptions>()), calc_(std::make_shared<VCalcOptions>())
{
    // The situation reads the published decoding modes until it is given
    // the ride's.
    VSingleton<VDetectOptions>::SetInitialized();
    // The situation is made only after the singleton is marked initialised.
    situation_ = std::make_unique<VSituation>(way);
    // This first Set is what creates context_, so the context is never null once the fixture is
    // constructed.
    Set(L"INSTRUCTION", L"ЦП-617");
}

VSheetFixture::~VSheetFixture() = default;

void VSheetFixture::Set(const std::wstring& key, const std::wstring& value)
{
    detect_->GetOption(key).SetValue(value);
    // A fresh context is made from the current options each time; anyone still holding the
    // previous shared pointer keeps the old context.
    context_ = std::make_shared<VRideContext>(MakeRideContext(detect_, calc_));
    context_->situation = situation_.get();
    // The situation is switched to the fixture's own detect options, not the process-wide ones.
    situation_->SetRideOptions(detect_);
}

VSheetSettings VSheetFixture::Settings() const
{
    VSheetSettings settings;
    // Only the version text is set. The flags keep the structure's defaults and never come from
    // the tuning file.
    settings.versionText = kTestVersion;
    return settings;
}

VSheetEnvironment VSheetFixture::Environment() const
{
    return VSheetEnvironment{context_, Settings(), TestClock, situation_.get()};
}

VSheetStart VSheetFixture::Start(const std::wstring& outputFolder, const std::wstring& tempFolder,
                                 const std::wstring& fileBase) const
{
    VSheetStart start;
    start.rideFolder = outputFolder;
    start.recordingFolder = tempFolder;
    start.rideFileName = fileBase;
    // The ride starts on the test clock's day at 7:08.
    start.rideStart = TestClock();
    start.rideStart.hour = 7;
    start.rideStart.minute = 8;
    start.sourceText = L"сеть";
    start.aprinfoVersion = L"01.02.2026";
    start.rideKind = L"Раб.";
    start.vps = L"Вагон 5";
    start.vpsVendor = L"Завод";
    start.vpsModel = L"ВМ-1";
    start.context = context_;
    start.situation = situation_.get();
    return start;
}

std::shared_ptr<VMVKmData> VSheetFixture::MakeKm(int km, double from, double to, double step) const
{
    auto data = MakeEmptyKm(km);
    // Direction is +1 or -1, and the condition includes both ends. From 1000 to 1003 with step 1
    // gives frames at 1000, 1001, 1002 and 1003. From 1003 to 1000 gives the same four in reverse,
    // with speed -60.
    const double direction = to >= from ? 1 : -1;
    for (double x = from; direction * (to - x) >= 0; x += direction * step) {
        auto frame = std::make_shared<VMvParameter>();
        frame->absCoord = x;
        frame->correctedAbsCoord = x;
        frame->speed = static_cast<float>(60 * direction);
        data->AddFrame(frame);
    }
    return data;
}

std::shared_ptr<VMVKmData> VSheetFixture::MakeEmptyKm(int km) const
{
    // The kilometre's base coordinate is taken from the situation's record for that kilometre.
    const VAprinfoKmRecord record = situation_->GetKm(km);
    return std::make_shared<VMVKmData>(km, record.base, *situation_, detect_);
}

}  // namespace testing_support
