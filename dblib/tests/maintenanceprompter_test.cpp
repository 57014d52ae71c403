/*
 * Checks how operator prompts are routed. GetOperatorPrompter returns a headless prompter until a
 * scope installs another one: the headless prompter logs messages at their icon's level, answers
 * every question No, cancels every chooser and still hands out a progress object. Scopes nest like
 * a stack, and leaving one brings back the prompter that was there before it. ScriptedPrompter
 * answers choosers from fields set by the test and records every call, cancelled ones too.
 */
#include <gtest/gtest.h>

#include <memory>

#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/testing/logcapture.h"
#include "dblib/maintenanceprompter.h"
#include "dblib/testing/scriptedprompter.h"

namespace maintenanceprompter_test {

using testing_support::LogCapture;
using testing_support::ScriptedPrompter;

namespace {

// With nobody at a screen a message is logged at its icon's level, a
// question is answered No and every chooser is cancelled.
TEST(OperatorPrompter, HeadlessWithoutAnyInstalled)
{
    LogCapture log;
    VMaintenancePrompter& prompter = GetOperatorPrompter();
    // With no scope active, the global prompter is the headless one.
    EXPECT_NE(dynamic_cast<VHeadlessPrompter*>(&prompter), nullptr);

    prompter.ShowMessage(L"Ошибка", L"Диск заполнен", VPromptIcon::Error);
    prompter.ShowMessage(L"Внимание", L"Старая база", VPromptIcon::Warning);
    prompter.ShowDefaultMessage(L"Список пуст");
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Ошибка: Диск заполнен"));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Внимание: Старая база"));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Список пуст"));

    EXPECT_FALSE(prompter.AskYesNo(L"Обновление", L"Обновить базу?", false));
    EXPECT_TRUE(log.Contains(L"Обновить базу?"));

    // A cancelled chooser leaves its output argument as it was.
    std::wstring chosen = L"untouched";
    EXPECT_FALSE(prompter.AskText(L"Стандартные области", L"Введите количество", L"0", chosen));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Стандартные области: Введите количество"));
    EXPECT_FALSE(prompter.ChooseSaveFile(L"t", L"/tmp", L"a.fbk", L"*.fbk", chosen));
    EXPECT_FALSE(prompter.ChooseOpenFile(L"t", L"/tmp", L"a.ini", L"*.ini", chosen));
    EXPECT_FALSE(prompter.ChooseFolder(L"Папка", L"/tmp", chosen));
    EXPECT_EQ(chosen, L"untouched");

    // Even with no screen a progress object is returned, and it starts as not cancelled.
    const std::unique_ptr<VProgressInterface> progress = prompter.CreateProgress(2, L"Проверка", true);
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->IsCancelled());
}

// Scopes nest and each restores what was there before it.
TEST(OperatorPrompter, ScopesNestAndRestore)
{
    // Kept so that the address can be compared once both scopes have ended.
    VMaintenancePrompter& headless = GetOperatorPrompter();
    ScriptedPrompter outer;
    ScriptedPrompter inner;
    {
        const ScriptedPrompter::Scope outerScope(outer);
        EXPECT_EQ(&GetOperatorPrompter(), &outer);
        {
            // Both scope types install a prompter; leaving the inner one brings back the outer,
            // not the headless one.
            const VOperatorPrompterScope innerScope(inner);
            EXPECT_EQ(&GetOperatorPrompter(), &inner);
            GetOperatorPrompter().ShowDefaultMessage(L"внутри");
        }
        EXPECT_EQ(&GetOperatorPrompter(), &outer);
        GetOperatorPrompter().ShowMessage(L"О программе", L"снаружи", VPromptIcon::None);
    }
    EXPECT_EQ(&GetOperatorPrompter(), &headless);

    ASSERT_EQ(inner.messages.size(), 1u);
    // A default message is recorded with the flag set and an empty caption.
    EXPECT_TRUE(inner.messages[0].defaultCaption);
    EXPECT_EQ(inner.messages[0].caption, L"");
    ASSERT_EQ(outer.messages.size(), 1u);
    EXPECT_FALSE(outer.messages[0].defaultCaption);
    EXPECT_EQ(outer.messages[0].icon, VPromptIcon::None);
}

// The scripted choosers answer from their own script and keep what they
// were asked; an empty answer is the operator's cancel.
TEST(OperatorPrompter, ScriptedChoosers)
{
    ScriptedPrompter prompter;
    prompter.chosenOpenFile = L"/home/op/a.ini";
    std::wstring chosen;
    EXPECT_TRUE(prompter.ChooseOpenFile(L"Импорт", L"/home/op", L"", L"*.ini", chosen));
    EXPECT_EQ(chosen, L"/home/op/a.ini");
    // An empty chosenFolder counts as a cancel: false, and chosen still holds the earlier file.
    EXPECT_FALSE(prompter.ChooseFolder(L"Укажите папку", L"/home/op/reports", chosen));
    EXPECT_EQ(chosen, L"/home/op/a.ini");
    prompter.chosenFolder = L"/home/op/out";
    EXPECT_TRUE(prompter.ChooseFolder(L"Укажите папку", L"/home/op/reports", chosen));
    EXPECT_EQ(chosen, L"/home/op/out");
    EXPECT_FALSE(prompter.ChooseSaveFile(L"Экспорт", L"/home/op", L"b.ini", L"*.ini", chosen));

    // Cancelled calls are recorded too, so two folder dialogs and one save dialog appear.
    ASSERT_EQ(prompter.openFileDialogs.size(), 1u);
    EXPECT_EQ(prompter.openFileDialogs[0].title, L"Импорт");
    EXPECT_EQ(prompter.openFileDialogs[0].filter, L"*.ini");
    ASSERT_EQ(prompter.folderDialogs.size(), 2u);
    EXPECT_EQ(prompter.folderDialogs[1].message, L"Укажите папку");
    EXPECT_EQ(prompter.folderDialogs[1].folder, L"/home/op/reports");
    EXPECT_EQ(prompter.fileDialogs.size(), 1u);
}

}  // namespace

}  // namespace maintenanceprompter_test
