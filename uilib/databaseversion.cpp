/*
 * Decides from a schema version whether to show a box and whether an update may be offered. The
 * box is shown through the operator prompter.
 */
#include "uilib/databaseversion.h"

#include "dblib/dbupdate.h"
#include "dblib/ibdatabase.h"

VDatabaseVersionVerdict JudgeDatabaseVersion(int version, bool reportOnly)
{
    VDatabaseVersionVerdict verdict;
    // The cases are tested in this order. For example, version 999 is refused outright. A version
    // above kRequiredSchemaVersion asks for a newer program with a warning icon. A version equal
    // to it gives the default verdict: no box and no update.
    if (version < kLowestUsableSchemaVersion) {
        verdict.showBox = true;
        verdict.caption = L"Ошибка";
        verdict.text = L"База данных устарела и не может быть использована";
    } else if (version > kRequiredSchemaVersion) {
        verdict.showBox = true;
        verdict.caption = L"Требуется обновление программы";
        verdict.text = L"Используемая база более новая, чем поддерживает программа.\nНеобходимо обновить программу.";
        verdict.icon = VPromptIcon::Warning;
    } else if (version < kRequiredSchemaVersion) {
        const std::wstring text = L"Текущая база данных (версия " + std::to_wstring(version) + L") устарела.\n";
        if (reportOnly) {
            verdict.showBox = true;
            verdict.caption = L"Требуется обновление базы данных";
            verdict.text = text;
        } else {
            // Outside report-only mode an old base gets no box; mayUpdate alone tells the caller
            // to offer the update.
            verdict.mayUpdate = true;
        }
    }
    return verdict;
}

bool CheckDatabaseVersion(VIBDatabase& database, bool reportOnly)
{
    VDatabaseVersionVerdict verdict;
    if (!database.IsConnected()) {
        verdict.showBox = true;
        verdict.caption = L"Ошибка";
        verdict.text = L"Отсутствует соединение с базой версии 3";
    } else {
        verdict = JudgeDatabaseVersion(GetSchemaVersion(database), reportOnly);
    }
    if (verdict.showBox)
        GetOperatorPrompter().ShowMessage(verdict.caption, verdict.text, verdict.icon);
    return verdict.mayUpdate;
}
