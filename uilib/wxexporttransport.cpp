#include "uilib/wxexporttransport.h"

#include <algorithm>
#include <memory>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sckaddr.h>
#include <wx/protocol/ftp.h>
#include <wx/protocol/http.h>
#include <wx/socket.h>
#include <wx/stream.h>
#include <wx/uri.h>

#include "reportlib/exportanswer.h"

namespace {

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

std::string ToUtf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

std::string Server(const std::string& host, uint16_t port)
{
    return port == 0 ? host : host + ":" + std::to_string(port);
}

// A server may echo what it was sent; the password is cut out of whatever
// of its replies goes into a text.
std::string Redacted(std::string text, const std::string& password)
{
    if (password.empty())
        return text;
    for (std::size_t at = text.find(password); at != std::string::npos; at = text.find(password, at))
        text.replace(at, password.size(), "******");
    return text;
}

// The toolkit's own error messages would open message boxes from a worker
// thread; the transport reports through its outcome and LastError instead.
// Blocking: waits dispatch no events, which a worker thread requires.
constexpr wxSocketFlags kSocketFlags = wxSOCKET_BLOCK;

// The toolkit's upload stream opens the data connection with its default
// time-out of ten minutes, to whatever address the server names, and goes
// on with no socket at all when that fails. The data phase is done here
// instead, over the client's control connection.
class VFtpClient : public wxFTP {
public:
    char ReadReply() { return GetResult(); }
};

// The port of a passive-mode reply "227 ... (h1,h2,h3,h4,p1,p2)". The
// address is not used: the data connection goes to the host the control
// connection reached, as servers behind a router often name an inner one.
bool PassivePort(const wxString& reply, unsigned short& port)
{
    const std::string text = ToUtf8(reply);
    const std::size_t open = text.find('(');
    if (open == std::string::npos)
        return false;
    unsigned numbers[6] = {};
    std::size_t at = open + 1;
    for (int i = 0; i < 6; ++i) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            return false;
        unsigned value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 255; ++at)
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
        if (value > 255 || at >= text.size() || text[at] != (i == 5 ? ')' : ','))
            return false;
        numbers[i] = value;
        ++at;
    }
    port = static_cast<unsigned short>(numbers[4] * 256 + numbers[5]);
    return port != 0;
}

}  // namespace

bool VWxExportTransport::InitializeSockets()
{
    return wxSocketBase::IsInitialized() || wxSocketBase::Initialize();
}

VWxExportTransport::VWxExportTransport(int timeoutSeconds)
    : timeoutSeconds_(timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds)
{
}

VHttpResult VWxExportTransport::Post(const VHttpPost& request)
{
    wxLogNull quiet;
    lastError_.clear();
    VHttpResult result;
    const std::string server = Server(request.host, request.port);

    // The path goes on the request line as it is; one that would break the
    // line or is no valid URI path is refused before anything is sent.
    const wxURI uri("http://" + FromUtf8(server) + FromUtf8(request.path));
    if (request.host.empty() || request.path.empty() || request.path.front() != '/' ||
        request.path.find_first_of("\r\n ") != std::string::npos || !uri.HasServer()) {
        lastError_ = "http " + server + ": not a valid address";
        return result;
    }

    wxHTTP http;
    http.SetFlags(kSocketFlags);
    http.SetTimeout(timeoutSeconds_);
    wxMemoryBuffer body;
    body.AppendData(request.body.data(), request.body.size());
    http.SetPostBuffer(FromUtf8(request.contentType), body);
    if (!http.Connect(FromUtf8(request.host), request.port == 0 ? 80 : request.port)) {
        lastError_ = "http " + server + ": the host is not known";
        return result;
    }
    std::unique_ptr<wxInputStream> in(http.GetInputStream(FromUtf8(request.path)));
    if (!in) {
        if (http.GetError() == wxPROTO_CONNERR || http.GetError() == wxPROTO_NOHNDLR) {
            lastError_ = "http " + server + ": no connection";
        } else {
            result.outcome = VHttpOutcome::NoAnswer;
            lastError_ = "http " + server + ": no answer";
        }
        return result;
    }

    std::string answer;
    char buffer[16384];
    while (answer.size() <= kMaxExportAnswer) {
        const std::size_t want = std::min(sizeof buffer, kMaxExportAnswer + 1 - answer.size());
        in->Read(buffer, want);
        const std::size_t got = in->LastRead();
        answer.append(buffer, got);
        if (got == 0 || in->Eof() || !in->IsOk())
            break;
    }
    // Complete: too long (the caller sees it as such), or the stream ended
    // with as many bytes as the server announced. A time-out or a cut
    // connection leaves no answer to judge.
    const std::size_t announced = in->GetSize();
    const bool known = announced != 0 && announced != static_cast<std::size_t>(-1);
    const bool ended = answer.size() > kMaxExportAnswer ||
                       (known ? answer.size() == announced : in->Eof());
    if (!ended) {
        result.outcome = VHttpOutcome::NoAnswer;
        lastError_ = "http " + server + ": the answer did not come whole";
        return result;
    }
    result.outcome = VHttpOutcome::Answered;
    result.answer = std::move(answer);
    return result;
}

VFtpOutcome VWxExportTransport::Upload(const VFtpUpload& upload)
{
    wxLogNull quiet;
    lastError_.clear();
    const std::string server = Server(upload.host, upload.port);
    auto fail = [&](VFtpOutcome outcome, const std::string& step, const wxString& reply) {
        lastError_ = "ftp " + server + ": " + step;
        if (!reply.empty())
            lastError_ += " (" + Redacted(ToUtf8(reply), upload.password) + ")";
        return outcome;
    };
    // Names that would end an FTP command and start another are refused.
    const auto breaksLine = [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
    };
    if (upload.host.empty() || breaksLine(upload.user) || breaksLine(upload.password) ||
        breaksLine(upload.folder) || breaksLine(upload.fileName) || upload.fileName.empty())
        return fail(VFtpOutcome::ConnectFailed, "not a valid upload", wxString());

    VFtpClient ftp;
    ftp.SetFlags(kSocketFlags);
    ftp.SetTimeout(timeoutSeconds_);
    ftp.SetUser(FromUtf8(upload.user));
    ftp.SetPassword(FromUtf8(upload.password));
    if (!ftp.Connect(FromUtf8(upload.host), upload.port == 0 ? 21 : upload.port))
        return fail(VFtpOutcome::ConnectFailed, "no connection or the login was refused", ftp.GetLastResult());
    if (!upload.folder.empty() && !ftp.ChDir(FromUtf8(upload.folder)))
        return fail(VFtpOutcome::NoFolder, "the folder was not entered", ftp.GetLastResult());
    if (!ftp.SetBinary())
        return fail(VFtpOutcome::NoStream, "binary mode refused", ftp.GetLastResult());
    unsigned short dataPort = 0;
    if (ftp.SendCommand("PASV") != '2' || !PassivePort(ftp.GetLastResult(), dataPort))
        return fail(VFtpOutcome::NoStream, "passive mode refused", ftp.GetLastResult());
    wxIPV4address dataAddress;
    dataAddress.Hostname(FromUtf8(upload.host));
    dataAddress.Service(dataPort);
    wxSocketClient data(kSocketFlags | wxSOCKET_WAITALL);
    data.SetTimeout(timeoutSeconds_);
    if (!data.Connect(dataAddress, true))
        return fail(VFtpOutcome::NoStream, "no data connection", wxString());
    if (ftp.SendCommand("STOR " + FromUtf8(upload.fileName)) != '1')
        return fail(VFtpOutcome::NoStream, "the file was not taken", ftp.GetLastResult());
    data.Write(upload.content.data(), static_cast<wxUint32>(upload.content.size()));
    const bool written = !data.Error() && data.LastCount() == upload.content.size();
    // Closing the data connection ends the file; the server confirms it.
    data.Close();
    if (!written)
        return fail(VFtpOutcome::WriteFailed, "the transfer broke", wxString());
    if (ftp.ReadReply() != '2')
        return fail(VFtpOutcome::WriteFailed, "the transfer was not confirmed", ftp.GetLastResult());
    return VFtpOutcome::Uploaded;
}
