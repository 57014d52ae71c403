#pragma once

// What the report template tree (reporttemplatetree.h) decides, as plain
// code: which templates it loads from its two folders and in what order,
// which of them a filter text shows, the duplicate-name warnings, and what a
// left click does. Texts are compared by UTF-16 code units.

#include <deque>
#include <memory>
#include <set>
#include <string>

#include "baselib/utf16order.h"

class VXMLReportBuilder;

// Every "*.xml" of the first folder and its subfolders (hidden ones too),
// then of the second, each loaded by a builder made with `protect`; a file
// that cannot be loaded is logged at level error (its text only) and left
// out, counted in `failed` when given. Sorted by group, then by name, files
// of equal group and name in the order found.
std::deque<std::shared_ptr<VXMLReportBuilder>> LoadReportTemplates(const std::wstring& firstFolder,
                                                                   const std::wstring& secondFolder, bool protect,
                                                                   int* failed = nullptr);

// True for an empty filter text, or when the report's filter attribute holds
// the filter text regardless of letter case.
bool IsReportListedFor(const std::wstring& reportFilter, const std::wstring& treeFilter);

// The names and short names of the reports added to a tree since Clear;
// one seen before is logged at level error with the template's path
// ("Дублируются названия отчетных форм: ", "Дублируются короткие названия
// отчетных форм: ").
class VReportNameSets {
public:
    void Clear();
    void Add(const VXMLReportBuilder& report);

private:
    std::set<std::wstring, VUtf16Less> names_;
    std::set<std::wstring, VUtf16Less> shortNames_;
};

// What a left button press on the tree does, by the depth of the item hit
// (0 none or the hidden root, 1 a group, 2 a report) and whether the press
// was on the item's picture: a group's picture opens or closes it, a
// report's picture ticks or unticks it; only a press on a report goes on to
// the control, which selects it.
struct VReportTreeClick {
    bool toggleGroup = false;
    bool toggleTick = false;
    bool passOn = false;

    bool operator==(const VReportTreeClick&) const = default;
};
VReportTreeClick DecideReportTreeClick(int depth, bool onPicture);

// The pictures of the tree's image list.
enum VReportTreeImage { kGroupClosed = 0, kGroupOpen = 1, kGroupDisabled = 2, kReportNotTicked = 3,
                        kReportTicked = 4 };
