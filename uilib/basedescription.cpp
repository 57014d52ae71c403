/*
 * Checks one base description and saves it. FindBaseDescriptionRefusal gives the first refusal, if
 * any. SaveBaseDescription shows that refusal, or else copies the texts into the entry, tests a
 * connection when the base file is found here, and offers to create a missing rides folder.
 * VLocalBaseSite answers those questions for this computer. Its std::filesystem calls use the
 * error_code overloads, so a failing query gives false instead of throwing.
 */
#include "uilib/basedescription.h"

#include <filesystem>
#include <system_error>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "dblib/baselist.h"
#include "dblib/dbfunc.h"
#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/errorreport.h"

namespace fs = std::filesystem;

namespace {

// A path with no native form, or with an empty one, counts as unusable, so an empty input path is
// neither a file nor a folder and cannot be made.
bool NativePath(const std::wstring& path, std::string& native)
{
    return ToNativePath(path, native) && !native.empty();
}

void ReportFailure(const std::exception& error)
{
    // Project exceptions go to ReportException and any other std::exception goes to
    // ReportStdException.
    if (const auto* v = dynamic_cast<const VException*>(&error))
        ReportException(*v);
    else
        ReportStdException(error);
}

}  // namespace

bool VLocalBaseSite::IsFile(const std::wstring& path) const
{
    std::string native;
    std::error_code ec;
    return NativePath(path, native) && fs::is_regular_file(native, ec);
}

bool VLocalBaseSite::IsFolder(const std::wstring& path) const
{
    std::string native;
    std::error_code ec;
    return NativePath(path, native) && fs::is_directory(native, ec);
}

bool VLocalBaseSite::MakeFolder(const std::wstring& path, std::wstring& reason)
{
    std::string native;
    if (!NativePath(path, native)) {
        reason = L"путь не может быть записан в кодировке системы";
        return false;
    }
    // The folder alone, as mkdir makes it (0777 under the umask); a missing
    // parent is a failure with its reason, not a path made on the way.
    std::error_code ec;
    // create_directory returns false without an error code when the directory is already there, so
    // that case takes the file_exists message as its reason.
    if (!fs::create_directory(native, ec)) {
        reason = StringToWString(ec ? ec.message() : std::make_error_code(std::errc::file_exists).message());
        return false;
    }
    return true;
}

void VLocalBaseSite::TestConnection(const std::wstring& server, const std::wstring& database)
{
    VIBDatabase db;
    // The time-out must be set before Connect for it to bound the wait.
    db.SetConnectTimeout(connectTimeout_);
    const std::string host = WStringToString(server);
    const std::string path = WStringToString(database);
    db.Connect(host.c_str(), path.c_str(), kBuiltInUser, kBuiltInPassword, false);
    if (!db.IsConnected())
        V_THROW(L"Не удалось соединиться с базой.", database);
    db.Disconnect();
}

std::wstring FindBaseDescriptionRefusal(const VBaseDescriptionTexts& texts, const VBaseSite& site)
{
    if (texts.name.empty())
        return L"Необходимо ввести название базы";
    if (texts.database.empty())
        return L"Необходимо выбрать файл базы";
    if (texts.ridesFolder.empty())
        return L"Необходимо выбрать папку поездок";
    // Every reader of ".databases", start-up included, would split the line
    // at it.
    for (const std::wstring* text : {&texts.name, &texts.server, &texts.database, &texts.ridesFolder})
        if (text->find(L';') != std::wstring::npos)
            return L"Символ \";\" недопустим в описании базы";
    // The embedded engine opens a file of this computer or nothing.
    if (texts.server.empty() && !site.IsFile(texts.database))
        return L"Файл базы данных не найден: " + texts.database;
    return std::wstring();
}

bool SaveBaseDescription(const VBaseDescriptionTexts& texts, VBaseListEntry& entry, VBaseSite& site,
                         VMaintenancePrompter& prompter)
{
    const std::wstring refusal = FindBaseDescriptionRefusal(texts, site);
    if (!refusal.empty()) {
        prompter.ShowMessage(L"Ошибка", refusal, VPromptIcon::Information);
        return false;
    }
    // This is checked even when a server is named: a path that a remote server uses but that also
    // exists here is then test-connected, and one absent here is not.
    const bool fileHere = site.IsFile(texts.database);
    // The entry takes the texts before the test, so it holds them even when the test fails and
    // false is returned.
    entry.name = texts.name;
    entry.server = texts.server;
    entry.database = texts.database;
    entry.ridesFolder = texts.ridesFolder;
    if (fileHere) {
        try {
            site.TestConnection(texts.server, texts.database);
        } catch (const std::exception& e) {
            ReportFailure(e);
            return false;
        }
    }
    // An existing folder ends the save without a question.
    if (site.IsFolder(texts.ridesFolder))
        return true;
    // Declining the offer returns false, so the dialog stays open with the texts as typed.
    if (!prompter.AskYesNo(L"Папка не найдена", L"Папка не существует. Создать её?", false))
        return false;
    std::wstring reason;
    if (site.MakeFolder(texts.ridesFolder, reason))
        return true;
    prompter.ShowMessage(L"Ошибка", L"Не удалось создать папку " + texts.ridesFolder + L":\n" + reason,
                         VPromptIcon::Error);
    return false;
}
