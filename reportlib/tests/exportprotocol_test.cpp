/*
 * Exercises the readers a transport uses on a server's bytes. VReplyLines cuts incoming chunks
 * into lines and hands on the bytes after them, HttpStatusCarriesAnswer and VHttpAnswerHead judge
 * an HTTP status line, headers and body length, VFtpReply gathers a single- or multi-line FTP
 * reply, and PassivePort takes the data port out of a passive-mode reply. Each reader is tested
 * alone with tables of edge cases, then the last test chains them in the order the transport
 * reads, so a change in one reader's contract shows up both in its table and in the chain.
 */
#include "reportlib/exportprotocol.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "reportlib/exportanswer.h"

namespace exportprotocol_test {

using Next = VReplyLines::Next;

// Every line the bytes hold, fed `chunk` bytes at a time, up to the first
// line that is too long (then the last entry is "<too long>").
std::vector<std::string> LinesOf(const std::string& bytes, std::size_t chunk)
{
    // Draining every complete line after each Add, with chunk sizes down to one byte, checks that
    // a line end split across two chunks still ends the line once.
    VReplyLines buffer;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        buffer.Add(std::string_view(bytes).substr(at, chunk));
        std::string line;
        // The helper returns on TooLong instead of continuing, because the buffer keeps answering
        // TooLong to every later call and the loop would never reach NeedMore.
        for (Next next; (next = buffer.TakeLine(line)) != Next::NeedMore;) {
            if (next == Next::TooLong) {
                lines.push_back("<too long>");
                return lines;
            }
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(ReplyLines, SplitsAtEitherLineEndHoweverTheBytesArrive)
{
    // Both "\r\n" and a bare "\n" end a line, a lone "\r" stays inside it, and the unterminated
    // "rest" is never returned, so five lines are expected.
    const std::string bytes = "220 ready\r\n\r\nbare\nwith\rinside\r\n\nrest";
    const std::vector<std::string> expected = {"220 ready", "", "bare", "with\rinside", ""};
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, bytes.size()})
        EXPECT_EQ(LinesOf(bytes, chunk), expected) << chunk;
}

TEST(ReplyLines, TheLineLimitHoldsWhateverTheChunks)
{
    // A line of exactly kMaxReplyLine bytes is accepted and one byte more is refused, whichever
    // line end follows it.
    const std::string longest(kMaxReplyLine, 'x');
    const std::string over(kMaxReplyLine + 1, 'x');
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {longest + "\n" + "next\n", {longest, "next"}},
        {longest + "\r\n" + "next\r\n", {longest, "next"}},
        {over + "\n" + "next\n", {"<too long>"}},
        {over + "\r\n", {"<too long>"}},
        // The "\r" before the limit is part of the line, not its end.
        {longest + "\r" + "\n", {longest}},
        {longest + "\rx\n", {"<too long>"}},
    };
    for (const Case& c : cases) {
        // A one-byte chunk makes the limit be judged on partial lines, 4096 splits the long lines
        // somewhere inside, and the whole size delivers each case at once.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{4096}, c.bytes.size()})
            EXPECT_EQ(LinesOf(c.bytes, chunk), c.lines) << c.bytes.size() << " in chunks of " << chunk;
    }
}

TEST(ReplyLines, ALongLineIsRefusedBeforeItsEndArrives)
{
    VReplyLines buffer;
    std::string line = "kept";
    // The buffer is filled to the limit with no line end, so it cannot yet tell whether the line
    // is too long.
    buffer.Add(std::string(kMaxReplyLine, 'x'));
    EXPECT_EQ(buffer.TakeLine(line), Next::NeedMore);
    // A "\r" right at the limit may begin "\r\n", so the buffer still waits.
    buffer.Add("\r");
    EXPECT_EQ(buffer.TakeLine(line), Next::NeedMore);
    // A byte other than "\n" after that "\r" makes the "\r" part of the line, now past the limit;
    // the verdict then repeats on each call and never writes the output line.
    buffer.Add("x");
    EXPECT_EQ(buffer.TakeLine(line), Next::TooLong);
    EXPECT_EQ(buffer.TakeLine(line), Next::TooLong);
    EXPECT_EQ(line, "kept");
}

TEST(ReplyLines, TheBytesPastTheLinesAreHandedOnInOrder)
{
    VReplyLines buffer;
    // The second line taken is the empty one, leaving "body" as the bytes past the lines.
    buffer.Add("HTTP/1.0 200 OK\r\n\r\nbody");
    std::string line;
    ASSERT_EQ(buffer.TakeLine(line), Next::Line);
    ASSERT_EQ(buffer.TakeLine(line), Next::Line);
    EXPECT_EQ(line, "");
    std::string rest = ">";
    // TakeRest appends at most the given count to the string without clearing it, keeping ">", and
    // returns how many bytes it moved: 3, then the 1 left, then 0 once empty.
    EXPECT_EQ(buffer.TakeRest(rest, 3), 3u);
    EXPECT_EQ(rest, ">bod");
    EXPECT_EQ(buffer.TakeRest(rest, 10), 1u);
    EXPECT_EQ(rest, ">body");
    EXPECT_EQ(buffer.TakeRest(rest, 10), 0u);
    EXPECT_EQ(buffer.TakeLine(line), Next::NeedMore);

    // Bytes taken from a line under way leave the rest of it a line.
    buffer.Add("abc");
    ASSERT_EQ(buffer.TakeLine(line), Next::NeedMore);
    // Taking one byte of the unfinished "abc" removes "a", so the line later ended by "\n" is
    // "bc".
    EXPECT_EQ(buffer.TakeRest(rest, 1), 1u);
    buffer.Add("\n");
    ASSERT_EQ(buffer.TakeLine(line), Next::Line);
    EXPECT_EQ(line, "bc");
}

TEST(HttpStatus, OnlySuccessStatusesCarryTheAnswer)
{
    // The cases require the uppercase "HTTP/" prefix, a single space and a status from 200 to 299,
    // with the reason text optional; redirects and informational statuses do not carry the answer
    // either.
    const std::pair<const char*, bool> cases[] = {
        {"HTTP/1.0 200 OK", true},
        {"HTTP/1.1 299", true},
        {"HTTP/1.1 199", false},
        {"HTTP/1.1 300", false},
        {"HTTP/1.1 301 Moved Permanently", false},
        {"HTTP/1.0 100 Continue", false},
        {"HTTP/1.0 302 Found", false},
        {"HTTP/1.0 399", false},
        {"HTTP/1.0 400 Bad Request", false},
        {"HTTP/1.0 500 Internal Server Error", false},
        {"HTTP/1.0 099", false},
        {"HTTP/1.0 ", false},
        {"HTTP/1.0", false},
        {"HTTP/1.0200 OK", false},
        {"HTTP/1.0  200 OK", false},
        {"HTTPS/1.0 200 OK", false},
        {"http/1.0 200 OK", false},
        {"ICY 200 OK", false},
        {"", false},
    };
    for (const auto& [line, carries] : cases)
        EXPECT_EQ(HttpStatusCarriesAnswer(line), carries) << line;
}

// The announced length after the header lines, or nothing when the head
// was refused.
struct HeadCase {
    std::vector<std::string> headers;
    std::optional<std::size_t> length;
};

TEST(HttpAnswerHead, ReadsTheContentLength)
{
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
    // The name matches in any case but must be followed straight by the colon; spaces and tabs
    // after it are skipped and the leading digits read, so "12abc" gives 12 and "1 2" gives 1. No
    // digits, a sign or a value of zero give nothing, and values past the largest size_t (the
    // 64-bit maximum in these literals) saturate to it. A later header replaces an earlier one
    // when it holds digits, a later zero included, while a later unreadable one leaves the earlier
    // value.
    const HeadCase cases[] = {
        {{"Content-Length: 12"}, 12},
        {{"content-length:12"}, 12},
        {{"CONTENT-LENGTH: \t 7"}, 7},
        {{"Content-Length:\t9"}, 9},
        {{"Content-Length: 12abc"}, 12},
        {{"Content-Length: 1 2"}, 1},
        {{"Content-Length: abc"}, std::nullopt},
        {{"Content-Length: -5"}, std::nullopt},
        {{"Content-Length: +5"}, std::nullopt},
        {{"Content-Length:"}, std::nullopt},
        {{"Content-Length:   "}, std::nullopt},
        {{"Content-Length: 0"}, std::nullopt},
        {{"Content-Length : 12"}, std::nullopt},
        {{"Content-Lengths: 12"}, std::nullopt},
        {{"X-Content-Length: 12"}, std::nullopt},
        {{"Bontent-Length: 12"}, std::nullopt},
        {{"Content-Lengtx: 12"}, std::nullopt},
        {{"Content-Length 12"}, std::nullopt},
        {{"Content-Length: 18446744073709551615"}, kMost},
        {{"Content-Length: 18446744073709551616"}, kMost},
        {{"Content-Length: 18446744073709551614"}, kMost - 1},
        {{"Content-Length: 99999999999999999999999999"}, kMost},
        {{"Content-Length: 5", "Content-Length: 8"}, 8},
        {{"Content-Length: 5", "Content-Length: x"}, 5},
        {{"Content-Length: 5", "Content-Length: 0"}, std::nullopt},
        {{"Server: x", "Content-Type: text/xml", "Content-Length: 3", "Connection: close"}, 3},
    };
    for (const HeadCase& c : cases) {
        VHttpAnswerHead head;
        for (const std::string& line : c.headers)
            ASSERT_EQ(head.AddLine(line), VHttpAnswerHead::State::More) << line;
        EXPECT_EQ(head.AddLine(""), VHttpAnswerHead::State::Done);
        EXPECT_EQ(head.AnnouncedLength(), c.length) << c.headers.back();
    }
}

TEST(HttpAnswerHead, RefusesMoreThanTheHeaderLimit)
{
    // kMaxHeaderLines header lines and the empty line end the head; one header line more is
    // refused, either on that line or on the empty line, which is why the loop stops as soon as
    // the state leaves More.
    for (const int lines : {VHttpAnswerHead::kMaxHeaderLines, VHttpAnswerHead::kMaxHeaderLines + 1}) {
        VHttpAnswerHead head;
        VHttpAnswerHead::State state = VHttpAnswerHead::State::More;
        for (int i = 0; i < lines && state == VHttpAnswerHead::State::More; ++i)
            state = head.AddLine("X-Filler: " + std::to_string(i));
        if (state == VHttpAnswerHead::State::More)
            state = head.AddLine("");
        EXPECT_EQ(state, lines <= VHttpAnswerHead::kMaxHeaderLines ? VHttpAnswerHead::State::Done
                                                                   : VHttpAnswerHead::State::Refused)
            << lines;
    }
}

TEST(HttpAnswerHead, JudgesTheBodyByTheAnnouncedLengthOrTheEndOfTheConnection)
{
    struct Case {
        const char* header;
        std::size_t wanted;
        std::size_t received;
        bool ended;
        bool complete;
    };
    // Without a length the wanted count is one byte past kMaxExportAnswer, so an endless body is
    // stopped there, and such a body is complete when the connection ends or that many bytes
    // arrived. With a length the wanted count is the length capped at the same value: 1048576
    // stays, while 1048577 and the huge value become kOver, and a body ended short of it is
    // incomplete.
    const std::size_t kOver = kMaxExportAnswer + 1;
    const Case cases[] = {
        {"Content-Length: 5", 5, 5, false, true},
        {"Content-Length: 5", 5, 5, true, true},
        {"Content-Length: 5", 5, 4, true, false},
        {"Content-Length: 5", 5, 4, false, false},
        {"Server: x", kOver, 4, true, true},
        {"Server: x", kOver, 4, false, false},
        {"Server: x", kOver, 0, true, true},
        {"Server: x", kOver, kMaxExportAnswer, false, false},
        {"Server: x", kOver, kOver, false, true},
        {"Content-Length: 1048576", kMaxExportAnswer, kMaxExportAnswer, false, true},
        {"Content-Length: 1048577", kOver, kOver, false, true},
        {"Content-Length: 1048577", kOver, kMaxExportAnswer, true, false},
        {"Content-Length: 99999999999999999999", kOver, kOver, false, true},
        {"Content-Length: 99999999999999999999", kOver, 10, true, false},
    };
    for (const Case& c : cases) {
        VHttpAnswerHead head;
        ASSERT_EQ(head.AddLine(c.header), VHttpAnswerHead::State::More);
        ASSERT_EQ(head.AddLine(""), VHttpAnswerHead::State::Done);
        EXPECT_EQ(head.BodyBytesWanted(), c.wanted) << c.header;
        EXPECT_EQ(head.BodyComplete(c.received, c.ended), c.complete)
            << c.header << ", " << c.received << (c.ended ? " ended" : " open");
    }
}

// The reply's verdict after its lines: the state after the last line fed,
// the digit and the last line.
struct ReplyCase {
    std::vector<std::string> lines;
    VFtpReply::State state;
    char digit;
    std::string last;
};

TEST(FtpReply, ReadsSingleAndMultiLineReplies)
{
    using S = VFtpReply::State;
    // The first three characters are the code, and Digit is its first one only when that lies in
    // '1' to '5', so "620", "020" and "abc" end with digit 0; fewer than three characters refuse.
    // A hyphen after the code opens a multi-line reply, which only a line of the same code
    // followed by a space or by nothing closes; until then Digit is 0 and LastLine is empty.
    const ReplyCase cases[] = {
        {{"220 ready"}, S::Done, '2', "220 ready"},
        {{"220"}, S::Done, '2', "220"},
        {{"331 password please"}, S::Done, '3', "331 password please"},
        {{"150 go on"}, S::Done, '1', "150 go on"},
        {{"550 no such folder"}, S::Done, '5', "550 no such folder"},
        {{"227x"}, S::Done, '2', "227x"},
        {{"620 odd"}, S::Done, 0, "620 odd"},
        {{"020 odd"}, S::Done, 0, "020 odd"},
        {{"abc"}, S::Done, 0, "abc"},
        {{"22"}, S::Refused, 0, ""},
        {{""}, S::Refused, 0, ""},
        {{"220-welcome", "second line", "220 ready"}, S::Done, '2', "220 ready"},
        {{"220-welcome", "220"}, S::Done, '2', "220"},
        {{"220-welcome", "220-still", "220 ready"}, S::Done, '2', "220 ready"},
        // Another code's line, or one of the same code not ending it, is inside the reply.
        {{"227-passive", "230 other code", "227x", "22", "", "227 (1,2,3,4,5,6)"}, S::Done, '2', "227 (1,2,3,4,5,6)"},
        {{"227-passive", "230 other code"}, S::More, 0, ""},
        {{"220-welcome", "220-more"}, S::More, 0, ""},
        {{"227-", " 227 indented"}, S::More, 0, ""},
    };
    for (const ReplyCase& c : cases) {
        VFtpReply reply;
        VFtpReply::State state = VFtpReply::State::More;
        for (const std::string& line : c.lines)
            state = reply.AddLine(line);
        EXPECT_EQ(state, c.state) << c.lines.back();
        EXPECT_EQ(reply.Digit(), c.digit) << c.lines.back();
        EXPECT_EQ(reply.LastLine(), c.last) << c.lines.back();
    }
}

TEST(FtpReply, AnEndedReplyTakesNoMoreLines)
{
    // Once Done or Refused, further lines are ignored and the same state, digit and last line
    // stay.
    VFtpReply done;
    ASSERT_EQ(done.AddLine("220 ready"), VFtpReply::State::Done);
    EXPECT_EQ(done.AddLine("550 later"), VFtpReply::State::Done);
    EXPECT_EQ(done.LastLine(), "220 ready");
    EXPECT_EQ(done.Digit(), '2');

    VFtpReply refused;
    ASSERT_EQ(refused.AddLine("22"), VFtpReply::State::Refused);
    EXPECT_EQ(refused.AddLine("220 ready"), VFtpReply::State::Refused);
    EXPECT_EQ(refused.Digit(), 0);
    EXPECT_EQ(refused.LastLine(), "");
}

TEST(FtpReply, RefusesMoreThanTheFollowingLineLimit)
{
    for (const int following : {VFtpReply::kMaxFollowingLines, VFtpReply::kMaxFollowingLines + 1}) {
        VFtpReply reply;
        // The opening line is not counted: following-1 fillers plus the closing line make exactly
        // `following` lines after it, so the closing line is the one that reaches or passes the
        // limit.
        ASSERT_EQ(reply.AddLine("211-features"), VFtpReply::State::More);
        for (int i = 1; i < following; ++i)
            ASSERT_EQ(reply.AddLine(" feature " + std::to_string(i)), VFtpReply::State::More) << i;
        const VFtpReply::State last = reply.AddLine("211 end");
        if (following <= VFtpReply::kMaxFollowingLines) {
            EXPECT_EQ(last, VFtpReply::State::Done);
            EXPECT_EQ(reply.Digit(), '2');
            EXPECT_EQ(reply.LastLine(), "211 end");
        } else {
            EXPECT_EQ(last, VFtpReply::State::Refused);
            EXPECT_EQ(reply.Digit(), 0);
            EXPECT_EQ(reply.LastLine(), "");
        }
    }
}

TEST(PassivePort, ReadsThePortOfTheSixNumbers)
{
    // Only the first "(" is tried, so a stray parenthesis before the numbers fails. Six
    // comma-separated decimal numbers with no spaces or sign, each 0 to 255 with leading zeros
    // allowed, must close with ")". The port is the fifth times 256 plus the sixth, e.g.
    // (127,0,0,1,195,80) gives 195*256+80 = 50000, and port 0 is refused.
    const std::pair<const char*, std::optional<unsigned short>> cases[] = {
        {"227 Entering Passive Mode (127,0,0,1,195,80)", 195 * 256 + 80},
        {"227 =(10,1,2,3,0,21).", 21},
        {"(0,0,0,0,0,1)", 1},
        {"(0,0,0,0,1,0)", 256},
        {"(1,2,3,4,255,255)", 65535},
        {"(255,255,255,255,4,1)", 4 * 256 + 1},
        {"(1,2,3,4,007,0001)", 7 * 256 + 1},
        {"227 a (b) (1,2,3,4,5,6)", std::nullopt},
        {"(1,2,3,4,256,1)", std::nullopt},
        {"(1,2,3,4,1,256)", std::nullopt},
        {"(256,2,3,4,1,1)", std::nullopt},
        {"(1,2,3,4,1,2550)", std::nullopt},
        {"(1,2,3,4,0,0)", std::nullopt},
        {"(1,2,3,4,000,000)", std::nullopt},
        {"(1,2,3,4,5,6", std::nullopt},
        {"(1,2,3,4,5,6]", std::nullopt},
        {"(1,2,3,4,5)", std::nullopt},
        {"(1,2,3,4,5,6,7)", std::nullopt},
        {"(1,2,3,4,,6)", std::nullopt},
        {"( 1,2,3,4,5,6)", std::nullopt},
        {"(1, 2,3,4,5,6)", std::nullopt},
        {"(-1,2,3,4,5,6)", std::nullopt},
        {"227 Entering Passive Mode 1,2,3,4,5,6", std::nullopt},
        {"(", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [reply, port] : cases)
        EXPECT_EQ(PassivePort(reply), port) << reply;
}

// What a server sends, split by the real line buffer and read by the
// readers in the order the transport reads them.
TEST(ExportProtocol, AServersBytesThroughTheLineBufferIntoTheReaders)
{
    VReplyLines lines;
    lines.Add("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 21\r\n\r\n<r><code>0</code></r>");
    std::string line;
    ASSERT_EQ(lines.TakeLine(line), Next::Line);
    EXPECT_TRUE(HttpStatusCarriesAnswer(line));
    VHttpAnswerHead head;
    VHttpAnswerHead::State state = VHttpAnswerHead::State::More;
    while (state == VHttpAnswerHead::State::More && lines.TakeLine(line) == Next::Line)
        state = head.AddLine(line);
    ASSERT_EQ(state, VHttpAnswerHead::State::Done);
    std::string body;
    // The 21 body bytes are exactly the Content-Length, so TakeRest stops there and the body is
    // complete without the connection ending.
    lines.TakeRest(body, head.BodyBytesWanted());
    EXPECT_EQ(body, "<r><code>0</code></r>");
    EXPECT_TRUE(head.BodyComplete(body.size(), false));

    VReplyLines control;
    // The indented " 230" line sits inside the multi-line reply, and the closing 227 line gives
    // the port 4*256+1 = 1025.
    control.Add("227-Passive\r\n 230 not this one\r\n227 Entering Passive Mode (127,0,0,1,4,1)\r\n");
    VFtpReply reply;
    VFtpReply::State replyState = VFtpReply::State::More;
    while (replyState == VFtpReply::State::More && control.TakeLine(line) == Next::Line)
        replyState = reply.AddLine(line);
    ASSERT_EQ(replyState, VFtpReply::State::Done);
    EXPECT_EQ(reply.Digit(), '2');
    EXPECT_EQ(PassivePort(reply.LastLine()), 1025);
}

}  // namespace exportprotocol_test
