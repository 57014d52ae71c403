#pragma once

// The a-priori information panel ("События"): the a-priori objects the ride
// passed and the operator's marks, each in a list of its own framed by its
// title. The frames share the width 3 : 2, or 1 : 1 when balanced.

#include <string>

#include <wx/panel.h>

#include "baselib/waycoord.h"

class VDataTree;
class VMvListCtrl;

class VMvAprInfoPanel : public wxPanel {
public:
    VMvAprInfoPanel(wxWindow* parent, bool balanced);

    VMvListCtrl* GetObjectList() const { return objects_; }
    VMvListCtrl* GetMarkList() const { return marks_; }

    // Appends a row to the object or the mark list: the text, the
    // kilometre, the metres; striped by the kilometre and shown unless the
    // operator looks at a selected row of that list.
    void AddObject(const std::wstring& text, const VWayCoord& coord);
    void AddMark(const std::wstring& text, const VWayCoord& coord);
    // Deletes the rows of both lists.
    void Clear();
    // A separator row in both lists.
    void AddSeparators();
    // The column widths of both lists, under "AprObjs" and "OpMarks".
    void RestoreLayout(const VDataTree& layout);
    void SaveLayout(VDataTree& layout) const;

private:
    VMvListCtrl* objects_;
    VMvListCtrl* marks_;
};
