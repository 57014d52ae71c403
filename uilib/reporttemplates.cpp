/*
 * Holds the report template tree's decisions in code that needs no window: loading and ordering
 * the templates, matching a report's filter attribute, warning about duplicate names, and turning
 * a left click into an action. Loading and the name sets log their problems instead of throwing. A
 * template that fails to load as a VException or std::exception, or that repeats a name, therefore
 * does not stop the tree from filling.
 */
#include "uilib/reporttemplates.h"

#include <algorithm>
#include <exception>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "reportlib/placeholders.h"
#include "reportlib/xmlreportbuilder.h"
#include "vztlib/folderlist.h"

namespace {

void LogReportTreeError(const std::wstring& text) { VLog::Instance().Write(VLogRecord(text, VLOG_ERROR)); }

}  // namespace

std::deque<std::shared_ptr<VXMLReportBuilder>> LoadReportTemplates(const std::wstring& firstFolder,
                                                                   const std::wstring& secondFolder, bool protect,
                                                                   int* failed)
{
    std::deque<std::shared_ptr<VXMLReportBuilder>> templates;
    int failures = 0;
    // The first folder is walked completely before the second, and that order decides among
    // templates of equal group and name.
    for (const std::wstring& folder : {firstFolder, secondFolder}) {
        for (const VFileName& file : ListFilesByMaskRecursive(folder, L"*.xml")) {
            // A file that fails with a VException or std::exception is logged and counted, and
            // loading goes on. Exceptions of other types are not caught here.
            try {
                auto builder = std::make_shared<VXMLReportBuilder>(protect);
                builder->LoadTemplate(file.GetPath());
                templates.push_back(std::move(builder));
            } catch (const VException& e) {
                LogReportTreeError(e.FormatFull());
                ++failures;
            } catch (const std::exception& e) {
                LogReportTreeError(StringToWString(e.what()));
                ++failures;
            }
        }
    }
    // stable_sort keeps the order found among equal templates. For example, two templates with
    // group A and name X, one from each folder, stay with the first folder's template first.
    std::stable_sort(templates.begin(), templates.end(),
                     [](const std::shared_ptr<VXMLReportBuilder>& a, const std::shared_ptr<VXMLReportBuilder>& b) {
                         const int group = CompareUtf16(a->GetGroup(), b->GetGroup());
                         return group != 0 ? group < 0 : CompareUtf16(a->GetName(), b->GetName()) < 0;
                     });
    if (failed)
        *failed = failures;
    return templates;
}

bool IsReportListedFor(const std::wstring& reportFilter, const std::wstring& treeFilter)
{
    // Both texts are upper-cased before the search, so the filter "ab" lists a report whose filter
    // attribute is "XABY".
    return treeFilter.empty() || ToUpperText(reportFilter).find(ToUpperText(treeFilter)) != std::wstring::npos;
}

void VReportNameSets::Clear()
{
    names_.clear();
    shortNames_.clear();
}

void VReportNameSets::Add(const VXMLReportBuilder& report)
{
    // A duplicate only logs a warning; the caller still adds it to the tree. Names and short names
    // are checked separately, so one report can log twice.
    if (!names_.insert(report.GetName()).second)
        LogReportTreeError(L"Дублируются названия отчетных форм: " + report.GetName() + L" (" +
                           report.GetTemplatePath() + L")");
    if (!shortNames_.insert(report.GetShortName()).second)
        LogReportTreeError(L"Дублируются короткие названия отчетных форм: " + report.GetShortName() + L" (" +
                           report.GetTemplatePath() + L")");
}

// Depth 1 is a group and depth 2 a report. Any other depth, including 0 for no item or the root,
// does nothing. A press on a group is never passed on, so a group is not selected this way. A
// press on a report's picture both ticks it and passes it on, which also selects it.
VReportTreeClick DecideReportTreeClick(int depth, bool onPicture)
{
    switch (depth) {
    case 1:
        return VReportTreeClick{onPicture, false, false};
    case 2:
        return VReportTreeClick{false, onPicture, true};
    default:
        return VReportTreeClick{};
    }
}
