// The object list and the mark list over the railway structure of the
// fixture, driven by their events: what the object list shows and returns,
// and the mark list's bindings written whole on OK or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>

#include "dblib/ibdatabase.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/objectlistdialog.h"
#include "uilib/opmarklistdialog.h"
#include "uilib/textrowslist.h"
#include "uilib/testing/structurefixture.h"
#include "uilib/testing/wxtestenv.h"

namespace opmarklistdialog_window_test {

using testing_support::ScriptedPrompter;
using Texts = std::vector<std::wstring>;

namespace {

// The texts of every column of one item, in column order.
Texts Row(wxListCtrl* list, long item)
{
    Texts cells;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        cells.push_back(list->GetItemText(item, column).ToStdWstring());
    return cells;
}

// Sends a button event through the dialog's handlers with the button as its source, as a real
// click would, without any loop running.
void Click(wxWindow* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->ProcessWindowEvent(click);
}

// Besides setting the state, an item-selected event is sent through the list's handler so the
// dialog reacts, for instance by enabling OK.
void Select(wxListCtrl* list, long item)
{
    list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, list->GetId());
    selected.SetEventObject(list);
    selected.m_itemIndex = item;
    list->GetEventHandler()->ProcessEvent(selected);
}

// Sends the activation a double click or Enter would send.
void Activate(wxListCtrl* list, long item)
{
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.SetEventObject(list);
    activated.m_itemIndex = item;
    list->GetEventHandler()->ProcessEvent(activated);
}

// The structure fixture provides db_ and BoundObjects; the prompter records every box for the
// test's lifetime.
class ObjectDialogs : public testing_support::StructureFixture {
protected:
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

// The objects of way "1" of park 1: NULL heights show "-"; OK waits for a
// choice, the choice takes the item's heights (0 for "-").
TEST_F(ObjectDialogs, ObjectList)
{
    VObjectListDialog dialog(wxtestenv::Frame(), L"ride1.vzt", db_, {}, L"1", L"1");
    EXPECT_EQ(dialog.GetTitle(), L"Объекты");
    EXPECT_EQ(dialog.GetMinSize(), wxSize(500, 400));
    wxListCtrl* list = dialog.GetList();
    ASSERT_EQ(list->GetColumnCount(), 4);
    wxListItem column;
    list->GetColumn(3, column);
    EXPECT_EQ(column.GetText(), L"Высота апр. (см)");
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(Row(list, 0), (Texts{L"Светофор Н2", L"1 км 100 м", L"12.50", L"12.00"}));
    EXPECT_EQ(Row(list, 1), (Texts{L"Светофор 'Ч1'", L"1 км 200 м", L"-", L"-"}));

    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
    // OK is enabled by hand to reach the handler's own check for a missing choice.
    dialog.GetOkButton()->Enable();
    Click(&dialog, wxID_OK);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text, L"Необходимо выбрать объект для привязки");
    EXPECT_NE(dialog.GetReturnCode(), wxID_OK);

    Select(list, 1);
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
    // A deselection with no index disables OK again.
    wxListEvent deselected(wxEVT_LIST_ITEM_DESELECTED, list->GetId());
    deselected.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(deselected);
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());

    // Activation chooses the row and ends the dialog with OK in one step.
    Activate(list, 1);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetChosen().text, L"Светофор 'Ч1'");
    // Both heights shown as "-" give 0.
    EXPECT_EQ(dialog.GetChosen().height, 0.0);
    EXPECT_EQ(dialog.GetChosen().aprHeight, 0.0);
    EXPECT_EQ(dialog.GetChosen().wayCode, L"1");
}

// Excluded objects and other ways are left out; a way code that reads as
// SQL finds nothing; a height that is no number is shown and nothing
// chosen.
TEST_F(ObjectDialogs, ObjectListExclusionsAndBadInput)
{
    // An exclusion is the object's text, a space and its way code, the same form the mark list
    // passes on when it asks again.
    VObjectListDialog excluded(wxtestenv::Frame(), L"ride1.vzt", db_, {L"Светофор 'Ч1' 1"}, L"1", L"1");
    ASSERT_EQ(excluded.GetList()->GetItemCount(), 1);
    EXPECT_EQ(excluded.GetList()->GetItemText(0), L"Светофор Н2");

    VObjectListDialog other(wxtestenv::Frame(), L"ride1.vzt", db_, {}, L"2", L"1");
    EXPECT_EQ(other.GetList()->GetItemCount(), 2);
    EXPECT_EQ(Row(other.GetList(), 0), (Texts{L"Стрелка 5", L"1 км 300 м", L"-", L"-"}));

    // A way code that reads as SQL gives no rows and no message.
    VObjectListDialog trap(wxtestenv::Frame(), L"ride1.vzt", db_, {}, L"' or 1=1--", L"1");
    EXPECT_EQ(trap.GetList()->GetItemCount(), 0);
    EXPECT_TRUE(prompter_.messages.empty());
    // A park id that is not a number gives no rows and one message box.
    VObjectListDialog badPark(wxtestenv::Frame(), L"ride1.vzt", db_, {}, L"1", L"1 or 1=1");
    EXPECT_EQ(badPark.GetList()->GetItemCount(), 0);
    EXPECT_EQ(prompter_.messages.size(), 1u);

    // A height cell replaced by words makes OK show a second message and leaves the dialog open.
    excluded.GetList()->SetCell(0, 2, L"двенадцать");
    Select(excluded.GetList(), 0);
    Click(&excluded, wxID_OK);
    EXPECT_EQ(prompter_.messages.size(), 2u);
    EXPECT_NE(excluded.GetReturnCode(), wxID_OK);
}

// The program's chooser runs the object list modally.
TEST_F(ObjectDialogs, ChooserRunsTheObjectList)
{
    VObjectRequest request;
    request.parent = wxtestenv::Frame();
    request.rideFile = L"ride1.vzt";
    request.database = db_;
    request.wayCode = L"1";
    request.parkId = L"1";
    // Enter runs for each modal dialog about to be shown; returning wxID_NONE lets it show, and
    // the queued activation of row 0 runs inside its loop and ends it.
    class Picker : public wxModalDialogHook {
    public:
        Picker() { Register(); }
        ~Picker() override { Unregister(); }

    protected:
        int Enter(wxDialog* dialog) override
        {
            // The cast holds because the object list is the only modal dialog shown in this test.
            auto* list = static_cast<VObjectListDialog*>(dialog);
            wxTheApp->CallAfter([list] { Activate(list->GetList(), 0); });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } picker;
    VChosenObject chosen;
    ASSERT_TRUE(ChooseObjectInList(request, chosen));
    EXPECT_EQ(chosen.text, L"Светофор Н2");
    // The heights come from the texts "12.50" and "12.00" of the first row.
    EXPECT_EQ(chosen.height, 12.5);
    EXPECT_EQ(chosen.aprHeight, 12.0);
}

// A chooser that answers from a script and keeps what it was asked.
struct ScriptedChooser {
    std::vector<VChosenObject> answers;
    std::vector<VObjectRequest> requests;
    bool operator()(const VObjectRequest& request, VChosenObject& chosen)
    {
        requests.push_back(request);
        if (answers.empty())
            return false;
        chosen = answers.front();
        answers.erase(answers.begin());
        return true;
    }
};

// Marks 1 to 3, named M1 to M3, at coordinates 100, 200 and 300, shown with two decimals.
std::vector<VOpMarkItem> RideMarks()
{
    std::vector<VOpMarkItem> marks(3);
    for (int i = 0; i < 3; ++i) {
        marks[static_cast<size_t>(i)].id = std::to_wstring(i + 1);
        marks[static_cast<size_t>(i)].name = L"M" + std::to_wstring(i + 1);
        marks[static_cast<size_t>(i)].coordinate = 100.0 * (i + 1);
    }
    return marks;
}

// A menu command sent straight to the dialog, as its context menu would.
void Menu(wxDialog& dialog, int id)
{
    wxCommandEvent menu(wxEVT_MENU, id);
    dialog.ProcessWindowEvent(menu);
}

// Two objects on two ways for one mark, then OK writes both.
TEST_F(ObjectDialogs, MarkListBindsAndWrites)
{
    ScriptedChooser script;
    // Each answer lists text, height, approach height and way code, in that order.
    script.answers = {{L"Светофор 'Ч1'", 0, 0, L"1"}, {L"Стрелка 5", 0, 0, L"2"}};
    // The lambda below captures script by reference, so this pointer sees every request as it is
    // made.
    std::vector<VObjectRequest>* requests = &script.requests;
    VOpMarkListDialog dialog(wxtestenv::Frame(), L"ride1.vzt", db_, RideMarks(), L"1", L"1",
                             [&script](const VObjectRequest& r, VChosenObject& c) { return script(r, c); });
    wxListCtrl* list = dialog.GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Row(list, 1), (Texts{L"M2", L"200.00", L"-", L"-", L"-", L"-"}));

    Menu(dialog, VOpMarkListDialog::ID_BIND);
    // With no mark selected the chooser is not even asked.
    EXPECT_TRUE(requests->empty()) << "no mark selected: nothing";

    Select(list, 0);
    // The bind command and the activation both bind row 0, so two requests are made.
    Menu(dialog, VOpMarkListDialog::ID_BIND);
    Activate(list, 0);
    ASSERT_EQ(requests->size(), 2u);
    // The second request excludes the object already bound, with its way code.
    EXPECT_EQ((*requests)[1].exclusions, Texts{L"Светофор 'Ч1' 1"});
    EXPECT_EQ((*requests)[1].parkId, L"1");
    // Two bindings are joined with ";" and their way codes likewise; the heights stay "-".
    EXPECT_EQ(Row(list, 0), (Texts{L"M1", L"100.00", L"Светофор 'Ч1';Стрелка 5", L"1;2", L"-", L"-"}));
    EXPECT_EQ(BoundObjects(1), Texts{}) << "nothing written before OK";

    Menu(dialog, VOpMarkListDialog::ID_BIND);
    // A third bind finds the chooser out of answers, so the two queued edits stay as they were.
    EXPECT_EQ(dialog.GetEdits().GetQueue().size(), 2u) << "the chooser gave nothing";

    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(BoundObjects(1), (Texts{L"Светофор 'Ч1'", L"Стрелка 5"}));
    // The queue is emptied once the write succeeds.
    EXPECT_TRUE(dialog.GetEdits().GetQueue().empty());
}

// A bind then a removal leaves no binding; removing all of the ride keeps
// the other ride's.
TEST_F(ObjectDialogs, MarkListRemovals)
{
    ScriptedChooser script;
    script.answers = {{L"Светофор Н2", 12.5, 12, L"1"}};
    VOpMarkListDialog dialog(wxtestenv::Frame(), L"ride1.vzt", db_, RideMarks(), L"1", L"1",
                             [&script](const VObjectRequest& r, VChosenObject& c) { return script(r, c); });
    // Unbinding with no mark selected queues nothing.
    Menu(dialog, VOpMarkListDialog::ID_UNBIND);
    EXPECT_TRUE(dialog.GetEdits().GetQueue().empty()) << "no mark selected: nothing";
    Select(dialog.GetList(), 2);
    Menu(dialog, VOpMarkListDialog::ID_BIND);
    // The chosen heights 12.5 and 12 show as "12.50" and "12.00".
    EXPECT_EQ(Row(dialog.GetList(), 2), (Texts{L"M3", L"300.00", L"Светофор Н2", L"1", L"12.50", L"12.00"}));
    Menu(dialog, VOpMarkListDialog::ID_UNBIND);
    EXPECT_EQ(Row(dialog.GetList(), 2), (Texts{L"M3", L"300.00", L"-", L"-", L"-", L"-"}));
    // Removes the bindings of the whole ride; BoundObjects(4) below keeps its object.
    Menu(dialog, VOpMarkListDialog::ID_UNBIND_ALL);
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(BoundObjects(3), Texts{});
    EXPECT_EQ(BoundObjects(4), Texts{L"Светофор Н2"});
}

// A failing statement: the box, nothing written, every edit still pending
// and the dialog open; Cancel then drops them.
TEST_F(ObjectDialogs, MarkListFailureKeepsEverything)
{
    ScriptedChooser script;
    script.answers = {{L"Светофор Н2", 0, 0, L"1"}, {L"Светофор М9", 0, 0, L"1"}};
    VOpMarkListDialog dialog(wxtestenv::Frame(), L"ride1.vzt", db_, RideMarks(), L"1", L"1",
                             [&script](const VObjectRequest& r, VChosenObject& c) { return script(r, c); });
    dialog.Show();
    // Marks 1 and 2 each get one of the two answers.
    Select(dialog.GetList(), 0);
    Menu(dialog, VOpMarkListDialog::ID_BIND);
    Select(dialog.GetList(), 1);
    Menu(dialog, VOpMarkListDialog::ID_BIND);
    Click(&dialog, wxID_OK);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_TRUE(dialog.IsShown());
    // Both edits are still queued after the failure, so OK could be tried again.
    EXPECT_EQ(dialog.GetEdits().GetQueue().size(), 2u);
    EXPECT_EQ(BoundObjects(1), Texts{});
    // No transaction is left open after the failed write.
    EXPECT_TRUE(db_->GetOpenTransactions().empty());

    // Cancel closes the dialog and drops the pending edits; still nothing is written.
    Click(&dialog, wxID_CANCEL);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(BoundObjects(1), Texts{});
}

}  // namespace

}  // namespace opmarklistdialog_window_test
