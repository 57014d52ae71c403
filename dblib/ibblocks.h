#pragma once

#include <string>

// The byte blocks that the Firebird client takes: database and service
// parameter blocks and service request blocks. Each is returned as bytes.

// Database parameter block. Generation 3: user, password, role and character
// set; any other generation (Firebird 2): user, password and the character
// set NONE. A positive connect time-out (seconds) bounds the wait for a
// server that does not answer; 0 leaves the client's own.
std::string MakeAttachBlock(int generation, const std::string& user, const std::string& password,
                            const std::string& role, const std::string& characterSet, int connectTimeout = 0);

// Service parameter block: version, user, password, and the role RDB$ADMIN
// for the program's own account "ZALVIR"; the connect time-out as above.
std::string MakeServiceAttachBlock(const std::string& user, const std::string& password, int connectTimeout = 0);

// Name of the service manager of a host; an empty host names the embedded
// engine's service manager.
std::string MakeServiceName(const std::string& host);

// Service requests.
std::string MakeBackupRequest(const std::string& databasePath, const std::string& backupPath);
std::string MakeShutdownRequest(const std::string& databasePath);
std::string MakeValidationRequest(const std::string& databasePath);
std::string MakeOnlineRequest(const std::string& databasePath);
