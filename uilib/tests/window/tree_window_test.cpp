// The tree base: its shortcuts reach every enclosing window, other keys stay
// with the tree, and the selection's data is asked without a selection too.
#include <gtest/gtest.h>

#include <memory>

#include <wx/frame.h>
#include <wx/panel.h>

#include "uilib/testing/wxtestenv.h"
#include "uilib/tree.h"

namespace tree_window_test {

namespace {

// Alt with A, D or S and Control with R are forwarded, also with both modifiers held; plain keys,
// Control+A, Alt+R, Alt+B and lowercase 'a' are not, as the key code is compared as given.
TEST(Tree, ForwardedShortcuts)
{
    const struct {
        bool alt, control;
        int key;
        bool forwarded;
    } cases[] = {
        {true, false, 'A', true},  {true, false, 'D', true},  {true, false, 'S', true},  {false, true, 'R', true},
        {true, true, 'A', true},   {true, true, 'R', true},   {false, false, 'A', false}, {false, true, 'A', false},
        {true, false, 'R', false}, {true, false, 'B', false}, {false, false, 'R', false}, {true, false, 'a', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsForwardedTreeShortcut(c.alt, c.control, c.key), c.forwarded) << c.alt << c.control << char(c.key);
}

// A key-down event as if it came from target, with Alt set as asked and Control left up.
wxKeyEvent MakeKey(wxWindow* target, int key, bool alt)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetAltDown(alt);
    event.SetEventObject(target);
    return event;
}

// The tree sits under two nested panels in the test frame; each level counts the key-down events
// it gets, showing how far a key travels.
struct Hosted {
    wxPanel* outer = new wxPanel(wxtestenv::Frame());
    wxPanel* inner = new wxPanel(outer);
    VTree* tree = new VTree(inner, wxID_ANY, L"Корень", wxTR_HAS_BUTTONS);
    int innerKeys = 0, outerKeys = 0, frameKeys = 0;

    Hosted()
    {
        // The inner panel handles the key and does not skip it; the others
        // must get it all the same.
        inner->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent&) { ++innerKeys; });
        outer->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            ++outerKeys;
            e.Skip();
        });
        // Bound as a member function so the destructor can unbind exactly this handler from the
        // shared frame, which outlives each Hosted.
        wxtestenv::Frame()->Bind(wxEVT_KEY_DOWN, &Hosted::OnFrameKey, this);
    }
    ~Hosted()
    {
        wxtestenv::Frame()->Unbind(wxEVT_KEY_DOWN, &Hosted::OnFrameKey, this);
        // Destroying outer also takes inner and the tree, its children.
        outer->Destroy();
    }
    void OnFrameKey(wxKeyEvent&) { ++frameKeys; }
};

// Inner handles Alt+A without skipping, yet outer and the frame each count one, so delivery to
// enclosing windows does not depend on skipping; plain A and Alt+B change no counter.
TEST(Tree, ShortcutsReachEveryEnclosingWindowOtherKeysStay)
{
    Hosted h;
    wxKeyEvent altA = MakeKey(h.tree, 'A', true);
    h.tree->GetEventHandler()->ProcessEvent(altA);
    EXPECT_EQ(h.innerKeys, 1);
    EXPECT_EQ(h.outerKeys, 1);
    EXPECT_EQ(h.frameKeys, 1);

    wxKeyEvent plainA = MakeKey(h.tree, 'A', false);
    h.tree->GetEventHandler()->ProcessEvent(plainA);
    wxKeyEvent altB = MakeKey(h.tree, 'B', true);
    h.tree->GetEventHandler()->ProcessEvent(altB);
    EXPECT_EQ(h.innerKeys, 1);
    EXPECT_EQ(h.outerKeys, 1);
    EXPECT_EQ(h.frameKeys, 1);
}

TEST(Tree, RootAndSelectedItemData)
{
    Hosted h;
    const wxTreeItemId root = h.tree->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ(h.tree->GetItemText(root), L"Корень");
    // The root is made without data, so its data is null and nothing selected has data.
    EXPECT_EQ(h.tree->GetItemData(root), nullptr);
    EXPECT_FALSE(h.tree->HasSelectedItemData());
    const wxTreeItemId plain = h.tree->AppendItem(root, L"без данных");
    const wxTreeItemId withData = h.tree->AppendItem(root, L"с данными", -1, -1, new wxTreeItemData);
    h.tree->SelectItem(plain);
    EXPECT_FALSE(h.tree->HasSelectedItemData());
    h.tree->SelectItem(withData);
    EXPECT_TRUE(h.tree->HasSelectedItemData());

    // Without a root text there is no root; a default-made tree has no window.
    VTree* bare = new VTree(h.inner, wxID_ANY, wxString(), wxTR_HAS_BUTTONS);
    EXPECT_FALSE(bare->GetRootItem().IsOk());
    EXPECT_FALSE(bare->HasSelectedItemData());
    // A default-made tree has no native window, hence the null handle; having no parent, it is
    // deleted by the unique_ptr.
    const auto unmade = std::make_unique<VTree>();
    EXPECT_EQ(unmade->GetHandle(), nullptr);
}

}  // namespace

}  // namespace tree_window_test
