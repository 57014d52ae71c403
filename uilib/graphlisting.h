#pragma once

// The graph descriptions a graph tree lists: the "*.xml" files of the
// program's graphics folder and then of the user's, through all subfolders,
// each loaded into its parameter drawing, kept when one of its filter words
// is the tree's filter text, and put under its group. Plain code: the tree
// only shows what this gives.

#include <memory>
#include <string>
#include <vector>

class VParameterDrawing;

// Where a listed description lies; the value is the graph item's image.
enum class VGraphOrigin { Program = 1, User = 2 };

struct VListedGraph {
    std::shared_ptr<VParameterDrawing> drawing;
    std::wstring path;
    VGraphOrigin origin = VGraphOrigin::User;
};

struct VListedGraphGroup {
    // The description's group, "Прочие" for an empty one.
    std::wstring name;
    std::vector<VListedGraph> graphs;
};

// True when a word of the description's filter is the tree's filter text
// exactly (letter case counts). Words are split at every ";" and "," and
// trimmed of white space; empty words count, so an empty filter is one
// empty word.
bool IsGraphListedFor(const std::wstring& descriptionFilter, const std::wstring& treeFilter);

// The descriptions of both folders that the filter text lists, grouped: the
// groups in the order their first description was met, the descriptions of
// a group likewise (the tree sorts them). A file that cannot be read, in
// either folder, is logged at level error and left out; a name met a second
// time, in any group or folder, is logged at level error as
// "Дублируются названия графиков: <name> (<path>)" with the later file's path
// and listed all the same.
std::vector<VListedGraphGroup> ListGraphDescriptions(const std::wstring& programFolder,
                                                     const std::wstring& userFolder, const std::wstring& treeFilter);
