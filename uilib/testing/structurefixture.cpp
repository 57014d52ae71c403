/*
 * Builds a fresh copy of the structure database for each test and fills the first levels of the
 * road, station and direction trees straight from its tables. Each fill runs its query in its own
 * committed transaction and adds a root. Items are appended with SetItemHasChildren, so each shows
 * an expand button before anything is under it. ParameterTexts turns bound statement values into
 * tagged texts that tests can compare. FindChild and ChildLabels read one level of a tree.
 */
#include "uilib/testing/structurefixture.h"

#include <locale>
#include <sstream>
#include <variant>

#include "baselib/vtime.h"
#include "dblib/ibdatabase.h"
#include "uilib/directiontree.h"
#include "uilib/roadtree.h"
#include "uilib/stationtree.h"

namespace testing_support {

void CopyStructureDatabase(const std::string& path)
{
    CopyScriptDatabase({"create_base.sql", "create_base_data.sql", "testdata/structure.sql"}, path);
}

void StructureFixture::SetUp()
{
    path_ = dir_.file("structure.fdb");
    CopyStructureDatabase(path_);
    db_ = std::make_shared<VIBDatabase>();
    db_->Connect("", path_.c_str(), kOwner, kOwnerPassword, true);
    // A fatal failure here stops SetUp, and gtest then skips the test body.
    ASSERT_TRUE(db_->IsConnected());
}

std::vector<std::wstring> StructureFixture::BoundObjects(int mark)
{
    // Joins the mark's bindings through points to their objects and object types; ordering by
    // column 1 sorts by the joined "type name" text, not by any id.
    const auto rows = Query(
        L"select ot.stype || ' ' || so.name from stw_opmark_to_point b inner join stw_point_to_object pto on "
        L"pto.id=b.stw_point_to_object_id inner join stw_object so on so.id=pto.stw_object_id inner join "
        L"enu_object_type ot on ot.id=so.enu_object_type_id where b.stw_opmark_id=? order by 1",
        VIBParameters().AddInteger(mark));
    std::vector<std::wstring> texts;
    for (uint64_t row = 0; row < rows->GetRowCount(); ++row)
        texts.push_back(rows->GetField(row, 0).GetString());
    return texts;
}

namespace {

VIBDataHandlerParameter HostQuery(VIBDatabase& db, const std::wstring& sql)
{
    VIBDataHandlerParameter rows;
    // Reads inside a transaction of its own and commits it before returning the rows.
    VIBTransactionGuard transaction(db);
    db.ExecuteStatementW(transaction.Get(), sql, rows);
    transaction.Commit();
    return rows;
}

wxTreeItemId AddHostItem(wxTreeCtrl& tree, const wxTreeItemId& parent, const wxString& label, wxTreeItemData* data)
{
    const wxTreeItemId item = tree.AppendItem(parent, label, -1, -1, data);
    // Marked as having children while it has none, so the tree shows an expand button on it.
    tree.SetItemHasChildren(item, true);
    return item;
}

}  // namespace

wxTreeItemId AddRoads(VRoadTree& tree, VIBDatabase& db)
{
    const wxTreeItemId root = tree.AddRoot(L"Дороги");
    const VIBDataHandlerParameter rows = HostQuery(db, L"select code, name from adm_road order by code");
    for (uint64_t i = 0; i < rows.GetRowCount(); ++i) {
        const std::wstring code = rows.GetField(i, 0).GetString();
        const std::wstring name = rows.GetField(i, 1).GetString();
        // The label is the code, a space and the name; the tree takes ownership of the item data
        // allocated here.
        AddHostItem(tree, root, code + L" " + name, new VRoadTree::VRoadItemData(code, name));
    }
    return root;
}

wxTreeItemId AddStations(VStationTree& tree, VIBDatabase& db)
{
    const wxTreeItemId root = tree.AddRoot(L"Станции");
    const VIBDataHandlerParameter rows = HostQuery(db, L"select code, name from adm_station order by code");
    for (uint64_t i = 0; i < rows.GetRowCount(); ++i) {
        const std::wstring code = rows.GetField(i, 0).GetString();
        const std::wstring name = rows.GetField(i, 1).GetString();
        AddHostItem(tree, root, code + L" " + name, new VStationTree::VStationItemData(code, name));
    }
    return root;
}

wxTreeItemId AddDirections(VDirectionTree& tree, VIBDatabase& db)
{
    const wxTreeItemId root = tree.AddRoot(L"Направления");
    // coalesce turns a null direction type into 0, which the loop below counts as a main way.
    const VIBDataHandlerParameter rows =
        HostQuery(db, L"select code, name, coalesce(enu_dir_type_id, 0) from adm_direction order by code");
    const struct {
        int32_t kind;
        const wchar_t* label;
    } kinds[] = {{0, L"Главные пути"}, {1, L"Станционные пути"}};
    // Two passes over the same rows, one per kind; because station is a plain yes or no, each
    // direction lands under exactly one kind item.
    for (const auto& kind : kinds) {
        const wxTreeItemId kindItem =
            AddHostItem(tree, root, kind.label, new VDirectionTree::VWayKindItemData(kind.kind));
        for (uint64_t i = 0; i < rows.GetRowCount(); ++i) {
            const int32_t type = static_cast<int32_t>(rows.GetField(i, 2).GetInteger());
            // Types 1 and 2 are station ways, and any other, 0 included, is main; a row of type 2
            // is skipped in the kind 0 pass and added in the kind 1 pass.
            const bool station = type == 1 || type == 2;
            if (station != (kind.kind == 1))
                continue;
            const std::wstring code = rows.GetField(i, 0).GetString();
            const std::wstring name = rows.GetField(i, 1).GetString();
            // Direction items show the code alone, while their data keep the name and type as
            // well.
            AddHostItem(tree, kindItem, code, new VDirectionTree::VDirectionItemData(code, name, type));
        }
    }
    return root;
}

// Fills both ends from kilometre and metre pairs; (12, 500.0, 13, 0.0) spans from 12 km 500 m to
// 13 km 0 m.
VRideSection WayRange(int32_t startKm, float startM, int32_t endKm, float endM)
{
    VRideSection range;
    range.start = VWayCoord(startKm, startM);
    range.end = VWayCoord(endKm, endM);
    return range;
}

std::vector<std::wstring> ParameterTexts(const VIBParameters& parameters)
{
    std::vector<std::wstring> texts;
    // Each value is tagged by the variant alternative it holds; the final else takes any
    // alternative not tested before it and reports it as blob.
    for (const VIBParameters::Value& value : parameters.Values()) {
        if (const auto* text = std::get_if<std::wstring>(&value)) {
            texts.push_back(L"s:" + *text);
        } else if (const auto* integer = std::get_if<int64_t>(&value)) {
            texts.push_back(L"i:" + std::to_wstring(*integer));
        } else if (const auto* real = std::get_if<double>(&value)) {
            std::wostringstream out;
            // The classic locale keeps the decimal point a dot whatever the process locale is, and
            // the default precision of six significant digits applies, so 2.5 prints as 2.5 and
            // 1.234567 as 1.23457.
            out.imbue(std::locale::classic());
            out << *real;
            texts.push_back(L"f:" + out.str());
        } else if (const auto* date = std::get_if<VIBParameters::Date>(&value)) {
            texts.push_back(L"d:" + FormatDateIsoW(VTime(date->value)));
        } else if (const auto* stamp = std::get_if<VIBParameters::Timestamp>(&value)) {
            texts.push_back(L"t:" + FormatTimeIsoW(VTime(stamp->value), 2));
        } else if (std::holds_alternative<VIBParameters::Null>(value)) {
            texts.push_back(L"null");
        } else {
            texts.push_back(L"blob");
        }
    }
    return texts;
}

wxTreeItemId FindChild(const wxTreeCtrl& tree, const wxTreeItemId& parent, const wxString& label)
{
    wxTreeItemIdValue cookie;
    // The cookie keeps the walk's place among the parent's children; GetFirstChild starts it and
    // GetNextChild advances it.
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie))
        if (tree.GetItemText(child) == label)
            return child;
    // A default-made wxTreeItemId is not Ok, which is how a caller sees that no child matched.
    return wxTreeItemId();
}

std::vector<std::wstring> ChildLabels(const wxTreeCtrl& tree, const wxTreeItemId& parent)
{
    std::vector<std::wstring> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie))
        labels.push_back(tree.GetItemText(child).ToStdWstring());
    return labels;
}

}  // namespace testing_support
