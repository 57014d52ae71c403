// Flattening of INI, JSON and XML documents into a data tree: every node with
// a value becomes one text value named by the node's path.
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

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

template <class Reader>
bool Import(VDataTree& tree, const std::wstring& text, const wchar_t* format, Reader read)
{
    std::istringstream in(StripUtf8Bom(WStringToUtf8(text)));
    tree.ClearChildren();
    tree.SetString(L"<formatImported>", format);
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
    return Import(*this, text, L"ini", [](std::istream& in, pt::ptree& root) { pt::read_ini(in, root); });
}

bool VDataTree::ImportJson(const std::wstring& text)
{
    return Import(*this, text, L"json", [](std::istream& in, pt::ptree& root) { pt::read_json(in, root); });
}

bool VDataTree::ImportXml(const std::wstring& text)
{
    return Import(*this, text, L"xml", [](std::istream& in, pt::ptree& root) { pt::read_xml(in, root); });
}
