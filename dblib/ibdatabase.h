#pragma once

// A connection to a Firebird database and its transactions.
//
// Errors: a failure of the client throws, as dblib.h says, except
// CommitOrRollback and RollbackAfterFailure, which log and go on.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "dblib/ibvalue.h"

class VIBBlob;
// The client's BLOB id (ISC_QUAD), complete in <ibase.h>.
struct GDS_QUAD_t;
// The client's statement descriptor, complete in dblib/ibclient.h.
class VIBSqlda;

// A handle of the client (FB_API_HANDLE: database, transaction, statement,
// service); 0 = none.
using VIBHandle = unsigned int;
// One word of the client's status vector (ISC_STATUS) and the vector's length.
using VIBStatus = std::intptr_t;
inline constexpr std::size_t kVIBStatusLength = 20;

// One transaction: its handle (0 = none) and whether a statement that may
// change data ran in it. A plain value; the copy given to commit or rollback
// gets its handle cleared.
class VIBTransaction {
public:
    VIBHandle GetHandle() const { return handle_; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

private:
    friend class VIBDatabase;
    VIBHandle handle_ = 0;
    bool modified_ = false;
};

// One connection to a Firebird database.
class VIBDatabase {
public:
    VIBDatabase();
    ~VIBDatabase();
    VIBDatabase(const VIBDatabase&) = delete;
    VIBDatabase& operator=(const VIBDatabase&) = delete;

    // An empty host opens the database file directly through the embedded
    // engine. A connected object is disconnected first.
    void Connect(const char* host, const char* path, const char* user, const char* password, bool quiet = false);
    bool IsConnected() const { return handle_ != 0; }
    void Disconnect();
    // Bounds (seconds) the wait of the next connections for a server that
    // does not answer, the question for its version included; 0 (the
    // default) leaves the client's own bound.
    void SetConnectTimeout(int seconds) { connectTimeout_ = seconds; }
    int GetConnectTimeout() const { return connectTimeout_; }
    // From another thread while one runs a statement on this connection:
    // the statement fails with "operation was cancelled" and its transaction
    // can only be rolled back. With no statement running nothing happens.
    // Never throws.
    void CancelOperation() noexcept;
    // Whether the last failure of this connection was a cancelled statement.
    bool WasCancelled() const;
    // False: cancels are ignored from now on and one that came already is
    // dropped, so that the rollback after a cancelled statement cannot be
    // cancelled too; true: cancels work again. Never throws.
    void SetCancelEnabled(bool enabled) noexcept;

    // Throws when the engine cannot start the transaction or cannot then
    // tell its id; in the second case the transaction is rolled back first.
    VIBTransaction& StartTransaction(VIBTransaction& transaction);
    // Finishing does not depend on reading the transaction's id for the log.
    void CommitTransaction(VIBTransaction& transaction);
    void RollbackTransaction(VIBTransaction& transaction);
    // Commits; when the commit fails, logs its error at level error and rolls
    // the transaction back instead, raising nothing: the caller cannot tell
    // from it whether the changes were kept (the log can). Only a failure of
    // that rollback throws.
    void CommitOrRollback(VIBTransaction& transaction);
    // Rolls back after a failure without a failure of its own and without
    // replacing the error text of the failure that led here.
    void RollbackAfterFailure(VIBTransaction& transaction) noexcept;
    std::string GetTransactionId(const VIBTransaction& transaction);

    void ExecuteStatement(VIBTransaction& transaction, const char* sql, VIBDataHandler& handler);
    void ExecuteStatement(VIBTransaction& transaction, const char* sql, VIBDataHandler& handler,
                          const VIBParameters& parameters);
    void ExecuteStatementW(VIBTransaction& transaction, const std::wstring& sql, VIBDataHandler& handler,
                           const VIBParameters& parameters = VIBParameters());
    void ExecuteImmediate(VIBTransaction& transaction, const char* sql);

    void ReadBlob(VIBTransaction& transaction, const GDS_QUAD_t& id, VIBBlob& blob);

    void ExecuteScriptFile(VIBTransaction& transaction, const char* path, bool stopOnError);
    void ExecuteScript(VIBTransaction& transaction, const std::wstring& script, bool stopOnError);

    std::string GetErrorText() const;
    std::wstring GetErrorTextW() const;
    std::wstring GetCharacterSet();
    std::string GetConnectionString() const;
    // The host, or the local address when the host is "localhost".
    std::string GetEffectiveHost() const;

    const std::string& GetHost() const { return host_; }
    const std::string& GetDatabasePath() const { return path_; }
    const std::string& GetUserName() const { return user_; }
    int GetServerGeneration() const { return generation_; }
    const std::set<VIBHandle>& GetOpenTransactions() const { return openTransactions_; }
    uint64_t GetHighestOpenCount() const { return highestOpenCount_; }
    VIBHandle* GetHandle() { return &handle_; }
    const VIBStatus* GetStatusVector() const { return status_; }

private:
    void Attach(bool quiet);
    void ForceDisconnect() noexcept;
    void ExecuteImmediateText(VIBTransaction& transaction, const std::string& text);
    void ExecuteConverted(VIBTransaction& transaction, const std::string& text, VIBDataHandler& handler,
                          const VIBParameters& parameters);
    void BindParameters(VIBHandle* statement, VIBTransaction& transaction, const VIBParameters& parameters,
                        VIBSqlda& input, std::vector<std::vector<char>>& buffers, std::vector<short>& indicators);
    GDS_QUAD_t WriteBlob(VIBTransaction& transaction, const std::string& bytes);
    bool Failed() const;

    std::string host_;
    std::string localAddress_;
    std::string path_;
    std::string user_;
    std::string password_;
    std::string role_;
    std::string characterSet_;
    VIBHandle handle_ = 0;
    VIBStatus status_[kVIBStatusLength]{};
    std::set<VIBHandle> openTransactions_;
    uint64_t highestOpenCount_ = 0;
    bool highestOpenCountSet_ = false;
    int generation_ = 0;
    int connectTimeout_ = 0;
};

// A transaction of the caller's own: started when built, committed by
// Commit, rolled back when the scope is left without a commit (a failure),
// keeping the failure's error text.
class VIBTransactionGuard {
public:
    explicit VIBTransactionGuard(VIBDatabase& database) : database_(database)
    {
        database_.StartTransaction(transaction_);
    }
    ~VIBTransactionGuard() { database_.RollbackAfterFailure(transaction_); }
    VIBTransactionGuard(const VIBTransactionGuard&) = delete;
    VIBTransactionGuard& operator=(const VIBTransactionGuard&) = delete;

    VIBTransaction& Get() { return transaction_; }
    void Commit() { database_.CommitTransaction(transaction_); }

private:
    VIBDatabase& database_;
    VIBTransaction transaction_;
};

// Text of a status vector: the client's messages, constraint names replaced
// by their messages; "Success!" when the vector shows no failure.
std::string GetStatusText(const VIBStatus* status);

// Schema version of a base: -1 when not connected, 0 when it has no version.
int GetSchemaVersion(VIBDatabase& database);

// The client library ends every connection of the process itself when the
// process gets SIGINT or SIGTERM. A program that closes itself on those
// signals (and disconnects its bases as it ends) switches that off; false
// when the client refuses. Any thread, before or after the first
// connection.
bool KeepConnectionsOnSignals();
