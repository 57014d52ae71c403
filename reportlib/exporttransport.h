#pragma once

#include <cstdint>
#include <string>

// The network under the export of incidents: an HTTP POST to the web
// service and a file upload to an FTP server. The window's library
// implements it with its toolkit's clients; the tests with plain sockets
// against loopback servers. Texts are UTF-8. An implementation bounds every
// connect, read and write by a time-out and reads at most
// kMaxExportAnswer + 1 bytes of an answer, so that a longer one is seen as
// too long without being kept whole.

struct VHttpPost {
    std::string host;
    uint16_t port = 0;  // 0: the standard port
    std::string path;   // begins with "/"
    std::string contentType;
    std::string body;
};

enum class VHttpOutcome {
    Answered,       // the answer's body is in `answer`
    ConnectFailed,  // no connection to the host
    NoAnswer,       // connected, but no answer came (error, time-out, cut)
};

struct VHttpResult {
    VHttpOutcome outcome = VHttpOutcome::ConnectFailed;
    std::string answer;
};

struct VFtpUpload {
    std::string host;
    uint16_t port = 0;  // 0: the standard port
    std::string user;
    std::string password;
    std::string folder;
    std::string fileName;
    std::string content;
};

// How far an upload came: each step after the one before.
enum class VFtpOutcome {
    ConnectFailed,  // no connection, or the login was refused
    NoFolder,       // connected, the folder could not be entered
    NoStream,       // the server would not take the file
    WriteFailed,    // the transfer broke or was not confirmed
    Uploaded,
};

class VExportTransport {
public:
    virtual ~VExportTransport() = default;
    virtual VHttpResult Post(const VHttpPost& request) = 0;
    virtual VFtpOutcome Upload(const VFtpUpload& upload) = 0;
};
