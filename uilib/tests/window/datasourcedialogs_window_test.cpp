// The comparison and load set-ups: no type checked is said and keeps them
// open, no source chosen does nothing, a named source is copied; the load
// set-up's buttons, inversion of the checks and the HRONODATE question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>

#include "dblib/testing/scriptedprompter.h"
#include "uilib/datasourcedialogs.h"
#include "uilib/testing/wxtestenv.h"

namespace datasourcedialogs_window_test {

using testing_support::ScriptedPrompter;

namespace {

// These fill the type check list. The source choice holds three fixed entries before the named
// sources, which is why it counts 5 items with two sources.
const std::vector<std::wstring> kTypes = {L"Кривые", L"Стрелки", L"Скорости"};
// Each named source pairs a shown name with a value. They take choice positions 3 and 4.
const std::vector<VNamedSource> kSources = {{L"База 1", L"/data/1.fdb"}, {L"База 2", L"/data/2.fdb"}};

// Sends a button event straight to the dialog's handlers, with no real click. The event object is
// the window found by the id.
void Click(wxWindow* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->ProcessWindowEvent(click);
}

// While scope_ lives, the boxes and questions the dialogs raise are recorded in prompter_.
// Declaring scope_ after prompter_ makes it end before the prompter it refers to.
class SetUps : public ::testing::Test {
protected:
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

TEST_F(SetUps, Comparison)
{
    VCompareDataDialog dialog(wxtestenv::Frame(), kTypes, kSources);
    ASSERT_EQ(dialog.GetSourceChoice()->GetCount(), 5u);
    // This stale result must be cleared by the successful OK, as checked at the end.
    dialog.GetResults()[L"старое"] = L"значение";
    dialog.Show();

    dialog.GetSourceChoice()->SetSelection(4);
    // No type is checked yet, so OK must give exactly one message and leave the dialog shown.
    Click(&dialog, wxID_OK);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_TRUE(prompter_.messages[0].defaultCaption);
    EXPECT_EQ(prompter_.messages[0].text, L"Необходимо выбрать типы данных для сравнения.");
    EXPECT_TRUE(dialog.IsShown());

    dialog.GetTypeList()->Check(1);
    // A type is now checked but no source is chosen; OK must neither throw, close the dialog nor
    // raise a message.
    dialog.GetSourceChoice()->SetSelection(wxNOT_FOUND);
    EXPECT_NO_THROW(Click(&dialog, wxID_OK));
    EXPECT_TRUE(dialog.IsShown()) << "no source chosen: nothing";

    dialog.GetSourceChoice()->SetSelection(4);
    Click(&dialog, wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    // Mode 3 marks a named source. Selection 4 is kSources[1], whose name and value are copied.
    EXPECT_EQ(dialog.GetSource().mode, 3);
    EXPECT_EQ(dialog.GetSource().name, L"База 2");
    EXPECT_EQ(dialog.GetSource().value, L"/data/2.fdb");
    EXPECT_TRUE(dialog.GetResults().empty());
    // The count is still one, so the last two clicks raised no box.
    EXPECT_EQ(prompter_.messages.size(), 1u);
}

TEST(SourceChoice, Entries)
{
    struct Case {
        int selection;
        bool chosen;
        int mode;
        const wchar_t* name;
    };
    // -1 and 5 lie outside the five entries and are refused. Selections 0 to 2 give a mode equal
    // to the index and no name. Selections 3 and 4 give mode 3 with the source's name, e.g. 4
    // gives "База 2".
    const Case cases[] = {{-1, false, 0, L""}, {0, true, 0, L""},      {2, true, 2, L""},
                          {3, true, 3, L"База 1"}, {4, true, 3, L"База 2"}, {5, false, 0, L""}};
    for (const Case& c : cases) {
        VSourceChoice choice;
        // The preset name shows that a refused selection leaves the choice untouched: for -1 and 5
        // the mode stays 0 and the name stays "прежний".
        choice.name = L"прежний";
        EXPECT_EQ(ResolveSourceChoice(c.selection, kSources, choice), c.chosen) << c.selection;
        EXPECT_EQ(choice.mode, c.chosen ? c.mode : 0) << c.selection;
        EXPECT_EQ(choice.name, c.chosen ? c.name : L"прежний") << c.selection;
    }
}

// Load and update end with 5000 and say which; the update takes the
// ignore box; 5152 ends with 5152.
TEST_F(SetUps, LoadButtons)
{
    struct Case {
        int button;
        bool ignoreChecked;
        int result;
        bool update;
        bool ignore;
    };
    // The open button ignores the box even when it is checked. Refresh returns wxID_OPEN with
    // IsUpdate true, and the ignore flag follows the box.
    const Case cases[] = {{wxID_OPEN, true, wxID_OPEN, false, false},
                          {wxID_REFRESH, true, wxID_OPEN, true, true},
                          {wxID_REFRESH, false, wxID_OPEN, true, false},
                          {wxID_NETWORK, false, wxID_NETWORK, false, false}};
    for (const Case& c : cases) {
        // A fresh dialog is built for each row, since each click ends the dialog.
        VLoadDataDialog dialog(wxtestenv::Frame(), kTypes, kSources);
        dialog.GetTypeList()->Check(0);
        dialog.GetSourceChoice()->SetSelection(1);
        dialog.GetIgnoreBox()->SetValue(c.ignoreChecked);
        Click(&dialog, c.button);
        EXPECT_EQ(dialog.GetReturnCode(), c.result) << c.button;
        EXPECT_EQ(dialog.IsUpdate(), c.update) << c.button;
        EXPECT_EQ(dialog.IsIgnoringHronodate(), c.ignore) << c.button;
    }
    // Every row had a type checked, so no row raised a box.
    EXPECT_TRUE(prompter_.messages.empty());

    VLoadDataDialog none(wxtestenv::Frame(), kTypes, kSources);
    // No type is checked here, so open must be refused with one message and must not end with
    // wxID_OPEN.
    none.GetSourceChoice()->SetSelection(0);
    Click(&none, wxID_OPEN);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, L"Необходимо выбрать типы загружаемых данных.");
    EXPECT_NE(none.GetReturnCode(), wxID_OPEN);
}

TEST_F(SetUps, LoadInvertsTheChecks)
{
    VLoadDataDialog dialog(wxtestenv::Frame(), kTypes, kSources);
    for (unsigned i = 0; i < kTypes.size(); ++i)
        dialog.GetTypeList()->Check(i);
    // Select-all inverts each check. Three checked become none; then item 1 alone checked becomes
    // items 0 and 2 checked.
    Click(&dialog, wxID_SELECTALL);
    wxArrayInt checked;
    EXPECT_EQ(dialog.GetTypeList()->GetCheckedItems(checked), 0u);
    dialog.GetTypeList()->Check(1);
    Click(&dialog, wxID_SELECTALL);
    EXPECT_TRUE(dialog.GetTypeList()->IsChecked(0));
    EXPECT_FALSE(dialog.GetTypeList()->IsChecked(1));
}

// The box's value is set first and the checkbox event is built by hand, since SetValue emits none.
// SetInt carries the new state. Processing it on the box lets it travel up to the dialog's
// handler.
void ToggleIgnore(VLoadDataDialog& dialog, bool checked)
{
    dialog.GetIgnoreBox()->SetValue(checked);
    wxCommandEvent toggled(wxEVT_CHECKBOX, wxID_IGNORE);
    toggled.SetEventObject(dialog.GetIgnoreBox());
    toggled.SetInt(checked ? 1 : 0);
    dialog.GetIgnoreBox()->ProcessWindowEvent(toggled);
}

// Checking the box asks, No being the default: No unchecks it and the next
// check asks again; unchecking asks nothing.
TEST_F(SetUps, IgnoreHronodateIsAsked)
{
    VLoadDataDialog dialog(wxtestenv::Frame(), kTypes, kSources);
    // The answers are taken in order: the first question gets No, the second Yes.
    prompter_.answers = {false, true};
    ToggleIgnore(dialog, true);
    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0].caption, L"Вы уверены?");
    EXPECT_EQ(prompter_.questions[0].text,
              L"Вы точно уверены, что хотите игнорировать HRONODATE при обновлении БПД ЕКАСУИ?\n"
              L"Эта настройка - экспериментальная!");
    EXPECT_TRUE(prompter_.questions[0].defaultNo);
    // The No answer put the box back to unchecked.
    EXPECT_FALSE(dialog.GetIgnoreBox()->GetValue());

    ToggleIgnore(dialog, true);
    EXPECT_EQ(prompter_.questions.size(), 2u);
    EXPECT_TRUE(dialog.GetIgnoreBox()->GetValue());
    ToggleIgnore(dialog, false);
    EXPECT_EQ(prompter_.questions.size(), 2u);
}

}  // namespace

}  // namespace datasourcedialogs_window_test
