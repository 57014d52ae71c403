/*
 * Exports incidents one at a time through the injected transport. Each incident's XML is posted to
 * a web service, and when the service does not accept it, the same bytes are uploaded to an FTP
 * server. ExportSelected drives a command: it orders the rows, marks each one running and calls
 * Export. Export takes an options snapshot, opens the export log and runs the two stages, while
 * PostHttp and UploadFtp parse addresses, call the transport and turn its outcomes into log lines.
 * The flags skipWeb_ and skipFtp_ are cleared when a command starts and set by failures, so later
 * incidents of the same command skip a stage that has already failed.
 */
#include "reportlib/limexporter.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/exportoptions.h"
#include "calclib/oversteps/overstep.h"
#include "reportlib/exportanswer.h"
#include "reportlib/exporttransport.h"

namespace {

// A one millisecond sleep, taken between the steps of each incident.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool StartsWith(const std::wstring& text, const std::wstring& head)
{
    return text.compare(0, head.size(), head) == 0;
}

// A scheme in front of the address ("https://..."): letters, digits, "+",
// "-" or "." after a first letter, then "://".
bool HasScheme(const std::wstring& address)
{
    // Only the first "://" is looked at; an address that begins with it has no scheme.
    const std::size_t colon = address.find(L"://");
    if (colon == std::wstring::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const wchar_t c = address[i];
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        if (!letter && (i == 0 || !((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.')))
            return false;
    }
    return true;
}

struct HostPort {
    std::wstring host;
    uint16_t port = 0;
};

// "host" or "host:port"; nothing when the host is empty or the port is no
// number from 1 to 65535.
std::optional<HostPort> SplitHostPort(const std::wstring& authority)
{
    HostPort result;
    // The last colon splits off the port. With no colon, substr(0, npos) keeps the whole text as
    // host, and the port stays 0.
    const std::size_t colon = authority.rfind(L':');
    result.host = authority.substr(0, colon);
    if (colon != std::wstring::npos) {
        const std::wstring digits = authority.substr(colon + 1);
        // More than five digits is refused before the loop, so the sum cannot overflow. "host:"
        // fails here, while "host:99999" passes here and fails the range test below.
        if (digits.empty() || digits.size() > 5)
            return std::nullopt;
        unsigned port = 0;
        for (wchar_t c : digits) {
            if (c < L'0' || c > L'9')
                return std::nullopt;
            port = port * 10 + static_cast<unsigned>(c - L'0');
        }
        if (port == 0 || port > 65535)
            return std::nullopt;
        result.port = static_cast<uint16_t>(port);
    }
    // ":8080" has an empty host and yields nothing.
    if (result.host.empty())
        return std::nullopt;
    return result;
}

const std::wstring kHyphens(58, L'-');

}  // namespace

VLimExporter::VLimExporter(VExportTransport& transport) : transport_(transport) {}

void VLimExporter::AddIncident(VEkasuiIncident incident)
{
    incidents_.push_back(std::move(incident));
}

void VLimExporter::Clear()
{
    incidents_.clear();
}

std::wstring VLimExporter::GetExportLogPath() const
{
    // Without a folder the log goes with the program's own logs, never to
    // the root of the file system.
    const std::wstring folder = folder_.empty() ? VAppFolders::Instance().GetLogFolder().GetPath() : folder_;
    // Both "logs/" and "logs" give "logs/export.log"; the check keeps the slash from doubling.
    if (!folder.empty() && folder.back() == L'/')
        return folder + L"export.log";
    return folder + L"/export.log";
}

void VLimExporter::ExportSelected(std::vector<std::size_t> rows, const StatusCallback& onStatus)
{
    // Failures of an earlier command do not carry over into this one.
    skipFtp_ = false;
    skipWeb_ = false;
    // Example: rows {3, 1, 3, 9} with five incidents export 1 and then 3, each once; 9 is skipped.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (std::size_t row : rows) {
        if (row >= incidents_.size())
            continue;
        VEkasuiIncident& incident = incidents_[row];
        // The callback sees the running status before the export and the final status after it,
        // including after an exception.
        incident.SetStatus(EXPORT_RUNNING);
        if (onStatus)
            onStatus(row, incident.GetStatus());
        Pause();
        try {
            Export(incident);
        } catch (const std::exception& e) {
            // Nothing reaches the caller: the incident fails and the
            // command goes on with the next.
            incident.SetStatus(EXPORT_FAILED);
            VLog::Instance().Write(VLogRecord(std::string("Экспорт отступления: ") + e.what(), VLOG_ERROR));
        }
        if (onStatus)
            onStatus(row, incident.GetStatus());
    }
}

std::wstring VLimExporter::Option(const wchar_t* name) const
{
    // options_ must hold a snapshot before any call; Export, PostHttp and UploadFtp each take one
    // when it is null.
    return options_->GetOption(name).GetValue();
}

void VLimExporter::Message(VLogBuffer& log, int level, const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, level));
    ExportLogOnly(log, level, text);
}

void VLimExporter::ExportLogOnly(VLogBuffer& log, int level, const std::wstring& text)
{
    // A failure of the export log is reported only to the program log, so it never interrupts the
    // export itself.
    try {
        log.SetLevel(level);
        log.AddText(text);
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(std::string("export.log: ") + e.what(), VLOG_ERROR));
    }
}

void VLimExporter::Export(VEkasuiIncident& incident)
{
    options_ = VSingleton<VExportOptions>::Snapshot();
    std::optional<VLogBuffer> opened;
    try {
        // If the export log cannot be opened at its path, the program's log folder is tried
        // instead; an exception from that second attempt propagates out of Export.
        opened.emplace(GetExportLogPath());
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(std::string("export.log: ") + e.what(), VLOG_ERROR));
        opened.emplace(VAppFolders::Instance().GetLogFolder().GetPath() + L"/export.log");
    }
    VLogBuffer& log = *opened;
    Pause();
    ExportLogOnly(log, VLOG_INFO, L"Экспорт отступления " + incident.GetOverstep()->GetDebugString());
    // One document for both stages: the file uploaded is the body posted.
    const std::string body = WStringToUtf8(incident.ToXml());

    bool accepted = false;
    // Without a web address, the web stage is switched off for the rest of the command. The status
    // set here is then replaced by the FTP stage's result below.
    if (Option(L"MIRVAL_HTTP_ADDRESS").empty()) {
        incident.SetStatus(EXPORT_DISABLED);
        skipWeb_ = true;
        Message(log, VLOG_ERROR, L"Загрузка на веб-службу не возможна - не указан адрес");
    } else {
        std::string answerBytes;
        // A false result (stage skipped, bad address, no connection or no answer) leaves the
        // status running and goes on to the FTP stage.
        if (PostHttp(body, answerBytes, log)) {
            const VExportAnswer answer = ParseExportAnswer(answerBytes);
            // A malformed or refused answer fails the incident and sets skipWeb_, so later
            // incidents of the command go only to FTP. Only an accepted answer ends the export
            // here.
            if (answer.kind == VExportAnswerKind::Malformed) {
                incident.SetStatus(EXPORT_FAILED);
                Message(log, VLOG_ERROR,
                        L"Не удалось получить ответ web-службы (некорректный ответ): " + Option(L"HTTP_SERVER"));
                skipWeb_ = true;
            } else if (answer.kind == VExportAnswerKind::Refused) {
                incident.SetStatus(EXPORT_FAILED);
                Message(log, VLOG_ERROR,
                        L"Отступление не экспортировано через web-службу: код " + answer.code + L" (" +
                            answer.description + L")");
                skipWeb_ = true;
            } else {
                incident.SetStatus(EXPORT_WEB);
                Message(log, VLOG_INFO, L"Отступление экспортировано через web-службу");
                accepted = true;
            }
        }
    }

    if (!accepted) {
        // A stage skipped by an earlier failure of the command ends as a
        // failed upload, without asking the options again.
        const struct {
            const wchar_t* name;
            const wchar_t* missing;
        } settings[] = {
            {L"MIRVAL_FTP_ADDRESS", L"Загрузка на ftp-сервер не возможна - не указан адрес"},
            {L"MIRVAL_FTP_DIRECTORY", L"Загрузка на ftp-сервер не возможна - не указана папка назначения"},
            {L"MIRVAL_FTP_USER", L"Загрузка на ftp-сервер не возможна - не указано имя пользователя"},
            {L"MIRVAL_FTP_PASSWORD", L"Загрузка на ftp-сервер не возможна - не указан пароль"},
        };
        const wchar_t* missing = nullptr;
        if (!skipFtp_) {
            // Settings are checked in table order and only the first missing one is reported: a
            // missing folder and a missing user report only the folder.
            for (const auto& s : settings) {
                if (Option(s.name).empty()) {
                    missing = s.missing;
                    break;
                }
            }
        }
        // A missing setting sets both flags, so every later incident of the command skips both
        // stages and ends as failed.
        if (missing) {
            incident.SetStatus(EXPORT_DISABLED);
            skipFtp_ = true;
            skipWeb_ = true;
            Message(log, VLOG_ERROR, missing);
        } else if (UploadFtp(body, incident.GetFileName(), log)) {
            incident.SetStatus(EXPORT_FTP);
            Message(log, VLOG_INFO, L"Отступление загружено на ftp-сервер");
        } else {
            incident.SetStatus(EXPORT_FAILED);
            Message(log, VLOG_ERROR, L"Не удалось загрузить отступление на ftp-сервер");
        }
    }
    // Closes the incident's block in the export log.
    ExportLogOnly(log, VLOG_DEBUG, kHyphens);
    Pause();
}

bool VLimExporter::PostHttp(const std::string& body, std::string& answer, VLogBuffer& log)
{
    // The skip is written to the export log only.
    if (skipWeb_) {
        ExportLogOnly(log, VLOG_INFO, L"Загрузка отступления на web-службу пропущена по результатам предыдущих операций");
        return false;
    }
    if (!options_)
        options_ = VSingleton<VExportOptions>::Snapshot();
    std::wstring address = Option(L"MIRVAL_HTTP_ADDRESS");
    if (address.empty()) {
        skipWeb_ = true;
        Message(log, VLOG_ERROR, L"Не указан адрес web-службы");
        return false;
    }
    // Another scheme is not put behind "http://", where it would name a
    // host that does not exist: it fails as a connection does.
    const bool otherScheme = !StartsWith(address, L"http://") && HasScheme(address);
    if (!StartsWith(address, L"http://") && !otherScheme)
        address = L"http://" + address;
    ExportLogOnly(log, VLOG_INFO, L"Загрузка отступления на web-службу " + address);
    std::optional<HostPort> hostPort;
    std::wstring path = L"/";
    if (!otherScheme) {
        const std::wstring rest = address.substr(7);
        const std::size_t slash = rest.find(L'/');
        hostPort = SplitHostPort(rest.substr(0, slash));
        if (slash != std::wstring::npos)
            path = rest.substr(slash);
    }
    if (!hostPort) {
        skipWeb_ = true;
        Message(log, VLOG_ERROR, L"Не удалось соединиться с web-службой: " + address);
        if (otherScheme)
            Message(log, VLOG_ERROR, L"Web-служба доступна только по протоколу http");
        return false;
    }
    VHttpPost request;
    request.host = WStringToUtf8(hostPort->host);
    request.port = hostPort->port;
    request.path = WStringToUtf8(path);
    request.contentType = "text/xml;charset=utf-8";
    request.body = body;
    VHttpResult result = transport_.Post(request);
    // A connection failure or a missing answer sets skipWeb_; any other outcome hands the answer
    // bytes back for parsing.
    if (result.outcome == VHttpOutcome::ConnectFailed) {
        skipWeb_ = true;
        Message(log, VLOG_ERROR, L"Не удалось соединиться с web-службой: " + address);
        return false;
    }
    if (result.outcome == VHttpOutcome::NoAnswer) {
        skipWeb_ = true;
        Message(log, VLOG_ERROR, L"Не удалось получить ответ web-службы: " + address);
        return false;
    }
    answer = std::move(result.answer);
    return true;
}

bool VLimExporter::UploadFtp(const std::string& content, const std::wstring& fileName, VLogBuffer& log)
{
    if (skipFtp_) {
        ExportLogOnly(log, VLOG_INFO, L"Загрузка отступления на ftp-сервер пропущена по результатам предыдущих операций");
        return false;
    }
    if (!options_)
        options_ = VSingleton<VExportOptions>::Snapshot();
    const std::wstring address = Option(L"MIRVAL_FTP_ADDRESS");
    if (address.empty()) {
        skipFtp_ = true;
        Message(log, VLOG_ERROR, L"Не указан адрес ftp-сервера");
        return false;
    }
    const std::wstring folder = Option(L"MIRVAL_FTP_DIRECTORY");
    const std::wstring user = Option(L"MIRVAL_FTP_USER");
    // An address that does not split still names the host in the log, but no upload is tried and
    // it counts as a failed connection.
    const std::optional<HostPort> hostPort = SplitHostPort(address);
    const std::wstring host = hostPort ? hostPort->host : address;
    // The password stays out of every log; user and password go to the
    // client as they are, never inside an address.
    ExportLogOnly(log, VLOG_INFO,
                  L"Загрузка отступления на ftp-сервер " + host + L": имя пользователя " + user +
                      L"; пароль ******; папка " + folder);
    VFtpOutcome outcome = VFtpOutcome::ConnectFailed;
    if (hostPort) {
        VFtpUpload upload;
        upload.host = WStringToUtf8(hostPort->host);
        upload.port = hostPort->port;
        upload.user = WStringToUtf8(user);
        upload.password = WStringToUtf8(Option(L"MIRVAL_FTP_PASSWORD"));
        upload.folder = WStringToUtf8(folder);
        upload.fileName = WStringToUtf8(fileName);
        upload.content = content;
        outcome = transport_.Upload(upload);
    }
    // Only a failed connection sets skipFtp_. Failures after the connection return false but let
    // the next incident try again.
    if (outcome == VFtpOutcome::ConnectFailed) {
        skipFtp_ = true;
        Message(log, VLOG_ERROR, L"Не удалось соединиться с ftp-сервером " + host);
        return false;
    }
    Message(log, VLOG_INFO, L"Установлено соединение с ftp-сервером " + host);
    switch (outcome) {
    case VFtpOutcome::NoFolder: Message(log, VLOG_ERROR, L"Не найден каталог на сервере"); return false;
    case VFtpOutcome::NoStream: Message(log, VLOG_ERROR, L"Не удалось открыть выходной поток"); return false;
    case VFtpOutcome::WriteFailed: Message(log, VLOG_ERROR, L"Не удалось загрузить файл"); return false;
    // Every outcome not listed, success among them, counts as uploaded.
    default: Message(log, VLOG_INFO, L"Файл успешно загружен"); return true;
    }
}
