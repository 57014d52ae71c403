/*
 * Builds the about text from the program name, its revision, branch and build time, the versions
 * of wxWidgets, Cairo and boost, and the versions of the Firebird server and client, then shows
 * that text through the operator prompter.
 */
#include "uilib/aboutbox.h"

#include <cairo.h>

#include <boost/version.hpp>
#include <wx/string.h>
#include <wx/version.h>

#include "baselib/encoding.h"
#include "baselib/textformat.h"
#include "baselib/version.h"
#include "dblib/ibservice.h"
#include "dblib/maintenanceprompter.h"

std::wstring MakeAboutText(const std::wstring& programName)
{
    // The compiler's date and time of this file's build.
    const std::wstring date = CStringToWString(__DATE__);
    const std::wstring time = CStringToWString(__TIME__);
    // Cairo's version is asked of the library at run time, while those of boost and wxWidgets come
    // from compile-time macros.
    const std::wstring cairo = CStringToWString(cairo_version_string());
    const std::wstring boost = CStringToWString(BOOST_LIB_VERSION);
    // Each placeholder takes the argument at its place in the list; the three wxWidgets numbers
    // fill the three %d.
    return FormatText(L"%s\nРевизия %s\nВетка: %s\nСборка от %s - %s\nwxWidgets %d.%d.%d\nCairo %s\nboost %s\n"
                      L"Локальный сервер: %s\nКлиент: %s",
                      {programName, GetFullVersion(), GetBranchName(), date, time, wxMAJOR_VERSION, wxMINOR_VERSION,
                       wxRELEASE_NUMBER, cairo, boost, GetFirebirdServerVersion("127.0.0.1"),
                       GetFirebirdClientVersion()});
}

void ShowAboutBox(const wxString& programName)
{
    GetOperatorPrompter().ShowMessage(L"О программе", MakeAboutText(programName.ToStdWstring()), VPromptIcon::None);
}
