#pragma once

// Bringing a base of an older schema up to the version the program needs:
// the numbered update scripts "alter_N.sql" of the sql folder, script N
// taking the base from version N-1 to N, each in a transaction of its own.
// Every script records its own version in srv_version; a script after which
// the base does not read as version N fails like a script whose statement
// fails, and is rolled back whole. Scripts committed before a failure stay,
// so a later run goes on from the version the base then has.

#include <memory>
#include <string>

class VIBDatabase;
class VMaintenancePrompter;

// The schema version the program needs.
inline constexpr int kRequiredSchemaVersion = 1396;

// What the update takes from the database update dialog.
struct VUpdateDBRequest {
    std::shared_ptr<VIBDatabase> db;
    // The base's schema version when the dialog was built.
    int version = 0;
    // "Проверить БД перед обновлением" and "Создать резервную копию БД".
    bool checkBeforeUpdate = false;
    bool backupBeforeUpdate = false;
    // Set by the confirmation when the check it ran found no error.
    bool checkPassed = false;
    // Empty: the program's sql folder and configuration folder.
    std::wstring sqlFolder;
    std::wstring configFolder;
};

// The confirmation of the dialog: remembers the two choices in
// ".update_dialog", checks the base (left online) when asked to and the
// operator agrees. True when the update may run.
bool ConfirmDatabaseUpdate(VUpdateDBRequest& request, VMaintenancePrompter& prompter);

// The optional backup, then the scripts from the version after the request's
// up to the required one. True when the base has reached the required
// version. The request's database is connected.
bool UpdateDatabaseStructure(VUpdateDBRequest& request, VMaintenancePrompter& prompter);

// The folder of backups: "Backup_directory" of ".dbedit" in the
// configuration folder, else the application's backup folder.
std::wstring ReadBackupFolder(const std::wstring& configFolder);
