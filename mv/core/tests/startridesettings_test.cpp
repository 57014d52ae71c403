/*
 * Tests the start-of-ride settings. ReadStartRideSettings fills VStartRideSettings from a
 * VMvConfig and VDetectOptions, given a side-track flag and an emergency flag;
 * StoreStartRideSettings writes them back, either only the emergency column's fields or all of
 * them. The Completion tests run CompleteRideDescr, which builds a ride description from a
 * section, or from the route already in the description, together with the dialog's answer and the
 * configuration. They check the route's points, the direction and the copied settings.
 */
#include "mv/core/startridesettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/options/detectoptions.h"
#include "dblib/baselist.h"
#include "mv/core/ridedescrcompletion.h"
#include "mv/core/routeeditor.h"
#include "mv/core/testing/wayobjectlist.h"

namespace startridesettings_test {

namespace {

TEST(StartRideSettings, ReadByModeWithChoicesOutsideReadAsTheFirst)
{
    VMvConfig config;
    VDetectOptions options;
    config.SensorCoord = false;
    config.ExtraChrouteKeepGoing = true;
    config.ConfirmCoord = false;
    config.StartFromButton = false;
    config.TypeOfTrail = 3;
    config.ChrouteButton = 4;
    options.GetOption(L"PASSPORT").SetValue(L"кривые ЗАЛВИР");
    options.GetOption(L"CHIEF").SetValue(L"Иванов");

    // Outside emergency mode, coordinateChecked follows SensorCoord, confirmCoord follows
    // ConfirmCoord, binding is 0 because StartFromButton is off, and sideTrack is the passed flag.
    VStartRideSettings normal = ReadStartRideSettings(config, options, true, false);
    EXPECT_FALSE(normal.coordinateChecked);
    EXPECT_FALSE(normal.confirmCoord);
    EXPECT_EQ(normal.binding, 0);
    EXPECT_EQ(normal.typeOfTrail, 3);
    EXPECT_EQ(normal.chrouteButton, 4);
    EXPECT_TRUE(normal.sideTrack);
    EXPECT_EQ(normal.passportChoices.size(), options.GetOption(L"PASSPORT").GetChoiceCount());
    // The passport is shown as the index of the option's current value among its choices, here 2.
    EXPECT_EQ(normal.passport, 2u);
    EXPECT_EQ(normal.instructionChoices, (std::vector<std::wstring>{L"ЦДИ-436/р", L"ЦП-617"}));
    EXPECT_EQ(normal.chief, L"Иванов");

    // The emergency dialog continues the coordinate, confirms it and binds
    // at the operator's mark.
    const VStartRideSettings emergency = ReadStartRideSettings(config, options, false, true);
    EXPECT_TRUE(emergency.coordinateChecked);
    EXPECT_TRUE(emergency.confirmCoord);
    EXPECT_EQ(emergency.binding, 1);

    struct Case {
        int32_t stored;
        int32_t shown;
    };
    // Stored values of -1 and 5 fall outside the choices and show as 0, while 0 and 4 show as
    // stored.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{4, 4}, Case{5, 0}}) {
        config.TypeOfTrail = c.stored;
        config.ChrouteButton = c.stored;
        const VStartRideSettings s = ReadStartRideSettings(config, options, false, false);
        EXPECT_EQ(s.typeOfTrail, c.shown) << c.stored;
        EXPECT_EQ(s.chrouteButton, c.shown) << c.stored;
    }
    // An instruction value that is not among its choices reads as index 0.
    options.GetOption(L"INSTRUCTION").SetValue(L"нет такой");
    EXPECT_EQ(ReadStartRideSettings(config, options, false, false).instruction, 0u);
}

TEST(StartRideSettings, TheEmergencyColumnWritesOnlyTheChangeOfTrack)
{
    const VMvConfig before;
    const VDetectOptions optionsBefore;
    // Every field is then changed from what a default config and default options read.
    VStartRideSettings s = ReadStartRideSettings(before, optionsBefore, false, false);
    s.coordinateChecked = !s.coordinateChecked;
    s.confirmCoord = !s.confirmCoord;
    s.binding = 1 - s.binding;
    s.dataSource = 2;
    s.startMarks = {false, true, true, true, true};
    s.chrouteButton = 3;
    s.sideTrack = true;
    s.typeOfTrail = 2;
    s.printGeometry = s.printExtra = s.printExtra2330 = true;
    s.passport = 1;
    s.instruction = 1;
    s.chief = L"Петров";
    s.accompanied = L"Сидоров";

    VMvConfig config;
    VDetectOptions options;
    bool sideTrack = false;
    // With the emergency flag only ConfirmCoord, ExtraChrouteKeepGoing, ChrouteButton and
    // TypeOfTrail are written. The other config keys, the four options and the side-track output
    // keep their old values.
    StoreStartRideSettings(s, true, config, options, sideTrack);
    EXPECT_EQ(config.ConfirmCoord.value, s.confirmCoord);
    EXPECT_EQ(config.ExtraChrouteKeepGoing.value, s.coordinateChecked);
    EXPECT_EQ(config.ChrouteButton.value, 3);
    EXPECT_EQ(config.TypeOfTrail.value, 2);
    EXPECT_EQ(config.SensorCoord.value, before.SensorCoord.value);
    EXPECT_EQ(config.StartFromButton.value, before.StartFromButton.value);
    EXPECT_EQ(config.DataSource.value, before.DataSource.value);
    EXPECT_EQ(config.StartKMS.value, before.StartKMS.value);
    EXPECT_EQ(config.PrintingGeometry.value, before.PrintingGeometry.value);
    EXPECT_FALSE(sideTrack);
    for (const wchar_t* name : {L"PASSPORT", L"INSTRUCTION", L"CHIEF", L"ACCOMPANIED"})
        EXPECT_EQ(options.GetOption(name).GetValue(), optionsBefore.GetOption(name).GetValue());

    // Without the flag every field is written: coordinateChecked to SensorCoord, binding 1 to
    // StartFromButton, the first start mark to StartKMS and the last to StartBridge, the choice
    // indexes as the options' texts, and sideTrack to the output.
    StoreStartRideSettings(s, false, config, options, sideTrack);
    EXPECT_EQ(config.SensorCoord.value, s.coordinateChecked);
    EXPECT_EQ(config.StartFromButton.value, s.binding == 1);
    EXPECT_EQ(config.DataSource.value, 2);
    EXPECT_FALSE(config.StartKMS.value);
    EXPECT_TRUE(config.StartBridge.value);
    EXPECT_TRUE(config.PrintingExtra2330.value);
    EXPECT_TRUE(sideTrack);
    EXPECT_EQ(options.GetOption(L"PASSPORT").GetValue(), options.GetOption(L"PASSPORT").GetChoice(1));
    EXPECT_EQ(options.GetOption(L"INSTRUCTION").GetValue(), L"ЦП-617");
    EXPECT_EQ(options.GetOption(L"CHIEF").GetValue(), L"Петров");
    EXPECT_EQ(options.GetOption(L"ACCOMPANIED").GetValue(), L"Сидоров");
    // A stored setting read again shows what was stored.
    const VStartRideSettings again = ReadStartRideSettings(config, options, sideTrack, false);
    EXPECT_EQ(again.passport, 1u);
    EXPECT_EQ(again.startMarks, s.startMarks);
}

// A whole-way section on the first of two ways, plus a config with a current database and
// AutoStart set, so the tests can see both carried into the description.
class Completion : public ::testing::Test {
protected:
    VWayObjectList list_ = testing_support::MakeWayObjectList(2, 10);
    VRouteItem section_ = MakeWholeWaySection(list_[0].way);
    VMvRideDescr descr_;
    VMvConfig config_;

    void SetUp() override
    {
        config_.currentDatabase = std::make_shared<VBaseListEntry>();
        config_.currentDatabase->name = L"Опытная";
        config_.currentDatabase->database = L"/data/base.fdb";
        config_.AutoStart = true;
    }
    // Mode, direction and start are taken as given; binding, trail type and clock are fixed values
    // that the tests expect to find in the description.
    VRideCompletion Answer(int32_t mode, int32_t direction, VWayCoord start)
    {
        VRideCompletion c;
        c.mode = mode;
        c.direction = direction;
        c.start = start;
        c.binding = 1;
        c.typeOfTrail = 3;
        c.rideClock = VTime(time64_t{1714550400});
        return c;
    }
};

TEST_F(Completion, OneWayRunsFromTheStartPointToTheWaysEndInItsDirection)
{
    struct Case {
        int32_t mode;
        int32_t direction;
        int32_t endKind;
    };
    for (const Case c : {Case{kSelectionStationWay, -1, 0}, Case{kSelectionMainWay, 1, 5},
                         Case{kSelectionMainWay, -1, 0}, Case{kSelectionStationWay, 1, 5}}) {
        descr_.route.clear();
        // With a start point, the section runs from a new kind 6 point at that coordinate, with
        // markFlag 1, to an end of the way: kind 5 for direction 1 and kind 0 for -1, in either
        // selection mode.
        CompleteRideDescr(descr_, &section_, Answer(c.mode, c.direction, VWayCoord(5, 100.0f)), config_);
        ASSERT_EQ(descr_.route.size(), 1u);
        const VRouteItem& s = descr_.route[0];
        EXPECT_EQ(s.startPoint->kind, 6);
        EXPECT_EQ(s.startPoint->coord, VWayCoord(5, 100.0f));
        EXPECT_EQ(s.startPoint->markFlag, 1);
        EXPECT_EQ(s.endPoint->kind, c.endKind);
        EXPECT_EQ(s.direction, c.direction);
        EXPECT_EQ(descr_.kmDirection, c.direction);
        EXPECT_EQ(descr_.selectionMode, c.mode);
        EXPECT_EQ(descr_.startPoint, VWayCoord(5, 100.0f));
    }
    // The dialog's current section is not moved.
    EXPECT_EQ(section_.startPoint->kind, 0);
    EXPECT_EQ(descr_.typeOfTrail, 3);
    EXPECT_EQ(descr_.startTime, VTime(time64_t{1714550400}));
    EXPECT_EQ(descr_.route[0].baseEntry.database, L"/data/base.fdb");
    // The description's copy of the config has AutoStart off while the fixture's config keeps it
    // on, so the two are separate.
    EXPECT_FALSE(descr_.config.AutoStart.value);
    EXPECT_TRUE(config_.AutoStart.value);
}

TEST_F(Completion, CoordinateFromElsewhereKeepsTheSectionsAndTakesTheirDirection)
{
    VRouteItem reversed = section_;
    std::swap(reversed.startPoint, reversed.endPoint);
    // With direction 0 and no start point, the section's ends are kept and the direction comes
    // from them, so a swapped section gives -1.
    CompleteRideDescr(descr_, &reversed, Answer(kSelectionMainWay, 0, VWayCoord()), config_);
    ASSERT_EQ(descr_.route.size(), 1u);
    EXPECT_EQ(descr_.route[0].startPoint->kind, 5);
    EXPECT_EQ(descr_.route[0].endPoint->kind, 0);
    EXPECT_EQ(descr_.kmDirection, -1);

    // Equal points give the increasing direction.
    VRouteItem point = section_;
    point.endPoint = point.startPoint;
    CompleteRideDescr(descr_, &point, Answer(kSelectionMainWay, 0, VWayCoord()), config_);
    EXPECT_EQ(descr_.kmDirection, 1);
}

TEST_F(Completion, RouteKeepsItsEndsAndBindsEveryStart)
{
    VRouteEditor editor(descr_.route);
    editor.AddWay(list_[0].way);
    editor.AddWay(list_[1].way);
    editor.ReverseLast();
    // In route mode the first section starts at a new kind 6 point at the given coordinate. Later
    // sections keep their ends but get markFlag 1 on their starts, and every section takes the
    // current database's entry.
    CompleteRideDescr(descr_, nullptr, Answer(kSelectionRoute, 1, VWayCoord(2, 0.0f)), config_);
    ASSERT_EQ(descr_.route.size(), 2u);
    EXPECT_EQ(descr_.route[0].startPoint->kind, 6);
    EXPECT_EQ(descr_.route[0].endPoint->kind, 5);
    EXPECT_EQ(descr_.route[1].startPoint->kind, 5);
    EXPECT_EQ(descr_.route[1].startPoint->markFlag, 1);
    for (const VRouteItem& s : descr_.route)
        EXPECT_EQ(s.baseEntry.name, L"Опытная");
}

}  // namespace

}  // namespace startridesettings_test
