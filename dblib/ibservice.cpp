/*
 * Drives a Firebird service manager through the client API: it attaches, asks for text items,
 * starts backup, shutdown, validation and online actions, and follows their output. Each action is
 * a request block sent by StartService and then drained by ReadServiceOutput, which polls for
 * output lines until the service reports its end, logging each line and handing it to a callback.
 * ValidateDatabase chains shutdown, validation and online this way on one attachment. The version
 * helpers attach to a host's service manager, read its version text and map it to a generation
 * number; a fixed no-connection text stands for any failure.
 */
#include <chrono>
#include <thread>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/progress.h"
#include "baselib/textformat.h"
#include "dblib/dblog.h"
#include "dblib/dbtext.h"
#include "dblib/ibblocks.h"
#include "dblib/ibclient.h"
#include "dblib/ibservice.h"

using dblib_detail::Log;
using dblib_detail::kError;
using dblib_detail::kDebug;

namespace {

const char* const kNoConnectionText = "не удалось соединиться";

// Status vector convention: word 0 is 1 and word 1 holds the error code, where 0 means success.
bool ServiceFailed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

[[noreturn]] void ThrowServiceError(const ISC_STATUS* status, const char* file, int line)
{
    throw MakeRuntimeError(GetStatusText(status), file, line);
}

std::wstring WideOf(const std::string& narrow) { return StringToWString(narrow); }


void StartService(VIBService& service, const std::string& request)
{
    ISC_STATUS_ARRAY status{};
    // The request block carries the action and its arguments. A failure to start throws with the
    // status text before any output is read.
    isc_service_start(status, &service.handle, nullptr, static_cast<unsigned short>(request.size()), request.data());
    if (status[0] == 1 && status[1])
        throw MakeRuntimeError(GetStatusText(status), __FILE__, __LINE__);
}

// Follows the output of a started service line by line into the log until
// the service ends; each line is also handed to onLine.
template <typename OnLine>
void ReadServiceOutput(VIBService& service, VProgressInterface* progress, OnLine onLine)
{
    for (;;) {
        ISC_STATUS_ARRAY status{};
        char item = isc_info_svc_line;
        char reply[512] = {};
        // Each call asks for one output line. The reply holds the item tag, a two-byte length read
        // with isc_vax_integer, the line bytes and then the next tag.
        isc_service_query(status, &service.handle, nullptr, 0, nullptr, 1, &item, sizeof(reply), reply);
        if (status[0] == 1 && status[1])
            throw MakeRuntimeError(GetStatusText(status), __FILE__, __LINE__);
        // A reply that does not start with the line item ends the reading without an error.
        if (reply[0] != isc_info_svc_line)
            return;
        const size_t length = static_cast<unsigned short>(isc_vax_integer(reply + 1, 2));
        // A length of 509 or more would put the following tag at index 512 or beyond, outside the
        // reply. The tag is logged instead and the reading stops.
        if (length + 3 >= sizeof(reply)) {
            Log(kDebug, FormatText(L"Ошибка ... <%d>\n", {static_cast<int>(reply[0])}));
            return;
        }
        if (length != 0) {
            std::string line;
            // NUL bytes inside a line are dropped.
            for (size_t i = 0; i < length; ++i)
                if (reply[3 + i] != '\0')
                    line.push_back(reply[3 + i]);
            Log(kDebug, dblib_detail::FromServerText(line));
            if (progress) {
                progress->SetPosition(0, 1);
                progress->Update();
            }
            onLine(line);
            const char next = reply[3 + length];
            // After a non-empty line, isc_info_end or isc_info_truncated means more output may
            // follow, so another query is made. Any other tag is logged and stops the reading.
            if (next == isc_info_end || next == isc_info_truncated)
                continue;
            Log(kDebug, FormatText(L"Ошибка ... <%d>\n", {static_cast<int>(next)}));
            return;
        }
        // An empty line means the service has no more output. isc_info_end marks a normal end; any
        // other tag is only logged, never thrown.
        const char next = reply[3];
        if (next == isc_info_end)
            Log(kDebug, L"Завершение операции");
        else
            Log(kDebug, FormatText(L"Ошибка ... <%d>", {static_cast<int>(next)}));
        return;
    }
}

}  // namespace

void AppendValidationSummary(const std::string& line, std::string& summary)
{
    // Takes the text between "Number of " and the word "errors", or up to the colon or the line
    // end when "errors" does not come first. It adds a fixed prefix and keeps the colon part. For
    // example, "Number of record level errors\t: 3" appends the prefix, "record level ", "\t: 3"
    // and a line feed. A line without the marker adds nothing.
    static const std::string kMarker = "Number of ";
    const size_t marker = line.find(kMarker);
    if (marker == std::string::npos)
        return;
    const size_t start = marker + kMarker.size();
    const size_t colon = line.find(':', start);
    size_t end = line.find("errors", start);
    if (end == std::string::npos || (colon != std::string::npos && end > colon))
        end = colon == std::string::npos ? line.size() : colon;
    summary += WStringToString(L"Количество ошибок ");
    summary += line.substr(start, end - start);
    if (colon != std::string::npos)
        summary += line.substr(colon);
    summary += "\n";
}

void BackupDatabase(VIBService& service, const std::string& databasePath, const std::string& backupPath,
                    VProgressInterface* progress)
{
    StartService(service, MakeBackupRequest(databasePath, backupPath));
    if (progress) {
        progress->SetTitle(L"Резервное копирование БД");
        progress->Update();
    }
    // The backup's output lines are only logged; the callback ignores them.
    ReadServiceOutput(service, progress, [](const std::string&) {});
}

void ValidateDatabase(VIBService& service, const std::string& databasePath, std::string& summary, bool online,
                      VProgressInterface* progress)
{
    if (progress) {
        progress->SetTitle(L"Проверка БД");
        progress->Update();
    }
    if (!online) {
        StartService(service, MakeShutdownRequest(databasePath));
        // The shutdown's output is drained, so shutdown has finished before validation starts.
        ReadServiceOutput(service, nullptr, [](const std::string&) {});
    }
    try {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (progress)
            progress->Update();
        StartService(service, MakeValidationRequest(databasePath));
        // Only the validation's output feeds the summary; the output of shutdown and online is
        // only logged.
        ReadServiceOutput(service, progress, [&summary](const std::string& line) { AppendValidationSummary(line, summary); });
    } catch (...) {
        // A failed check must not leave the base shut down.
        if (!online) {
            try {
                // A failure to bring the base back online is logged, not thrown, so the caller
                // still receives the validation's own exception.
                StartService(service, MakeOnlineRequest(databasePath));
                ReadServiceOutput(service, nullptr, [](const std::string&) {});
            } catch (const std::exception& e) {
                Log(kError, StringToWString(e.what()));
            }
        }
        throw;
    }
    if (!online) {
        // On the success path the base comes back online the same way, but a failure here throws.
        StartService(service, MakeOnlineRequest(databasePath));
        ReadServiceOutput(service, nullptr, [](const std::string&) {});
    }
}

VIBService::~VIBService()
{
    try {
        DetachService(*this);
    } catch (...) {
        // A service that cannot be detached is left to the client library.
    }
}

void AttachService(VIBService& service, const std::string& host, const std::string& user,
                   const std::string& password, int connectTimeout)
{
    // The handle is cleared before the attach and again after a failed one, so a failed attachment
    // leaves nothing for DetachService or the destructor to detach.
    service.handle = 0;
    const std::string block = MakeServiceAttachBlock(user, password, connectTimeout);
    const std::string name = MakeServiceName(host);
    ISC_STATUS_ARRAY status{};
    isc_service_attach(status, 0, name.c_str(), &service.handle, static_cast<unsigned short>(block.size()),
                       block.data());
    if (ServiceFailed(status)) {
        service.handle = 0;
        ThrowServiceError(status, __FILE__, __LINE__);
    }
}

void QueryServiceText(VIBService& service, std::wstring& text, char item)
{
    // The item is answered by the service manager itself; no service is
    // started for it (an action would need the server's security database,
    // which the embedded engine does not have).
    ISC_STATUS_ARRAY status{};
    char reply[1024] = {};
    // Only the first item of the answer is read, and its tag must equal the requested item. Bytes
    // from index 3 up to an isc_info_end byte are copied, which skips the two length bytes. Any
    // other first tag gives an empty text.
    isc_service_query(status, &service.handle, &service.reserved, 0, nullptr, 1, &item, sizeof(reply), reply);
    if (ServiceFailed(status))
        ThrowServiceError(status, __FILE__, __LINE__);
    std::string bytes;
    if (reply[0] == item) {
        for (size_t i = 3; i < sizeof(reply) && reply[i] != isc_info_end; ++i)
            bytes.push_back(reply[i]);
    }
    text = WideOf(bytes);
}

void DetachService(VIBService& service)
{
    // A handle of 0 means never attached or already detached, so a repeated call, or the
    // destructor after an explicit detach, does nothing.
    if (service.handle == 0)
        return;
    ISC_STATUS_ARRAY status{};
    isc_service_detach(status, &service.handle);
    if (ServiceFailed(status))
        ThrowServiceError(status, __FILE__, __LINE__);
    // The handle is cleared only after success. On failure the exception propagates with the
    // handle kept, and the destructor tries again and swallows its own failure.
    service.handle = 0;
}

std::wstring GetFirebirdServerVersion(const std::string& host, int connectTimeout)
{
    // "localhost" becomes the loopback address before the service name is built.
    const std::string target = host == "localhost" ? std::string("127.0.0.1") : host;
    try {
        VIBService service;
        AttachService(service, target, "SYSDBA", "plumbgate", connectTimeout);
        std::wstring text;
        QueryServiceText(service, text, isc_info_svc_server_version);
        DetachService(service);
        return text;
    } catch (const std::exception&) {
        return WideOf(kNoConnectionText);
    }
}

int GetFirebirdServerGenerationFromVersion(const std::wstring& version)
{
    if (version == WideOf(kNoConnectionText))
        return 0;
    const size_t pos = version.find(L"-V");
    if (pos == std::wstring::npos)
        return 1;
    // Reads up to three characters after "-V". A text holding "-V3.0" gives 3 and "-V2.1" gives 2.
    // "-V2.5", or no "-V" at all, gives 1. The fixed no-connection text gives 0.
    const std::wstring number = version.substr(pos + 2, 3);
    if (number.compare(0, 2, L"3.") == 0)
        return 3;
    if (number == L"2.1")
        return 2;
    return 1;
}

int GetFirebirdServerGeneration(const VIBDatabase& database)
{
    return GetFirebirdServerGenerationFromVersion(GetFirebirdServerVersion(database.GetHost(), database.GetConnectTimeout()));
}

std::wstring GetFirebirdClientVersion()
{
    char buffer[256] = {};
    isc_get_client_version(buffer);
    // The last byte is forced to NUL, so the conversion stops inside the buffer even when the
    // client filled it completely.
    buffer[sizeof(buffer) - 1] = '\0';
    return CStringToWString(buffer);
}
