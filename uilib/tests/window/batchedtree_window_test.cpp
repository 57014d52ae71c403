// A tree appending a node's children in batches, driven as its owner does:
// children given twice to a node pending, the labels and item data of every
// child, a child revealed among the pending ones, the idle events appending
// the rest in order; children given by a maker made only when appended or
// asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "uilib/batchedtree.h"
#include "uilib/testing/structurefixture.h"
#include "uilib/testing/wxtestenv.h"

namespace batchedtree_window_test {

using testing_support::ChildLabels;
using Texts = std::vector<std::wstring>;

namespace {

struct Number : wxTreeItemData {
    explicit Number(int v) : value(v) {}
    int value;
};

std::vector<VBatchedTree::VNewChild> Children(int first, int count)
{
    std::vector<VBatchedTree::VNewChild> children;
    for (int i = first; i < first + count; ++i) {
        VBatchedTree::VNewChild child;
        child.label = L"c" + std::to_wstring(i);
        child.data = std::make_unique<Number>(i);
        children.push_back(std::move(child));
    }
    return children;
}

Texts Labels(int count)
{
    Texts labels;
    for (int i = 0; i < count; ++i)
        labels.push_back(L"c" + std::to_wstring(i));
    return labels;
}

Texts AllLabels(const VBatchedTree& tree, const wxTreeItemId& node)
{
    Texts labels;
    for (const wxString& label : tree.ChildLabels(node))
        labels.push_back(label.ToStdWstring());
    return labels;
}

VBatchedTree::VNewChild MakeChild(size_t index)
{
    VBatchedTree::VNewChild child;
    child.label = L"c" + std::to_wstring(index);
    child.data = std::make_unique<Number>(static_cast<int>(index));
    return child;
}

// The indexes a maker was asked for, in order.
using Indexes = std::vector<size_t>;

Indexes Upto(size_t count)
{
    Indexes indexes;
    for (size_t i = 0; i < count; ++i)
        indexes.push_back(i);
    return indexes;
}

}  // namespace

// Children given by their number and a maker: each made once, only when
// appended (at once, revealed, on idle) until the labels or data of all of
// them are asked for, which makes the pending ones; children given to the
// node while some are pending come after them; deleting the node lets the
// maker and what it keeps go.
TEST(BatchedTree, MakesChildrenWhenAppendedOrAskedFor)
{
    ASSERT_NE(wxtestenv::Frame(), nullptr);
    auto* tree = new VBatchedTree(wxtestenv::Frame(), wxID_ANY, wxDefaultPosition, wxSize(200, 200),
                                  wxTR_HIDE_ROOT | wxTR_SINGLE);
    tree->SetChildBatch(3);
    const wxTreeItemId root = tree->AddRoot(L"_");
    const wxTreeItemId node = tree->AppendItem(root, L"node");
    auto made = std::make_shared<Indexes>();
    const auto maker = [made](size_t index) {
        made->push_back(index);
        return MakeChild(index);
    };
    tree->AppendChildren(node, 20, maker);
    EXPECT_EQ(*made, Upto(3));
    EXPECT_EQ(ChildLabels(*tree, node), Labels(3));
    wxTheApp->ProcessIdle();
    EXPECT_EQ(*made, Upto(tree->GetChildrenCount(node, false))) << "made as appended";
    EXPECT_EQ(tree->GetItemText(tree->RevealChild(node, 8)), L"c8");
    EXPECT_EQ(*made, Upto(9));

    // Asked for: all made, once.
    std::vector<int> values;
    for (const Number* data : tree->ChildrenDataAs<Number>(node))
        values.push_back(data->value);
    EXPECT_EQ(values.size(), 20u);
    EXPECT_EQ(values.back(), 19);
    EXPECT_EQ(*made, Upto(20));
    EXPECT_EQ(AllLabels(*tree, node), Labels(20));
    tree->AppendChildren(node, Children(20, 2));
    tree->AppendChildren(node, 3, [](size_t index) { return MakeChild(22 + index); });
    EXPECT_EQ(AllLabels(*tree, node), Labels(25));
    ASSERT_TRUE(wxtestenv::PumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !tree->HasPendingChildren();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(ChildLabels(*tree, node), Labels(25));
    EXPECT_EQ(*made, Upto(20));

    // Pending children of a node deleted: their maker goes with them.
    const wxTreeItemId other = tree->AppendItem(root, L"other");
    auto kept = std::make_shared<Indexes>();
    const std::weak_ptr<Indexes> watch = kept;
    tree->AppendChildren(other, 10, [kept](size_t index) {
        kept->push_back(index);
        return MakeChild(index);
    });
    kept.reset();
    ASSERT_FALSE(watch.expired());
    tree->Delete(other);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(tree->HasPendingChildren());
    tree->Destroy();
}

TEST(BatchedTree, RevealsPendingChildrenAndKeepsTheOrder)
{
    ASSERT_NE(wxtestenv::Frame(), nullptr);
    auto* tree = new VBatchedTree(wxtestenv::Frame(), wxID_ANY, wxDefaultPosition, wxSize(200, 200),
                                  wxTR_HIDE_ROOT | wxTR_SINGLE);
    tree->SetChildBatch(3);
    const wxTreeItemId root = tree->AddRoot(L"_");
    const wxTreeItemId node = tree->AppendItem(root, L"node");
    tree->AppendChildren(node, Children(0, 20));
    // Given while some are pending, the next children come after them.
    tree->AppendChildren(node, Children(20, 5));
    EXPECT_EQ(ChildLabels(*tree, node), Labels(3));
    EXPECT_EQ(AllLabels(*tree, node), Labels(25));
    std::vector<int> values;
    for (const Number* data : tree->ChildrenDataAs<Number>(node))
        values.push_back(data->value);
    EXPECT_EQ(values.size(), 25u);
    EXPECT_EQ(values.back(), 24);

    EXPECT_FALSE(tree->RevealChild(node, 25).IsOk());
    EXPECT_FALSE(tree->RevealChild(wxTreeItemId(), 0).IsOk());
    EXPECT_EQ(tree->GetItemText(tree->RevealChild(node, 1)), L"c1");
    EXPECT_EQ(tree->GetChildrenCount(node, false), 3u);
    EXPECT_EQ(tree->GetItemText(tree->RevealChild(node, 10)), L"c10");
    EXPECT_EQ(ChildLabels(*tree, node), Labels(11));
    EXPECT_EQ(AllLabels(*tree, node), Labels(25));

    ASSERT_TRUE(wxtestenv::PumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !tree->HasPendingChildren();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(ChildLabels(*tree, node), Labels(25));
    EXPECT_EQ(tree->GetItemText(tree->RevealChild(node, 24)), L"c24");
    EXPECT_FALSE(tree->RevealChild(node, 25).IsOk());
    tree->Destroy();
}

}  // namespace batchedtree_window_test
