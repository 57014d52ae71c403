/*
 * Writes measurement frames into a folder that may be named only later, as text lines in inm.csv
 * and as raw frames in inmdump.inm. AddLine formats each frame into the pending_ text buffer with
 * CRLF line ends, and FlushLines moves that buffer into the file. The file is opened on first
 * need, with the UTF-8 BOM and header written once. WriteRaw writes each frame straight to the raw
 * file. While no folder is set, lines accumulate up to lineMark_; further lines are counted as
 * dropped, reported once, and totalled again in the destructor.
 */
#include "calclib/acquisition/inmdump.h"

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "calclib/intake/inmcsv.h"
#include "calclib/intake/measurementframe.h"

VInmDump::VInmDump(int level, size_t lineMark, const threads::safe_value<std::wstring>& folder, std::wstring prefix)
    : level_(level), lineMark_(lineMark), folder_(folder), prefix_(std::move(prefix))
{
}

VInmDump::~VInmDump()
{
    if (droppedLines_ > 0)
        VLogStream(VLOG_ERROR) << prefix_ << L"в inm.csv не записано строк: " << droppedLines_;
}

bool VInmDump::OpenIfFolder(std::ofstream& stream, const wchar_t* name, bool& reported)
{
    if (stream.is_open())
        return true;
    // Read afresh on every attempt, so a folder set after construction is used at the next call.
    const std::wstring folder = folder_.get();
    if (folder.empty())
        return false;
    // back() is valid because the empty folder returned above; a slash is added only when the
    // folder lacks one.
    const std::wstring path = folder + (folder.back() == L'/' ? L"" : L"/") + name;
    // Clears the fail state left by an earlier failed open so that this retry can succeed.
    stream.clear();
    stream.open(WStringToString(path), std::ios::out | std::ios::binary | std::ios::trunc);
    if (stream.is_open())
        return true;
    // Opening is retried on every call, but the per-file flag limits the log to the first failure.
    if (!reported) {
        VLogStream(VLOG_ERROR) << prefix_ << L"не удалось открыть файл " << path;
        reported = true;
    }
    return false;
}

void VInmDump::AddLine(const VMeasurementFrame& frame)
{
    if (!WritesText())
        return;
    // With lineMark_ = 1000 and no file open, 1000 lines wait; the 1001st logs once and is
    // dropped, and later ones are only counted.
    if (!text_.is_open() && pendingLines_ >= lineMark_) {
        if (droppedLines_++ == 0)
            VLogStream(VLOG_ERROR) << prefix_ << L"папка для inm.csv не задана, строк ждёт " << pendingLines_
                                   << L"; следующие строки не записываются";
        return;
    }
    AppendTextMode(FormatInmCsvLine(frame, 0));
    ++pendingLines_;
}

void VInmDump::AppendTextMode(const std::wstring& line)
{
    // The line is Latin digits and letters but for what the locale writes
    // (a separator beyond ASCII): such a line goes the long way. Otherwise
    // each piece up to a line feed is copied narrowed, in loops the compiler
    // turns into vector code.
    wchar_t beyond = 0;
    for (const wchar_t c : line)
        beyond |= c & ~wchar_t{0x7F};
    if (beyond != 0) {
        pending_ += ToTextMode(WStringToUtf8(line));
        return;
    }
    size_t from = 0;
    while (from < line.size()) {
        const size_t feed = line.find(L'\n', from);
        const size_t to = feed == std::wstring::npos ? line.size() : feed;
        const size_t at = pending_.size();
        pending_.resize(at + (to - from));
        char* out = pending_.data() + at;
        for (size_t i = from; i < to; ++i)
            out[i - from] = static_cast<char>(line[i]);
        if (feed == std::wstring::npos)
            break;
        pending_ += "\r\n";
        from = feed + 1;
    }
}

void VInmDump::FlushLines(int version)
{
    if (!WritesText() || pending_.empty())
        return;
    if (!text_.is_open()) {
        if (!OpenIfFolder(text_, L"inm.csv", textReported_))
            return;
        // The header is written only when the file is opened, so each opened file gets a single
        // BOM and header.
        const std::string header = "\xEF\xBB\xBF" + ToTextMode(WStringToUtf8(FormatInmCsvHeader(version)));
        text_.write(header.data(), static_cast<std::streamsize>(header.size()));
    }
    text_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    text_.flush();
    pending_.clear();
    // Resetting the count means the lineMark_ limit applies only to lines not yet flushed.
    pendingLines_ = 0;
}

void VInmDump::WriteRaw(const VMeasurementFrame& frame)
{
    if (!WritesRaw() || !OpenIfFolder(raw_, L"inmdump.inm", rawReported_))
        return;
    raw_.write(reinterpret_cast<const char*>(frame.Data()), static_cast<std::streamsize>(VMeasurementFrame::kSize));
}
