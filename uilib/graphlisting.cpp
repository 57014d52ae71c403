/*
 * Collects the graph descriptions of two folders for a graph tree. Each "*.xml" file is loaded,
 * checked against the tree's filter text and filed under its group. A file that fails to load is
 * logged and skipped, so it does not stop the rest of the listing.
 */
#include "uilib/graphlisting.h"

#include <algorithm>
#include <exception>
#include <set>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "baselib/utf16order.h"
#include "grlib/parameterdrawing.h"
#include "vztlib/folderlist.h"

namespace {

// Every message of the listing goes to the program log at level error.
void LogGraphError(const std::wstring& text) { VLog::Instance().Write(VLogRecord(text, VLOG_ERROR)); }

// Loads one file; nothing when it cannot be read (logged).
std::shared_ptr<VParameterDrawing> LoadListedGraph(const std::wstring& path)
{
    try {
        auto drawing = std::make_shared<VParameterDrawing>();
        if (drawing->Load(path))
            return drawing;  // else the reader has logged why
    } catch (const VException& e) {
        LogGraphError(e.FormatFull());
    } catch (const std::exception& e) {
        // A standard exception's text does not name the file, so the path is put in front of it.
        LogGraphError(path + L": " + StringToWString(e.what()));
    }
    return nullptr;
}

}  // namespace

bool IsGraphListedFor(const std::wstring& descriptionFilter, const std::wstring& treeFilter)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = descriptionFilter.find_first_of(L";,", start);
        const std::wstring word =
            descriptionFilter.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (TrimWString(word) == treeFilter)
            return true;
        if (end == std::wstring::npos)
            return false;
        start = end + 1;
    }
}

std::vector<VListedGraphGroup> ListGraphDescriptions(const std::wstring& programFolder,
                                                     const std::wstring& userFolder, const std::wstring& treeFilter)
{
    std::vector<VListedGraphGroup> groups;
    // One set serves both folders, so a user description that repeats a program description's name
    // is reported too.
    std::set<std::wstring, VUtf16Less> names;
    for (const auto& [folder, origin] : {std::pair{programFolder, VGraphOrigin::Program},
                                         std::pair{userFolder, VGraphOrigin::User}}) {
        for (const VFileName& file : ListFilesByMaskRecursive(folder, L"*.xml")) {
            const std::wstring path = file.GetPath();
            std::shared_ptr<VParameterDrawing> drawing = LoadListedGraph(path);
            if (!drawing || !IsGraphListedFor(drawing->GetFilter(), treeFilter))
                continue;
            const std::wstring group = drawing->GetGroup();
            auto found = std::find_if(groups.begin(), groups.end(),
                                      [&group](const VListedGraphGroup& g) { return g.name == group; });
            // Groups are found by a linear search and appended when new, which keeps the order in
            // which they were first met.
            if (found == groups.end())
                found = groups.insert(groups.end(), VListedGraphGroup{group, {}});
            const std::wstring name = drawing->GetName();
            if (!names.insert(name).second)
                LogGraphError(L"Дублируются названия графиков: " + name + L" (" + path + L")");
            found->graphs.push_back(VListedGraph{std::move(drawing), path, origin});
        }
    }
    return groups;
}
