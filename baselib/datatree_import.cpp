// Flattening of INI, JSON and XML documents into a data tree: every node with
// a value becomes one text value named by the node's path.
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>

#include "baselib/datatree.h"
#include "baselib/encoding.h"

namespace pt = boost::property_tree;

namespace {

const char* const kAttributes = "<xmlattr>";

std::string TrimBlanks(const std::string& s)
{
    const char* blanks = " \t\n\v\f\r";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Every child with a value is stored as a text under its path: names joined
// by "/" (attributes by "."), a name repeated among its siblings followed by
// "#" and its running index, and the count of a repeated name under the
// parent's path, "/", the name and "<recCount>".
void ImportPropertyTree(VDataTree& tree, const std::string& prefix, bool attributes, const pt::ptree& node)
{
    std::map<std::string, int64_t> counts;
    for (const auto& child : node)
        ++counts[child.first];
    std::map<std::string, int64_t> running;

    for (const auto& [childName, child] : node) {
        const bool isAttributes = childName == kAttributes;
        const std::string name = isAttributes ? std::string() : childName;
        std::string path = prefix;
        if (attributes)
            path += '.';
        if (!name.empty()) {
            if (!prefix.empty() && !attributes)
                path += '/';
            path += name;
        }
        if (!attributes && counts[childName] > 1) {
            path += '#';
            path += std::to_string(running[childName]++);
        }
        const std::string value = TrimBlanks(child.data());
        if (!value.empty())
            tree.SetString(Utf8ToWString(path), Utf8ToWString(value));
        if (!child.empty())
            ImportPropertyTree(tree, path, isAttributes, child);
    }

    if (attributes)
        return;
    for (const auto& [name, count] : counts) {
        if (count < 2 || name == kAttributes)
            continue;
        std::string key = prefix.empty() ? std::string() : prefix + '/';
        key += name;
        key += "<recCount>";
        tree.SetInt64(Utf8ToWString(key), count);
    }
}

// The readers below and the flattening above recurse once per level of
// nesting; a document nested deeper than this (from a damaged file or from
// the network) is refused before any of them runs, so it cannot exhaust the
// stack.
constexpr size_t kMaxNesting = 256;

// Deepest nesting of JSON arrays and objects, brackets inside strings
// skipped. A closing bracket never takes the count below zero, so an
// unbalanced text is counted at least as deep as the parser would go.
size_t JsonNesting(const std::string& text)
{
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Deepest nesting of XML elements: comments, CDATA sections, processing
// instructions and declarations hold no elements; a closing tag ends one
// level, as it does in the reader, and "/>" opens none.
size_t XmlNesting(const std::string& text)
{
    size_t depth = 0, deepest = 0;
    size_t i = 0;
    const size_t n = text.size();
    auto skipPast = [&](const char* end) {
        const size_t at = text.find(end, i);
        i = at == std::string::npos ? n : at + std::char_traits<char>::length(end);
    };
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (text.compare(i, 2, "<?") == 0) {
            skipPast("?>");
        } else if (text.compare(i, 9, "<!DOCTYPE") == 0) {
            // The document type may hold an internal subset in brackets,
            // skipped to its matching bracket as the reader does.
            for (i += 9; i < n && text[i] != '>'; ++i) {
                if (text[i] != '[')
                    continue;
                for (int brackets = 1; brackets > 0 && ++i < n;) {
                    if (text[i] == '[')
                        ++brackets;
                    else if (text[i] == ']')
                        --brackets;
                }
            }
            ++i;
        } else if (text.compare(i, 2, "<!") == 0) {
            skipPast(">");
        } else if (text.compare(i, 2, "</") == 0) {
            if (depth > 0)
                --depth;
            skipPast(">");
        } else {
            char quote = 0;
            char last = 0;
            for (++i; i < n; ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                if (!std::isspace(static_cast<unsigned char>(c)))
                    last = c;
            }
            ++i;
            if (last != '/')
                deepest = std::max(deepest, ++depth);
        }
    }
    return deepest;
}

template <class Reader>
bool Import(VDataTree& tree, const std::wstring& text, const wchar_t* format, Reader read,
            size_t (*nesting)(const std::string&))
{
    // A lone byte-order mark is an empty document (an empty configuration is
    // saved that way).
    std::string bytes = WStringToUtf8(text);
    RemoveUtf8Bom(bytes);
    tree.ClearChildren();
    tree.SetString(L"<formatImported>", format);
    if (nesting && nesting(bytes) > kMaxNesting) {
        tree.SetString(L"<errorMessage>", L"Вложенность документа глубже " + std::to_wstring(kMaxNesting) +
                                              L" уровней");
        return false;
    }
    std::istringstream in(std::move(bytes));
    pt::ptree root;
    try {
        read(in, root);
    } catch (const pt::file_parser_error& e) {
        tree.SetString(L"<errorMessage>", CStringToWString(e.what()));
        return false;
    }
    ImportPropertyTree(tree, std::string(), false, root);
    return true;
}

}  // namespace

bool VDataTree::ImportIni(const std::wstring& text)
{
    return Import(*this, text, L"ini", [](std::istream& in, pt::ptree& root) { pt::read_ini(in, root); }, nullptr);
}

bool VDataTree::ImportJson(const std::wstring& text)
{
    return Import(*this, text, L"json", [](std::istream& in, pt::ptree& root) { pt::read_json(in, root); }, JsonNesting);
}

bool VDataTree::ImportXml(const std::wstring& text)
{
    return Import(*this, text, L"xml", [](std::istream& in, pt::ptree& root) { pt::read_xml(in, root); }, XmlNesting);
}
