/*
 * Parses a document and an XSLT stylesheet from UTF-8 strings, applies the stylesheet with libxslt
 * and returns the serialized result as a string. Each parsed tree, the compiled stylesheet and the
 * result are held by owning pointers. The stylesheet's document changes owner once
 * xsltParseStylesheetDoc accepts it. A failure to parse, compile or apply raises one error, and an
 * empty or unsaved result raises the other.
 */
#include "reportlib/xmltransform.h"

#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "reportlib/xmldocument.h"

namespace {

struct StylesheetFree {
    void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};

[[noreturn]] void ThrowNotMade(const char* file, int line)
{
    throw MakeRuntimeError(WStringToString(L"Не удалось сформировать html-документ."), file, line);
}

}  // namespace

std::string TransformXml(const std::string& xml, const std::string& stylesheet)
{
    VXmlDocPtr document = ParseXmlText(xml);
    VXmlDocPtr styleDocument = ParseXmlText(stylesheet);
    if (!document || !styleDocument)
        ThrowNotMade(__FILE__, __LINE__);
    // The stylesheet owns its document once it is made; a rejected one does
    // not.
    std::unique_ptr<xsltStylesheet, StylesheetFree> style(xsltParseStylesheetDoc(styleDocument.get()));
    if (!style)
        ThrowNotMade(__FILE__, __LINE__);
    // Released only after the null check. A rejected stylesheet leaves the document with its
    // holder, which then frees it. An accepted one is freed through the stylesheet, so keeping the
    // holder as well would free it twice.
    styleDocument.release();
    VXmlDocPtr result(xsltApplyStylesheet(style.get(), document.get(), nullptr));
    if (!result)
        ThrowNotMade(__FILE__, __LINE__);
    xmlChar* text = nullptr;
    int length = 0;
    const int saved = xsltSaveResultToString(&text, &length, result.get(), style.get());
    std::string output;
    // Output is kept only when saving returned 0 with a non-null, non-empty text. Any other
    // outcome leaves it empty and raises the second error below.
    if (saved == 0 && text && length > 0)
        output.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    xmlFree(text);
    if (output.empty())
        throw MakeRuntimeError(WStringToString(L"Не удалось сохранить html-документ."), __FILE__, __LINE__);
    return output;
}
