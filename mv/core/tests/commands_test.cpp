/*
 * Tests VMvCommands against a RecordingCommandTarget, which records each window call as a string,
 * and a ScriptedPrompter, which answers questions in order and records them. The tests cover
 * stopping and starting a ride, the emergency route change, the simple request commands,
 * cancelling a change, and refusing to close. They also cover the option dialogs with the
 * options-file watcher and the context menu of the deviation lists.
 */
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/testing/scriptedprompter.h"
#include "mv/core/commands.h"
#include "mv/core/tests/recordingcommandtarget.h"

namespace commands_test {

namespace {

using recordingcommandtarget::RecordingCommandTarget;
using testing_support::LogCapture;
using testing_support::ScopedOptions;
using testing_support::ScriptedPrompter;
using Calls = std::vector<std::wstring>;

// Builds a ride with one route item on way "1" of the given direction, with empty start and end
// points. For "15201" the commands name this way "15201-1 (Москва - Тверь)".
std::shared_ptr<VMvRideDescr> Ride(const std::wstring& dirCode)
{
    auto ride = std::make_shared<VMvRideDescr>();
    auto way = std::make_shared<VDirWay>();
    way->dirCode = dirCode;
    way->wayCode = L"1";
    way->dirName = L"Москва - Тверь";
    ride->route.emplace_back(way, std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
    return ride;
}

class CommandsTest : public ::testing::Test {
protected:
    Calls& calls() { return target_.window.calls; }

    RecordingCommandTarget target_;
    ScriptedPrompter prompter_;
    // Declared after target_ and prompter_, since members are built in declaration order and this
    // one is given both.
    VMvCommands commands_{target_, prompter_};
    LogCapture log_;
};

TEST_F(CommandsTest, StopAsksOnlyDuringARide)
{
    // With no ride running, stopping asks nothing and calls nothing.
    commands_.StopRide();
    EXPECT_TRUE(prompter_.questions.empty());
    EXPECT_TRUE(calls().empty());

    target_.window.rideRunning = true;
    // Answers are used in order: the first stop gets No and calls nothing; the second gets Yes and
    // calls stop.
    prompter_.answers = {false, true};
    commands_.StopRide();
    EXPECT_TRUE(calls().empty());
    commands_.StopRide();
    EXPECT_EQ(calls(), Calls{L"stop"});
    ASSERT_EQ(prompter_.questions.size(), 2u);
    EXPECT_EQ(prompter_.questions[0].caption, L"ВОПРОС");
    EXPECT_EQ(prompter_.questions[0].text, L"Остановить поездку?");
}

TEST_F(CommandsTest, StartWithoutARidePreparesTheChosenRide)
{
    commands_.StartRide();
    // The dialog's argument is 0 when no ride is running. A null answer means the dialog was
    // cancelled.
    EXPECT_EQ(calls(), Calls{L"dialog 0"});  // cancelled: nothing else

    calls().clear();
    target_.dialogAnswer = Ride(L"15201");
    commands_.StartRide();
    EXPECT_EQ(calls(), (Calls{L"dialog 0", L"current", L"prepare", L"settings"}));
    EXPECT_EQ(target_.window.currentRide, target_.dialogAnswer);
}

TEST_F(CommandsTest, StartDuringARideCancelledTogglesThePauseTwice)
{
    target_.window.rideRunning = true;
    commands_.StartRide();
    // During a ride the pause is toggled before the dialog and again after it is cancelled, and
    // the current route stays empty.
    EXPECT_EQ(calls(), (Calls{L"pause", L"dialog 1", L"pause"}));
    EXPECT_TRUE(target_.current->route.empty());
}

TEST_F(CommandsTest, EmergencyChangeJoinsTheRouteAndGoesToTheRide)
{
    target_.window.rideRunning = true;
    target_.dialogAnswer = Ride(L"15201");
    // With passport errors, the window's message is attached to the new route item and logged once
    // as an error.
    target_.passportErrors = true;
    target_.window.aprinfoMessage = L"нет кривых";
    commands_.StartRide();
    const std::wstring way = L"15201-1 (Москва - Тверь)";
    EXPECT_EQ(calls(), (Calls{L"pause", L"dialog 1", L"load " + way, L"emergency " + way, L"settings", L"pause"}));
    ASSERT_EQ(target_.current->route.size(), 1u);
    ASSERT_TRUE(target_.current->route[0].aprinfo);
    EXPECT_EQ(target_.current->route[0].aprinfo->message, L"нет кривых");
    ASSERT_EQ(target_.window.emergencyChanges.size(), 1u);
    // The route item and the emergency change share the same aprinfo object.
    EXPECT_EQ(target_.window.emergencyChanges[0].aprinfo, target_.current->route[0].aprinfo);
    EXPECT_EQ(log_.Count(VLOG_ERROR, L"Ошибки паспорта для "), 1u);
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"нет кривых"));
}

TEST_F(CommandsTest, EmergencyChangeWithoutConnectionStillTriesAndChangesNothing)
{
    target_.window.rideRunning = true;
    target_.dialogAnswer = Ride(L"15201");
    // With no connection the load is still tried, but the route and the emergency changes stay
    // empty and both problems are logged.
    target_.connected = false;
    target_.databaseError = L"connection lost";
    target_.window.aprinfoLoads = false;
    target_.window.aprinfoMessage = L"Отсутствует соединение с БД";
    commands_.StartRide();
    EXPECT_EQ(calls(), (Calls{L"pause", L"dialog 1", L"load 15201-1 (Москва - Тверь)", L"settings", L"pause"}));
    EXPECT_TRUE(log_.Has(L"Отсутствует соединение с базой данных: connection lost"));
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"Отсутствует соединение с БД"));
    EXPECT_TRUE(target_.current->route.empty());
    EXPECT_TRUE(target_.window.emergencyChanges.empty());
}

TEST_F(CommandsTest, RequestFlagsOfTheRide)
{
    // Each request goes straight to the window, with no question asked.
    commands_.Pause();
    commands_.ChangeNow();
    commands_.SaveNotifications();
    commands_.RestartRegistration();
    commands_.Exit();
    EXPECT_EQ(calls(), (Calls{L"pause", L"change", L"notifications", L"restart", L"close 1"}));
    EXPECT_TRUE(prompter_.questions.empty());
}

TEST_F(CommandsTest, CancelChangeOnlyAfterYes)
{
    // A No answer leaves no call and writes nothing to the log.
    prompter_.answers = {false};
    commands_.CancelChange();
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(log_.Contains(L"UNDO CHROUTE"));

    prompter_.answers = {true};
    commands_.CancelChange();
    EXPECT_EQ(calls(), Calls{L"cancel"});
    EXPECT_TRUE(log_.Contains(VLOG_INFO, L"UNDO CHROUTE"));
    ASSERT_EQ(prompter_.questions.size(), 2u);
    EXPECT_EQ(prompter_.questions[1].caption, L"Внимание");
    EXPECT_EQ(prompter_.questions[1].text,
              L"Выбранные участки внеучередного съезда или маршрута будет удалены. Продолжать?");
}

TEST_F(CommandsTest, CloseIsRefusedOnlyWhenItMayBeDuringARide)
{
    // Without a ride, closing is never refused. During a ride, it is refused only when the
    // argument is true, and then one message with the default caption is shown.
    EXPECT_FALSE(commands_.RefuseClose(true));
    target_.window.rideRunning = true;
    EXPECT_FALSE(commands_.RefuseClose(false));
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(commands_.RefuseClose(true));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, L"Перед выходом из программы необходимо остановить поездку");
    EXPECT_TRUE(prompter_.messages[0].defaultCaption);
}

TEST_F(CommandsTest, OptionDialogsPublishTheirSetAndHoldTheWatcherBack)
{
    ScopedOptions options;
    struct Case {
        int id;
        const wchar_t* title;
    };
    const Case cases[] = {{kIdDetectOptions, L"Настройка расшифровки"},
                          {kIdCalcOptions, L"Настройка методов расчета"},
                          {kIdExportOptions, L"Настройка методов экспорта"}};
    for (const Case& c : cases) {
        calls().clear();
        // The sum of the three generations must rise by exactly one per dialog, so each dialog
        // publishes a single set.
        const auto before = VSingleton<VDetectOptions>::Generation() + VSingleton<VCalcOptions>::Generation() +
                            VSingleton<VExportOptions>::Generation();
        bool heldBack = false;
        // Runs while the dialog is open: the flag must be set, and a file change at that moment
        // must not add a reload call.
        target_.duringOptionsDialog = [&] {
            heldBack = commands_.IsOptionDialogOpen();
            commands_.OnOptionsFileChanged(L"modified .calcoptions");
        };
        commands_.OpenOptions(c.id);
        EXPECT_TRUE(heldBack);
        EXPECT_FALSE(commands_.IsOptionDialogOpen());
        EXPECT_EQ(calls(), Calls{std::wstring(L"options ") + c.title});
        const auto after = VSingleton<VDetectOptions>::Generation() + VSingleton<VCalcOptions>::Generation() +
                           VSingleton<VExportOptions>::Generation();
        EXPECT_EQ(after, before + 1) << c.id;
    }
    // The sets the dialogs edit, once loaded.
    EXPECT_THROW(GetProcessOptionSet(VOptionSetKind::Calc), std::exception);
    VSingleton<VCalcOptions>::SetInitialized();
    EXPECT_EQ(&GetProcessOptionSet(VOptionSetKind::Calc), &VSingleton<VCalcOptions>::Instance());
    VSingleton<VDetectOptions>::SetInitialized();
    VSingleton<VExportOptions>::SetInitialized();
    EXPECT_EQ(&GetProcessOptionSet(VOptionSetKind::Detect), &VSingleton<VDetectOptions>::Instance());
    EXPECT_EQ(&GetProcessOptionSet(VOptionSetKind::Export), &VSingleton<VExportOptions>::Instance());
    calls().clear();
    // The setup id opens no options dialog.
    commands_.OpenOptions(kIdSetup);
    EXPECT_TRUE(calls().empty());
    // Outside a dialog every change reloads.
    commands_.OnOptionsFileChanged(L"modified x");
    commands_.OnOptionsFileChanged(L"modified .reportoptions");
    EXPECT_EQ(calls(), (Calls{L"reload", L"reload"}));
    EXPECT_TRUE(log_.Contains(VLOG_DEBUG, L"modified .reportoptions"));
}

TEST_F(CommandsTest, ContextMenuOfTheDeviationListsOnly)
{
    // Every other list id gets no menu and no call.
    for (int list : {int{kIdKmList}, int{kIdZazorList}, int{kIdCtrlAreas}, 126, 134})
        EXPECT_FALSE(commands_.ShowListMenu(list, 0)) << list;
    EXPECT_TRUE(calls().empty());

    // Asking for images while the menu is open is recorded with the list, the row the menu was
    // opened for, and the requested index.
    target_.duringMenu = [&] { commands_.ShowListImages(1); };
    for (int list : {int{kIdOvrMain}, int{kIdOvrExpressAdd}}) {
        calls().clear();
        EXPECT_TRUE(commands_.ShowListMenu(list, 3));
        EXPECT_EQ(calls(), (Calls{L"menu " + std::to_wstring(list) + L" 3",
                                  L"images " + std::to_wstring(list) + L" 3 1"}));
    }
    // The menu closed: the list is forgotten.
    calls().clear();
    // Once the menu is closed, the same request does nothing.
    commands_.ShowListImages(0);
    EXPECT_TRUE(calls().empty());
}

}  // namespace

}  // namespace commands_test
