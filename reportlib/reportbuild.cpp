// Building a report document from the loaded template: the placeholders of
// the named and system values, then the template's PARAMETER, QUERY and
// CHART elements against the caller's database.

#include <cstring>
#include <ctime>
#include <filesystem>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/profilescope.h"
#include "baselib/progress.h"
#include "baselib/singleton.h"
#include "baselib/strlib.h"
#include "baselib/version.h"
#include "calclib/options/detectoptions.h"
#include "dblib/ibblob.h"
#include "dblib/ibclient.h"
#include "dblib/ibdatabase.h"
#include "reportlib/keyvaluelist.h"
#include "reportlib/placeholders.h"
#include "reportlib/xmldocument.h"
#include "reportlib/xmlreportbuilder.h"

namespace {

// Every comment of the subtree, at any depth.
void RemoveComments(xmlNode* subtree)
{
    // Only elements are recursed into, since comments below other nodes cannot hold children; the
    // walk starts at the document node, so comments of the prolog go too.
    for (xmlNode* child = subtree->children; child;) {
        // The next sibling is taken before the child may be deleted, as a deleted node's links can
        // no longer be followed.
        xmlNode* next = child->next;
        if (child->type == XML_COMMENT_NODE)
            DeleteNode(child);
        else if (child->type == XML_ELEMENT_NODE)
            RemoveComments(child);
        child = next;
    }
}

// The database and transaction of a build are released when it ends, also
// by an exception.
template <class T>
struct ResetOnExit {
    T& held;
    ~ResetOnExit() { held.reset(); }
};

// Firebird type codes carry the nullable flag in their lowest bit, so masking it off matches blob
// columns with or without that flag.
bool IsBlobColumn(const VIBValue& value) { return (value.GetType() & ~1) == SQL_BLOB; }

// The file:// reference of a picture file: "file://" and the absolute path.
std::wstring MakeFileReference(const std::wstring& path)
{
    std::wstring absolute = path;
    // Only a path that is not already absolute is resolved against the current folder; if
    // conversion or resolution fails, the path stays as given.
    if (absolute.empty() || absolute.front() != L'/') {
        std::error_code ec;
        std::string native;
        if (ToNativePath(path, native)) {
            const std::filesystem::path full = std::filesystem::absolute(native, ec);
            if (!ec)
                absolute = StringToWString(full.string());
        }
    }
    return L"file://" + (absolute.empty() || absolute.front() != L'/' ? L"/" + absolute : absolute);
}

}  // namespace

std::string VXMLReportBuilder::BuildReport(const std::wstring& defaultOutFolder,
                                           const std::wstring& defaultOpenCommand,
                                           std::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> transaction,
                                           VProgressInterface* progress)
{
    const VProfileScope scope(WStringToString(L"Формирование ведомости: " + name_), [](const std::string& text) {
        VLog::Instance().Write(VLogRecord(text, VLOG_DEBUG));
    });
    defaultOutFolder_ = defaultOutFolder;
    defaultOpenCommand_ = defaultOpenCommand;
    progress_ = progress;
    if (progress_) {
        progress_->SetText(0, name_);
        progress_->Step(0);
        progress_->Update();
    }
    database_ = std::move(database);
    transaction_ = std::move(transaction);
    // Declared after the moves, so both members are reset when BuildReport returns or throws, in
    // reverse order: the transaction before the database.
    const ResetOnExit<std::shared_ptr<VIBDatabase>> releaseDatabase{database_};
    const ResetOnExit<std::shared_ptr<VIBTransaction>> releaseTransaction{transaction_};

    // A builder without a loaded template fails here, after the two members were set, so the
    // guards above still release them.
    if (!template_)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // A deep copy (1 means recursive): the build edits only the copy, so the loaded template stays
    // intact for a later build.
    working_.reset(xmlCopyDoc(template_.get(), 1));
    if (!working_)
        throw MakeBadAllocationError(__FILE__, __LINE__);
    xmlNode* document = reinterpret_cast<xmlNode*>(working_.get());
    RemoveComments(document);

    std::vector<VPlaceholderValue> named;
    for (const auto& [name, value] : namedValues_)
        named.push_back(VPlaceholderValue{MakeUpperPattern(name), value});
    // The named values serve one build only; a next build needs them set again.
    namedValues_.clear();
    // Named values are replaced before the system ones, so a named value that itself holds "%YY%"
    // gets the year as well.
    SubstituteValues(document, named);
    SubstituteSystemValues();

    pictureCounter_ = 0;
    if (xmlNode* root = xmlDocGetRootElement(working_.get()))
        ProcessNode(root);
    FinishDocument();
    return SerializeXml(working_.get());
}

void VXMLReportBuilder::SubstituteSystemValues()
{
    // One moment serves both POSTFIX and the date fields, so they never disagree across a second
    // or across midnight.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const VDetectOptions& detect = VSingleton<VDetectOptions>::Instance();
    const VAppFolders& folders = VAppFolders::Instance();
    // The date parts carry no leading zero: month 3 gives MM "3", not "03", and the year is
    // written in full, as tm_year counts from 1900.
    const std::pair<const wchar_t*, std::wstring> system[] = {
        {L"SOFTWARE_VERSION", GetVersionWithDate()},
        {L"SOFTWARE_REVISION", GetFullVersion()},
        {L"POSTFIX", ToBase36(static_cast<uint64_t>(now))},
        {L"CHIEF", detect.GetOption(L"CHIEF").GetValue()},
        {L"VPS_NUMBER", detect.GetOption(L"VPS_NUMBER").GetValue()},
        {L"VPS_EKASUI", detect.GetOption(L"VPS_EKASUI").GetValue()},
        {L"VPS_VENDOR", detect.GetOption(L"VPS_VENDOR").GetValue()},
        {L"VPS_MODEL", detect.GetOption(L"VPS_MODEL").GetValue()},
        {L"YY", std::to_wstring(local.tm_year + 1900)},
        {L"MM", std::to_wstring(local.tm_mon + 1)},
        {L"DD", std::to_wstring(local.tm_mday)},
        {L"REPORT_TEMPLATE_FOLDER", folders.GetProgramTemplateFolder().GetPath()},
        {L"USER_REPORT_TEMPLATE_FOLDER", folders.GetTemplateFolder().GetPath()},
        {L"EXPORT_TEMPLATE_FOLDER", folders.GetProgramExportFolder().GetPath()},
        {L"USER_EXPORT_TEMPLATE_FOLDER", folders.GetExportFolder().GetPath()},
        {L"REPORT_NAME", name_},
        {L"REPORT_SHORT_NAME", shortName_},
        {L"DEFAULT_CSS", std::wstring(DEFAULT_CSS)},
        {L"PRINT_LANDSCAPE_CSS", std::wstring(PRINT_LANDSCAPE_CSS)},
    };
    std::vector<VPlaceholderValue> values;
    for (const auto& [name, value] : system)
        values.push_back(VPlaceholderValue{MakeUpperPattern(name), value});
    SubstituteValues(reinterpret_cast<xmlNode*>(working_.get()), values);
}

void VXMLReportBuilder::CheckCancelled()
{
    if (!progress_)
        return;
    // Cancellation is raised as a user exception with the report's cancel text, which unwinds the
    // whole build.
    if (progress_->IsCancelled())
        throw VUserException(kReportCancelledText);
    progress_->Step(0);
}

void VXMLReportBuilder::ProcessNode(xmlNode* element)
{
    CheckCancelled();
    // A PARAMETER, CHART or QUERY element is handled wholly by its own method; its children are
    // not walked here.
    if (IsElementNamedNoCase(element, "PARAMETER")) {
        ProcessParameter(element);
        return;
    }
    if (IsElementNamedNoCase(element, "CHART")) {
        ProcessChart(element);
        return;
    }
    if (IsElementNamedNoCase(element, "QUERY")) {
        ProcessQuery(element);
        return;
    }
    // Parameters first, so that they reach their siblings before those are
    // processed. The children are listed before any is processed: a child
    // removes itself, and the rows a query or chart appends at the end of
    // this element are processed by it already.
    std::vector<xmlNode*> parameters;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (IsElementNamedNoCase(child, "PARAMETER"))
            parameters.push_back(child);
    }
    for (xmlNode* child : parameters)
        ProcessNode(child);
    std::vector<xmlNode*> others;
    // Listed after the parameters ran, so the deleted PARAMETER elements are no longer among the
    // children.
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            others.push_back(child);
    }
    for (xmlNode* child : others)
        ProcessNode(child);
}

void VXMLReportBuilder::ProcessParameter(xmlNode* element)
{
    std::wstring name;
    std::wstring value;
    // A parameter lacking the name or the value changes nothing and is only deleted.
    if (GetAttribute(element, "name", name) && GetAttribute(element, "value", value)) {
        // Trimmed before the lookup, so a padded value such as " 1 " is looked up as "1".
        value = TrimWString(value);
        std::wstring list;
        if (GetAttribute(element, "subst_list", list)) {
            const auto substitutions = ParseKeyValueList(list);
            const auto found = substitutions.find(value);
            if (found == substitutions.end())
                throw MakeRuntimeError(
                    WStringToString(L"Значение параметра " + name + L" не найдено в списке подстановки."), __FILE__,
                    __LINE__);
            value = found->second;
        }
        if (value.size() > kMaxParameterValue)
            throw MakeRuntimeError(
                WStringToString(L"Неправильно составлен шаблон. Слишком длинное значение параметра " + name), __FILE__,
                __LINE__);
        // Every element sibling, this one included, gets the value in its whole subtree; siblings
        // of other kinds, such as text, are not touched.
        if (xmlNode* parent = element->parent) {
            for (xmlNode* child = parent->children; child; child = child->next) {
                if (child->type == XML_ELEMENT_NODE)
                    SubstituteValue(child, name, value);
            }
        }
        const std::wstring upperName = ToUpperText(name);
        // The name is matched in any case, but for these two flags "Да" must be given exactly.
        if (upperName == L"EMBED_PICTURES") {
            embedPictures_ = value == L"Да";
        } else if (upperName == L"PREVIEW") {
            preview_ = value == L"Да";
        } else if (upperName == L"SYSTEM_DATE_TIME_FORMAT") {
            // Dates follow the user's locale unless the value is "нет" in any case, while numbers
            // follow it only for "да": an empty value gives user dates but classic numbers.
            SetDateTimeLocale(ToUpperText(value) == L"НЕТ" ? std::locale::classic() : userLocale_);
        } else if (upperName == L"SYSTEM_FLOATING_POINT_FORMAT") {
            SetNumberLocale(ToUpperText(value) == L"ДА" ? userLocale_ : std::locale::classic());
        }
    }
    DeleteNode(element);
}

void VXMLReportBuilder::ProcessQuery(xmlNode* element)
{
    const std::wstring previewText = GetAttribute(element, "preview");
    std::wstring title = L"Предварительный просмотр";
    GetAttribute(element, "preview_title", title);
    std::wstring doPreview;
    // Stored in the member, so it holds for this query and every later one until another
    // do_preview or PREVIEW parameter.
    if (GetAttribute(element, "do_preview", doPreview))
        preview_ = doPreview == L"Да";
    std::wstring sql;
    if (!GetAttribute(element, "sql", sql))
        throw MakeRuntimeError(WStringToString(L"Неправильно составлен шаблон. Атрибут sql обязателен"), __FILE__,
                               __LINE__);
    if (!database_ || !transaction_)
        throw MakeNullPointerError(__FILE__, __LINE__);

    VIBDataHandlerParameter result;
    database_->ExecuteStatementW(*transaction_, sql, result);

    std::vector<bool> selection;
    // The preview opens only for a query with preview text, a preview object, preview switched on
    // and at least one row; refusing it cancels the build.
    if (!previewText.empty() && previewObject_ && preview_ && result.GetRowCount() > 0) {
        if (!previewObject_->Preview(title, result, previewText))
            throw VUserException(kReportCancelledText);
        selection = previewObject_->GetSelection();
    }

    const bool hasMimeType = result.HasField(L"mime_type");
    const uint64_t columns = static_cast<uint64_t>(result.GetColumnCount());
    // The placeholders of the columns, "%NAME%" and "%#NAME%", made once.
    std::vector<std::wstring> patterns;
    std::vector<std::wstring> systemPatterns;
    // Column names are read from the first row, so with no rows there are no patterns and no
    // copies.
    if (result.GetRowCount() > 0) {
        for (uint64_t column = 0; column < columns; ++column) {
            const std::wstring name = result.GetField(0, column).GetName();
            patterns.push_back(MakeUpperPattern(name));
            systemPatterns.push_back(MakeUpperPattern(L"#" + name));
        }
    }
    std::vector<VXmlNodePtr> copies;
    std::vector<VColumnValue> fields;
    std::vector<VPlaceholderValue> values;
    for (uint64_t row = 0; row < result.GetRowCount(); ++row) {
        // Cancellation is checked at rows 0, 10, 20 and so on.
        if (row % 10 == 0)
            CheckCancelled();
        // A row the selection does not cover was not chosen either.
        if (preview_ && !selection.empty() && (row >= selection.size() || !selection[row]))
            continue;
        // The row's texts, each field formatted once for all the copies.
        fields.clear();
        for (uint64_t column = 0; column < columns; ++column) {
            const VIBValue& field = result.GetField(row, column);
            // Blob columns get no text here; their value is the picture, written once per copy
            // below.
            if (IsBlobColumn(field))
                continue;
            SubstituteField(fields, column, field, patterns, systemPatterns);
        }
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            // Each element child of the query is copied once per kept row: two children and three
            // rows give six copies.
            VXmlNodePtr copy(xmlDocCopyNode(child, working_.get(), 1));
            if (!copy)
                throw MakeBadAllocationError(__FILE__, __LINE__);
            // The columns in order, as the fields and pictures of the copy
            // are replaced one after the other.
            values.clear();
            std::size_t next = 0;
            for (uint64_t column = 0; column < columns; ++column) {
                const VIBValue& field = result.GetField(row, column);
                if (!IsBlobColumn(field)) {
                    // fields holds one or two entries per text column in column order, so one
                    // cursor keeps step: with text A, blob B and text C and the system format on,
                    // values become A, #A, B's picture, C, #C.
                    for (; next < fields.size() && fields[next].column == column; ++next)
                        values.push_back(fields[next].value);
                    continue;
                }
                VIBBlob picture;
                if (!field.IsNull()) {
                    ISC_QUAD id{};
                    // The blob id is the column's raw bytes; a shorter buffer is refused before
                    // the copy.
                    if (field.GetData().size() < sizeof id)
                        throw MakeOutOfBoundsError(__FILE__, __LINE__);
                    std::memcpy(&id, field.GetData().data(), sizeof id);
                    database_->ReadBlob(*transaction_, id, picture);
                }
                std::wstring extension = L"blb";
                // Without a mime_type column every picture file gets the extension "blb".
                if (hasMimeType)
                    extension =
                        GetPictureExtension(result.GetFieldByName(row, L"mime_type").GetString(std::locale::classic()));
                // The picture takes only the plain column pattern; "%#NAME%" is not replaced for
                // blob columns.
                values.push_back(VPlaceholderValue{patterns[column], InsertPicture(picture, extension)});
            }
            SubstituteValues(copy.get(), values);
            copies.push_back(std::move(copy));
        }
    }

    // Rows of a query at the top of the document have no element to go to.
    xmlNode* parent = element->parent;
    // Copies of a query placed directly under the document are not added anywhere.
    const bool intoElement = parent && parent->type == XML_ELEMENT_NODE;
    for (VXmlNodePtr& copy : copies) {
        if (!intoElement)
            break;
        // Appended as the parent's last children and processed at once, so a QUERY or PARAMETER
        // inside a row copy runs with that row's values already in place.
        xmlNode* added = xmlAddChild(parent, copy.release());
        ProcessNode(added);
    }
    DeleteNode(element);
}

void VXMLReportBuilder::SubstituteField(std::vector<VColumnValue>& fields, uint64_t column, const VIBValue& field,
                                        const std::vector<std::wstring>& patterns,
                                        const std::vector<std::wstring>& systemPatterns) const
{
    // The plain placeholder takes the text in the current format locale; with systemFormat_ set,
    // "%#NAME%" also gets the text in the user's locale.
    fields.push_back(VColumnValue{column, VPlaceholderValue{patterns[column], field.GetString(formatLocale_)}});
    if (systemFormat_)
        fields.push_back(
            VColumnValue{column, VPlaceholderValue{systemPatterns[column], field.GetString(userLocale_)}});
}

std::wstring VXMLReportBuilder::WritePictureFile(const std::wstring& folder, const VIBBlob& picture,
                                                 const std::wstring& extension)
{
    // Files are named blob0, blob1 and so on in the order they are written; the count starts again
    // with each build.
    const std::wstring path =
        VFileName(folder, L"blob" + std::to_wstring(pictureCounter_) + L"." + extension).GetPath();
    ++pictureCounter_;
    picture.SaveToFile(path.c_str());
    return MakeFileReference(path);
}

std::wstring VXMLReportBuilder::InsertPicture(const VIBBlob& picture, const std::wstring& extension)
{
    // No data means no file and no counter step, and the placeholder becomes empty.
    if (!picture.HasData())
        return std::wstring();
    // Embedded pictures go into the report as Base64 text, and the extension is not used.
    if (embedPictures_)
        return StringToWString(picture.ToBase64());
    // Written pictures go to a "blob" folder under the output folder, created when needed.
    const std::wstring folder = VFileName(GetOutFolder(), L"blob").GetPath();
    CreateFolderPath(folder);
    return WritePictureFile(folder, picture, extension);
}
