/*
 * Copies the four display flags from their process-wide option singletons, together with the
 * version text with its build date, into one settings value that the sheets receive.
 */
#include "sheetlib/sheetsettings.h"

#include "baselib/debugoption.h"
#include "baselib/version.h"

VSheetSettings ReadSheetSettings()
{
    VSheetSettings settings;
    settings.developerMode = DEVELOPER_MODE::Instance().value;
    settings.inverseXAxis = INVERSE_X_AXIS::Instance().value;
    settings.showDiffWidth = SHOW_DIFF_WIDTH::Instance().value;
    settings.showRailsType = SHOW_RAILS_TYPE::Instance().value;
    settings.versionText = GetVersionWithDate();
    return settings;
}
