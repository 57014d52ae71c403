/*
 * Implements the export transport over TimedSocket. Post sends one HTTP/1.0 POST and reads the
 * reply until the server closes or the body passes kMaxExportAnswer. Upload walks the FTP control
 * dialogue (greeting, login, folder, binary type, passive mode, STOR) and sends the content over a
 * separate data connection. Each socket step gets timeoutMs_, and a failing step maps to the
 * outcome of its stage.
 */
#include "reportlib/testing/sockettransport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "reportlib/exportanswer.h"
#include "reportlib/testing/timedsocket.h"

namespace testing_support {

namespace {

// The code of the last line of an FTP reply (multi-line replies end with
// "ddd "); 0 when none came in time.
int ReadReply(TimedSocket& control, int timeoutMs, std::string* text = nullptr)
{
    std::string line;
    while (control.ReadLine(line, timeoutMs) > 0) {
        // A final line is three digits and a space, as in "220 Ready"; "220-Welcome" continues the
        // reply and is skipped. A bare three-character line such as "226" also ends it.
        if (line.size() >= 4 && line[3] == ' ' && std::isdigit(static_cast<unsigned char>(line[0]))) {
            if (text)
                *text = line;
            return std::atoi(line.substr(0, 3).c_str());
        }
        if (line.size() == 3)
            return std::atoi(line.c_str());
    }
    // End of stream, an error or a time-out came before any final line.
    return 0;
}

int Command(TimedSocket& control, const std::string& command, int timeoutMs, std::string* text = nullptr)
{
    if (!control.WriteAll(command + "\r\n", timeoutMs))
        return 0;
    return ReadReply(control, timeoutMs, text);
}

}  // namespace

VHttpResult SocketTransport::Post(const VHttpPost& request)
{
    VHttpResult result;
    TimedSocket socket;
    // Port 0 means the HTTP default, 80. A failed connection returns the result as
    // default-constructed.
    if (!socket.Connect(request.host, request.port ? request.port : 80, timeoutMs_))
        return result;
    // From here on, any failure reports that a connection was made but no usable answer came.
    result.outcome = VHttpOutcome::NoAnswer;
    const std::string head = "POST " + request.path + " HTTP/1.0\r\nHost: " + request.host + "\r\nContent-Type: " +
                             request.contentType + "\r\nContent-Length: " + std::to_string(request.body.size()) +
                             "\r\nConnection: close\r\n\r\n";
    if (!socket.WriteAll(head + request.body, timeoutMs_))
        return result;
    std::string bytes;
    std::size_t bodyStart = std::string::npos;
    for (;;) {
        // A time-out or error (-1) at any point, even after part of the answer, gives NoAnswer.
        const long n = socket.ReadSome(bytes, timeoutMs_);
        if (n < 0)
            return result;
        if (bodyStart == std::string::npos) {
            const std::size_t end = bytes.find("\r\n\r\n");
            if (end != std::string::npos)
                bodyStart = end + 4;
        }
        if (n == 0)
            break;
        // Stops as soon as the body exceeds the limit, so an endless body cannot keep the call
        // reading.
        if (bodyStart != std::string::npos && bytes.size() - bodyStart > kMaxExportAnswer)
            break;  // too long: enough to tell
    }
    // Only the "HTTP/" prefix is checked; the status line is not inspected.
    if (bodyStart == std::string::npos || bytes.compare(0, 5, "HTTP/") != 0)
        return result;
    result.outcome = VHttpOutcome::Answered;
    // Keeping one byte over the limit lets the caller see that the answer was too long.
    result.answer = bytes.substr(bodyStart, kMaxExportAnswer + 1);
    return result;
}

VFtpOutcome SocketTransport::Upload(const VFtpUpload& upload)
{
    TimedSocket control;
    if (!control.Connect(upload.host, upload.port ? upload.port : 21, timeoutMs_))
        return VFtpOutcome::ConnectFailed;
    if (ReadReply(control, timeoutMs_) != 220)
        return VFtpOutcome::ConnectFailed;
    const int user = Command(control, "USER " + upload.user, timeoutMs_);
    // 331 asks for a password, which must then bring 230; a 230 right away needs no password; any
    // other code fails the login.
    if (user == 331) {
        if (Command(control, "PASS " + upload.password, timeoutMs_) != 230)
            return VFtpOutcome::ConnectFailed;
    } else if (user != 230) {
        return VFtpOutcome::ConnectFailed;
    }
    // The folder is made absolute: "out" becomes "/out" and an empty folder "/"; any 2xx reply
    // accepts it.
    if (Command(control, "CWD " + (upload.folder.compare(0, 1, "/") == 0 ? upload.folder : "/" + upload.folder), timeoutMs_) / 100 != 2)
        return VFtpOutcome::NoFolder;
    std::string pasv;
    if (Command(control, "TYPE I", timeoutMs_) / 100 != 2 || Command(control, "PASV", timeoutMs_, &pasv) != 227)
        return VFtpOutcome::NoStream;
    int h1, h2, h3, h4, p1, p2;
    const std::size_t open = pasv.find('(');
    // A 227 reply carries "(h1,h2,h3,h4,p1,p2)"; all six numbers must parse.
    if (open == std::string::npos ||
        std::sscanf(pasv.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1, &p2) != 6)
        return VFtpOutcome::NoStream;
    TimedSocket data;
    // The data port is p1 * 256 + p2, so 195,80 gives 50000; the connection goes to upload.host.
    if (!data.Connect(upload.host, static_cast<uint16_t>(p1 * 256 + p2), timeoutMs_))
        return VFtpOutcome::NoStream;
    // The data connection is opened before STOR, as passive mode expects; 125 and 150 both mean
    // the transfer may start.
    const int stor = Command(control, "STOR " + upload.fileName, timeoutMs_);
    if (stor != 150 && stor != 125)
        return VFtpOutcome::NoStream;
    const bool written = data.WriteAll(upload.content, timeoutMs_);
    // Closing the data connection marks the end of the file, after which the server sends its
    // final reply; reading that reply first would wait out the time-out.
    data.Close();
    const int done = ReadReply(control, timeoutMs_);
    // The reply to QUIT does not affect the outcome.
    Command(control, "QUIT", timeoutMs_);
    return written && done == 226 ? VFtpOutcome::Uploaded : VFtpOutcome::WriteFailed;
}

}  // namespace testing_support
