#include "reportlib/placeholders.h"

#include <cstring>
#include <cwctype>

#include "baselib/encoding.h"

namespace {

// The UTF-8 content with the placeholder replaced; false when it holds none.
// Most texts of a template hold no "%" at all and are skipped unconverted.
bool ReplaceInContent(const xmlChar* content, const std::wstring& upperPattern, const std::wstring& value,
                      std::string& replaced)
{
    if (!content || !std::strchr(reinterpret_cast<const char*>(content), '%'))
        return false;
    std::wstring text = Utf8ToWString(reinterpret_cast<const char*>(content));
    if (!ReplacePlaceholder(text, upperPattern, value))
        return false;
    replaced = WStringToUtf8(text);
    return true;
}

void SubstituteInNode(xmlNode* node, const std::wstring& upperPattern, const std::wstring& value)
{
    std::string replaced;
    switch (node->type) {
    case XML_ELEMENT_NODE:
        for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            xmlChar* content = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
            const bool changed = ReplaceInContent(content, upperPattern, value, replaced);
            xmlFree(content);
            if (changed)
                xmlSetNsProp(node, attribute->ns, attribute->name, BAD_CAST replaced.c_str());
        }
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
        if (ReplaceInContent(node->content, upperPattern, value, replaced))
            xmlNodeSetContentLen(node, BAD_CAST replaced.data(), static_cast<int>(replaced.size()));
        break;
    default:
        break;
    }
}

}  // namespace

std::wstring ToUpperText(const std::wstring& text)
{
    std::wstring upper(text);
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return upper;
}

bool ReplacePlaceholder(std::wstring& text, const std::wstring& upperPattern, const std::wstring& value)
{
    if (upperPattern.empty() || text.size() < upperPattern.size())
        return false;
    const std::wstring upper = ToUpperText(text);
    std::size_t found = upper.find(upperPattern);
    if (found == std::wstring::npos)
        return false;
    std::wstring result;
    result.reserve(text.size() + value.size());
    std::size_t from = 0;
    while (found != std::wstring::npos) {
        result.append(text, from, found - from);
        result += value;
        from = found + upperPattern.size();
        found = upper.find(upperPattern, from);
    }
    result.append(text, from, std::wstring::npos);
    text.swap(result);
    return true;
}

void SubstituteValue(xmlNode* subtree, const std::wstring& name, const std::wstring& text)
{
    if (!subtree)
        return;
    const std::wstring pattern = ToUpperText(L"%" + name + L"%");
    for (xmlNode* node = subtree; node; node = NextInSubtree(node, subtree))
        SubstituteInNode(node, pattern, text);
}
