/*
 * Reads the first worksheet of an .xlsx archive into rows of cells, using libzip for archive
 * entries and libxml2 for parsing. The shared-string table is read first when present, because
 * string cells hold only an index into it. Cells are then placed by their reference, and the grid
 * grows as needed. Failures raise std::runtime_error or the exceptions of std::stoul and
 * std::stod.
 */
#include "calclib/oversteps/testing/xlsxreader.h"

#include <memory>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "baselib/encoding.h"

namespace testing_support {

namespace {

// zip_stat's size sizes the buffer, so an entry of unknown size counts as missing. An optional
// missing entry yields an empty string. The handle is closed on every exit, throws included.
std::string ReadEntry(zip_t* archive, const char* name, bool required)
{
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        if (required)
            throw std::runtime_error(std::string("no entry ") + name);
        return std::string();
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive, name, 0), zip_fclose);
    if (!file)
        throw std::runtime_error(std::string("cannot open entry ") + name);
    std::string bytes(stat.size, '\0');
    if (zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
        throw std::runtime_error(std::string("cannot read entry ") + name);
    return bytes;
}

using Document = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

Document Parse(const std::string& bytes)
{
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    Document doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", XML_PARSE_NONET),
                 xmlFreeDoc);
    if (!doc)
        throw std::runtime_error("not XML");
    return doc;
}

bool Is(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string Content(const xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return result;
}

std::string Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string result = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return result;
}

// Every element of the name under the node, in document order.
void Collect(xmlNode* node, const char* name, std::vector<xmlNode*>& found)
{
    // A matching element is not searched further, so a same-named element nested inside a match is
    // skipped.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (Is(child, name))
            found.push_back(child);
        else
            Collect(child, name, found);
    }
}

// "AB12" → column 27, row 11.
void ParseReference(const std::string& ref, size_t& row, size_t& col)
{
    size_t i = 0;
    col = 0;
    // Only upper-case letters count, in base 26 with A as 1. No letters or no digits is rejected,
    // and both results become zero-based.
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        col = col * 26 + static_cast<size_t>(ref[i] - 'A' + 1);
    if (i == 0 || i == ref.size())
        throw std::runtime_error("bad cell reference " + ref);
    row = std::stoul(ref.substr(i)) - 1;
    --col;
}

}  // namespace

XlsxSheet ReadXlsxSheet(const std::string& path)
{
    int error = 0;
    std::unique_ptr<zip_t, int (*)(zip_t*)> archive(zip_open(path.c_str(), ZIP_RDONLY, &error), zip_close);
    if (!archive)
        throw std::runtime_error("cannot open " + path);

    std::vector<std::wstring> shared;
    const std::string strings = ReadEntry(archive.get(), "xl/sharedStrings.xml", false);
    if (!strings.empty()) {
        const Document doc = Parse(strings);
        std::vector<xmlNode*> items;
        Collect(xmlDocGetRootElement(doc.get()), "si", items);
        for (xmlNode* item : items)
            shared.push_back(Utf8ToWString(Content(item)));
    }

    XlsxSheet sheet;
    const Document doc = Parse(ReadEntry(archive.get(), "xl/worksheets/sheet1.xml", true));
    std::vector<xmlNode*> cells;
    Collect(xmlDocGetRootElement(doc.get()), "c", cells);
    for (xmlNode* c : cells) {
        size_t row = 0, col = 0;
        ParseReference(Attribute(c, "r"), row, col);
        std::string value;
        // With several v children the last wins; with none the value stays empty.
        for (xmlNode* child = c->children; child; child = child->next)
            if (Is(child, "v"))
                value = Content(child);
        XlsxCell cell;
        // Any type other than "s", or none, is parsed as a number, so an empty or non-numeric
        // value makes std::stod throw.
        if (Attribute(c, "t") == "s") {
            const size_t index = std::stoul(value);
            if (index >= shared.size())
                throw std::runtime_error("bad shared string index " + value);
            cell.text = shared[index];
        } else {
            cell.number = true;
            cell.text = Utf8ToWString(value);
            cell.value = std::stod(value);
        }
        // Only the touched row widens, so rows differ in length and gaps hold default cells.
        if (sheet.size() <= row)
            sheet.resize(row + 1);
        if (sheet[row].size() <= col)
            sheet[row].resize(col + 1);
        sheet[row][col] = cell;
    }
    return sheet;
}

std::vector<std::wstring> RowTexts(const XlsxSheet& sheet, size_t row)
{
    // A row past the end gives an empty list; gap cells add their default text, keeping positions
    // equal to column indices.
    std::vector<std::wstring> texts;
    if (row < sheet.size())
        for (const XlsxCell& cell : sheet[row])
            texts.push_back(cell.text);
    return texts;
}

}  // namespace testing_support
