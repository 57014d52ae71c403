#pragma once

// What the export's transport reads from the web service and the FTP server:
// reply lines, the HTTP status line and headers, FTP replies and the
// passive-mode port. These are replies from outside and are not trusted:
// every reader has a limit on what it keeps, hands out a verdict instead of
// throwing, and never asks for more input than its limit allows. The
// sockets stay with the transport; it feeds what it receives in here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The longest reply line any of these readers takes, without its line end.
inline constexpr std::size_t kMaxReplyLine = 8192;

// Received bytes in, lines out. A line ends at "\n" or "\r\n"; the line end
// is not handed out. A line longer than kMaxReplyLine is refused however its
// bytes arrived, so a peer cannot make the buffer grow without end.
class VReplyLines {
public:
    enum class Next { Line, NeedMore, TooLong };

    void Add(std::string_view received) { pending_.append(received); }

    // The next whole line into `line`; NeedMore when the bytes so far end
    // inside a line of allowed length; TooLong once the line under way is
    // longer than the limit (it stays so: the connection is of no more use).
    Next TakeLine(std::string& line);

    // Moves at most `most` of the bytes received past the lines taken to the
    // end of `into`; the count moved.
    std::size_t TakeRest(std::string& into, std::size_t most);

private:
    std::string pending_;
    // How far pending_ is known to hold no line end: bytes arriving a few
    // at a time are not searched again.
    std::size_t searched_ = 0;
};

// "HTTP/1.x 200 text": a success status (2xx) carries the answer; an
// informational, redirection or error status, or a line that is no status,
// does not.
bool HttpStatusCarriesAnswer(std::string_view statusLine);

// The header lines of an HTTP answer, fed one by one up to the empty line;
// of them only the announced length matters. Beyond kMaxHeaderLines header
// lines the answer is refused.
class VHttpAnswerHead {
public:
    static constexpr int kMaxHeaderLines = 200;
    enum class State { More, Done, Refused };

    State AddLine(std::string_view line);

    // The body's length as a "Content-Length" header announced it (the last
    // one with a number wins, a huge one is kept as the largest size); none
    // or 0 is no length.
    std::optional<std::size_t> AnnouncedLength() const;

    // How many body bytes to read at most: the announced length, and never
    // more than one byte over kMaxExportAnswer so that a longer one is seen
    // as too long without being kept whole.
    std::size_t BodyBytesWanted() const;

    // Whether the body read so far may be judged: too long, as many bytes as
    // announced, or, with no length announced, ended by the server closing
    // the connection. A time-out or a cut connection leaves no answer.
    bool BodyComplete(std::size_t received, bool connectionEnded) const;

private:
    int headerLines_ = 0;
    std::size_t announced_ = 0;
};

// An FTP reply fed line by line: "227 text" on one line, or "227-..." then
// lines up to the one that starts with the same code and a space (or is the
// code alone). At most kMaxFollowingLines lines may follow the first.
class VFtpReply {
public:
    static constexpr int kMaxFollowingLines = 100;
    enum class State { More, Done, Refused };

    State AddLine(std::string_view line);

    // The reply's first digit '1' to '5' once it is done; 0 while it is not,
    // when it was refused, or when its code does not start with such a digit.
    char Digit() const;

    // The reply's last line once it is done; empty otherwise.
    const std::string& LastLine() const { return lastLine_; }

private:
    std::string code_;
    std::string lastLine_;
    int followingLines_ = 0;
    bool done_ = false;
    bool refused_ = false;
};

// The data port of a passive-mode reply "227 ... (h1,h2,h3,h4,p1,p2)": six
// numbers of 0 to 255 after the first "(", separated by "," and closed by
// ")". Nothing when the reply has no such list or names port 0. The address
// numbers are read but not used: the transport connects to the host the
// control connection reached, as servers behind a router often name an
// inner one.
std::optional<unsigned short> PassivePort(std::string_view reply);
