/*
 * Builds the export option set from its page table; the path constructor also records the path and
 * reads that file's values over the defaults.
 */
#include "calclib/options/exportoptions.h"

#include "calclib/options/optiontables.h"

VExportOptions::VExportOptions()
{
    BuildOptions();
}

VExportOptions::VExportOptions(const std::wstring& path) : VExportOptions()
{
    SetPath(path);
    ReadFrom(path);
}

void VExportOptions::BuildOptions()
{
    BuildOptionSet(*this, GetExportOptionTable());
}
