/*
 * Reads the operator's appearance from the configuration folder's ".ui" file and accepts only the
 * exact decimal text of one of the three enum values.
 */
#include "mv/core/appearance.h"

#include "baselib/filename.h"
#include "baselib/iniconfig.h"
#include "baselib/log.h"

int ReadAppearance(const std::wstring& configFolder)
{
    const VIniConfig file(VFileName(configFolder, kAppearanceFileName));
    std::wstring text;
    if (!file.TryGetString(kAppearanceKey, &text, L"") || text.empty())
        return kAppearanceSystem;
    // Exact text match, so " 1" or "01" is rejected and logged.
    for (int value : {kAppearanceSystem, kAppearanceLight, kAppearanceDark})
        if (text == std::to_wstring(value))
            return value;
    VLogStream(VLOG_WARN) << L"Недопустимое значение \"" << text << L"\" ключа " << kAppearanceKey << L" в файле "
                          << file.GetPath() << L": используется оформление системы";
    return kAppearanceSystem;
}
