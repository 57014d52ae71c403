/*
 * Loads report templates and answers for their settings and parameters. LoadTemplate parses the
 * file, reads the report element's attributes with defaults, and keeps the parsed document in
 * template_. parameters_ holds raw pointers into template_, so the parameter accessors need a
 * loaded template and stay valid only while that document lives. SetParameterValue edits those
 * elements in place. SetParameter collects named values separately for a build. The formatting
 * locale combines the user's time facet with the classic numeric facet.
 */
#include "reportlib/xmlreportbuilder.h"

#include <boost/lexical_cast.hpp>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "dblib/dbfunc.h"
#include "dblib/ibdatabase.h"
#include "reportlib/keyvaluelist.h"
#include "reportlib/xmldocument.h"

// The runs of blanks are part of the texts.
const std::wstring_view DEFAULT_CSS =
    L"table { border-collapse: collapse; } tr    { font-size:10pt; } @media screen { tr.a   { background-color: "
    L"#deb887; color: black; } tr.b   { background-color: #FFCC99; color: black; } tr.c   { background-color: "
    L"#FFE4E1; color: black; } tr.d   { background-color: #FFDAB9; color: black; } td.b   { background-color: "
    L"#FFCC99; color: black; } td.c   { background-color: #FFE4E1; color: black; } a:link    { color: "
    L"blue; } a:visited { color: blue; } a:hover   { color: red; } }  @media print {}";
const std::wstring_view PRINT_LANDSCAPE_CSS =
    L"table  { border-collapse: collapse; } tr     { font-size:10pt; } @media screen { tr.a   { "
    L"background-color: #deb887; color: black; } tr.b   { background-color: #FFCC99; color: black; "
    L"} tr.c   { background-color: #FFE4E1; color: black; } tr.d   { background-color: #FFDAB9; "
    L"color: black; } td.b   { background-color: #FFCC99; color: black; } td.c   { background-color: "
    L"#FFE4E1; color: black; } a:link    { color: blue; } a:visited { color: blue; } a:hover   { "
    L"color: red; } } @media print { @page  { size: A4 landscape; } img { padding: 0; display: block; "
    L"margin: 0 auto; max-height: 80%; max-width: 80%; page-break-before: always; } }";

namespace {

// The wide message is narrowed before it goes into the runtime error, together with the caller's
// file and line.
[[noreturn]] void ThrowRuntime(const std::wstring& message, const char* file, int line)
{
    throw MakeRuntimeError(WStringToString(message), file, line);
}

// Every element named exactly "parameter", the root included, depth-first in
// document order.
void CollectParameters(xmlNode* root, std::vector<xmlNode*>& parameters)
{
    // A null root adds nothing.
    for (xmlNode* node = root; node; node = NextInSubtree(node, root)) {
        if (IsElementNamed(node, "parameter"))
            parameters.push_back(node);
    }
}

}  // namespace

std::wstring GetPictureExtension(const std::wstring& mimeType)
{
    if (mimeType == L"image/png")
        return L"png";
    if (mimeType == L"image/jpeg")
        return L"jpeg";
    if (mimeType == L"image/svg+xml")
        return L"svg";
    return std::wstring();
}

std::locale GetUserLocale()
{
    // std::locale("") throws runtime_error when the environment names a locale that is not
    // installed.
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

// Defined here so the header needs only the forward declaration of _xmlDoc.
void VXMLReportBuilder::DocFree::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

// formatLocale_ begins as the whole user locale. It then takes the time facet from the user and
// the numeric facet from the classic locale, so 1234.5 is formatted as "1234.5" whatever the
// user's decimal mark.
VXMLReportBuilder::VXMLReportBuilder(bool protect, const std::locale& userLocale)
    : formatLocale_(userLocale), userLocale_(userLocale), protect_(protect)
{
    InitXmlLibraries();
    SetDateTimeLocale(userLocale_);
    SetNumberLocale(std::locale::classic());
}

VXMLReportBuilder::~VXMLReportBuilder() = default;

void VXMLReportBuilder::SetNumberLocale(const std::locale& locale)
{
    // The three-argument locale constructor replaces only the named category and keeps the rest of
    // formatLocale_.
    formatLocale_ = std::locale(formatLocale_, locale, std::locale::numeric);
}

void VXMLReportBuilder::SetDateTimeLocale(const std::locale& locale)
{
    formatLocale_ = std::locale(formatLocale_, locale, std::locale::time);
}

void VXMLReportBuilder::LoadTemplate(const std::wstring& path)
{
    // parameters_ points into template_, so it is cleared before any step that could replace or
    // throw.
    templatePath_ = path;
    parameters_.clear();
    namedValues_.clear();

    std::string bytes;
    VXmlDocPtr doc;
    // An unreadable file and a text that is not well-formed both end in the same load error.
    if (ReadFileBytes(path, bytes))
        doc = ParseXmlText(bytes);
    if (!doc)
        ThrowRuntime(L"Ошибка загрузки XML: " + path, __FILE__, __LINE__);
    // FindElement checks the root first and then its descendants, so the report element may be the
    // root or nested anywhere inside it.
    xmlNode* report = FindElement(xmlDocGetRootElement(doc.get()), "report");
    if (!report)
        ThrowRuntime(L"Файл не является шаблоном ведомости: " + path, __FILE__, __LINE__);

    // These four fields get defaults again on each load: the name falls back to the path, and the
    // short name to the name.
    name_ = path;
    order_ = 0;
    group_ = L"Остальные";
    filter_ = L"main;station;repair;database";
    GetAttribute(report, "name", name_);
    if (!GetAttribute(report, "short_name", shortName_))
        shortName_ = name_;
    std::wstring order;
    // A value that is not an integer, such as "1a", makes boost::lexical_cast throw
    // boost::bad_lexical_cast rather than a runtime error.
    if (GetAttribute(report, "order", order))
        order_ = boost::lexical_cast<int32_t>(order);
    GetAttribute(report, "group", group_);
    GetAttribute(report, "filter", filter_);
    GetAttribute(report, "out_file", outFile_);
    GetAttribute(report, "out_folder", outFolder_);
    GetAttribute(report, "open_command", openCommand_);
    GetAttribute(report, "version", version_);

    // The document passes to template_ only after every check has passed. An earlier throw frees
    // it through doc.
    template_.reset(doc.release());
    CollectParameters(xmlDocGetRootElement(template_.get()), parameters_);
    // The search runs over the raw file bytes, so "%#" anywhere in the file counts.
    if (bytes.find("%#") != std::string::npos)
        systemFormat_ = true;
}

const std::wstring& VXMLReportBuilder::GetOutFolder() const
{
    return outFolder_.empty() ? defaultOutFolder_ : outFolder_;
}

const std::wstring& VXMLReportBuilder::GetOpenCommand() const
{
    return openCommand_.empty() ? defaultOpenCommand_ : openCommand_;
}

xmlNode* VXMLReportBuilder::GetParameterElement(size_t index, const char* file, int line) const
{
    // The out-of-bounds error carries the public caller's file and line, not this function's.
    if (index >= parameters_.size())
        throw MakeOutOfBoundsError(file, line);
    return parameters_[index];
}

std::wstring VXMLReportBuilder::GetParameterName(size_t index) const
{
    std::wstring name;
    if (!GetAttribute(GetParameterElement(index, __FILE__, __LINE__), "name", name))
        ThrowRuntime(L"Неправильно составлен шаблон. Не указано имя параметра", __FILE__, __LINE__);
    return name;
}

std::wstring VXMLReportBuilder::GetParameterValue(size_t index) const
{
    std::wstring value;
    if (!GetAttribute(GetParameterElement(index, __FILE__, __LINE__), "value", value))
        ThrowRuntime(L"Неправильно составлен шаблон. Не указано значение параметра", __FILE__, __LINE__);
    return value;
}

std::wstring VXMLReportBuilder::GetParameterDescription(size_t index) const
{
    std::wstring description;
    // A parameter without a description is shown by its name. With neither attribute, the name
    // lookup throws.
    if (GetAttribute(GetParameterElement(index, __FILE__, __LINE__), "description", description))
        return description;
    return GetParameterName(index);
}

std::vector<std::wstring> VXMLReportBuilder::GetParameterChoices(size_t index,
                                                                 std::shared_ptr<VIBDatabase> database) const
{
    const xmlNode* parameter = GetParameterElement(index, __FILE__, __LINE__);
    std::vector<std::wstring> choices;
    std::wstring text;
    // avail_query takes precedence over avail_list when both are present. The query runs and
    // commits in its own transaction.
    if (GetAttribute(parameter, "avail_query", text)) {
        if (!database)
            throw MakeNullPointerError(__FILE__, __LINE__);
        VIBTransactionGuard transaction(*database);
        QueryValues(database, transaction.Get(), text, choices);
        transaction.Commit();
    } else if (GetAttribute(parameter, "avail_list", text)) {
        // Every list item is trimmed before it is offered.
        for (const std::wstring& piece : SplitList(text))
            choices.push_back(TrimWString(piece));
    }
    return choices;
}

void VXMLReportBuilder::SetParameterValue(size_t index, const std::wstring& value)
{
    xmlNode* parameter = GetParameterElement(index, __FILE__, __LINE__);
    std::wstring current;
    // An unchanged value leaves the element untouched. Otherwise the old attribute is removed
    // first, so exactly one value attribute remains.
    if (GetAttribute(parameter, "value", current) && current == value)
        return;
    xmlUnsetProp(parameter, BAD_CAST "value");
    xmlNewProp(parameter, BAD_CAST "value", BAD_CAST WStringToUtf8(value).c_str());
}

void VXMLReportBuilder::SetParameter(const std::wstring& name, const std::wstring& value)
{
    // emplace does not overwrite an existing key: after ("A", "1") and then ("A", "2"), the value
    // stays "1".
    namedValues_.emplace(name, value);
}

void VXMLReportBuilder::SetPreview(std::shared_ptr<VPreview> preview) { previewObject_ = std::move(preview); }

void VXMLReportBuilder::SetOutFileExtension(const std::wstring& extension)
{
    // "report.xml" with "html" becomes "report.html", and "report" becomes "report.html". The
    // names "." and ".." are not cut, so "." becomes "..html".
    const std::size_t dot = outFile_.rfind(L'.');
    if (dot != std::wstring::npos && outFile_ != L"." && outFile_ != L"..")
        outFile_.erase(dot);
    outFile_ += L"." + extension;
}
