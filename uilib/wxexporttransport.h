#pragma once

// The export's transport: HTTP and FTP spoken over the toolkit's sockets.
// Every socket blocks from its creation to its end and never changes its
// flags, so it is never handed to the main loop and a worker thread may run
// the transfers once InitializeSockets has been called on the main thread.
// Every read and write waits at most the time-out (a connect as long as the
// system's own limit); an answer is read to at most kMaxExportAnswer + 1
// bytes. The password goes to the FTP
// server's command only and never into an address or a text of this class.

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
