#pragma once

// Access to the program's Firebird databases through the client library:
// connection and transactions, statements and their result values, BLOBs,
// SQL scripts, and the service manager (server version, backup, validation).
//
// Texts cross the client in the connection's character set (WIN1251): wide
// texts are converted to CP1251 explicitly; a narrow SQL text may be given in
// the process code page (UTF-8) or already in CP1251, and is sent as CP1251.
// Values that come from outside are bound as parameters (VIBParameters),
// never pasted into the SQL text.

#include <ibase.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <iosfwd>
#include <locale>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

class VIBDatabase;
class VProgressInterface;

// One transaction: its handle (0 = none) and whether a statement that may
// change data ran in it. A plain value; the copy given to commit or rollback
// gets its handle cleared.
class VIBTransaction {
public:
    isc_tr_handle GetHandle() const { return handle_; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

private:
    friend class VIBDatabase;
    isc_tr_handle handle_ = 0;
    bool modified_ = false;
};

// One attachment to the service manager of a server (or of the embedded
// engine when the host is empty). Detached when it goes out of scope.
class VIBService {
public:
    VIBService() = default;
    ~VIBService();
    VIBService(const VIBService&) = delete;
    VIBService& operator=(const VIBService&) = delete;

    isc_svc_handle handle = 0;
    ISC_LONG reserved = 0;
};

// One field of one result row, with its own copy of the value.
class VIBValue {
public:
    // A value of the given SQL type built from data: for SQL_TEXT a text of
    // length bytes, for SQL_TIMESTAMP a std::tm; a length that is not
    // positive is taken from GetSqlTypeSize. The value is not NULL.
    VIBValue(short type, const void* data, int length);
    // A copy of a fetched column.
    explicit VIBValue(const XSQLVAR& column);
    // A NULL value of the given type (the nullable mark is added).
    static VIBValue MakeNull(short type);

    VIBValue(const VIBValue&) = default;
    VIBValue(VIBValue&&) noexcept = default;
    VIBValue& operator=(const VIBValue&) = default;
    VIBValue& operator=(VIBValue&&) noexcept = default;
    ~VIBValue() = default;

    int64_t GetInteger() const;
    double GetDouble() const;
    std::wstring GetString(const std::locale& locale = std::locale::classic()) const;
    std::tm GetDateTime() const;
    bool IsNull() const;
    // The type code as stored, nullable mark included.
    uint16_t GetType() const { return static_cast<uint16_t>(type_); }
    short GetScale() const { return scale_; }
    short GetSubtype() const { return subtype_; }
    // The alias name by which the program knows the column.
    std::wstring GetName() const;
    // The value's bytes (for SQL_TEXT the text without padding removal).
    const std::vector<char>& GetData() const { return data_; }

private:
    friend class VIBDataHandlerParameter;
    VIBValue() = default;
    std::string GetText() const;
    void CopyNames(const XSQLVAR& column);

    short type_ = 0;
    short scale_ = 0;
    short subtype_ = 0;
    int32_t length_ = 0;
    std::vector<char> data_;
    short nullIndicator_ = 0;
    std::string columnName_;
    std::string tableName_;
    std::string ownerName_;
    std::string aliasName_;
};

// Data size of an SQL type for a value built without a length.
int GetSqlTypeSize(short type, const char* text);

// Receiver of the rows of a statement with result columns.
class VIBDataHandler {
public:
    virtual ~VIBDataHandler();
    // Once, after the statement was executed, when it has result columns.
    virtual void OnDescribe(const XSQLDA* descriptor);
    // For every fetched row, with the descriptor's buffers holding the row.
    virtual void OnFetch(const XSQLDA* descriptor, isc_db_handle* database, VIBTransaction& transaction);

    VIBDatabase* GetDatabase() const { return database_; }
    VIBTransaction* GetTransaction() const { return transaction_; }

private:
    friend class VIBDatabase;
    VIBDatabase* database_ = nullptr;
    VIBTransaction* transaction_ = nullptr;
};

// Keeps the whole result as rows of values.
class VIBDataHandlerParameter : public VIBDataHandler {
public:
    VIBDataHandlerParameter() = default;

    void OnDescribe(const XSQLDA* descriptor) override;
    void OnFetch(const XSQLDA* descriptor, isc_db_handle* database, VIBTransaction& transaction) override;

    uint64_t GetRowCount() const { return rows_.size(); }
    int64_t GetColumnCount() const { return columnCount_; }
    // Throws std::out_of_range for an index outside the result.
    const VIBValue& GetField(uint64_t row, uint64_t column) const;
    // The row's first value whose alias name equals the name, letter case
    // ignored; VSimpleException when there is none.
    const VIBValue& GetFieldByName(uint64_t row, const std::wstring& name) const;
    bool HasField(const std::wstring& name) const;

private:
    int64_t columnCount_ = 0;
    std::deque<std::vector<VIBValue>> rows_;
    std::set<std::wstring> columnNames_;
};

// Input values of a statement, bound in order to its "?" markers.
class VIBParameters {
public:
    VIBParameters& AddNull();
    VIBParameters& AddInteger(int64_t value);
    VIBParameters& AddDouble(double value);
    // A text, sent in the connection's character set; to a BLOB column it is
    // written as the BLOB's contents.
    VIBParameters& AddString(const std::wstring& value);
    VIBParameters& AddDate(const std::tm& value);
    VIBParameters& AddTimestamp(const std::tm& value);
    // Bytes written as the contents of a BLOB parameter.
    VIBParameters& AddBlob(const std::string& bytes);

    size_t Size() const { return values_.size(); }
    bool Empty() const { return values_.empty(); }

    struct Null {};
    struct Date {
        std::tm value;
    };
    struct Timestamp {
        std::tm value;
    };
    struct Blob {
        std::string bytes;
    };
    using Value = std::variant<Null, int64_t, double, std::wstring, Date, Timestamp, Blob>;
    const std::vector<Value>& Values() const { return values_; }

private:
    std::vector<Value> values_;
};

// The whole contents of a BLOB; copies share the bytes.
class VIBBlob {
public:
    VIBBlob() = default;
    explicit VIBBlob(std::istream& stream);
    VIBBlob(const void* data, uint64_t size);

    uint64_t GetSize() const { return size_; }
    const unsigned char* GetData() const { return data_.get(); }
    bool HasData() const { return size_ > 0; }
    // Writes the contents to a file; VSimpleException when it cannot be opened.
    void SaveToFile(const wchar_t* path) const;
    std::string ToBase64() const;

private:
    friend class VIBDatabase;
    uint64_t size_ = 0;
    std::shared_ptr<unsigned char[]> data_;
};

// Standard Base64 in one line with "=" padding.
std::string EncodeBase64(const unsigned char* data, size_t size);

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

    VIBTransaction& StartTransaction(VIBTransaction& transaction);
    void CommitTransaction(VIBTransaction& transaction);
    void RollbackTransaction(VIBTransaction& transaction);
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

    void ReadBlob(VIBTransaction& transaction, ISC_QUAD id, VIBBlob& blob);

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
    const std::set<isc_tr_handle>& GetOpenTransactions() const { return openTransactions_; }
    uint64_t GetHighestOpenCount() const { return highestOpenCount_; }
    isc_db_handle* GetHandle() { return &handle_; }
    const ISC_STATUS* GetStatusVector() const { return status_; }

private:
    void Attach(bool quiet);
    void ForceDisconnect() noexcept;
    void ExecuteImmediateText(VIBTransaction& transaction, const std::string& text);
    void ExecuteConverted(VIBTransaction& transaction, const std::string& text, VIBDataHandler& handler,
                          const VIBParameters& parameters);
    void BindParameters(isc_stmt_handle* statement, VIBTransaction& transaction, const VIBParameters& parameters,
                        XSQLDA* input, std::vector<std::vector<char>>& buffers, std::vector<short>& indicators);
    ISC_QUAD WriteBlob(VIBTransaction& transaction, const std::string& bytes);
    bool Failed() const;

    std::string host_;
    std::string localAddress_;
    std::string path_;
    std::string user_;
    std::string password_;
    std::string role_;
    std::string characterSet_;
    isc_db_handle handle_ = 0;
    ISC_STATUS_ARRAY status_{};
    std::set<isc_tr_handle> openTransactions_;
    uint64_t highestOpenCount_ = 0;
    bool highestOpenCountSet_ = false;
    int generation_ = 0;
};

// Text of a status vector: the client's messages, constraint names replaced
// by their messages; "Success!" when the vector shows no failure.
std::string GetStatusText(const ISC_STATUS* status);

// Version text of the server on a host ("не удалось соединиться" when its
// service manager cannot be asked); an empty host asks the embedded engine.
std::wstring GetFirebirdServerVersion(const std::string& host);
// 3 for Firebird 3, 2 for Firebird 2.1, 1 for any other version, 0 when no
// server answers.
int GetFirebirdServerGeneration(const VIBDatabase& database);
int GetFirebirdServerGenerationFromVersion(const std::wstring& version);
std::wstring GetFirebirdClientVersion();

void AttachService(VIBService& service, const std::string& host, const std::string& user,
                   const std::string& password);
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

// Statements of a script in the order they run: comments outside quoted
// texts removed, SET TERM followed; a last statement without a terminator is
// kept. An empty SET TERM terminator throws VSimpleException.
std::vector<std::wstring> SplitSqlScript(const std::wstring& script);

// Schema version of a base: -1 when not connected, 0 when it has no version.
int GetSchemaVersion(VIBDatabase& database);
