#include "dblib/maintenanceprompter.h"

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "dblib/dblog.h"

void ReportMaintenanceError(VMaintenancePrompter& prompter, const std::exception& error)
{
    std::wstring text;
    if (const auto* v = dynamic_cast<const VException*>(&error))
        text = v->Format();
    else
        text = StringToWString(error.what());
    dblib_detail::Log(1, text);
    prompter.ShowMessage(L"Ошибка", text, VPromptIcon::Error);
}
