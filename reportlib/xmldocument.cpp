/*
 * Sets up libxml2 and libxslt once per process and supplies the parsing, serialising and node
 * helpers the report builder uses. The entity loader installed at setup consults a thread-local
 * counter. ParseXmlText raises that counter through a RefuseExternal guard, so every external load
 * fails during its parse, while other loads, such as stylesheet includes, still go to the
 * no-network loader. libxslt errors are formatted and written to the program log.
 */
#include "reportlib/xmldocument.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>
#include <libxslt/security.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"

// libxslt's generic error function: one message, formatted printf-style,
// becomes one record of the program log at level error.
extern "C" void XsltErrorHandler(void* context, const char* format, ...);

namespace {

// Set while one of our own parses runs on this thread: external entities and
// DTDs are then refused, whatever the document names.
thread_local int refusingExternal = 0;

// During a guarded parse, a null result makes libxml2 fail the load of any external entity or DTD.
// Outside such a parse, libxml2's no-network loader refuses network URLs.
xmlParserInputPtr GuardedEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context)
{
    if (refusingExternal > 0)
        return nullptr;
    // What stylesheets read when they are applied goes through here as well:
    // files only, never the network.
    return xmlNoNetExternalEntityLoader(url, id, context);
}

// A counter rather than a flag, so nested guards on one thread keep refusing until the outermost
// guard ends.
struct RefuseExternal {
    RefuseExternal() { ++refusingExternal; }
    ~RefuseExternal() { --refusingExternal; }
    RefuseExternal(const RefuseExternal&) = delete;
    RefuseExternal& operator=(const RefuseExternal&) = delete;
};

struct ParserContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The output callback for xmlSaveToIO, where context is the std::string that SerializeXml passes
// in. Returning length tells libxml2 that every byte was taken.
int WriteToString(void* context, const char* buffer, int length)
{
    static_cast<std::string*>(context)->append(buffer, static_cast<size_t>(length));
    return length;
}

}  // namespace

// The message is formatted in two passes. A copy of the va_list is measured with a null buffer,
// because vsnprintf consumes the list it reads. The text is then written into length + 1 bytes to
// leave room for the terminator. A negative length gives an empty text, which is not logged.
// Trailing line ends are cut, so "bad xpath\n" is logged as "bad xpath".
extern "C" void XsltErrorHandler(void* /*context*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!text.empty())
        VLog::Instance().Write(VLogRecord(Utf8ToWString(text), VLOG_ERROR));
}

void InitXmlLibraries()
{
    static std::once_flag once;
    // call_once makes concurrent first callers wait until setup is complete. The security
    // preferences object stays installed as libxslt's default.
    std::call_once(once, [] {
        xmlInitParser();
        xsltInit();
        xmlSetExternalEntityLoader(GuardedEntityLoader);
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(prefs);
        xsltSetGenericErrorFunc(nullptr, XsltErrorHandler);
    });
}

VXmlDocPtr ParseXmlText(std::string_view text)
{
    InitXmlLibraries();
    // xmlCtxtReadMemory takes an int length, so larger texts are rejected with null rather than
    // truncated.
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context)
        return nullptr;
    // The guard lives until the function returns, so it covers the whole read.
    const RefuseExternal refuse;
    // NOENT substitutes entities into the text and NONET forbids network access. NOERROR and
    // NOWARNING stop libxml2 from printing its own diagnostics.
    const int options = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    VXmlDocPtr doc(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                     options));
    // A tree returned despite a well-formedness error is dropped, so callers get either null or a
    // well-formed document.
    if (doc && !context->wellFormed)
        doc.reset();
    return doc;
}

std::string SerializeXml(xmlDoc* doc)
{
    std::string text;
    if (!doc)
        return text;
    // The document is saved as UTF-8 with option flags 0. xmlSaveClose flushes libxml2's buffer
    // into text, so it must run before the return.
    xmlSaveCtxtPtr save = xmlSaveToIO(WriteToString, nullptr, &text, "UTF-8", 0);
    if (!save)
        return text;
    xmlSaveDoc(save, doc);
    xmlSaveClose(save);
    return text;
}

bool GetAttribute(const xmlNode* element, const char* name, std::wstring& value)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return false;
    // xmlHasProp can also return an attribute declaration with a DTD default. The type check
    // counts only attributes actually present on the element.
    xmlAttr* attribute = xmlHasProp(const_cast<xmlNode*>(element), BAD_CAST name);
    if (!attribute || attribute->type != XML_ATTRIBUTE_NODE)
        return false;
    // xmlNodeGetContent allocates the text, which is why it is released with xmlFree. A null
    // content still reports true, with an empty value.
    xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
    value = text ? Utf8ToWString(reinterpret_cast<const char*>(text)) : std::wstring();
    xmlFree(text);
    return true;
}

std::wstring GetAttribute(const xmlNode* element, const char* name)
{
    std::wstring value;
    GetAttribute(element, name, value);
    return value;
}

bool HasAttribute(const xmlNode* element, const char* name)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return false;
    const xmlAttr* attribute = xmlHasProp(const_cast<xmlNode*>(element), BAD_CAST name);
    return attribute && attribute->type == XML_ATTRIBUTE_NODE;
}

bool IsElementNamed(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool IsElementNamedNoCase(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

// Only elements and the document are entered. For a subtree A with children B (which has child C)
// and D, the walk from A goes B, C, D, then null. From C, which has no child and no sibling, it
// climbs to B and returns B's sibling D. From D it climbs to A, which is the subtree, and stops.
xmlNode* NextInSubtree(xmlNode* node, const xmlNode* subtree)
{
    const bool enter = node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE;
    if (enter && node->children)
        return node->children;
    while (node != subtree && !node->next)
        node = node->parent;
    return node == subtree ? nullptr : node->next;
}

xmlNode* FindElement(xmlNode* element, const char* name)
{
    // The walk begins with element itself, and a null element gives null.
    for (xmlNode* node = element; node; node = NextInSubtree(node, element)) {
        if (IsElementNamed(node, name))
            return node;
    }
    return nullptr;
}

void DeleteNode(xmlNode* node)
{
    if (!node)
        return;
    // Unlinking first removes the node from its parent's and siblings' links, so freeing it leaves
    // no pointer into freed memory in the tree.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

bool IsXmlWhitespace(const xmlChar* text)
{
    if (!text)
        return true;
    // Only space, tab, CR and LF count as whitespace. For example, the UTF-8 bytes of a
    // non-breaking space make this return false.
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}
