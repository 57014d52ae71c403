/*
 * Attaches to a Firebird database through the C client API, tracks its transactions and runs SQL
 * statements in them. VIBDatabase keeps one status vector, status_, that each client call fills
 * and that Failed and GetErrorText read right afterwards, before anything reuses it. Side calls
 * that must not overwrite that text, such as cancels, log lookups and cleanup, use a status vector
 * of their own. Each started transaction's handle is kept in openTransactions_, taken out on
 * commit or rollback and put back when these fail, so Disconnect and ForceDisconnect can roll back
 * what remains. ExecuteConverted prepares, binds, describes, executes and fetches, handing each
 * row to a VIBDataHandler.
 */
#include "dblib/ibdatabase.h"

#include <cstring>
#include <memory>
#include <sstream>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/textformat.h"
#include "dblib/constraints.h"
#include "dblib/dblog.h"
#include "dblib/dbtext.h"
#include "dblib/ibblocks.h"
#include "dblib/ibclient.h"
#include "dblib/ibservice.h"
#include "dblib/querystat.h"

using dblib_detail::FromConnectionText;
using dblib_detail::Log;
using dblib_detail::kError;
using dblib_detail::kInfo;
using dblib_detail::kDebug;
using dblib_detail::ToConnectionText;

namespace {


// Checked against the converted text's bytes before anything reaches the server.
constexpr size_t kMaxStatementLength = 65536;

// The client reports a failure as 1 in the first slot with a non-zero error code in the second; a
// zeroed vector reads as success.
bool StatusFailed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

// The id the engine gave a transaction (isc_info_tra_id), as decimal text;
// false, with the status vector telling why, when the client cannot read it.
bool ReadTransactionId(ISC_STATUS* status, VIBHandle transaction, std::string& id)
{
    char item = isc_info_tra_id;
    char reply[32] = {};
    isc_tr_handle handle = transaction;
    isc_transaction_info(status, &handle, 1, &item, sizeof(reply), reply);
    if (StatusFailed(status))
        return false;
    // From here the id counts as read: a reply without the item, or with a length outside 1 to 8
    // bytes, yields 0.
    id = "0";
    if (reply[0] != isc_info_tra_id)
        return true;
    const short length = static_cast<short>(isc_vax_integer(reply + 1, 2));
    if (length <= 0 || length > 8)
        return true;
    // isc_portable_integer reads up to 8 bytes, low byte first, which is why longer lengths are
    // refused above.
    const ISC_INT64 value = isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(reply + 3), length);
    id = std::to_string(value);
    return true;
}

// The id that the log lines of a commit or a rollback name. It is read with
// a status vector of its own: the log line must neither stop the transaction
// from being finished nor replace the connection's error text. When it
// cannot be read the handle stands in for it.
std::string TransactionIdForLog(VIBHandle transaction)
{
    ISC_STATUS_ARRAY status{};
    std::string id;
    // Falls back to the handle number, so the log line still names something when the info call
    // fails.
    return ReadTransactionId(status, transaction, id) ? id : std::to_string(transaction);
}

// Drops a prepared statement when a failure leaves the statement function,
// with a status vector of its own so the connection keeps the failure's text.
class StatementGuard {
public:
    // Holds a reference, so zeroing the caller's handle after a successful free disarms the guard.
    explicit StatementGuard(isc_stmt_handle& handle) : handle_(handle) {}
    ~StatementGuard()
    {
        // A zero handle was never allocated or has already been freed.
        if (handle_) {
            ISC_STATUS_ARRAY status{};
            isc_dsql_free_statement(status, &handle_, DSQL_drop);
        }
    }

private:
    isc_stmt_handle& handle_;
};

// Buffers for the columns of a result: SQL_VARYING is fetched as SQL_TEXT,
// keeping the nullable mark so that a NULL still reads as NULL.
void PrepareColumnBuffers(XSQLDA* out, std::vector<std::vector<char>>& buffers, std::vector<short>& indicators)
{
    // The outer vectors are sized once, before any pointer is taken, so later steps never move the
    // storage that sqldata and sqlind point into.
    buffers.assign(out->sqld, {});
    indicators.assign(out->sqld, 0);
    for (short i = 0; i < out->sqld; ++i) {
        XSQLVAR& var = out->sqlvar[i];
        // The low bit of sqltype marks a nullable column; the rest is the base type.
        const short base = var.sqltype & ~1;
        const bool nullable = (var.sqltype & 1) != 0;
        if (base == SQL_VARYING)
            var.sqltype = static_cast<short>(SQL_TEXT | (nullable ? 1 : 0));
        // Text columns get two extra bytes, e.g. sqllen 10 gives 12; a zero size still gets one
        // byte, so sqldata is never null.
        const size_t size =
            (base == SQL_VARYING || base == SQL_TEXT) ? static_cast<size_t>(var.sqllen) + 2 : static_cast<size_t>(var.sqllen);
        buffers[i].assign(size ? size : 1, 0);
        var.sqldata = buffers[i].data();
        // Only nullable columns get an indicator; the others have a null sqlind.
        var.sqlind = nullable ? &indicators[i] : nullptr;
    }
}

std::wstring ToWide(const std::string& narrow) { return StringToWString(narrow); }

}  // namespace

// ---------------------------------------------------------------------------
// Status texts and versions

std::string GetStatusText(const VIBStatus* status)
{
    std::wstring text;
    if (StatusFailed(status)) {
        const ISC_STATUS* cursor = status;
        std::vector<char> buffer(4096);
        // fb_interpret advances cursor through the vector and returns non-zero for each message,
        // which is converted from server text and joined with spaces.
        while (fb_interpret(buffer.data(), static_cast<unsigned>(buffer.size()), &cursor) != 0) {
            text += dblib_detail::FromServerText(std::string(buffer.data()));
            text += L' ';
        }
    } else {
        text = L"Success!";
    }
    // Constraint names in the text are replaced before it is narrowed back.
    return WStringToString(ReplaceConstraintNames(text));
}

// ---------------------------------------------------------------------------
// Connection

VIBDatabase::VIBDatabase() : localAddress_("127.0.0.1"), role_("RDB$ADMIN"), characterSet_("WIN1251") {}

// Disconnect rolls back and detaches in order and may throw, which a destructor must not pass on.
// ForceDisconnect then ends whatever is left, and returns at once when Disconnect has already
// zeroed handle_.
VIBDatabase::~VIBDatabase()
{
    try {
        Disconnect();
    } catch (...) {
    }
    ForceDisconnect();
}

bool VIBDatabase::Failed() const { return StatusFailed(status_); }

// Only the literal host localhost is replaced, by localAddress_, which the constructor sets to
// 127.0.0.1.
std::string VIBDatabase::GetEffectiveHost() const { return host_ == "localhost" ? localAddress_ : host_; }

// e.g. host srv and path /data/a.fdb give srv:/data/a.fdb; an empty host gives the path alone, for
// the embedded engine.
std::string VIBDatabase::GetConnectionString() const
{
    if (host_.empty())
        return path_;
    return GetEffectiveHost() + ":" + path_;
}

std::string VIBDatabase::GetErrorText() const { return GetStatusText(status_); }

std::wstring VIBDatabase::GetErrorTextW() const { return ToWide(GetErrorText()); }

void VIBDatabase::Connect(const char* host, const char* path, const char* user, const char* password, bool quiet)
{
    // The limits are checked before any state changes, so a rejected call leaves a current
    // connection as it was.
    if (!host || !path || !user || !password)
        throw MakeNullPointerError(__FILE__, __LINE__);
    if (std::strlen(user) > 128)
        V_THROW(L"Длина имени пользователя превышает 128 символов.", ToWide(user));
    // The password itself never goes into an exception or the log.
    if (std::strlen(password) > 32)
        V_THROW(L"Длина пароля превышает 32 символов.", L"");
    // A second Connect first ends the current attachment, rolling back its open transactions.
    if (IsConnected())
        Disconnect();
    host_ = host;
    path_ = path;
    user_ = user;
    password_ = password;
    handle_ = 0;
    Attach(quiet);
}

// Missing settings return without attaching and without an exception; only the log, unless quiet,
// tells why.
void VIBDatabase::Attach(bool quiet)
{
    // An empty host is the embedded engine; the other texts are required.
    if (path_.empty() || user_.empty() || password_.empty()) {
        if (!quiet)
            Log(kError, L"Отсутствует конфигурационный файл с описаниями баз данных");
        return;
    }
    // The generation decides the attach block; 0 stops here, and 1 means the server's version must
    // be read from its text.
    generation_ = GetFirebirdServerGeneration(*this);
    if (generation_ == 0)
        V_THROW(L"Сервер Firebird не найден.", L"\nПодключение к БД невозможно.");

    int blockGeneration = generation_;
    std::wstring unsupported;
    bool isUnsupported = false;
    if (generation_ == 1) {
        const std::wstring version = GetFirebirdServerVersion(host_, connectTimeout_);
        Log(kDebug, L"Connect - SV_UNKNOWN: " + version);
        // The text after -V chooses the block: a start of 3. gives generation 3, and anything
        // else, including no -V at all, gives 2. Its first three characters name the version in
        // the error thrown after the attach.
        const size_t pos = version.find(L"-V");
        const std::wstring after = pos == std::wstring::npos ? std::wstring() : version.substr(pos + 2);
        blockGeneration = after.compare(0, 2, L"3.") == 0 ? 3 : 2;
        unsupported = after.substr(0, 3);
        isUnsupported = true;
    }

    const std::string block =
        MakeAttachBlock(blockGeneration, user_, password_, role_, characterSet_, connectTimeout_);
    const std::string connection = GetConnectionString();
    isc_attach_database(status_, static_cast<short>(connection.size()), connection.c_str(), &handle_,
                        static_cast<short>(block.size()), block.data());
    // A failed attach clears handle_ and generation_, so ForceDisconnect and the destructor find
    // nothing to detach.
    if (Failed()) {
        handle_ = 0;
        generation_ = 0;
        V_THROW(L"Не удалось соединиться с базой.", GetErrorTextW());
    }
    if (isUnsupported) {
        // An unsupported server is not left attached.
        ForceDisconnect();
        V_THROW(L"Firebird " + unsupported + L" не поддерживается. Требуется версия 2.1", L"");
    }
    // The log line runs further queries; if any of them throws, the new attachment is dropped
    // before the exception goes on, so a failed Connect leaves nothing attached.
    if (!quiet) {
        try {
            const std::wstring line = FormatText(
                L"Соединение с БД: %1%(%2%) Версия сервера: %3% Версия БД: %4%",
                {ToWide(connection), GetCharacterSet(), GetFirebirdServerVersion(host_, connectTimeout_), GetSchemaVersion(*this)});
            Log(kInfo, line);
        } catch (...) {
            ForceDisconnect();
            throw;
        }
    }
}

// Raises a cancel on whatever the attachment is running; the affected call fails with
// isc_cancelled, which WasCancelled detects.
void VIBDatabase::CancelOperation() noexcept
{
    if (!handle_)
        return;
    // A status vector of its own: the connection's belongs to the thread
    // that runs the statement.
    ISC_STATUS_ARRAY status{};
    // A local copy, since fb_cancel_operation takes the handle by pointer and handle_ must not
    // change.
    isc_db_handle handle = handle_;
    fb_cancel_operation(status, &handle, fb_cancel_raise);
}

void VIBDatabase::SetCancelEnabled(bool enabled) noexcept
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = handle_;
    // Disabling drops a cancel already raised; enabling after it leaves
    // none behind.
    fb_cancel_operation(status, &handle, fb_cancel_disable);
    if (enabled)
        fb_cancel_operation(status, &handle, fb_cancel_enable);
}

// Reads status_, so it reflects only the latest call made with the connection's own status vector.
bool VIBDatabase::WasCancelled() const { return status_[0] == 1 && status_[1] == isc_cancelled; }

// Errors are ignored throughout: every tracked transaction is rolled back, the set emptied and the
// attachment dropped, even when some of these calls fail.
void VIBDatabase::ForceDisconnect() noexcept
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status{};
    for (isc_tr_handle handle : openTransactions_) {
        // Set elements are const, so a copy is what the client may write to.
        isc_tr_handle copy = handle;
        isc_rollback_transaction(status, &copy);
    }
    openTransactions_.clear();
    isc_detach_database(status, &handle_);
    handle_ = 0;
    generation_ = 0;
}

void VIBDatabase::Disconnect()
{
    if (!IsConnected())
        return;
    // Each handle is erased only after its rollback succeeds, so a failure throws with the rest
    // still tracked and handle_ still set.
    while (!openTransactions_.empty()) {
        const isc_tr_handle handle = *openTransactions_.begin();
        Log(kDebug, L"Откат транзакции: " + std::to_wstring(handle));
        isc_tr_handle copy = handle;
        isc_rollback_transaction(status_, &copy);
        if (Failed())
            V_THROW(L"Не удалось отключиться от базы.", GetErrorTextW());
        openTransactions_.erase(openTransactions_.begin());
    }
    isc_detach_database(status_, &handle_);
    // A failed detach keeps handle_, leaving the connection for ForceDisconnect in the destructor.
    if (Failed())
        V_THROW(L"Не удалось отключиться от базы.", GetErrorTextW());
    handle_ = 0;
    generation_ = 0;
    // The statistics and the high-water mark of open transactions are logged only after a
    // successful detach.
    PrintQueryStatistics();
    Log(kDebug, L"Максимальное число открытых транзакций: " + std::to_wstring(highestOpenCount_));
}

// ---------------------------------------------------------------------------
// Transactions

VIBTransaction& VIBDatabase::StartTransaction(VIBTransaction& transaction)
{
    if (!IsConnected())
        V_THROW(L"Нет соединения с базой данных.", L"");
    // Resets the caller's object first, so a failed start leaves it with no handle and unmodified.
    transaction.handle_ = 0;
    transaction.modified_ = false;
    isc_start_transaction(status_, &transaction.handle_, 1, &handle_, 0, nullptr);
    if (Failed()) {
        transaction.handle_ = 0;
        V_THROW(L"Не удалось начать транзакцию.", GetErrorTextW());
    }
    // Tracked before the id is read, so RollbackAfterFailure removes it when its rollback
    // succeeds.
    openTransactions_.insert(transaction.handle_);
    std::string id;
    if (!ReadTransactionId(status_, transaction.handle_, id)) {
        // A connection that cannot tell the new transaction's id (a cancel
        // or a shutdown landed between the two calls) serves it no better:
        // the transaction is not left open behind the failure. The rollback
        // keeps this failure's text and its cancel flag; should it fail too,
        // the transaction stays tracked for a later rollback or Disconnect.
        RollbackAfterFailure(transaction);
        V_THROW(L"Не удалось получить информацию о транзакции.", GetErrorTextW());
    }
    Log(kDebug, L"Старт транзакции: " + ToWide(id) + L". Текущих транзакций: " +
                    std::to_wstring(openTransactions_.size()));
    // highestOpenCountSet_ makes the first start set the mark whatever value it held; later starts
    // only raise it.
    const uint64_t open = openTransactions_.size();
    if (!highestOpenCountSet_ || open > highestOpenCount_)
        highestOpenCount_ = open;
    highestOpenCountSet_ = true;
    return transaction;
}

void VIBDatabase::CommitTransaction(VIBTransaction& transaction)
{
    if (!IsConnected())
        throw MakeRuntimeError(CWStringToString(L"Нет соединения с базой данных."), __FILE__, __LINE__);
    if (transaction.handle_ == 0)
        throw MakeRuntimeError(CWStringToString(L"Неверный дескриптор транзакции."), __FILE__, __LINE__);
    // Read before the commit, while the handle still names a live transaction.
    const std::string id = TransactionIdForLog(transaction.handle_);
    const isc_tr_handle handle = transaction.handle_;
    // Removed before the call and put back on failure, so the set never keeps a handle the commit
    // ended.
    openTransactions_.erase(handle);
    isc_commit_transaction(status_, &transaction.handle_);
    if (Failed()) {
        // The transaction is still open on the server: keep it tracked so
        // that a rollback or Disconnect ends it.
        transaction.handle_ = handle;
        openTransactions_.insert(handle);
        throw MakeRuntimeError(GetErrorText(), __FILE__, __LINE__);
    }
    Log(kDebug, L"Подтверждение транзакции: " + ToWide(id) + L". Текущих транзакций: " +
                    std::to_wstring(openTransactions_.size()));
    transaction.handle_ = 0;
    transaction.modified_ = false;
}

void VIBDatabase::RollbackTransaction(VIBTransaction& transaction)
{
    if (!IsConnected())
        V_THROW(L"Нет соединения с базой данных.", L"");
    if (transaction.handle_ == 0)
        V_THROW(L"Неверный дескриптор транзакции.", L"");
    const std::string id = TransactionIdForLog(transaction.handle_);
    const isc_tr_handle handle = transaction.handle_;
    openTransactions_.erase(handle);
    isc_rollback_transaction(status_, &transaction.handle_);
    if (Failed()) {
        transaction.handle_ = handle;
        openTransactions_.insert(handle);
        V_THROW(L"Не удалось откатить транзакцию.", GetErrorTextW());
    }
    Log(kDebug, L"Откат транзакции: " + ToWide(id) + L". Текущих транзакций: " +
                    std::to_wstring(openTransactions_.size()));
    transaction.handle_ = 0;
    transaction.modified_ = false;
}

// A commit error is logged, not thrown, and answered with a rollback; only a failing rollback
// reaches the caller.
void VIBDatabase::CommitOrRollback(VIBTransaction& transaction)
{
    try {
        CommitTransaction(transaction);
        return;
    } catch (const VException& e) {
        Log(kError, e.GetDescription());
    } catch (const std::exception& e) {
        Log(kError, ToWide(e.what()));
    }
    // A commit that failed has put the handle back, so the rollback targets the same transaction.
    RollbackTransaction(transaction);
}

void VIBDatabase::RollbackAfterFailure(VIBTransaction& transaction) noexcept
{
    if (!IsConnected() || transaction.handle_ == 0)
        return;
    // Own status vector: status_ keeps the failure that led here, including a cancel that
    // WasCancelled looks for.
    ISC_STATUS_ARRAY status{};
    const isc_tr_handle handle = transaction.handle_;
    isc_rollback_transaction(status, &transaction.handle_);
    // On failure the handle is restored and stays in openTransactions_, so Disconnect can still
    // end it.
    if (StatusFailed(status)) {
        transaction.handle_ = handle;
        return;
    }
    openTransactions_.erase(handle);
    Log(kDebug, L"Откат транзакции: " + std::to_wstring(handle) + L". Текущих транзакций: " +
                    std::to_wstring(openTransactions_.size()));
    transaction.handle_ = 0;
    transaction.modified_ = false;
}

std::string VIBDatabase::GetTransactionId(const VIBTransaction& transaction)
{
    if (!IsConnected())
        V_THROW(L"Нет соединения с базой данных.", L"");
    if (transaction.handle_ == 0)
        V_THROW(L"Неверный дескриптор транзакции.", L"");
    std::string id;
    if (!ReadTransactionId(status_, transaction.handle_, id))
        V_THROW(L"Не удалось получить информацию о транзакции.", GetErrorTextW());
    return id;
}

std::wstring VIBDatabase::GetCharacterSet()
{
    if (!IsConnected())
        return L"нет соединения с базой";
    VIBTransactionGuard transaction(*this);
    VIBDataHandlerParameter handler;
    ExecuteStatement(transaction.Get(), "SELECT r.RDB$CHARACTER_SET_NAME FROM RDB$DATABASE r;", handler);
    std::wstring result;
    // An empty text is returned when the query yields other than one row.
    if (handler.GetRowCount() == 1)
        result = handler.GetField(0, 0).GetString(std::locale::classic());
    transaction.Commit();
    return result;
}

// ---------------------------------------------------------------------------
// Statements

void VIBDatabase::ExecuteStatement(VIBTransaction& transaction, const char* sql, VIBDataHandler& handler)
{
    ExecuteStatement(transaction, sql, handler, VIBParameters());
}

void VIBDatabase::ExecuteStatement(VIBTransaction& transaction, const char* sql, VIBDataHandler& handler,
                                   const VIBParameters& parameters)
{
    if (!sql)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // The text is converted to the connection's encoding before the length check, so the limit
    // counts the bytes sent, not characters.
    ExecuteConverted(transaction, ToConnectionText(std::string(sql)), handler, parameters);
}

void VIBDatabase::ExecuteStatementW(VIBTransaction& transaction, const std::wstring& sql, VIBDataHandler& handler,
                                    const VIBParameters& parameters)
{
    ExecuteConverted(transaction, ToConnectionText(sql), handler, parameters);
}

void VIBDatabase::ExecuteConverted(VIBTransaction& transaction, const std::string& text, VIBDataHandler& handler,
                                   const VIBParameters& parameters)
{
    VQueryTimer timer(FromConnectionText(text), static_cast<uint32_t>(transaction.handle_));
    if (text.size() > kMaxStatementLength)
        throw MakeStatementTooLongError(__FILE__, __LINE__);
    if (transaction.handle_ == 0)
        V_THROW(L"Нет активной транзакции.", FromConnectionText(text));

    // Starts with room for one column; the describe below grows it once the real count is known.
    VIBSqlda out(1);
    isc_stmt_handle statement = 0;
    // Any exception before the explicit free at the end drops the statement through the guard.
    StatementGuard guard(statement);
    isc_tr_handle trHandle = transaction.handle_;

    isc_dsql_allocate_statement(status_, &handle_, &statement);
    if (Failed())
        throw MakeRuntimeError(GetErrorText(), __FILE__, __LINE__);
    isc_dsql_prepare(status_, &trHandle, &statement, 0, text.c_str(), SQL_DIALECT_V6, out.get());
    if (Failed())
        throw MakeRuntimeError(GetErrorText(), __FILE__, __LINE__);
    char item = isc_info_sql_stmt_type;
    char reply[8] = {};
    isc_dsql_sql_info(status_, &statement, 1, &item, sizeof(reply), reply);
    if (Failed())
        throw MakeRuntimeError(GetErrorText(), __FILE__, __LINE__);

    // Without the info item, the statement is treated as a SELECT.
    int type = isc_info_sql_stmt_select;
    if (reply[0] == isc_info_sql_stmt_type) {
        // e.g. the reply bytes item, 4, 0 and four value bytes give a four-byte type code.
        const short length = static_cast<short>(isc_vax_integer(reply + 1, 2));
        type = static_cast<int>(isc_vax_integer(reply + 3, length));
    }

    // Input values.
    VIBSqlda in(static_cast<short>(parameters.Size()));
    std::vector<std::vector<char>> inBuffers;
    std::vector<short> inIndicators;
    XSQLDA* inDescriptor = nullptr;
    // With no parameters, the statement executes with a null input descriptor.
    if (!parameters.Empty()) {
        BindParameters(&statement, transaction, parameters, in, inBuffers, inIndicators);
        inDescriptor = in.get();
    }

    // Output columns: a SELECT (also FOR UPDATE) is a cursor; an EXECUTE
    // PROCEDURE with output parameters gives its one row.
    const bool isCursor = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    const bool isProcedure = type == isc_info_sql_stmt_exec_procedure;
    std::vector<std::vector<char>> outBuffers;
    std::vector<short> outIndicators;
    if (isCursor || isProcedure) {
        isc_dsql_describe(status_, &statement, SQLDA_VERSION1, out.get());
        if (Failed())
            V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
        // sqld is the column count the server reports and sqln the room given; e.g. 5 columns
        // against room for 1 resize to 5 and describe again.
        if (out.get()->sqld > out.get()->sqln) {
            out.Resize(out.get()->sqld);
            isc_dsql_describe(status_, &statement, SQLDA_VERSION1, out.get());
            if (Failed())
                V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
        }
        PrepareColumnBuffers(out.get(), outBuffers, outIndicators);
    }
    const short columns = (isCursor || isProcedure) ? out.get()->sqld : 0;

    // Any statement other than a SELECT marks the transaction modified, even when it changes no
    // rows.
    if (!isCursor)
        transaction.modified_ = true;

    // An EXECUTE PROCEDURE with outputs returns its single row through isc_dsql_execute2, and
    // OnFetch is called exactly once.
    if (isProcedure && columns > 0) {
        isc_dsql_execute2(status_, &trHandle, &statement, SQLDA_VERSION1, inDescriptor, out.get());
        if (Failed())
            V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
        handler.database_ = this;
        handler.transaction_ = &transaction;
        handler.OnDescribe(VIBDescriptor{out.get(), &handle_});
        handler.OnFetch(VIBDescriptor{out.get(), &handle_}, transaction);
    } else {
        isc_dsql_execute(status_, &trHandle, &statement, SQLDA_VERSION1, inDescriptor);
        if (Failed())
            V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
        if (isCursor && columns > 0) {
            handler.database_ = this;
            handler.transaction_ = &transaction;
            handler.OnDescribe(VIBDescriptor{out.get(), &handle_});
            ISC_STATUS result = 0;
            // isc_dsql_fetch returns 0 for each row and 100 after the last; any other value is a
            // failure reported from status_.
            while ((result = isc_dsql_fetch(status_, &statement, SQLDA_VERSION1, out.get())) == 0)
                handler.OnFetch(VIBDescriptor{out.get(), &handle_}, transaction);
            if (result != 100)
                V_THROW(L"Не удалось получить результаты запроса.", GetErrorTextW());
        }
    }

    isc_dsql_free_statement(status_, &statement, DSQL_drop);
    if (Failed())
        V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
    // Zeroed so that the guard does not free the statement a second time.
    statement = 0;
}

void VIBDatabase::ExecuteImmediate(VIBTransaction& transaction, const char* sql)
{
    if (!sql)
        throw MakeNullPointerError(__FILE__, __LINE__);
    ExecuteImmediateText(transaction, ToConnectionText(std::string(sql)));
}

void VIBDatabase::ExecuteImmediateText(VIBTransaction& transaction, const std::string& text)
{
    VQueryTimer timer(FromConnectionText(text), static_cast<uint32_t>(transaction.handle_));
    if (text.size() > kMaxStatementLength)
        throw MakeStatementTooLongError(__FILE__, __LINE__);
    if (transaction.handle_ == 0)
        V_THROW(L"Нет активной транзакции.", FromConnectionText(text));
    isc_tr_handle trHandle = transaction.handle_;
    // Runs without preparing and with no output descriptor, so no rows come back; any success
    // marks the transaction modified.
    isc_dsql_execute_immediate(status_, &handle_, &trHandle, 0, text.c_str(), SQL_DIALECT_V6, nullptr);
    if (Failed())
        V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
    transaction.modified_ = true;
}

// ---------------------------------------------------------------------------
// Schema version

int GetSchemaVersion(VIBDatabase& database)
{
    // -1 means no connection; 0 is returned when the query gives other than one row.
    if (!database.IsConnected())
        return -1;
    // Leaves no transaction of its own behind.
    VIBTransactionGuard transaction(database);
    VIBDataHandlerParameter handler;
    database.ExecuteStatementW(transaction.Get(), L"select max(version) from srv_version;", handler);
    int version = 0;
    if (handler.GetRowCount() == 1)
        version = static_cast<int>(handler.GetField(0, 0).GetInteger());
    transaction.Commit();
    return version;
}

namespace {

// Asked before the client shuts its connections down; a non-zero answer to
// a shutdown for a signal cancels it. The client's own handler for the
// signals asks from a thread it starts at the process's first call to the
// client; that thread quits at once when it runs before the client has
// finished starting it, and the signals then end nothing at all. Keeping
// the connections does not depend on it either way.
int RefuseShutdownOnSignal(const int reason, const int, void*) { return reason == fb_shutrsn_signal ? 1 : 0; }

}  // namespace

// Registers RefuseShutdownOnSignal to confirm shutdowns; true when the client accepted the
// registration.
bool KeepConnectionsOnSignals()
{
    ISC_STATUS_ARRAY status{};
    fb_shutdown_callback(status, RefuseShutdownOnSignal, fb_shut_confirmation, nullptr);
    return !(status[0] == 1 && status[1] != 0);
}
