#pragma once

// The export's transport on the toolkit's HTTP and FTP clients. Sockets
// block (no events are dispatched while they wait), so a worker thread may
// run the transfers once InitializeSockets has been called on the main
// thread. Every connect, read and write waits at most the time-out; an
// answer is read to at most kMaxExportAnswer + 1 bytes. The user and the
// password go to the FTP client directly and never into an address or a
// text of this class.

#include <string>

#include "reportlib/exporttransport.h"

class VWxExportTransport : public VExportTransport {
public:
    static constexpr int kDefaultTimeoutSeconds = 10;

    // Once, on the main thread, before the first transfer.
    static bool InitializeSockets();

    explicit VWxExportTransport(int timeoutSeconds = kDefaultTimeoutSeconds);

    VHttpResult Post(const VHttpPost& request) override;
    VFtpOutcome Upload(const VFtpUpload& upload) override;

    // What went wrong in the last transfer, for the program's log (UTF-8):
    // the server, the step and the server's reply; empty after a success.
    const std::string& LastError() const { return lastError_; }

private:
    int timeoutSeconds_;
    std::string lastError_;
};
