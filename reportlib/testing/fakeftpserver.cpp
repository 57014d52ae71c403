/*
 * Runs a scripted FTP control dialogue for each connection the listener thread accepts, recording
 * commands, login and uploads under the one mutex that the test's getters also take. Handle copies
 * the scripted settings at the start of a connection, so setters change only later connections.
 * Reads use 20 ms slices and check the stop flag between them, which is how the destructor ends a
 * connection in progress.
 */
#include "reportlib/testing/fakeftpserver.h"

#include <algorithm>
#include <cctype>

namespace testing_support {

namespace {

constexpr int kSlice = 20;  // ms between looks at the stop flag

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

// thread_ is the last member, so the listener, mutex, flags and counter it uses already exist when
// it starts.
FakeFtpServer::FakeFtpServer()
    : thread_([this] { ServeConnections(listener_, stop_, connections_, [this](TimedSocket& s) { Handle(s); }); })
{
}

FakeFtpServer::~FakeFtpServer()
{
    // Every read loop sees the flag within one slice, so join returns soon after.
    stop_ = true;
    thread_.join();
}

void FakeFtpServer::SetPassword(std::string password)
{
    std::lock_guard<std::mutex> lock(mutex_);
    password_ = std::move(password);
}

void FakeFtpServer::SetFolders(std::set<std::string> folders)
{
    std::lock_guard<std::mutex> lock(mutex_);
    folders_ = std::move(folders);
}

void FakeFtpServer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = silent;
}

std::vector<std::string> FakeFtpServer::Commands() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

std::string FakeFtpServer::User() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return user_;
}

std::string FakeFtpServer::Password() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return passwordGiven_;
}

std::vector<FtpUploadRecord> FakeFtpServer::Uploads() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return uploads_;
}

void FakeFtpServer::Handle(TimedSocket& control)
{
    bool silent;
    std::string password;
    std::set<std::string> folders;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        silent = silent_;
        password = password_;
        folders = folders_;
    }
    // Each reply gets up to one second to be written.
    auto reply = [&](const std::string& text) { return control.WriteAll(text + "\r\n", 1000); };
    // A silent server sends no greeting; it reads and drops input until ReadSome returns 0 or stop
    // is set.
    if (silent) {
        std::string ignored;
        while (!stop_ && control.ReadSome(ignored, kSlice) != 0)
            ignored.clear();
        return;
    }
    reply("220 ready");
    std::string folder = "/";
    bool loggedIn = false;
    std::unique_ptr<TimedListener> passive;
    std::string line;
    for (;;) {
        int got = -1;
        // Up to 250 slices, about five seconds, to get a line; no line, a closed connection or
        // stop ends the session.
        for (int i = 0; i < 250 && !stop_ && got < 0; ++i)
            got = control.ReadLine(line, kSlice);
        if (got <= 0)
            break;
        const std::size_t sp = line.find(' ');
        const std::string verb = Upper(line.substr(0, sp));
        const std::string arg = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The password is masked only in the command log; Password() still returns what was
            // sent.
            commands_.push_back(verb == "PASS" ? "PASS ******" : line);
            if (verb == "USER")
                user_ = arg;
            if (verb == "PASS")
                passwordGiven_ = arg;
        }
        if (verb == "USER") {
            reply("331 password please");
        } else if (verb == "PASS") {
            // Any user name is accepted: only the password decides, and a wrong one logs out
            // again.
            loggedIn = arg == password;
            reply(loggedIn ? "230 logged in" : "530 login incorrect");
        } else if (!loggedIn && verb != "QUIT") {
            reply("530 not logged in");
        } else if (verb == "CWD") {
            // A relative argument is joined to the current folder and trailing slashes are
            // dropped: in "/in", "sub/" becomes "/in/sub" and an empty argument gives "/in". Only
            // folders in the set can be entered.
            std::string target = arg.empty() || arg[0] != '/' ? (folder == "/" ? "/" : folder + "/") + arg : arg;
            while (target.size() > 1 && target.back() == '/')
                target.pop_back();
            if (folders.count(target)) {
                folder = target;
                reply("250 folder changed");
            } else {
                reply("550 no such folder");
            }
        } else if (verb == "PWD") {
            reply("257 \"" + folder + "\"");
        } else if (verb == "TYPE" || verb == "MODE" || verb == "STRU" || verb == "NOOP") {
            reply("200 ok");
        } else if (verb == "SYST") {
            reply("215 UNIX Type: L8");
        } else if (verb == "PASV") {
            passive = std::make_unique<TimedListener>();
            const uint16_t port = passive->Port();
            // The port is sent as two bytes, high then low: 50000 becomes 195,80.
            reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                  std::to_string(port % 256) + ")");
        } else if (verb == "STOR") {
            // STOR needs an earlier PASV and a data connection accepted within two seconds.
            std::unique_ptr<TimedSocket> data = passive ? passive->Accept(2000) : nullptr;
            if (!data) {
                reply("425 no data connection");
                continue;
            }
            reply("150 sending");
            FtpUploadRecord upload{folder, arg, std::string()};
            bool ended = false;
            // The five-second limit counts from the last data received, since i resets on each
            // read that brings data; end of stream means the transfer is complete.
            for (int i = 0; i < 250 && !stop_ && !ended; ++i) {
                const long n = data->ReadSome(upload.bytes, kSlice);
                ended = n == 0;
                if (n > 0)
                    i = 0;
            }
            data->Close();
            // Each upload needs a PASV of its own.
            passive.reset();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Aborted uploads are recorded too, with whatever bytes arrived.
                uploads_.push_back(upload);
            }
            reply(ended ? "226 transfer complete" : "426 transfer aborted");
        } else if (verb == "QUIT") {
            reply("221 bye");
            break;
        } else {
            reply("502 not implemented");
        }
    }
    control.Close();
}

}  // namespace testing_support
