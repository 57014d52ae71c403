/*
 * Reads a PDF through its plain cross-reference table without loading the whole file. The
 * constructor finds the last "startxref" in the final 1024 bytes, reads the table found there, and
 * takes the catalogue number from the trailer's /Root. Each object is then read as text from its
 * recorded offset up to "endobj". The catalogue's /Pages reference leads to the page tree, whose
 * /Kids list names the pages. ReversePdfPageOrder uses this reader to locate the /Kids brackets,
 * then overwrites only the bytes between them, so no offset in the table moves.
 */
#include "sheetlib/pdfpagetree.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "baselib/encoding.h"

namespace {

// The text from the offset up to and including the first `until`, read in
// pieces; what there is when the file ends first.
std::string ReadUntil(std::ifstream& file, uint64_t offset, const std::string& until)
{
    // clear() resets the eof and fail bits left by an earlier read that reached the file end;
    // without it the seek and every later read would fail.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    std::string text;
    char buffer[4096];
    while (file) {
        file.read(buffer, sizeof buffer);
        const std::streamsize got = file.gcount();
        if (got <= 0)
            break;
        // The search starts until.size() bytes before the old end so that a marker split across
        // two reads is still found; e.g. with "endobj" and 4096 bytes already held, it starts at
        // 4090.
        const size_t from = text.size() >= until.size() ? text.size() - until.size() : 0;
        text.append(buffer, static_cast<size_t>(got));
        if (const size_t at = text.find(until, from); at != std::string::npos) {
            // Cuts the text just after the first marker, dropping whatever else the last block
            // brought in.
            text.resize(at + until.size());
            return text;
        }
    }
    return text;
}

// The position after the key as a whole name (not "/Pages" in "/PagesX").
size_t FindKey(const std::string& object, const std::string& key)
{
    for (size_t at = object.find(key); at != std::string::npos; at = object.find(key, at + 1)) {
        const size_t end = at + key.size();
        // A match counts only when the text ends there or a non-alphanumeric character follows;
        // "/PagesX" is skipped and the search resumes one character later.
        if (end >= object.size() || !std::isalnum(static_cast<unsigned char>(object[end])))
            return end;
    }
    return std::string::npos;
}

// The kids' list of the page tree: its brackets' positions in the object and
// the object numbers in it.
struct Kids {
    size_t open = 0;
    size_t close = 0;
    std::vector<uint32_t> pages;
};

bool ReadKids(const std::string& object, Kids& kids)
{
    const size_t key = FindKey(object, "/Kids");
    if (key == std::string::npos)
        return false;
    kids.open = object.find('[', key);
    // An npos from either search ends up in close, so the single check below covers both a missing
    // '[' and a missing ']'.
    kids.close = kids.open == std::string::npos ? std::string::npos : object.find(']', kids.open);
    if (kids.close == std::string::npos)
        return false;
    std::istringstream in(object.substr(kids.open + 1, kids.close - kids.open - 1));
    uint32_t number = 0, generation = 0;
    std::string r;
    // The list is read as triples "number generation R"; a third token other than "R" rejects the
    // whole list.
    while (in >> number >> generation >> r) {
        if (r != "R")
            return false;
        kids.pages.push_back(number);
    }
    // A token that is not a number stops extraction before the end of the stream, so the list is
    // refused rather than cut short.
    return in.eof();
}

}  // namespace

VPdfFile::VPdfFile(const std::wstring& path) : path_(path), file_(WStringToUtf8(path), std::ios::binary)
{
    if (!file_)
        Fail("не открывается");
    file_.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(file_.tellg());
    // Only the last 1024 bytes are searched; a smaller file is read whole.
    const uint64_t tail = std::min<uint64_t>(size, 1024);
    file_.seekg(static_cast<std::streamoff>(size - tail));
    std::string end(tail, '\0');
    file_.read(end.data(), static_cast<std::streamsize>(tail));
    const size_t startxref = end.rfind("startxref");
    if (startxref == std::string::npos)
        Fail("нет startxref");
    // The 9 skips the word "startxref"; strtoull skips the whitespace after it and reads the
    // offset digits.
    const uint64_t xref = std::strtoull(end.c_str() + startxref + 9, nullptr, 10);
    if (xref >= size)
        Fail("startxref за концом файла");

    const std::string table = ReadUntil(file_, xref, "trailer");
    std::istringstream in(table);
    std::string word;
    uint64_t first = 0, count = 0;
    // One subsection starting at object 0 is required. Each table entry takes 20 bytes, so a count
    // larger than size / 20 could not fit in the file and is refused before the resize.
    if (!(in >> word) || word != "xref" || !(in >> first >> count) || first != 0 || count > size / 20)
        Fail("нет таблицы xref");
    offsets_.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t offset = 0, generation = 0;
        std::string kind;
        if (!(in >> offset >> generation >> kind) || (kind != "n" && kind != "f"))
            Fail("испорчена таблица xref");
        // Free entries are stored as 0, and GetObjectOffset treats 0 as "no object"; no object can
        // start at offset 0, where the header is.
        offsets_[i] = kind == "n" ? offset : 0;
    }
    // The trailer dictionary is read from just after the word "trailer" up to the first ">>".
    const std::string trailer = ReadUntil(file_, xref + table.size(), ">>");
    root_ = FindReference(trailer, "/Root");
    // A /Root of 0 means FindReference found no reference.
    if (root_ == 0 || root_ >= offsets_.size())
        Fail("нет /Root");
}

void VPdfFile::Fail(const std::string& reason) const
{
    throw std::runtime_error("Неверный файл PDF: " + WStringToUtf8(path_) + ": " + reason);
}

uint64_t VPdfFile::GetObjectOffset(uint32_t number) const
{
    if (number >= offsets_.size() || offsets_[number] == 0)
        Fail("нет объекта " + std::to_string(number));
    return offsets_[number];
}

std::string VPdfFile::ReadObject(uint32_t number)
{
    std::string object = ReadUntil(file_, GetObjectOffset(number), "endobj");
    // The object must begin with "n 0 obj" and end with "endobj". ReadUntil returns a shorter text
    // without the marker when the file ends first, and the size check keeps compare in range.
    if (object.rfind(std::to_string(number) + " 0 obj", 0) != 0 || object.size() < 6 ||
        object.compare(object.size() - 6, 6, "endobj") != 0)
        Fail("испорчен объект " + std::to_string(number));
    return object;
}

uint32_t VPdfFile::GetPagesObject()
{
    const uint32_t pages = FindReference(ReadObject(root_), "/Pages");
    if (pages == 0)
        Fail("нет /Pages");
    return pages;
}

std::vector<uint32_t> VPdfFile::GetPages()
{
    Kids kids;
    if (!ReadKids(ReadObject(GetPagesObject()), kids))
        Fail("нет /Kids");
    return kids.pages;
}

uint32_t VPdfFile::FindReference(const std::string& object, const std::string& key)
{
    const size_t at = FindKey(object, key);
    if (at == std::string::npos)
        return 0;
    // At most 40 characters after the key are parsed, enough for "number generation R".
    std::istringstream in(object.substr(at, 40));
    uint32_t number = 0, generation = 0;
    std::string r;
    // The third token only has to begin with R, so "/Root 1 0 R>>" still gives 1.
    return in >> number >> generation >> r && r.rfind("R", 0) == 0 ? number : 0;
}

std::vector<double> VPdfFile::FindNumbers(const std::string& object, const std::string& key)
{
    const size_t at = FindKey(object, key);
    std::vector<double> numbers;
    if (at == std::string::npos)
        return numbers;
    const size_t open = object.find('[', at);
    const size_t close = open == std::string::npos ? open : object.find(']', open);
    if (close == std::string::npos)
        return numbers;
    std::istringstream in(object.substr(open + 1, close - open - 1));
    double value = 0;
    // Reading stops at the first token that is not a number.
    while (in >> value)
        numbers.push_back(value);
    return numbers;
}

void ReversePdfPageOrder(const std::wstring& path)
{
    uint64_t offset = 0;
    std::string object;
    Kids kids;
    {
        // The reader lives in this block so its input stream is closed before the same file is
        // opened for writing.
        VPdfFile pdf(path);
        const uint32_t pages = pdf.GetPagesObject();
        offset = pdf.GetObjectOffset(pages);
        object = pdf.ReadObject(pages);
        if (!ReadKids(object, kids))
            throw std::runtime_error("Неверный файл PDF: " + WStringToUtf8(path) + ": нет /Kids");
    }
    // The same references in the reverse order, each "n 0 R", one blank
    // between them: as long as the list was when cairo wrote it so.
    std::string reversed;
    // E.g. kids 4, 6 and 8 give "8 0 R 6 0 R 4 0 R".
    for (auto it = kids.pages.rbegin(); it != kids.pages.rend(); ++it)
        reversed += (reversed.empty() ? "" : " ") + std::to_string(*it) + " 0 R";
    const std::string inside = object.substr(kids.open + 1, kids.close - kids.open - 1);
    // Only spaces are trimmed. For "[ 4 0 R 6 0 R ]", lead is 1 and trail is 11, so the span is 11
    // characters, the length of "6 0 R 4 0 R".
    const size_t lead = inside.find_first_not_of(' ');
    const size_t trail = inside.find_last_not_of(' ');
    // An empty or blank list has nothing to reverse, and the file is left as it is.
    if (lead == std::string::npos)
        return;
    // Any other spacing, a line break or a wider generation number makes the lengths differ, and
    // the file is not written.
    if (trail - lead + 1 != reversed.size())
        throw std::runtime_error("Неверный файл PDF: " + WStringToUtf8(path) + ": список /Kids не в одну строку");
    std::fstream file(WStringToUtf8(path), std::ios::binary | std::ios::in | std::ios::out);
    // The absolute position is the object's offset plus the opening bracket's place in the object,
    // plus one, plus the leading spaces.
    file.seekp(static_cast<std::streamoff>(offset + kids.open + 1 + lead));
    file.write(reversed.data(), static_cast<std::streamsize>(reversed.size()));
    file.flush();
    if (!file)
        throw std::runtime_error("Не удалось записать файл " + WStringToUtf8(path));
}
