#pragma once

// The rows of the a-priori information panel's lists: the a-priori objects
// the ride passed and the operator's marks, each the kilometre, the metre
// and a text, appended and striped by kilometre.
//
// Threads: the window's thread only.

#include <string>

#include "baselib/waycoord.h"

class VMvListCtrl;

void AddWayRow(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& text);
// An a-priori object passed and an operator mark of the events panel.
void AddObject(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name);
void AddMark(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name);
