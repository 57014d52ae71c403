/*
 * Fills the tree with the graph descriptions listed from a program folder and a user folder, one
 * root-level item per group with its graphs beneath, and sorts both levels with OnCompareItems.
 * The folders are resolved lazily from VAppFolders on first need unless SetFolders came first.
 * Each file operation runs inside RunReportingErrors and, when it changes the files, rebuilds the
 * whole tree through Update. Group items carry no item data, which is what OnSelChanging and
 * GetSelectedGraph use to tell them from graphs.
 */
#include "uilib/graphtreectrl.h"

#include "baselib/appfolders.h"
#include "baselib/utf16order.h"
#include "dblib/maintenanceprompter.h"
#include "grlib/parameterdrawing.h"
#include "uilib/errorreport.h"
#include "uilib/graphfileoperations.h"
#include "uilib/graphlisting.h"
#include "uilib/graphsetupdialog.h"

wxIMPLEMENT_DYNAMIC_CLASS(VGraphTreeCtrl, wxTreeCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(VGraphTreeCtrl, VTree)
    EVT_TREE_SEL_CHANGING(wxID_ANY, VGraphTreeCtrl::OnSelChanging)
wxEND_EVENT_TABLE()
// clang-format on

void VGraphTreeCtrl::SetFolders(const std::wstring& programFolder, const std::wstring& userFolder)
{
    programFolder_ = programFolder;
    userFolder_ = userFolder;
    foldersSet_ = true;
}

void VGraphTreeCtrl::ResolveFolders()
{
    // Folders given through SetFolders win over the application's, and the lookup happens only
    // once.
    if (foldersSet_)
        return;
    const VAppFolders& folders = VAppFolders::Instance();
    SetFolders(folders.GetProgramGraphicsFolder().GetPath(), folders.GetGraphicsFolder().GetPath());
}

const std::wstring& VGraphTreeCtrl::GetUserFolder()
{
    ResolveFolders();
    return userFolder_;
}

void VGraphTreeCtrl::Update()
{
    DeleteAllItems();
    FillTree();
}

wxTreeItemId VGraphTreeCtrl::FindOrAddGroup(const wxString& group)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(root_, cookie); child.IsOk(); child = GetNextChild(root_, cookie))
        if (GetItemText(child) == group)
            return child;
    // A new group gets image 0 and no item data; listed groups with the same text share this one
    // item.
    return AppendItem(root_, group, 0, 0);
}

void VGraphTreeCtrl::FillTree()
{
    ResolveFolders();
    Freeze();
    // Update deletes the previous tree first, so root_ always names the current root.
    root_ = AddRoot(L"Графики");
    for (VListedGraphGroup& group :
         ListGraphDescriptions(programFolder_, userFolder_, filter_.ToStdWstring())) {
        const wxTreeItemId groupItem = FindOrAddGroup(group.name);
        for (VListedGraph& graph : group.graphs) {
            const wxTreeItemId item = AppendItem(groupItem, graph.drawing->GetName());
            // The origin's integer value indexes the image list the host gave the tree.
            SetItemImage(item, static_cast<int>(graph.origin));
            // The tree owns this data and deletes it with the item. The drawing's name is read
            // above, before the drawing is moved out of the listing here.
            SetItemData(item, new VTreeItemGraph(std::move(graph.drawing), graph.path));
        }
    }
    // SortChildren calls OnCompareItems: the groups are sorted first, then the graphs within each
    // group.
    SortChildren(root_);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId group = GetFirstChild(root_, cookie); group.IsOk(); group = GetNextChild(root_, cookie))
        SortChildren(group);
    Thaw();
}

int VGraphTreeCtrl::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2)
{
    return CompareUtf16(GetItemText(item1).ToStdWstring(), GetItemText(item2).ToStdWstring());
}

void VGraphTreeCtrl::OnSelChanging(wxTreeEvent& event)
{
    // The root and the groups carry no data, so selection cannot move onto them; Skip lets any
    // other change go through.
    if (!event.GetItem().IsOk() || GetItemData(event.GetItem()) == nullptr)
        event.Veto();
    else
        event.Skip();
}

const VTreeItemGraph* VGraphTreeCtrl::GetSelectedGraph() const
{
    const wxTreeItemId item = GetSelection();
    // The dynamic_cast yields null for a group or for item data of another type.
    return item.IsOk() ? dynamic_cast<const VTreeItemGraph*>(GetItemData(item)) : nullptr;
}

void VGraphTreeCtrl::SelectGraph(const wxString& group, const wxString& name)
{
    wxTreeItemIdValue groupCookie;
    for (wxTreeItemId groupItem = GetFirstChild(root_, groupCookie); groupItem.IsOk();
         groupItem = GetNextChild(root_, groupCookie)) {
        if (GetItemText(groupItem) != group)
            continue;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = GetFirstChild(groupItem, cookie); item.IsOk();
             item = GetNextChild(groupItem, cookie)) {
            if (GetItemText(item) == name) {
                EnsureVisible(item);
                SelectItem(item);
            }
        }
    }
}

void VGraphTreeCtrl::RunSetupDialog(const std::wstring& file)
{
    wxString group;
    wxString name;
    {
        // The dialog lives in its own block, so it is gone before Update rebuilds the tree; the
        // group and variant names are copied out first.
        VGraphSetupDialog dialog(nullptr, GetUserFolder(), file, filter_.ToStdWstring());
        // Cancelling the dialog leaves the tree as it was.
        if (dialog.ShowModal() != wxID_OK)
            return;
        group = dialog.GetGroupName();
        name = dialog.GetVariantName();
    }
    Update();
    // An empty group name is looked up under VParameterDrawing::kOtherGraphsGroup.
    SelectGraph(group.empty() ? wxString(VParameterDrawing::kOtherGraphsGroup) : group, name);
}

void VGraphTreeCtrl::NewGraph()
{
    // An empty file name opens the setup dialog for a new description.
    RunReportingErrors([this] { RunSetupDialog(std::wstring()); });
}

void VGraphTreeCtrl::EditGraph()
{
    RunReportingErrors([this] {
        if (const VTreeItemGraph* graph = GetSelectedGraph())
            RunSetupDialog(graph->GetPath());
    });
}

void VGraphTreeCtrl::DeleteGraph()
{
    RunReportingErrors([this] {
        const VTreeItemGraph* graph = GetSelectedGraph();
        // The tree is rebuilt only when DeleteGraphFile returns true.
        if (graph && DeleteGraphFile(GetOperatorPrompter(), graph->GetPath()))
            Update();
    });
}

void VGraphTreeCtrl::ExportGraph()
{
    RunReportingErrors([this] {
        const VTreeItemGraph* graph = GetSelectedGraph();
        if (graph)
            ExportGraphFile(GetOperatorPrompter(), GetUserFolder(), graph->GetDrawing()->GetName(), graph->GetPath());
    });
}

void VGraphTreeCtrl::ImportGraph()
{
    RunReportingErrors([this] {
        // As with deletion, the tree is rebuilt only when the import returns true.
        if (ImportGraphFile(GetOperatorPrompter(), GetUserFolder()))
            Update();
    });
}
