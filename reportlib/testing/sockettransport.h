#pragma once

// The export's transport over plain sockets, with a time-out on every step:
// the stand-in for the window library's transport in the tests of the
// export's decisions, and the benchmark's. HTTP/1.0 with the answer read to
// the end of the stream (at most kMaxExportAnswer + 1 bytes of body);
// FTP in passive mode.

#include "reportlib/exporttransport.h"

namespace testing_support {

class SocketTransport : public VExportTransport {
public:
    explicit SocketTransport(int timeoutMs = 2000) : timeoutMs_(timeoutMs) {}

    VHttpResult Post(const VHttpPost& request) override;
    VFtpOutcome Upload(const VFtpUpload& upload) override;

private:
    int timeoutMs_;
};

}  // namespace testing_support
