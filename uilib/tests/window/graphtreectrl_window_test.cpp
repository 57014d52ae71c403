// The graph tree made by class name as a host makes it, over description
// files in two temporary folders: grouping, filtering, order, duplicates,
// the selection guard and the file operations with their refills.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "dblib/testing/scriptedprompter.h"
#include "grlib/parameterdrawing.h"
#include "grlib/testing/graphfiles.h"
#include "uilib/graphfileoperations.h"
#include "uilib/graphsetupdialog.h"
#include "uilib/graphtreectrl.h"
#include "uilib/testing/wxtestenv.h"

namespace graphtreectrl_window_test {

namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::MakeGraphDescription;
using testing_support::ScriptedPrompter;
using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteGraphFile;

// Members are built in declaration order, so dir exists before program and user are taken from it,
// and scope is built from prompter only after prompter itself; keep this order when adding
// members.
struct Hosted {
    TempDir dir;
    std::string program = dir.file("program");
    std::string user = dir.file("user");
    VGraphTreeCtrl* tree = nullptr;
    ScriptedPrompter prompter;
    ScriptedPrompter::Scope scope{prompter};

    // The tree is made through wx's class-name registry, as a host makes it, then parented to the
    // shared test frame; both folders are created first because the tree is pointed at them at
    // once. The default filter "main" is the one most descriptions in these tests carry.
    explicit Hosted(const wxString& filter = L"main")
    {
        fs::create_directories(program);
        fs::create_directories(user);
        tree = wxDynamicCast(wxCreateDynamicObject("VGraphTreeCtrl"), VGraphTreeCtrl);
        EXPECT_NE(tree, nullptr);
        tree->Create(wxtestenv::Frame(), wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTR_HAS_BUTTONS);
        tree->SetFolders(Utf8ToWString(program), Utf8ToWString(user));
        tree->SetFilter(filter);
    }
    // The tree is a child window of the shared frame, so it is ended through Destroy rather than
    // delete.
    ~Hosted() { tree->Destroy(); }

    // "group: name(image), ..." per group in the order shown.
    std::vector<std::wstring> Shown() const
    {
        std::vector<std::wstring> lines;
        const wxTreeItemId root = tree->GetRootItem();
        // A tree that has not been filled has no root, and the result is then empty; an Update
        // over no matching files also gives no lines.
        if (!root.IsOk())
            return lines;
        EXPECT_EQ(tree->GetItemText(root), L"Графики");
        wxTreeItemIdValue groupCookie;
        for (wxTreeItemId group = tree->GetFirstChild(root, groupCookie); group.IsOk();
             group = tree->GetNextChild(root, groupCookie)) {
            // Group items always carry image 0 and no item data; only graph items below them carry
            // data, and their image tells the folder: 1 for the program folder, 2 for the user
            // folder in the traces below.
            EXPECT_EQ(tree->GetItemImage(group), 0);
            EXPECT_EQ(tree->GetItemData(group), nullptr);
            std::wstring line = tree->GetItemText(group).ToStdWstring() + L":";
            wxTreeItemIdValue cookie;
            for (wxTreeItemId item = tree->GetFirstChild(group, cookie); item.IsOk();
                 item = tree->GetNextChild(group, cookie)) {
                line += L" " + tree->GetItemText(item).ToStdWstring() + L"(" +
                        std::to_wstring(tree->GetItemImage(item)) + L")";
                const auto* data = dynamic_cast<VTreeItemGraph*>(tree->GetItemData(item));
                EXPECT_NE(data, nullptr);
                if (data) {
                    // Each graph item's data holds a drawing loaded from the same file the item
                    // records as its path.
                    EXPECT_EQ(data->GetDrawing()->GetFilePath(), data->GetPath());
                }
            }
            lines.push_back(line);
        }
        return lines;
    }
    std::wstring SelectedName() const
    {
        const wxTreeItemId item = tree->GetSelection();
        return item.IsOk() ? tree->GetItemText(item).ToStdWstring() : L"";
    }
};

TEST(GraphTreeCtrl, MadeByClassNameWithoutAWindow)
{
    wxObject* made = wxCreateDynamicObject("VGraphTreeCtrl");
    ASSERT_NE(made, nullptr);
    auto* tree = wxDynamicCast(made, VGraphTreeCtrl);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetHandle(), nullptr);
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    EXPECT_TRUE(tree->GetFilter().empty());
    EXPECT_TRUE(tree->IsKindOf(wxCLASSINFO(wxTreeCtrl)));
    delete tree;
}

// Traced: 2.xml under "deep/.hidden" is still listed, so subfolders, hidden ones too, are
// searched. Groups sort by code point: "A", "B", "b", then Cyrillic "Прочие" and "а"; an empty
// group goes under "Прочие". "one; main,three" matches "main" because the list splits on ';' and
// ',' around spaces; "Main" in 7.xml does not match, so the filter is case-sensitive. Inside "а",
// "Z" sorts before "z".
TEST(GraphTreeCtrl, GroupsNamesImagesAndOrder)
{
    Hosted h;
    WriteGraphFile(h.program + "/1.xml", MakeGraphDescription(L"Геометрия", L"b", L"main"));
    WriteGraphFile(h.program + "/deep/.hidden/2.xml", MakeGraphDescription(L"Без группы", L"", L"main"));
    WriteGraphFile(h.user + "/3.xml", MakeGraphDescription(L"z", L"а", L"one; main,three"));
    WriteGraphFile(h.user + "/4.xml", MakeGraphDescription(L"Z", L"а", L"main"));
    WriteGraphFile(h.user + "/5.xml", MakeGraphDescription(L"x", L"B", L"main"));
    WriteGraphFile(h.user + "/6.xml", MakeGraphDescription(L"y", L"A", L"main"));
    WriteGraphFile(h.user + "/7.xml", MakeGraphDescription(L"other", L"A", L"Main"));
    h.tree->Update();
    EXPECT_EQ(h.Shown(), (std::vector<std::wstring>{L"A: y(2)", L"B: x(2)", L"b: Геометрия(1)",
                                                    L"Прочие: Без группы(1)", L"а: Z(2) z(2)"}));
}

// "two" is found as one word of "one; two,three", and "Two" matches nothing. The empty filter is
// matched like any other word: it shows only "empty" (filter "") and "gap" (the empty word between
// ";;"), not "listed" or "main only".
TEST(GraphTreeCtrl, FilterWordsAndTheEmptyFilter)
{
    Hosted h(L"two");
    WriteGraphFile(h.user + "/1.xml", MakeGraphDescription(L"listed", L"g", L"one; two,three"));
    WriteGraphFile(h.user + "/2.xml", MakeGraphDescription(L"main only", L"g", L"main"));
    WriteGraphFile(h.user + "/3.xml", MakeGraphDescription(L"gap", L"g", L"a;;b"));
    WriteGraphFile(h.user + "/4.xml", MakeGraphDescription(L"empty", L"g", L""));
    h.tree->Update();
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"g: listed(2)"});
    h.tree->SetFilter(L"Two");
    h.tree->Update();
    EXPECT_TRUE(h.Shown().empty());
    h.tree->SetFilter(L"");
    h.tree->Update();
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"g: empty(2) gap(2)"});
}

// Two files with the same name, one per folder, are both listed, the program copy first, and one
// error names the user copy's path. Each broken file gives one error naming its own path, and
// nothing else is logged at error level: three errors in all.
TEST(GraphTreeCtrl, DuplicatesAndBrokenFilesInBothFolders)
{
    Hosted h;
    WriteGraphFile(h.program + "/a.xml", MakeGraphDescription(L"Один", L"g", L"main"));
    WriteGraphFile(h.user + "/b.xml", MakeGraphDescription(L"Один", L"g", L"main"));
    WriteBytes(h.program + "/broken.xml", "<graphics");
    WriteBytes(h.user + "/broken.xml", "<graphics name='x'><area rel_size='x'/></graphics>");
    LogCapture log;
    h.tree->Update();
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"g: Один(1) Один(2)"});
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Дублируются названия графиков: Один (" + Utf8ToWString(h.user) + L"/b.xml)"),
              1u);
    EXPECT_EQ(log.Count(VLOG_ERROR, Utf8ToWString(h.program + "/broken.xml")), 1u);
    EXPECT_EQ(log.Count(VLOG_ERROR, Utf8ToWString(h.user + "/broken.xml")), 1u);
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 3u);
}

// The selection guard: choosing a group or the root leaves the previous graph selected, and
// HasSelectedItemData stays true.
TEST(GraphTreeCtrl, OnlyGraphItemsCanBeSelected)
{
    Hosted h;
    WriteGraphFile(h.user + "/a.xml", MakeGraphDescription(L"a", L"g", L"main"));
    WriteGraphFile(h.user + "/b.xml", MakeGraphDescription(L"b", L"g", L"main"));
    h.tree->Update();
    const wxTreeItemId root = h.tree->GetRootItem();
    wxTreeItemIdValue cookie;
    const wxTreeItemId group = h.tree->GetFirstChild(root, cookie);
    const wxTreeItemId b = h.tree->GetLastChild(group);
    h.tree->SelectItem(b);
    EXPECT_EQ(h.SelectedName(), L"b");
    EXPECT_TRUE(h.tree->HasSelectedItemData());
    h.tree->SelectItem(group);
    EXPECT_EQ(h.SelectedName(), L"b");
    h.tree->SelectItem(root);
    EXPECT_EQ(h.SelectedName(), L"b");
    // SelectGraph finds the item by group and name and expands its group.
    h.tree->SelectGraph(L"g", L"a");
    EXPECT_EQ(h.SelectedName(), L"a");
    EXPECT_TRUE(h.tree->IsExpanded(group));
    // "G" does not match the group "g", so nothing is selected anew and "a" stays selected.
    h.tree->SelectGraph(L"G", L"b");  // the group's case counts
    EXPECT_EQ(h.SelectedName(), L"a");
}

// The tree is filled first so Shown has a root to read. The import then copies the chosen file
// into the user folder and refills the tree.
TEST(GraphTreeCtrl, ImportListsTheFileUnderItsWholePath)
{
    Hosted h;
    h.tree->Update();
    const std::string chosen = h.dir.file("x/a.xml");
    WriteGraphFile(chosen, MakeGraphDescription(L"Импорт", L"g", L"main"));
    h.prompter.chosenOpenFile = Utf8ToWString(chosen);
    h.tree->ImportGraph();
    // The copy's name is the chosen file's whole path with every '/' turned into '_', so files
    // with the same base name from different folders do not collide.
    std::wstring expected = Utf8ToWString(chosen);
    for (wchar_t& c : expected)
        if (c == L'/')
            c = L'_';
    EXPECT_TRUE(fs::exists(h.user + "/" + WStringToUtf8(expected)));
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"g: Импорт(2)"});

    // Again, answered No: neither the folder nor the tree changes.
    WriteGraphFile(chosen, MakeGraphDescription(L"Другое имя", L"g", L"main"));
    const std::string before = testing_support::ReadBytes(h.user + "/" + WStringToUtf8(expected));
    // The second import of the same path asks a question; this one answer, No, keeps the earlier
    // copy byte for byte and leaves the tree as it was.
    h.prompter.answers = {false};
    h.tree->ImportGraph();
    EXPECT_EQ(testing_support::ReadBytes(h.user + "/" + WStringToUtf8(expected)), before);
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"g: Импорт(2)"});
    // The question is asked under this caption.
    EXPECT_EQ(h.prompter.questions.at(0).caption, L"Импорт графика");

    // A file that is no description: refused, nothing copied, no refill.
    WriteBytes(h.dir.file("bad.xml"), "no xml");
    h.prompter.chosenOpenFile = Utf8ToWString(h.dir.file("bad.xml"));
    h.tree->ImportGraph();
    EXPECT_EQ(h.prompter.messages.size(), 1u);
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"g: Импорт(2)"});
    // Only the first import's copy is in the user folder.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(h.user)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(GraphTreeCtrl, ExportAndDeleteActOnTheSelectedGraph)
{
    Hosted h;
    WriteGraphFile(h.user + "/a.xml", MakeGraphDescription(L"Геометрия", L"g", L"main"));
    h.tree->Update();
    // Nothing selected: nothing asked.
    h.tree->ExportGraph();
    h.tree->DeleteGraph();
    EXPECT_TRUE(h.prompter.fileDialogs.empty());
    EXPECT_TRUE(h.prompter.questions.empty());

    h.tree->SelectGraph(L"g", L"Геометрия");
    // Export proposes "<graph name>.xml" in the user folder and copies the file's bytes unchanged.
    // It does not refill the tree, so the selection survives.
    h.prompter.chosenFile = Utf8ToWString(h.dir.file("out.xml"));
    h.tree->ExportGraph();
    ASSERT_EQ(h.prompter.fileDialogs.size(), 1u);
    EXPECT_EQ(h.prompter.fileDialogs[0].name, L"Геометрия.xml");
    EXPECT_EQ(h.prompter.fileDialogs[0].folder, Utf8ToWString(h.user));
    EXPECT_EQ(testing_support::ReadBytes(h.dir.file("out.xml")), testing_support::ReadBytes(h.user + "/a.xml"));
    EXPECT_EQ(h.SelectedName(), L"Геометрия");  // no refill

    // A delete that fails (the file went meanwhile): the message, no refill.
    fs::rename(h.user + "/a.xml", h.dir.file("moved.xml"));
    h.prompter.answers = {true};
    h.tree->DeleteGraph();
    ASSERT_EQ(h.prompter.messages.size(), 1u);
    EXPECT_NE(h.prompter.messages[0].text.find(Utf8ToWString(h.user + "/a.xml")), std::wstring::npos);
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"g: Геометрия(2)"});

    // With the file back, the confirmed delete removes it and refills the tree, which ends up
    // empty.
    fs::rename(h.dir.file("moved.xml"), h.user + "/a.xml");
    h.prompter.answers = {true};
    h.tree->DeleteGraph();
    EXPECT_FALSE(fs::exists(h.user + "/a.xml"));
    EXPECT_TRUE(h.Shown().empty());
}

// The setup dialog the tree opens, found in its modal run: `act` acts on
// it; a dialog still running then is cancelled.
void InSetupDialog(const std::function<void(VGraphSetupDialog&)>& act)
{
    // CallAfter queues the check, so it runs only once events are processed, inside the modal loop
    // of the dialog NewGraph or EditGraph opens. It must therefore be set up before that call,
    // which blocks until the dialog ends. If several modal setup dialogs are open, the last one
    // listed in wxTopLevelWindows is taken.
    wxTheApp->CallAfter([act] {
        VGraphSetupDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<VGraphSetupDialog*>(window); found && found->IsModal())
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        // When act did not end the dialog (no OK was pressed), cancelling it ends the modal run so
        // the blocked call returns.
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
}

// Fills the name and group fields found by their ids, then sends an OK click through the button's
// own handler, as a real press would, so the dialog's OK handling runs and ends the modal run.
void TypeAndConfirm(VGraphSetupDialog& dialog, const wxString& name, const wxString& group)
{
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(VGraphSetupDialog::ID_NAME))->SetValue(name);
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(VGraphSetupDialog::ID_GROUP))->SetValue(group);
    wxButton* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
}

TEST(GraphTreeCtrl, NewAndEditedDescriptionsSelectedAfterOk)
{
    Hosted h(L"repair");
    WriteGraphFile(h.user + "/a.xml", MakeGraphDescription(L"Геометрия", L"g", L"repair"));
    h.tree->Update();

    // A new description: written into the user's folder under its name with
    // the tree's filter, listed and selected (no group: "Прочие").
    InSetupDialog([](VGraphSetupDialog& dialog) {
        // A new description starts with the tree's current filter, here "repair", so it stays
        // listed after the refill.
        EXPECT_EQ(dialog.GetDescription().filter, L"repair");
        TypeAndConfirm(dialog, L"Новый", L"");
    });
    h.tree->NewGraph();
    // The new file is named after the typed name, and an empty group lists it under "Прочие".
    EXPECT_TRUE(fs::exists(h.user + "/Новый.xml"));
    EXPECT_EQ(h.Shown(), (std::vector<std::wstring>{L"g: Геометрия(2)", L"Прочие: Новый(2)"}));
    EXPECT_EQ(h.SelectedName(), L"Новый");

    // An edit of the selected one changing its name and group: the same
    // file, the new item selected.
    h.tree->SelectGraph(L"g", L"Геометрия");
    InSetupDialog([](VGraphSetupDialog& dialog) {
        EXPECT_EQ(dialog.GetDescription().name, L"Геометрия");
        TypeAndConfirm(dialog, L"Уровень", L"h");
    });
    h.tree->EditGraph();
    EXPECT_EQ(h.Shown(), (std::vector<std::wstring>{L"h: Уровень(2)", L"Прочие: Новый(2)"}));
    EXPECT_EQ(h.SelectedName(), L"Уровень");
    // The edit rewrites the same file, a.xml, instead of making one under the new name; the refill
    // then selects the item under its new group and name.
    EXPECT_TRUE(fs::exists(h.user + "/a.xml"));

    // Cancelled: no file touched, the tree as it was.
    const std::string before = testing_support::ReadBytes(h.user + "/a.xml");
    // Only the name field is changed and OK is never pressed, so InSetupDialog cancels the dialog;
    // the file keeps its bytes and the selection stays.
    InSetupDialog([](VGraphSetupDialog& dialog) {
        dynamic_cast<wxTextCtrl*>(dialog.FindWindow(VGraphSetupDialog::ID_NAME))->SetValue(L"Другое");
    });
    h.tree->EditGraph();
    EXPECT_EQ(testing_support::ReadBytes(h.user + "/a.xml"), before);
    EXPECT_EQ(h.SelectedName(), L"Уровень");
}

}  // namespace

}  // namespace graphtreectrl_window_test
