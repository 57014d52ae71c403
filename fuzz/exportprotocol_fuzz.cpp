// The replies of the web service and the FTP server as the export's
// transport reads them, on any bytes: the first byte picks the size of the
// pieces the bytes arrive in, the rest go through the line buffer into the
// HTTP status and header readers, the FTP reply reader and the passive-mode
// port. Nothing is thrown, the lines are the same however the bytes arrive
// and never longer than the limit, a reply's verdict is one of its kinds,
// and a passive port is never 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reportlib/exportanswer.h"
#include "reportlib/exportprotocol.h"

namespace exportprotocol_fuzz {

using fuzz_support::Require;

// The lines of the bytes fed `piece` bytes at a time, up to the first one
// that is too long; `tooLong` says whether one was.
std::vector<std::string> Lines(std::string_view bytes, std::size_t piece, bool& tooLong, std::string& rest)
{
    VReplyLines buffer;
    std::vector<std::string> lines;
    tooLong = false;
    for (std::size_t at = 0; at < bytes.size() && !tooLong; at += piece) {
        buffer.Add(bytes.substr(at, piece));
        std::string line;
        for (VReplyLines::Next next; (next = buffer.TakeLine(line)) != VReplyLines::Next::NeedMore;) {
            if (next == VReplyLines::Next::TooLong) {
                tooLong = true;
                break;
            }
            Require(line.size() <= kMaxReplyLine, "a line is never longer than the limit");
            lines.push_back(line);
        }
    }
    if (!tooLong) {
        buffer.TakeRest(rest, bytes.size());
        Require(rest.size() <= kMaxReplyLine + 1, "what stays unread is at most a line");
        Require(rest.find('\n') == std::string::npos, "what stays unread holds no line end");
    }
    return lines;
}

void ReadAsHttp(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    const bool carries = HttpStatusCarriesAnswer(lines[0]);
    if (carries)
        Require(lines[0].starts_with("HTTP/"), "a status that carries the answer is an HTTP status");
    VHttpAnswerHead head;
    VHttpAnswerHead::State state = VHttpAnswerHead::State::More;
    std::size_t fed = 0;
    for (std::size_t i = 1; i < lines.size() && state == VHttpAnswerHead::State::More; ++i, ++fed)
        state = head.AddLine(lines[i]);
    if (state == VHttpAnswerHead::State::Refused)
        Require(fed > static_cast<std::size_t>(VHttpAnswerHead::kMaxHeaderLines), "a head is refused only when too long");
    const std::size_t wanted = head.BodyBytesWanted();
    Require(wanted > 0 && wanted <= kMaxExportAnswer + 1, "the body wanted is within the limit");
    Require(head.BodyComplete(wanted, false), "the whole body wanted is complete");
    Require(!head.BodyComplete(0, false), "nothing read on an open connection is incomplete");
    if (const auto length = head.AnnouncedLength())
        Require(*length > 0, "an announced length is never 0");
}

void ReadAsFtp(const std::vector<std::string>& lines)
{
    VFtpReply reply;
    int linesOfReply = 0;
    for (const std::string& line : lines) {
        ++linesOfReply;
        const VFtpReply::State state = reply.AddLine(line);
        Require(linesOfReply <= VFtpReply::kMaxFollowingLines + 1 || state == VFtpReply::State::Refused,
                "a reply has at most its limit of lines");
        const char digit = reply.Digit();
        Require(digit == 0 || (digit >= '1' && digit <= '5'), "a reply's digit is 1 to 5 or none");
        if (state == VFtpReply::State::More) {
            Require(digit == 0 && reply.LastLine().empty(), "a reply under way has no verdict");
            continue;
        }
        if (state == VFtpReply::State::Done) {
            Require(reply.LastLine() == line, "a reply ends at its last line");
            Require(line.size() >= 3, "a reply's last line holds a code");
        } else {
            Require(digit == 0 && reply.LastLine().empty(), "a refused reply has no verdict");
        }
        reply = VFtpReply();
        linesOfReply = 0;
    }
}

void ReadAsPassive(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (const auto port = PassivePort(line)) {
            Require(*port != 0, "a passive port is never 0");
            Require(line.find(')', line.find('(')) != std::string::npos, "a passive port comes from a closed list");
        }
    }
}

}  // namespace exportprotocol_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace exportprotocol_fuzz;
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bool tooLong = false;
    bool tooLongWhole = false;
    std::string rest;
    std::string restWhole;
    const std::vector<std::string> lines = Lines(bytes, piece, tooLong, rest);
    const std::vector<std::string> whole = Lines(bytes, bytes.size() + 1, tooLongWhole, restWhole);
    Require(lines == whole && tooLong == tooLongWhole && rest == restWhole,
            "the lines are the same however the bytes arrive");
    ReadAsHttp(lines);
    ReadAsFtp(lines);
    ReadAsPassive(lines);
    return 0;
}
