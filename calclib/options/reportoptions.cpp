/*
 * Report option set whose options come from the report table; two queries turn the SAVE_MODE and
 * OPEN_MODE choices into a folder path and an open-command template.
 */
#include "calclib/options/reportoptions.h"

#include "baselib/appfolders.h"
#include "calclib/options/optiontables.h"

VBuildReportOptions::VBuildReportOptions()
{
    BuildOptions();
}

// Delegating to the default constructor builds the options first, so ReadFrom finds them
// registered when it reads the file at path.
VBuildReportOptions::VBuildReportOptions(const std::wstring& path) : VBuildReportOptions()
{
    SetPath(path);
    ReadFrom(path);
}

void VBuildReportOptions::BuildOptions()
{
    BuildOptionSet(*this, GetReportOptionTable());
}

std::wstring VBuildReportOptions::GetSaveFolder() const
{
    // Any other SAVE_MODE value uses the SAVE_FOLDER text as it stands.
    if (GetOptionByHash(HashName(L"SAVE_MODE")).IsValue(L"В пользовательскую папку"))
        return VAppFolders::Instance().GetReportFolder().GetPath();
    return GetOptionByHash(HashName(L"SAVE_FOLDER")).GetValue();
}

std::wstring VBuildReportOptions::GetOpenCommand() const
{
    const VOption& mode = GetOptionByHash(HashName(L"OPEN_MODE"));
    if (mode.IsValue(L"Определяется ОС"))
        return L"cmd /C start explorer \"%f\"";
    if (mode.IsValue(L"В Microsoft Internet Explorer"))
        return L"cmd /C start iexplore \"%f\"";
    if (mode.IsValue(L"В Microsoft Word"))
        return L"cmd /C start winword /p\"%f\" \"%f\"";
    if (mode.IsValue(L"В Microsoft Excel"))
        return L"cmd /C start excel \"%f\"";
    // Known to the opener but not offered among the choices.
    if (mode.IsValue(L"В Microsoft Edge"))
        return L"cmd /C start msedge  --allow-file-access-from-files \"%f\"";
    // The built-in view gets an empty template, and an unknown mode falls back to the bare "%f".
    if (mode.IsValue(L"Встроенный просмотр"))
        return L"";
    if (mode.IsValue(L"Произвольная команда"))
        return GetOptionByHash(HashName(L"OPEN_COMMAND")).GetValue();
    return L"%f";
}
