/*
 * Runs a loopback HTTP/1.0 server for tests. The constructor starts a thread that takes one
 * connection at a time through ServeConnections and hands each to Handle. Handle parses the
 * request line, headers and body, records the request under mutex_, then replies as the current
 * script says and closes the socket. SetScript and Requests run on the test thread and share
 * script_, body_ and requests_ with the server thread through that mutex. stop_ ends every wait
 * loop, so the destructor's join returns once the current timed step ends.
 */
#include "reportlib/testing/fakehttpserver.h"

#include <algorithm>
#include <cctype>

namespace testing_support {

namespace {

constexpr int kHttpSlice = 20;  // ms between looks at the stop flag

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trim(const std::string& text)
{
    const std::size_t b = text.find_first_not_of(" \t");
    const std::size_t e = text.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

}  // namespace

// thread_ is declared last, so listener_, stop_ and connections_ are built before the thread that
// uses them starts.
FakeHttpServer::FakeHttpServer()
    : thread_([this] { ServeConnections(listener_, stop_, connections_, [this](TimedSocket& s) { Handle(s); }); })
{
}

// Setting stop_ before join lets the accept loop and Handle's wait loops return; without it the
// accept loop would never end and join would block.
FakeHttpServer::~FakeHttpServer()
{
    stop_ = true;
    thread_.join();
}

void FakeHttpServer::SetScript(HttpScript script, std::string body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = script;
    body_ = std::move(body);
}

std::vector<HttpRequestRecord> FakeHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FakeHttpServer::Handle(TimedSocket& socket)
{
    HttpRequestRecord request;
    std::string line;
    auto readLine = [&] {
        int got = -1;
        // Up to 250 tries of 20 ms each, about 5 s in all; a time-out (-1) tries again, while a
        // line (1) or end of stream (0) ends the loop.
        for (int i = 0; i < 250 && !stop_ && got < 0; ++i)
            got = socket.ReadLine(line, kHttpSlice);
        return got > 0;
    };
    if (!readLine())
        return;
    // For "POST /export HTTP/1.0", sp1 is 4 and sp2 is 12, giving method "POST" and path
    // "/export".
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = line.find(' ', sp1 + 1);
    request.method = line.substr(0, sp1);
    request.path = sp1 == std::string::npos ? std::string() : line.substr(sp1 + 1, sp2 - sp1 - 1);
    // Headers end at the first empty line; a name seen twice keeps its last value.
    while (readLine() && !line.empty()) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    }
    std::size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
        length = std::stoul(it->second);
    // ReadSome first hands over what ReadLine already pulled in past the headers, so body bytes
    // that arrived with them are kept; a time-out (-1) retries and end of stream (0) stops.
    for (int i = 0; i < 250 && request.body.size() < length && !stop_; ++i) {
        if (socket.ReadSome(request.body, kHttpSlice) == 0)
            break;
    }
    HttpScript script;
    std::string body;
    {
        // Script and body are copied under the lock, so the reply uses one consistent pair even if
        // SetScript runs meanwhile.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        script = script_;
        body = body_;
    }
    switch (script) {
    case HttpScript::Answer:
        socket.WriteAll("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nConnection: close\r\n\r\n" + body,
                        1000);
        break;
    case HttpScript::Silence: {
        // Until the client gives up or the server ends.
        std::string ignored;
        // ReadSome returns -1 on each 20 ms time-out, so only end of stream or stop_ ends this
        // wait.
        while (!stop_ && socket.ReadSome(ignored, kHttpSlice) != 0)
            ignored.clear();
        break;
    }
    // With no Content-Length, 64 KiB chunks follow the opening tags, each write bounded at 100 ms,
    // until a write fails or stop_ is set.
    case HttpScript::EndlessBody: {
        const std::string chunk(64 * 1024, 'a');
        if (!socket.WriteAll("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<r><code>0</code><description>", 1000))
            break;
        while (!stop_ && socket.WriteAll(chunk, kHttpSlice * 5)) {
        }
        break;
    }
    case HttpScript::CloseMidway:
        // Announces 100 body bytes but sends only six before the close below.
        socket.WriteAll("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100\r\n\r\n<r><co", 1000);
        break;
    }
    socket.Close();
}

}  // namespace testing_support
