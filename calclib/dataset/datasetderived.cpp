// The dispatch point of the derived codes: each computed parameter, list or
// statistic loads its inputs and runs its calculation here.

#include "calclib/dataset/dataset.h"

VLoadResult VDataSet::LoadDerived(int32_t code, uint16_t key, std::wstring& reason)
{
    // What was made in memory (a calculation run by its caller) stays.
    if (IsLoaded(code))
        return VLoadResult::Loaded;
    // No calculation is wired for the code yet: "Не загружен параметр: <name>".
    reason.clear();
    return VLoadResult::Failed;
}
