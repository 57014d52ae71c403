#pragma once

// The railway structure of sql/testdata/structure.sql in a fresh database
// for each test, and a small host of the structure trees that makes their
// first levels as a host window would: the roads of the road tree, the
// stations of the station tree, and the two way kinds with their directions
// of the direction tree, each item with the item data the trees read and an
// expand button. Using the host needs a display; the fixture does not.

#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "baselib/waycoord.h"
#include "dblib/testing/fbtest.h"

class VDirectionTree;
class VRoadTree;
class VStationTree;

namespace testing_support {

// Copies a database of the schema with the railway structure to path.
void CopyStructureDatabase(const std::string& path);

// BaseFixture over the railway structure.
class StructureFixture : public BaseFixture {
protected:
    void SetUp() override;

    // "type name" of the objects bound to the operator mark, in order.
    std::vector<std::wstring> BoundObjects(int mark);
};

// A root (the tree is empty before) and one item per road, ordered by
// code, with the road's code and name; the root is returned.
wxTreeItemId AddRoads(VRoadTree& tree, VIBDatabase& db);
// A root and one item per station, ordered by code, with its code.
wxTreeItemId AddStations(VStationTree& tree, VIBDatabase& db);
// A root, the way kinds "Главные пути" (0) and "Станционные пути" (1), and
// under each the directions of that kind (types 1 and 2 station ways),
// ordered by code, with code, name and type.
wxTreeItemId AddDirections(VDirectionTree& tree, VIBDatabase& db);

// A railway range: 20, start km and m, end km and m.
VRideSection WayRange(int32_t startKm, float startM, int32_t endKm, float endM);

// The values bound to a statement as texts: "s:" and the text, "i:" and
// the integer, "f:" and the real (shortest form), "d:" and the ISO date,
// "t:" and the ISO time stamp, "null", "blob".
std::vector<std::wstring> ParameterTexts(const VIBParameters& parameters);

// The first child of the parent whose label is the text; an invalid id when
// none is.
wxTreeItemId FindChild(const wxTreeCtrl& tree, const wxTreeItemId& parent, const wxString& label);
// The labels of the parent's children in tree order.
std::vector<std::wstring> ChildLabels(const wxTreeCtrl& tree, const wxTreeItemId& parent);

}  // namespace testing_support
