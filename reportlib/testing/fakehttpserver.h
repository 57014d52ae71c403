#pragma once

// A web service on 127.0.0.1 for the export tests: it keeps every request it
// received and answers as the test scripts it. It serves one connection at a
// time on a thread of its own; every wait is bounded, and the destructor
// ends the thread within a fraction of a second.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reportlib/testing/timedsocket.h"

namespace testing_support {

struct HttpRequestRecord {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

enum class HttpScript {
    Answer,       // "200 OK" and the body given
    Silence,      // reads the request and never answers
    EndlessBody,  // an answer whose body never ends
    CloseMidway,  // the headers and part of the body, then the connection closes
};

class FakeHttpServer {
public:
    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    uint16_t Port() const { return listener_.Port(); }
    void SetScript(HttpScript script, std::string body = std::string());
    std::vector<HttpRequestRecord> Requests() const;
    int Connections() const { return connections_.load(); }

private:
    void Handle(TimedSocket& socket);

    TimedListener listener_;
    mutable std::mutex mutex_;
    HttpScript script_ = HttpScript::Answer;
    std::string body_ = "<r><code>0</code></r>";
    std::vector<HttpRequestRecord> requests_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testing_support
