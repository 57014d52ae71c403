#include "reportlib/exportanswer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "baselib/encoding.h"

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// The element's own text and CDATA children; entity references are not
// followed, so an answer cannot make a small document expand into a huge text.
std::string OwnText(const xmlNode* element)
{
    std::string text;
    for (const xmlNode* n = element->children; n; n = n->next) {
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            text += reinterpret_cast<const char*>(n->content);
    }
    return text;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A whole decimal number, blanks around it allowed: its value is 0 or not.
// Anything else is no number.
enum class CodeValue { Zero, NonZero, NotANumber };

CodeValue ReadCode(const std::string& text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    if (b < e && (text[b] == '-' || text[b] == '+'))
        ++b;
    if (b == e)
        return CodeValue::NotANumber;
    bool zero = true;
    for (std::size_t i = b; i < e; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return CodeValue::NotANumber;
        zero = zero && text[i] == '0';
    }
    return zero ? CodeValue::Zero : CodeValue::NonZero;
}

}  // namespace

VExportAnswer ParseExportAnswer(std::string_view bytes)
{
    VExportAnswer answer;
    answer.code = L"1";
    answer.description = L"Не удалось получить корректный ответ web-службы";
    if (bytes.empty() || bytes.size() > kMaxExportAnswer)
        return answer;
    // The parser's globals are set up once, before a worker uses it.
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        return answer;
    // No XML_PARSE_NOENT and no DTD loading: external entities stay unread.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    if (!doc)
        return answer;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return answer;
    std::string code = "1";
    for (const xmlNode* n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(n->name, BAD_CAST "code") == 0) {
            code = OwnText(n);
            answer.code = Utf8ToWString(code);
        } else if (xmlStrcmp(n->name, BAD_CAST "description") == 0) {
            answer.description = Utf8ToWString(OwnText(n));
        }
    }
    answer.kind = ReadCode(code) == CodeValue::Zero ? VExportAnswerKind::Accepted : VExportAnswerKind::Refused;
    return answer;
}
