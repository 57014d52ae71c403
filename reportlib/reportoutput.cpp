// The end of a build: the report's settings read again from the built
// document, the service element and empty elements taken out, the database
// identifier and the checksum put into the prolog; and the output file.

#include <boost/lexical_cast.hpp>

#include <cstring>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/singleton.h"
#include "baselib/strlib.h"
#include "calclib/options/reportoptions.h"
#include "dblib/dbfunc.h"
#include "dblib/ibdatabase.h"
#include "reportlib/keyvaluelist.h"
#include "reportlib/reportchecksum.h"
#include "reportlib/xmldocument.h"
#include "reportlib/xmlreportbuilder.h"
#include "reportlib/xmltransform.h"

namespace {

// A processing instruction in the prolog, after those already there.
void AddToProlog(xmlDoc* doc, const char* target, const std::string& content)
{
    // Inserted just before the root element, so successive calls keep their call order in the
    // prolog; empty content gives an instruction with no content at all.
    xmlNode* instruction =
        xmlNewDocPI(doc, BAD_CAST target, content.empty() ? nullptr : BAD_CAST content.c_str());
    if (!instruction)
        throw MakeBadAllocationError(__FILE__, __LINE__);
    // With no root element, the instruction becomes the document's last child instead.
    if (xmlNode* root = xmlDocGetRootElement(doc))
        xmlAddPrevSibling(root, instruction);
    else
        xmlAddChild(reinterpret_cast<xmlNode*>(doc), instruction);
}

void AddDatabaseId(xmlDoc* doc, VIBDatabase* database)
{
    // Without a database the instruction is still written, with empty content.
    AddToProlog(doc, "db_id", database ? WStringToUtf8(GetDatabaseId(*database)) : std::string());
}

// The protected report's checksum as the instruction "cs", after "db_id".
void AddChecksum(xmlDoc* doc)
{
    // The hash walks only the root element's tree, so neither this instruction nor "db_id" before
    // it changes the digest.
    AddToProlog(doc, "cs", ComputeReportChecksum(doc));
}

// True when no child is an element and every other child's content is whitespace; an element with
// no children at all counts as empty.
bool IsEmptyElement(const xmlNode* element)
{
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE || !IsXmlWhitespace(child->content))
            return false;
    }
    return true;
}

}  // namespace

// Each setting is read only when its attribute is present, so an absent one keeps the value the
// builder already holds.
void VXMLReportBuilder::ReadReportSettings(xmlNode* root)
{
    const xmlNode* report = FindElement(root, "report");
    if (!report)
        return;
    // The output name is made valid as a file name before it is used in a path.
    if (GetAttribute(report, "out_file", outFile_))
        MakeValidFileName(outFile_);
    GetAttribute(report, "out_folder", outFolder_);
    GetAttribute(report, "open_command", openCommand_);
    GetAttribute(report, "http_address", httpAddress_);
    GetAttribute(report, "ftp_address", ftpAddress_);
    GetAttribute(report, "ftp_directory", ftpDirectory_);
    GetAttribute(report, "ftp_user", ftpUser_);
    GetAttribute(report, "ftp_password", ftpPassword_);
    std::wstring protect;
    // "1" turns protection on; any other number, or text that is not a number, turns it off.
    if (GetAttribute(report, "protect", protect)) {
        int value = 0;
        try {
            value = boost::lexical_cast<int>(protect);
        } catch (const boost::bad_lexical_cast&) {
            value = 0;
        }
        protect_ = value == 1;
    }
    std::wstring names;
    // The attribute's presence alone enables removal: an empty value removes every empty element,
    // while a list restricts removal to elements with those names, compared exactly as wide
    // strings.
    if (GetAttribute(report, "remove_empty", names)) {
        removeEmpty_ = true;
        if (!names.empty()) {
            const std::vector<std::wstring> pieces = SplitList(names);
            removeEmptyNames_ = std::set<std::wstring>(pieces.begin(), pieces.end());
        }
    }
}

// Children are cleaned before their parent is tested, so in <a><b> </b></a> b goes first and then
// a, now empty, when both names are allowed.
void VXMLReportBuilder::RemoveEmptyElements(xmlNode* element)
{
    for (xmlNode* child = element->children; child;) {
        // Saved before the child may be deleted.
        xmlNode* next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            RemoveEmptyElements(child);
            if (IsEmptyElement(child) &&
                (removeEmptyNames_.empty() ||
                 removeEmptyNames_.count(Utf8ToWString(reinterpret_cast<const char*>(child->name))) != 0))
                DeleteNode(child);
        }
        child = next;
    }
}

// Settings are read from the built document, and the service element and empty elements are
// removed, all before the checksum is taken, so the checksum covers the document as saved.
void VXMLReportBuilder::FinishDocument()
{
    xmlDoc* doc = working_.get();
    if (xmlNode* root = xmlDocGetRootElement(doc))
        ReadReportSettings(root);
    xmlNode* report = FindElement(xmlDocGetRootElement(doc), "report");
    // A report element carrying "service" is taken out of the output once its settings have been
    // read.
    if (report && HasAttribute(report, "service"))
        DeleteNode(report);
    if (removeEmpty_) {
        if (xmlNode* root = xmlDocGetRootElement(doc))
            RemoveEmptyElements(root);
    }
    AddDatabaseId(doc, database_.get());
    if (protect_)
        AddChecksum(doc);
}

void VXMLReportBuilder::BuildAndSave(const std::wstring& defaultOutFolder, const std::wstring& defaultOpenCommand,
                                     std::shared_ptr<VIBDatabase> database,
                                     std::shared_ptr<VIBTransaction> transaction, VProgressInterface* progress,
                                     int mode)
{
    // HTML only in mode 1 and when the report option asks for it; otherwise the built XML is saved
    // as it is.
    const bool html =
        mode == 1 &&
        VSingleton<VBuildReportOptions>::CheckInitialized().GetOption(L"REPORT_FILE_FORMAT").GetValue() == L"HTML";
    std::string text = BuildReport(defaultOutFolder, defaultOpenCommand, std::move(database), std::move(transaction),
                                   progress);
    if (html) {
        // The extension is set before the path below is formed, so the file is written with
        // ".html".
        SetOutFileExtension(L"html");
        // Transformed before anything is written: a failed transformation
        // leaves no file, and a report of that name as it was.
        text = TransformXml(text, text);
    }
    const std::wstring path = VFileName(GetOutFolder(), outFile_).GetPath();
    // Replaces any existing file; a failure to write throws with the path in the message.
    if (!WriteTextFile(path, text, VTextFileMode::Replace))
        throw std::runtime_error(WStringToString(L"Не удалось открыть файл (" + path + L")"));
}
