#pragma once

// An FTP server on 127.0.0.1 for the export tests: passive mode, one
// control connection at a time on a thread of its own. It keeps the
// commands, the login and every file stored, and answers as the test
// scripts it (login refused, folders that do not exist, silence). Every
// wait is bounded; the destructor ends the thread within a fraction of a
// second.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reportlib/testing/timedsocket.h"

namespace testing_support {

struct FtpUploadRecord {
    std::string folder;
    std::string fileName;
    std::string bytes;
};

class FakeFtpServer {
public:
    FakeFtpServer();
    ~FakeFtpServer();
    FakeFtpServer(const FakeFtpServer&) = delete;
    FakeFtpServer& operator=(const FakeFtpServer&) = delete;

    uint16_t Port() const { return listener_.Port(); }
    // "127.0.0.1:<port>", as the export options name a server.
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }

    // The password that logs in (any user); the folders that exist ("/" and
    // "/in" unless set); whether the server answers at all.
    void SetPassword(std::string password);
    void SetFolders(std::set<std::string> folders);
    void SetSilent(bool silent);

    std::vector<std::string> Commands() const;
    std::string User() const;
    std::string Password() const;
    std::vector<FtpUploadRecord> Uploads() const;
    int Connections() const { return connections_.load(); }

private:
    void Handle(TimedSocket& control);

    TimedListener listener_;
    mutable std::mutex mutex_;
    std::string password_ = "secret";
    std::set<std::string> folders_{"/", "/in"};
    bool silent_ = false;
    std::vector<std::string> commands_;
    std::string user_;
    std::string passwordGiven_;
    std::vector<FtpUploadRecord> uploads_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testing_support
