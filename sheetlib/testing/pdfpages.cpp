/*
 * Reads pages back through VPdfFile. ReadPdfPages gives each /Kids entry's size from its
 * /MediaBox. ReadPageTransform inflates a page's content stream and replays its q, Q and cm
 * operators on a stack of saved matrices up to the first Do. Numbers are gathered as operands, and
 * any other token clears them.
 */
#include "sheetlib/testing/pdfpages.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include <zlib.h>

#include "sheetlib/pdfpagetree.h"

namespace testing_support {

std::vector<VPdfPageInfo> ReadPdfPages(const std::wstring& path)
{
    VPdfFile pdf(path);
    std::vector<VPdfPageInfo> pages;
    for (const uint32_t object : pdf.GetPages()) {
        VPdfPageInfo page;
        page.object = object;
        const std::vector<double> box = VPdfFile::FindNumbers(pdf.ReadObject(object), "/MediaBox");
        if (box.size() == 4) {
            // Width and height are the differences of the corners; e.g. [0 0 595 842] gives 595 by
            // 842. A box that is not four numbers leaves both at 0.
            page.width = box[2] - box[0];
            page.height = box[3] - box[1];
        }
        pages.push_back(page);
    }
    return pages;
}

double VPdfMatrix::ScaleX() const
{
    // This is the length of the image of a unit x vector, (a, b); e.g. [2 0 0 3 0 0] gives 2 here
    // and 3 for ScaleY.
    return std::hypot(a, b);
}

double VPdfMatrix::ScaleY() const
{
    return std::hypot(c, d);
}

namespace {

// m applied after n: PDF's "cm" makes the new matrix m × n.
VPdfMatrix Multiply(const VPdfMatrix& m, const VPdfMatrix& n)
{
    // PDF maps row vectors, so the point goes through m first and then n; the translation of m is
    // itself carried through n.
    return {m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d,       m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

std::string Inflate(const std::string& deflated)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::runtime_error("inflateInit");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    std::string out;
    char buffer[4096];
    int status = Z_OK;
    // The loop runs while inflate makes progress. The end of the stream, an error, or a stall on
    // truncated input all end it, and only Z_STREAM_END is accepted afterwards.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("the page's content does not inflate");
    return out;
}

}  // namespace

VPdfMatrix ReadPageTransform(const std::wstring& path, size_t page)
{
    VPdfFile pdf(path);
    const std::vector<uint32_t> pages = pdf.GetPages();
    const uint32_t contents = VPdfFile::FindReference(pdf.ReadObject(pages.at(page)), "/Contents");
    if (contents == 0)
        throw std::runtime_error("a page without content");
    const std::string object = pdf.ReadObject(contents);
    size_t begin = object.find("stream");
    const size_t end = object.rfind("endstream");
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        throw std::runtime_error("a content without its stream");
    // Skips the 6 letters of "stream" and the CR or LF line end before the compressed data.
    begin += 6;
    while (begin < end && (object[begin] == '\r' || object[begin] == '\n'))
        ++begin;
    std::istringstream content(Inflate(object.substr(begin, end - begin)));
    std::vector<VPdfMatrix> saved;
    VPdfMatrix current;
    std::vector<double> operands;
    std::string token;
    while (content >> token) {
        if (token == "q") {
            saved.push_back(current);
        } else if (token == "Q") {
            // A Q with nothing saved leaves the current matrix unchanged.
            if (!saved.empty()) {
                current = saved.back();
                saved.pop_back();
            }
        } else if (token == "cm" && operands.size() >= 6) {
            // cm takes the last six numbers before it; extra leading operands are ignored.
            const double* m = operands.data() + operands.size() - 6;
            current = Multiply(VPdfMatrix{m[0], m[1], m[2], m[3], m[4], m[5]}, current);
        } else if (token == "Do") {
            return current;
        }
        char* rest = nullptr;
        const double number = std::strtod(token.c_str(), &rest);
        // A token counts as a number only if strtod consumes all of it; operator tokens, including
        // q, Q and cm themselves, clear the operands.
        if (rest != token.c_str() && *rest == 0)
            operands.push_back(number);
        else
            operands.clear();
    }
    throw std::runtime_error("a page that paints no object");
}

}  // namespace testing_support
