#pragma once

// The service manager: server and client versions, backup and validation.

#include <string>

#include "dblib/ibdatabase.h"

class VProgressInterface;

// One attachment to the service manager of a server (or of the embedded
// engine when the host is empty). Detached when it goes out of scope.
class VIBService {
public:
    VIBService() = default;
    ~VIBService();
    VIBService(const VIBService&) = delete;
    VIBService& operator=(const VIBService&) = delete;

    VIBHandle handle = 0;
    int reserved = 0;  // ISC_LONG
};

// Version text of the server on a host ("не удалось соединиться" when its
// service manager cannot be asked); an empty host asks the embedded engine.
// A positive connect time-out (seconds) bounds the wait for a silent server.
std::wstring GetFirebirdServerVersion(const std::string& host, int connectTimeout = 0);
// 3 for Firebird 3, 2 for Firebird 2.1, 1 for any other version, 0 when no
// server answers (within the database's connect time-out).
int GetFirebirdServerGeneration(const VIBDatabase& database);
int GetFirebirdServerGenerationFromVersion(const std::wstring& version);
std::wstring GetFirebirdClientVersion();

void AttachService(VIBService& service, const std::string& host, const std::string& user,
                   const std::string& password, int connectTimeout = 0);
void QueryServiceText(VIBService& service, std::wstring& text, char item);
void DetachService(VIBService& service);

// Backs a database up into a file through the service manager, following the
// server's output into the log.
void BackupDatabase(VIBService& service, const std::string& databasePath, const std::string& backupPath,
                    VProgressInterface* progress = nullptr);
// Validates a database through the service manager and appends the server's
// error counts to the summary. Unless online, the database is shut down for
// the check and brought back online afterwards, also when the check fails.
void ValidateDatabase(VIBService& service, const std::string& databasePath, std::string& summary, bool online,
                      VProgressInterface* progress = nullptr);
// Appends the summary line of one line of validation output, when it has one.
void AppendValidationSummary(const std::string& line, std::string& summary);
