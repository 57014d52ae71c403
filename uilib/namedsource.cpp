/*
 * Maps a choice's selection to a fixed mode or to a copy of a named source.
 */
#include "uilib/namedsource.h"

bool ResolveSourceChoice(int selection, const std::vector<VNamedSource>& sources, VSourceChoice& choice)
{
    if (selection < 0)
        return false;
    if (selection <= 2) {
        choice = VSourceChoice{selection, {}, {}};
        return true;
    }
    // With two sources, selection 4 picks source 1 and selection 5 gives index 2, which fails.
    const size_t index = static_cast<size_t>(selection - 3);
    if (index >= sources.size())
        return false;
    choice = VSourceChoice{3, sources[index].name, sources[index].value};
    return true;
}
