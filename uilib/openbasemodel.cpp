/*
 * Keeps the list rows as read from a VBaseListFile, sends each change through the file, and then
 * reads the rows again from it. Parse and file errors become operator messages through the
 * prompter and come back as false, so callers only decide whether to refresh. Opening a row goes
 * through GetEntryToEdit, a test connection on the VBaseSite and Choose, in that order, and stops
 * at the first failure.
 */
#include "uilib/openbasemodel.h"

#include <exception>

#include "baselib/messages.h"
#include "dblib/dbfunc.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/basedescription.h"

const wchar_t* VOpenBaseModel::GetColumnTitle(int column)
{
    static const wchar_t* const kTitles[kColumnCount] = {L"Название", L"База", L"Файлы"};
    // A column outside 0..2 gets an empty title, so the array is never read out of range.
    return column >= 0 && column < kColumnCount ? kTitles[column] : L"";
}

VOpenBaseModel::VOpenBaseModel(VBaseListFile& file, VMaintenancePrompter& prompter, VBaseSite& site)
    : file_(file), prompter_(prompter), site_(site)
{
    Reload();
}

void VOpenBaseModel::Reload() { rows_ = file_.ReadList(); }

std::wstring VOpenBaseModel::GetCellText(std::size_t row, int column) const
{
    if (row >= rows_.size())
        return std::wstring();
    const VBaseListEntry& entry = rows_[row];
    switch (column) {
    case 0:
        return entry.name;
    case 1:
        return entry.GetConnectionString();
    case 2:
        return entry.ridesFolder;
    default:
        return std::wstring();
    }
}

VOpenBaseButtons VOpenBaseModel::GetButtons(std::size_t selectedRows)
{
    VOpenBaseButtons buttons;
    // Edit and open need exactly one selected row; remove takes any nonzero count.
    buttons.edit = selectedRows == 1;
    buttons.open = selectedRows == 1;
    buttons.remove = selectedRows >= 1;
    return buttons;
}

VBaseListEntry VOpenBaseModel::MakeNewEntry()
{
    VBaseListEntry entry;
    entry.name = L"Новая база";
    entry.server = L"localhost";
    entry.backupDays = kNeverDays;
    entry.checkDays = kNeverDays;
    return entry;
}

std::wstring VOpenBaseModel::MakeDeleteQuestion(std::size_t row) const
{
    return L"Удалить базу \"" + GetCellText(row, 0) +
           L"\" из списка? При этом файлы базы априорных данных и файлы поездок сохранятся";
}

bool VOpenBaseModel::ShowFailure(const std::exception& error)
{
    // The result is always false, so catch blocks can return it directly as the failure of their
    // method.
    ReportMaintenanceError(prompter_, error);
    return false;
}

bool VOpenBaseModel::GetEntryToEdit(std::size_t row, VBaseListEntry& entry)
{
    std::wstring line;
    // The file's list keys count from 1, so row 0 reads key 1 and row 2 reads key 3.
    if (row >= rows_.size() || !file_.Read(VBaseListFile::ListKey(row + 1), line))
        return false;
    try {
        // Building the entry parses the line; a throw here becomes a shown error and a false
        // result.
        entry = VBaseListEntry(line);
        return true;
    } catch (const std::exception& e) {
        return ShowFailure(e);
    }
}

bool VOpenBaseModel::Write()
{
    // The rows are read again before the flush, so memory holds the edited list even when the save
    // fails.
    Reload();
    if (file_.Flush())
        return true;
    prompter_.ShowMessage(L"Ошибка", MakeSaveFailedMessage(file_.GetPath()), VPromptIcon::Error);
    return false;
}

bool VOpenBaseModel::Add(const VBaseListEntry& entry)
{
    try {
        // The new entry goes at index rows_.size(), one past the last row; with 3 rows it becomes
        // row 3.
        file_.AddEntry(rows_.size(), entry);
    } catch (const std::exception& e) {
        return ShowFailure(e);
    }
    return Write();
}

bool VOpenBaseModel::Replace(std::size_t row, const VBaseListEntry& entry)
{
    if (row >= rows_.size())
        return false;
    try {
        file_.ReplaceEntry(row, entry);
    } catch (const std::exception& e) {
        return ShowFailure(e);
    }
    return Write();
}

bool VOpenBaseModel::Delete(std::size_t row)
{
    if (row >= rows_.size())
        return false;
    if (!prompter_.AskYesNo(L"Удаление базы", MakeDeleteQuestion(row), false))
        return false;
    file_.DeleteEntry(row);
    return Write();
}

bool VOpenBaseModel::Open(std::size_t row)
{
    VBaseListEntry entry;
    if (!GetEntryToEdit(row, entry))
        return false;
    try {
        // A throw here returns before Choose, so neither the file nor the current base is changed.
        site_.TestConnection(entry.server, entry.database);
    } catch (const std::exception& e) {
        prompter_.ShowMessage(L"Ошибка", L"Не удалось подключиться к базе: " + GetFailureText(e), VPromptIcon::Error);
        return false;
    }
    return Choose(row);
}

bool VOpenBaseModel::Choose(std::size_t row)
{
    if (row >= rows_.size())
        return false;
    try {
        // ChooseCurrent returning false means the save failed rather than a parse error, so the
        // save-failed message follows below.
        if (file_.ChooseCurrent(row))
            return true;
    } catch (const std::exception& e) {
        return ShowFailure(e);
    }
    prompter_.ShowMessage(L"Ошибка", MakeSaveFailedMessage(file_.GetPath()), VPromptIcon::Error);
    return false;
}
