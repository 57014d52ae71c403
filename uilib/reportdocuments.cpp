/*
 * Picks the folder where report documents are saved and starts the command that opens a finished
 * document. ChooseSaveFolder reads the report option set and asks the operator prompter only in
 * the asking save mode. RunOpenCommand tries the given template first, then the default one, and
 * logs how each attempt turned out.
 */
#include "uilib/reportdocuments.h"

#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/hashname.h"
#include "calclib/options/reportoptions.h"
#include "dblib/maintenanceprompter.h"
#include "platform/process.h"
#include "reportlib/opencommandargs.h"

std::wstring ChooseSaveFolder(wxWindow*)
{
    const VBuildReportOptions& options = VSingleton<VBuildReportOptions>::CheckInitialized();
    // Any SAVE_MODE value other than the asking one returns the configured folder without a
    // prompt.
    if (!options.GetOptionByHash(HashName(L"SAVE_MODE")).IsValue(L"Спрашивать при сохранении"))
        return options.GetSaveFolder();
    std::wstring chosen;
    // The prompt starts at the configured folder. A cancelled prompt returns an empty path, so
    // callers must read an empty result as no folder.
    if (!GetOperatorPrompter().ChooseFolder(L"Укажите папку для сохранения документов...", options.GetSaveFolder(),
                                            chosen))
        return std::wstring();
    return chosen;
}

namespace {

bool StartOpenCommand(const std::wstring& commandTemplate, const std::wstring& path)
{
    // An empty argument list means the template gave nothing to run. It counts as a failure so
    // that RunOpenCommand falls back to the default.
    const std::vector<std::wstring> args = MakeOpenCommandArguments(commandTemplate, path);
    if (args.empty())
        return false;
    std::vector<std::string> narrow;
    narrow.reserve(args.size());
    for (const std::wstring& a : args)
        narrow.push_back(WStringToUtf8(a));
    // The arguments reach the process as UTF-8; a nonzero result from StartProcess counts as
    // started.
    return platform::StartProcess(narrow) != 0;
}

void LogOpenDebug(const std::wstring& text) { VLog::Instance().Write(VLogRecord(text, VLOG_DEBUG)); }

}  // namespace

void RunOpenCommand(const std::wstring& commandTemplate, const std::wstring& path)
{
    // This command text is built only for the log and the error message. What actually runs is the
    // argument list that StartOpenCommand derives from the same template.
    const std::wstring command = ReplaceFilePlaceholder(commandTemplate, path);
    if (StartOpenCommand(commandTemplate, path)) {
        LogOpenDebug(L"Выполнение команды: " + command);
        return;
    }
    LogOpenDebug(L"Не удалось выполнить команду \"" + command +
             L"\". Попытка открыть отчетную форму командой по умолчанию...");
    // The default template is tried once. If it fails too, the error message carries the expanded
    // default command.
    if (!StartOpenCommand(kDefaultOpenCommand, path))
        throw MakeRuntimeError(
            WStringToString(L"Не удалось выполнить команду по умолчанию. " +
                            ReplaceFilePlaceholder(kDefaultOpenCommand, path)),
            __FILE__, __LINE__);
}
