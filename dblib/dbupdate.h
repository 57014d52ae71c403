#pragma once

// Bringing a base of an older schema up to the version the program needs:
// the numbered update scripts "alter_N.sql" of the sql folder, script N
// taking the base from version N-1 to N, each in a transaction of its own.
// Every script records its own version in srv_version; a script after which
// the base does not read as version N fails like a script whose statement
// fails, and is rolled back whole. Scripts committed before a failure stay,
// so a later run goes on from the version the base then has.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class VIBDatabase;
class VMaintenancePrompter;
class VProgressInterface;

// The schema version the program needs.
inline constexpr int kRequiredSchemaVersion = 1396;

// How a run of the update scripts ended.
struct VUpdateScriptsOutcome {
    enum class End {
        Done,           // the base has reached the required version
        Stopped,        // asked to stop; the base stands at a whole script
        MissingScript,  // the script of the next version cannot be read
        Failed,         // a script failed and was rolled back whole
    };
    End end = End::Done;
    // The version the base stands at after the run.
    int reachedVersion = 0;
    // The script missing or failing.
    std::wstring path;
    // A failure's text: the server's error, else the failure's own.
    std::wstring failure;
};

// The script loop on the connected base: the scripts from the version after
// from up to the required one, each in a transaction of its own. The
// progress gets the range (one step per script), the text "Обновление до
// версии N" and a step after each committed script; the steps are logged.
// The stop flag is read before each script: once set, no further script
// starts. A statement cancelled meanwhile (VIBDatabase::CancelOperation)
// ends the run as stopped too, its script rolled back whole; cancels are
// then turned off for that rollback, and whoever cancelled turns them on
// again (VIBDatabase::SetCancelEnabled) once the run has ended. Asks and
// shows nothing and throws nothing the scripts raise: the outcome tells.
VUpdateScriptsOutcome RunUpdateScripts(VIBDatabase& db, int from, const std::wstring& sqlFolder,
                                       VProgressInterface& progress, const std::atomic<bool>& stop);

// The script loop as the update hands it to a runner: it takes the progress
// to feed and the stop flag to read.
using VUpdateScriptsLoop =
    std::function<VUpdateScriptsOutcome(VProgressInterface& progress, const std::atomic<bool>& stop)>;
// Runs the loop under a progress window of the title and returns its
// outcome; db is the connection the loop uses (to cancel its statement).
using VUpdateScriptsRunner =
    std::function<VUpdateScriptsOutcome(VIBDatabase& db, const std::wstring& title, const VUpdateScriptsLoop& loop)>;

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
    // How the script loop runs. Empty: on the calling thread, under the
    // prompter's progress window, never stopped. The update dialog gives a
    // worker thread with a window that can stop it.
    VUpdateScriptsRunner runScripts;
};

// The two choices as ".update_dialog" remembers them (false when absent)
// into the request.
void ReadUpdateChoices(VUpdateDBRequest& request);

// The confirmation of the dialog: remembers the two choices in
// ".update_dialog", checks the base (left online) when asked to and the
// operator agrees. True when the update may run.
bool ConfirmDatabaseUpdate(VUpdateDBRequest& request, VMaintenancePrompter& prompter);

// The optional backup, then the scripts from the version after the request's
// up to the required one (through the request's runner), then the messages
// of a failure. True when the base has reached the required version; a
// stopped run is false with the info record "Обновление БД прервано, версия
// БД: N". The request's database is connected.
bool UpdateDatabaseStructure(VUpdateDBRequest& request, VMaintenancePrompter& prompter);

// The folder of backups: "Backup_directory" of ".dbedit" in the
// configuration folder, else the application's backup folder.
std::wstring ReadBackupFolder(const std::wstring& configFolder);
