/*
 * Carries out the graph tree's file operations through the operator prompter, which handles every
 * question, file chooser and error box. Copies use CopyFileReplacing, and a failure is shown with
 * the target path and the system's error text. Import first parses the chosen file as a graph
 * description and refuses it if that fails. It then copies the file into the user's folder under a
 * name made from its whole path.
 */
#include "uilib/graphfileoperations.h"

#include <cerrno>
#include <exception>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/messages.h"
#include "dblib/maintenanceprompter.h"
#include "grlib/graphdescription.h"
#include "platform/filecopy.h"
#include "platform/mappedfile.h"

namespace {

const wchar_t kGraphFileFilter[] = L"Файлы xml|*.xml";

void ShowGraphFileError(VMaintenancePrompter& prompter, const std::wstring& text)
{
    prompter.ShowMessage(L"Ошибка", text, VPromptIcon::Error);
}

bool CopyGraphFile(VMaintenancePrompter& prompter, const std::wstring& from, const std::wstring& to)
{
    int error = 0;
    if (platform::CopyFileReplacing(WStringToString(from), WStringToString(to), error))
        return true;
    // The error number filled in by CopyFileReplacing becomes the system's text, placed after the
    // save-failed message for the target.
    ShowGraphFileError(prompter, MakeSaveFailedMessage(to) + L": " + platform::GetSystemErrorText(error));
    return false;
}

bool GraphFileExists(const std::wstring& path) { return FileExists(VFileName(path)); }

}  // namespace

std::wstring MakeImportedGraphFileName(const std::wstring& chosenPath)
{
    std::wstring name = chosenPath;
    MakeValidFileName(name);
    return name;
}

bool DeleteGraphFile(VMaintenancePrompter& prompter, const std::wstring& path)
{
    if (!prompter.AskYesNo(L"Удаление", L"Удалить файл графика?", false))
        return false;
    int error = 0;
    // A missing file is reported as ENOENT without any attempt to remove it.
    if (!GraphFileExists(path)) {
        error = ENOENT;
    } else if (platform::RemoveFile(WStringToString(path), error)) {
        return true;
    }
    ShowGraphFileError(prompter, L"Не удалось удалить файл: " + path + L": " + platform::GetSystemErrorText(error));
    return false;
}

void ExportGraphFile(VMaintenancePrompter& prompter, const std::wstring& userFolder, const std::wstring& name,
                     const std::wstring& path)
{
    std::wstring proposed = name + L".xml";
    MakeValidFileName(proposed);
    std::wstring chosen;
    // A cancelled chooser ends the export silently.
    if (!prompter.ChooseSaveFile(L"Экспортировать файл", userFolder, proposed, kGraphFileFilter, chosen))
        return;
    if (GraphFileExists(chosen) &&
        !prompter.AskYesNo(L"Экспорт графика", L"Файл графика с таким именем уже существует. Заменить?", false))
        return;
    CopyGraphFile(prompter, path, chosen);
}

bool ImportGraphFile(VMaintenancePrompter& prompter, const std::wstring& userFolder)
{
    std::wstring chosen;
    if (!prompter.ChooseOpenFile(L"Импортировать файл", userFolder, L"", kGraphFileFilter, chosen))
        return false;
    std::wstring reason;
    try {
        VGraphDescription description;
        // The description is read only to check the file; it is then discarded and the file itself
        // is copied.
        if (!ReadGraphDescription(description, chosen, &reason)) {
            ShowGraphFileError(prompter, reason);
            return false;
        }
    } catch (const std::exception& e) {
        ShowGraphFileError(prompter, L"Описание графиков не прочитано: " + chosen + L": " + StringToWString(e.what()));
        return false;
    }
    // The target name comes from the whole chosen path, so files of the same name from different
    // folders land in different targets.
    const std::wstring target = VFileName(VFileName(userFolder), MakeImportedGraphFileName(chosen)).GetPath();
    if (GraphFileExists(target) &&
        !prompter.AskYesNo(L"Импорт графика", L"Файл графика с таким именем уже существует. Заменить на импортируемый?",
                           false))
        return false;
    return CopyGraphFile(prompter, chosen, target);
}
