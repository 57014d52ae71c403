#pragma once

// Reports ("ведомости") made from templates: an XML file, as a rule an XSLT
// stylesheet, carrying the program's report vocabulary besides its own
// instructions: one `report` element with the report's settings,
// `parameter` elements the user fills in, `QUERY` elements replaced by the
// rows of an SQL query, `CHART` elements replaced by drawn charts, and
// placeholders ("%NAME%") in attribute values and texts.
//
// One builder holds one template: LoadTemplate, then the accessors and the
// parameter edits, then one or more builds. BuildReport gives the built
// document as UTF-8 text; BuildAndSave also writes it (as XML, or as HTML
// through the document applied to itself as a stylesheet) whole under a
// temporary name renamed into place, so a failed or cancelled build leaves a
// previous report of that name as it was.
//
// Errors are exceptions: runtime errors in the program's location form,
// VUserException when the user cancels. A builder is used by one thread at a
// time.

#include <cstdint>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "reportlib/reportpreview.h"
#include "reportlib/userexception.h"

class VIBBlob;
class VIBDatabase;
class VIBTransaction;
class VIBDataHandlerParameter;
class VIBValue;
class VProgressInterface;
struct _xmlDoc;
struct _xmlNode;
struct VColumnValue;

// Style texts templates put in through %DEFAULT_CSS% and %PRINT_LANDSCAPE_CSS%.
extern const std::wstring_view DEFAULT_CSS;
extern const std::wstring_view PRINT_LANDSCAPE_CSS;

// The longest value a template parameter may take. Parameters substitute
// each other's values in document order, so a chain of parameters each
// naming the one before twice would double a text at every link and exhaust
// the memory long before the build ended.
inline constexpr size_t kMaxParameterValue = 65536;

// "image/png" → "png", "image/jpeg" → "jpeg", "image/svg+xml" → "svg",
// anything else → empty.
std::wstring GetPictureExtension(const std::wstring& mimeType);

// The user's locale from the environment, or the classic one when the
// environment names none that is installed.
std::locale GetUserLocale();

class VXMLReportBuilder {
public:
    // protect: whether reports are protected by a checksum unless their
    // template says otherwise. userLocale: the user's system locale (the
    // formats of "%#" fields and of the system format switches).
    explicit VXMLReportBuilder(bool protect, const std::locale& userLocale = GetUserLocale());
    ~VXMLReportBuilder();
    VXMLReportBuilder(const VXMLReportBuilder&) = delete;
    VXMLReportBuilder& operator=(const VXMLReportBuilder&) = delete;

    void LoadTemplate(const std::wstring& path);

    const std::wstring& GetTemplatePath() const { return templatePath_; }
    const std::wstring& GetName() const { return name_; }
    const std::wstring& GetShortName() const { return shortName_; }
    int32_t GetOrder() const { return order_; }
    const std::wstring& GetGroup() const { return group_; }
    const std::wstring& GetFilter() const { return filter_; }
    const std::wstring& GetOutFile() const { return outFile_; }
    // The output folder, or the last build's default when it is empty.
    const std::wstring& GetOutFolder() const;
    // The open command, or the last build's default when it is empty.
    const std::wstring& GetOpenCommand() const;
    const std::wstring& GetVersion() const { return version_; }

    size_t GetParameterCount() const { return parameters_.size(); }
    std::wstring GetParameterName(size_t index) const;
    std::wstring GetParameterValue(size_t index) const;
    std::wstring GetParameterDescription(size_t index) const;
    // The values offered for the parameter: its avail_query run in a
    // transaction of its own, else its avail_list; empty for free input.
    std::vector<std::wstring> GetParameterChoices(size_t index, std::shared_ptr<VIBDatabase> database) const;
    // Changes the value in the loaded template (the file is not written).
    void SetParameterValue(size_t index, const std::wstring& value);

    // A named value for the next build; the first value of a name wins.
    void SetParameter(const std::wstring& name, const std::wstring& value);
    void SetPreview(std::shared_ptr<VPreview> preview);

    // Builds the report document (UTF-8 text). The database and transaction
    // are used during the call only; the caller commits. progress may be
    // null.
    std::string BuildReport(const std::wstring& defaultOutFolder, const std::wstring& defaultOpenCommand,
                            std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                            VProgressInterface* progress);
    // Builds and writes the output file; mode 1 allows HTML output.
    void BuildAndSave(const std::wstring& defaultOutFolder, const std::wstring& defaultOpenCommand,
                      std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                      VProgressInterface* progress, int mode);

    void SetNumberLocale(const std::locale& locale);
    void SetDateTimeLocale(const std::locale& locale);
    // The extension of the output file name becomes "." + extension (added
    // to a name without one).
    void SetOutFileExtension(const std::wstring& extension);

private:
    struct DocFree {
        void operator()(_xmlDoc* doc) const;
    };
    using DocPtr = std::unique_ptr<_xmlDoc, DocFree>;

    _xmlNode* GetParameterElement(size_t index, const char* file, int line) const;
    void CheckCancelled();

    void ProcessNode(_xmlNode* element);
    void ProcessParameter(_xmlNode* element);
    void ProcessQuery(_xmlNode* element);
    void ProcessChart(_xmlNode* element);
    // The text that replaces a picture's placeholder: empty for no picture,
    // the Base64 text when pictures are embedded, else the reference of the
    // file written to the folder "blob" of the output folder.
    std::wstring InsertPicture(const VIBBlob& picture, const std::wstring& extension);
    // The texts of a field: "%NAME%" in the formatting locale, and "%#NAME%"
    // in the user's locale when the template writes such placeholders.
    void SubstituteField(std::vector<VColumnValue>& fields, uint64_t column, const VIBValue& field,
                         const std::vector<std::wstring>& patterns,
                         const std::vector<std::wstring>& systemPatterns) const;
    void SubstituteSystemValues();
    // The end of a build: settings read again, the service element, empty
    // elements, the database identifier and the checksum.
    void FinishDocument();
    void ReadReportSettings(_xmlNode* root);
    void RemoveEmptyElements(_xmlNode* element);
    // Writes the picture to "blob<counter>.<extension>" in the folder, counts
    // it, and gives the file's reference ("file://" and the full path).
    std::wstring WritePictureFile(const std::wstring& folder, const VIBBlob& picture, const std::wstring& extension);

    std::locale formatLocale_;
    std::locale userLocale_;
    bool systemFormat_ = false;
    DocPtr template_;
    DocPtr working_;
    std::wstring templatePath_;
    std::wstring name_;
    std::wstring shortName_;
    int32_t order_ = 0;
    std::wstring group_ = L"Остальные";
    std::wstring filter_ = L"main;station;repair;database";
    std::wstring outFile_ = L"report.xml";
    std::wstring outFolder_;
    std::wstring defaultOutFolder_;
    std::wstring openCommand_;
    std::wstring defaultOpenCommand_;
    std::wstring httpAddress_;
    std::wstring ftpAddress_;
    std::wstring ftpUser_;
    std::wstring ftpPassword_;
    std::wstring ftpDirectory_;
    bool protect_;
    bool removeEmpty_ = false;
    std::set<std::wstring> removeEmptyNames_;
    std::wstring version_ = L"1";
    std::vector<_xmlNode*> parameters_;
    std::map<std::wstring, std::wstring> namedValues_;
    bool embedPictures_ = true;
    bool preview_ = true;
    uint64_t pictureCounter_ = 0;
    VProgressInterface* progress_ = nullptr;
    std::shared_ptr<VPreview> previewObject_;
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
};
