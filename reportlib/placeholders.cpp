/*
 * Carries placeholder values into a libxml2 subtree: SubstituteValues walks each node with
 * NextInSubtree, SubstituteInNode reads an element's attribute values or a text, CDATA or
 * processing-instruction content, ReplaceInContent converts that UTF-8 to wide text only when it
 * holds a "%", and ReplacePlaceholder replaces without regard to case on the wide text. Values are
 * applied in the order given, each to the result of the ones before.
 */
#include "reportlib/placeholders.h"

#include <cstring>
#include <cwctype>

#include "baselib/encoding.h"

namespace {

// The UTF-8 content with the placeholders replaced, one value after the
// other; false when it holds none of them. Most texts of a template hold no
// "%" at all and are skipped unconverted.
bool ReplaceInContent(const xmlChar* content, const std::vector<VPlaceholderValue>& values, std::string& replaced)
{
    if (!content || !std::strchr(reinterpret_cast<const char*>(content), '%'))
        return false;
    std::wstring text = Utf8ToWString(reinterpret_cast<const char*>(content));
    bool changed = false;
    for (const VPlaceholderValue& value : values)
        changed = ReplacePlaceholder(text, value.upperPattern, value.value) || changed;
    if (changed)
        replaced = WStringToUtf8(text);
    return changed;
}

void SubstituteInNode(xmlNode* node, const std::vector<VPlaceholderValue>& values)
{
    std::string replaced;
    switch (node->type) {
    case XML_ELEMENT_NODE:
        for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            // xmlNodeGetContent gives a new copy of the value, which is freed before the attribute
            // is rewritten.
            xmlChar* content = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
            const bool changed = ReplaceInContent(content, values, replaced);
            xmlFree(content);
            if (changed)
                xmlSetNsProp(node, attribute->ns, attribute->name, BAD_CAST replaced.c_str());
        }
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
        if (ReplaceInContent(node->content, values, replaced))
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
    // An empty pattern is refused, and a text shorter than the pattern cannot hold it.
    if (upperPattern.empty() || text.size() < upperPattern.size())
        return false;
    // Positions are found in an upper-case copy and copied from the original, which works because
    // towupper maps one wchar_t to one: "a%Date%b" with "%DATE%" and value "1" gives "a1b".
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
        // The search resumes after the match in the copy, so the inserted value is never searched.
        found = upper.find(upperPattern, from);
    }
    result.append(text, from, std::wstring::npos);
    text.swap(result);
    return true;
}

std::wstring MakeUpperPattern(const std::wstring& name) { return ToUpperText(L"%" + name + L"%"); }

void SubstituteValues(xmlNode* subtree, const std::vector<VPlaceholderValue>& values)
{
    if (!subtree || values.empty())
        return;
    for (xmlNode* node = subtree; node; node = NextInSubtree(node, subtree))
        SubstituteInNode(node, values);
}

void SubstituteValue(xmlNode* subtree, const std::wstring& name, const std::wstring& text)
{
    SubstituteValues(subtree, {VPlaceholderValue{MakeUpperPattern(name), text}});
}
