/*
 * Turns raw reply bytes from the web service and the FTP server into bounded verdicts. VReplyLines
 * buffers received bytes and hands out whole lines, remembering how far it has searched. Its lines
 * go to HttpStatusCarriesAnswer and VHttpAnswerHead, or to VFtpReply. TakeRest passes on the bytes
 * past the taken lines. VHttpAnswerHead keeps only the Content-Length value, which decides how
 * many body bytes to read and when the body may be judged. PassivePort reads the data port from a
 * passive-mode reply.
 */
#include "reportlib/exportprotocol.h"

#include <algorithm>
#include <limits>

#include "reportlib/exportanswer.h"

namespace {

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

unsigned DigitValue(char c)
{
    return static_cast<unsigned>(c - '0');
}

// The header's name compared without regard to case.
bool IsContentLength(std::string_view name)
{
    constexpr std::string_view kName = "content-length";
    if (name.size() != kName.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != kName[i])
            return false;
    }
    return true;
}

// The decimal number at the start of `digits` (which starts with a digit),
// up to the first other character; one too large for a size is the largest.
std::size_t LeadingNumber(std::string_view digits)
{
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
    std::size_t value = 0;
    for (std::size_t i = 0; i < digits.size() && IsDigitChar(digits[i]); ++i) {
        const std::size_t digit = DigitValue(digits[i]);
        // This stops value * 10 + digit from passing the largest size. With a 64-bit size,
        // 1844674407370955161 followed by 6 saturates, while followed by 5 it gives exactly the
        // largest value.
        if (value > (kMost - digit) / 10)
            return kMost;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

VReplyLines::Next VReplyLines::TakeLine(std::string& line)
{
    // The search starts at searched_, so bytes already known to hold no "\n" are not scanned
    // again.
    const std::size_t end = pending_.find('\n', searched_);
    if (end == std::string::npos) {
        searched_ = pending_.size();
        // A "\r" at the end may yet be the first half of the line end.
        const bool endHalf = !pending_.empty() && pending_.back() == '\r';
        // Take 8193 pending bytes ending in "\r": they count as 8192, which gives NeedMore,
        // because a following "\n" would end a line of allowed length.
        return pending_.size() - (endHalf ? 1 : 0) > kMaxReplyLine ? Next::TooLong : Next::NeedMore;
    }
    // Only a "\r" just before the "\n" is dropped; a "\r" elsewhere stays in the line.
    const std::size_t length = end > 0 && pending_[end - 1] == '\r' ? end - 1 : end;
    if (length > kMaxReplyLine)
        return Next::TooLong;
    line.assign(pending_, 0, length);
    // The line and its end are removed; the bytes left have not been searched, so searched_ starts
    // again at 0.
    pending_.erase(0, end + 1);
    searched_ = 0;
    return Next::Line;
}

std::size_t VReplyLines::TakeRest(std::string& into, std::size_t most)
{
    const std::size_t take = std::min(most, pending_.size());
    into.append(pending_, 0, take);
    pending_.erase(0, take);
    // Removing `take` bytes shifts the searched mark back by as much, so it still points at the
    // same byte.
    searched_ = searched_ > take ? searched_ - take : 0;
    return take;
}

bool HttpStatusCarriesAnswer(std::string_view statusLine)
{
    const std::size_t space = statusLine.find(' ');
    // Only the character after the first space is checked: "HTTP/1.1 204 No Content" carries an
    // answer, "HTTP/1.1 301 Moved" does not, and a double space does not.
    if (!statusLine.starts_with("HTTP/") || space == std::string_view::npos || space + 1 >= statusLine.size())
        return false;
    // Only a success carries the web service's answer: a redirection's
    // page or an interim status is no answer to the incident.
    return statusLine[space + 1] == '2';
}

VHttpAnswerHead::State VHttpAnswerHead::AddLine(std::string_view line)
{
    // The empty line ends the head and is not counted among the header lines.
    if (line.empty())
        return State::Done;
    // The count rises before the test, so the 201st header line is refused. Lines that are not
    // Content-Length count too.
    if (++headerLines_ > kMaxHeaderLines)
        return State::Refused;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsContentLength(line.substr(0, colon)))
        return State::More;
    const std::string_view value = line.substr(colon + 1);
    const std::size_t first = value.find_first_not_of(" \t");
    // A value that does not start with a digit leaves what was announced.
    if (first != std::string_view::npos && IsDigitChar(value[first]))
        announced_ = LeadingNumber(value.substr(first));
    return State::More;
}

std::optional<std::size_t> VHttpAnswerHead::AnnouncedLength() const
{
    // An announced "0" is treated the same as no header.
    if (announced_ == 0)
        return std::nullopt;
    return announced_;
}

std::size_t VHttpAnswerHead::BodyBytesWanted() const
{
    // An announced 500 gives 500; no length or 5000000 gives 1048577.
    return std::min(announced_ == 0 ? kMaxExportAnswer + 1 : announced_, kMaxExportAnswer + 1);
}

bool VHttpAnswerHead::BodyComplete(std::size_t received, bool connectionEnded) const
{
    // Once past the limit, the body is judged at once; ParseExportAnswer then rejects it as too
    // long.
    if (received > kMaxExportAnswer)
        return true;
    return announced_ == 0 ? connectionEnded : received == announced_;
}

VFtpReply::State VFtpReply::AddLine(std::string_view line)
{
    // After Done or Refused, further lines change nothing.
    if (done_)
        return State::Done;
    if (refused_)
        return State::Refused;
    if (code_.empty()) {
        if (line.size() < 3) {
            refused_ = true;
            return State::Refused;
        }
        // The code is the first three characters as they stand; only Digit checks its first one.
        code_ = line.substr(0, 3);
        // "227 Entering" is done at once; "220-Welcome" opens a multi-line reply.
        done_ = line.size() == 3 || line[3] != '-';
    } else if (++followingLines_ > kMaxFollowingLines) {
        refused_ = true;
        return State::Refused;
    } else {
        // "220 ok" or a bare "220" ends a "220-" reply; "220-more" and "2201" do not.
        done_ = line.starts_with(code_) && (line.size() == 3 || line[3] == ' ');
    }
    if (!done_)
        return State::More;
    lastLine_ = line;
    return State::Done;
}

char VFtpReply::Digit() const
{
    if (!done_)
        return 0;
    return code_[0] >= '1' && code_[0] <= '5' ? code_[0] : 0;
}

std::optional<unsigned short> PassivePort(std::string_view reply)
{
    const std::size_t open = reply.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    unsigned numbers[6] = {};
    std::size_t at = open + 1;
    for (int i = 0; i < 6; ++i) {
        if (at >= reply.size() || !IsDigitChar(reply[at]))
            return std::nullopt;
        unsigned value = 0;
        // Digits are read only while the value is at most 255, so "(1234," stops at 1234 instead
        // of overflowing and is refused below.
        for (; at < reply.size() && IsDigitChar(reply[at]) && value <= 255; ++at)
            value = value * 10 + DigitValue(reply[at]);
        if (value > 255 || at >= reply.size() || reply[at] != (i == 5 ? ')' : ','))
            return std::nullopt;
        numbers[i] = value;
        ++at;
    }
    // For "(192,168,1,2,19,137)" the port is 19 * 256 + 137 = 5001.
    const auto port = static_cast<unsigned short>(numbers[4] * 256 + numbers[5]);
    if (port == 0)
        return std::nullopt;
    return port;
}
