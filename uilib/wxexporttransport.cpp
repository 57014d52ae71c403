#include "uilib/wxexporttransport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <sys/socket.h>
#include <sys/time.h>

#include <wx/log.h>
#include <wx/sckaddr.h>
#include <wx/socket.h>
#include <wx/uri.h>

#include "reportlib/exportanswer.h"

namespace {

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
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
//
// The toolkit's HTTP and FTP clients are not used: they read every reply
// line with a peek that switches the socket to non-blocking for its
// duration, and a non-blocking socket is handed to the main thread's event
// loop. The main thread then handles readiness of a socket the worker reads
// at the same moment, which fails the toolkit's own checks and can block the
// window. Here a socket is blocking from its creation to its end and its
// flags never change, so it is never registered with any event loop; every
// read and write is preceded by a wait bounded by the time-out.
class VConnection {
public:
    enum class Received { Data, Ended, Failed };

    explicit VConnection(int timeoutSeconds) : socket_(wxSOCKET_BLOCK), timeoutSeconds_(timeoutSeconds)
    {
        socket_.SetTimeout(timeoutSeconds);
    }

    // A connection to the address, or false when none was made in time.
    bool Connect(const wxIPV4address& address)
    {
        if (!socket_.Connect(address, true))
            return false;
        // A send into a full buffer would otherwise wait on the peer forever.
        timeval limit{timeoutSeconds_, 0};
        socket_.SetOption(SOL_SOCKET, SO_SNDTIMEO, &limit, static_cast<int>(sizeof limit));
        return true;
    }

    bool Send(const char* data, std::size_t size)
    {
        while (size > 0) {
            if (!socket_.WaitForWrite())
                return false;
            socket_.Write(data, static_cast<wxUint32>(std::min<std::size_t>(size, 65536)));
            const std::size_t sent = socket_.LastCount();
            if (sent == 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }
    bool Send(const std::string& text) { return Send(text.data(), text.size()); }

    // Appends at most `most` bytes of what the peer sent, the bytes already
    // read past a line first.
    Received Receive(std::string& into, std::size_t most)
    {
        if (!pending_.empty()) {
            const std::size_t take = std::min(most, pending_.size());
            into.append(pending_, 0, take);
            pending_.erase(0, take);
            return Received::Data;
        }
        return Fill(into, most);
    }

    // One line without its line end; false on the time-out, the end of the
    // connection or a line longer than any reply this transport reads.
    bool ReadLine(std::string& line)
    {
        constexpr std::size_t kMaxLine = 8192;
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                line.assign(pending_, 0, end);
                pending_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
            if (pending_.size() > kMaxLine || Fill(pending_, 4096) != Received::Data)
                return false;
        }
    }

    void Close() { socket_.Close(); }

private:
    Received Fill(std::string& into, std::size_t most)
    {
        if (!socket_.WaitForRead())
            return Received::Failed;
        char buffer[16384];
        socket_.Read(buffer, static_cast<wxUint32>(std::min(sizeof buffer, most)));
        const std::size_t got = socket_.LastCount();
        if (got == 0)
            return socket_.Error() ? Received::Failed : Received::Ended;
        into.append(buffer, got);
        return Received::Data;
    }

    wxSocketClient socket_;
    int timeoutSeconds_;
    std::string pending_;
};

// The address of a host, or false when the name is not known.
bool Resolve(const std::string& host, uint16_t port, wxIPV4address& address)
{
    return address.Hostname(FromUtf8(host)) && address.Service(port);
}

// An FTP control connection: commands and their replies ("227 text", or
// lines "227-..." up to the one "227 ...").
class VFtpControl {
public:
    explicit VFtpControl(int timeoutSeconds) : connection_(timeoutSeconds) {}

    bool Connect(const wxIPV4address& address) { return connection_.Connect(address); }

    // The first digit of the reply, or 0 when none came whole.
    char ReadReply()
    {
        lastReply_.clear();
        std::string line;
        if (!connection_.ReadLine(line) || line.size() < 3)
            return 0;
        const std::string code = line.substr(0, 3);
        if (line.size() > 3 && line[3] == '-') {
            constexpr int kMaxLines = 100;
            int lines = 0;
            do {
                if (++lines > kMaxLines || !connection_.ReadLine(line))
                    return 0;
            } while (line.compare(0, 3, code) != 0 || (line.size() > 3 && line[3] != ' '));
        }
        lastReply_ = line;
        return code[0] >= '1' && code[0] <= '5' ? code[0] : 0;
    }

    char Command(const std::string& command)
    {
        if (!connection_.Send(command + "\r\n")) {
            lastReply_.clear();
            return 0;
        }
        return ReadReply();
    }

    const std::string& LastReply() const { return lastReply_; }

private:
    VConnection connection_;
    std::string lastReply_;
};

// The port of a passive-mode reply "227 ... (h1,h2,h3,h4,p1,p2)". The
// address is not used: the data connection goes to the host the control
// connection reached, as servers behind a router often name an inner one.
bool PassivePort(const std::string& text, unsigned short& port)
{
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
        request.path.find_first_of("\r\n ") != std::string::npos ||
        request.contentType.find_first_of("\r\n") != std::string::npos || !uri.HasServer()) {
        lastError_ = "http " + server + ": not a valid address";
        return result;
    }

    wxIPV4address address;
    if (!Resolve(request.host, request.port == 0 ? 80 : request.port, address)) {
        lastError_ = "http " + server + ": the host is not known";
        return result;
    }
    VConnection connection(timeoutSeconds_);
    if (!connection.Connect(address)) {
        lastError_ = "http " + server + ": no connection";
        return result;
    }

    const std::string head = "POST " + request.path + " HTTP/1.0\r\nHost: " + server +
                             "\r\nContent-Type: " + request.contentType +
                             "\r\nContent-Length: " + std::to_string(request.body.size()) + "\r\n\r\n";
    std::string status;
    result.outcome = VHttpOutcome::NoAnswer;
    if (!connection.Send(head) || !connection.Send(request.body.data(), request.body.size()) ||
        !connection.ReadLine(status)) {
        lastError_ = "http " + server + ": no answer";
        return result;
    }
    // "HTTP/1.x 200 text": informational, success and redirection answers
    // carry the answer; an error status is no answer.
    const std::size_t space = status.find(' ');
    if (status.compare(0, 5, "HTTP/") != 0 || space == std::string::npos || space + 1 >= status.size() ||
        status[space + 1] < '1' || status[space + 1] > '3') {
        lastError_ = "http " + server + ": no answer (" + status.substr(0, 200) + ")";
        return result;
    }
    // The headers up to the empty line; only the length matters here.
    std::size_t announced = 0;
    bool known = false;
    for (int headers = 0;; ++headers) {
        std::string line;
        if (headers > 200 || !connection.ReadLine(line)) {
            lastError_ = "http " + server + ": no answer";
            return result;
        }
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "content-length") {
            const std::string value = line.substr(colon + 1);
            const std::size_t first = value.find_first_not_of(" \t");
            if (first != std::string::npos && value[first] >= '0' && value[first] <= '9') {
                announced = std::strtoull(value.c_str() + first, nullptr, 10);
                known = announced != 0;
            }
        }
    }

    // Complete: too long (the caller sees it as such), as many bytes as the
    // server announced, or, with no length announced, the connection ended.
    // A time-out or a cut connection leaves no answer to judge.
    std::string answer;
    const std::size_t want = known ? std::min(announced, kMaxExportAnswer + 1) : kMaxExportAnswer + 1;
    VConnection::Received last = VConnection::Received::Data;
    while (answer.size() < want && last == VConnection::Received::Data)
        last = connection.Receive(answer, want - answer.size());
    const bool ended = answer.size() > kMaxExportAnswer || (known ? answer.size() == announced
                                                                  : last == VConnection::Received::Ended);
    if (!ended) {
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
    auto fail = [&](VFtpOutcome outcome, const std::string& step, const std::string& reply) {
        lastError_ = "ftp " + server + ": " + step;
        if (!reply.empty())
            lastError_ += " (" + Redacted(reply, upload.password) + ")";
        return outcome;
    };
    // Names that would end an FTP command and start another are refused.
    const auto breaksLine = [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
    };
    if (upload.host.empty() || breaksLine(upload.user) || breaksLine(upload.password) ||
        breaksLine(upload.folder) || breaksLine(upload.fileName) || upload.fileName.empty())
        return fail(VFtpOutcome::ConnectFailed, "not a valid upload", std::string());

    const std::string refused = "no connection or the login was refused";
    wxIPV4address address;
    if (!Resolve(upload.host, upload.port == 0 ? 21 : upload.port, address))
        return fail(VFtpOutcome::ConnectFailed, refused, std::string());
    VFtpControl ftp(timeoutSeconds_);
    if (!ftp.Connect(address) || ftp.ReadReply() != '2')
        return fail(VFtpOutcome::ConnectFailed, refused, ftp.LastReply());
    // A server may let the user in without a password ("230").
    const char user = ftp.Command("USER " + upload.user);
    if (user != '2' && (user != '3' || ftp.Command("PASS " + upload.password) != '2'))
        return fail(VFtpOutcome::ConnectFailed, refused, ftp.LastReply());
    if (!upload.folder.empty() && ftp.Command("CWD " + upload.folder) != '2')
        return fail(VFtpOutcome::NoFolder, "the folder was not entered", ftp.LastReply());
    if (ftp.Command("TYPE I") != '2')
        return fail(VFtpOutcome::NoStream, "binary mode refused", ftp.LastReply());
    unsigned short dataPort = 0;
    if (ftp.Command("PASV") != '2' || !PassivePort(ftp.LastReply(), dataPort))
        return fail(VFtpOutcome::NoStream, "passive mode refused", ftp.LastReply());
    wxIPV4address dataAddress;
    VConnection data(timeoutSeconds_);
    if (!Resolve(upload.host, dataPort, dataAddress) || !data.Connect(dataAddress))
        return fail(VFtpOutcome::NoStream, "no data connection", std::string());
    if (ftp.Command("STOR " + upload.fileName) != '1')
        return fail(VFtpOutcome::NoStream, "the file was not taken", ftp.LastReply());
    const bool written = data.Send(upload.content.data(), upload.content.size());
    // Closing the data connection ends the file; the server confirms it.
    data.Close();
    if (!written)
        return fail(VFtpOutcome::WriteFailed, "the transfer broke", std::string());
    if (ftp.ReadReply() != '2')
        return fail(VFtpOutcome::WriteFailed, "the transfer was not confirmed", ftp.LastReply());
    ftp.Command("QUIT");
    return VFtpOutcome::Uploaded;
}
