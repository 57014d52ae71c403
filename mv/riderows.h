#pragma once

// The rows the ride lists get from the ride thread's messages, until the
// lists get their full columns: every row is the kilometre, the metre and
// a text, appended; a separator row of "-----" between a ride's parts.
//
// Threads: the window's thread only.

#include <string>

#include "baselib/waycoord.h"

class VBasicOverstep;
class VMVKmData;
class VMvListCtrl;
struct VZazorRecord;

void AddWayRow(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& text);
// A deviation of the deviation lists; the same row in the control areas.
void AddOverstep(VMvListCtrl& list, const VBasicOverstep& overstep);
void AddArea(VMvListCtrl& list, const VBasicOverstep& overstep);
// The kilometre list: the kilometre's number.
void AddKm(VMvListCtrl& list, const VMVKmData& km);
// The rail-gap list: the side, and the gap in millimetres.
void AddGap(VMvListCtrl& list, const VZazorRecord& gap);
// An a-priori object passed and an operator mark of the events panel.
void AddObject(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name);
void AddMark(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name);
