#pragma once

// The base of the kilometre sheets: one landscape A4 page at 300 dpi drawn
// again for every kilometre of a ride. The base holds what the three sheets
// share: the fixed areas and their layout, the common providers and their
// clearing between kilometres, the annotations of a kilometre
// (FillKmObjects), the header and the two free texts, the file names, the
// print and save policies and the single PDF of all the sheet's pages. Each
// sheet builds its own layers, areas, axes and elements on it and fills its
// own providers in DrawKm; the processor (graphprocessor.h) pages and saves.
//
// Errors: drawing and file failures raise (the runtime error with cairo's or
// the file's reason); the processor catches them per sheet.
//
// Threads: the ride thread only. What a sheet reads of the options is the
// ride's snapshot in its context; of the tuning file, its VSheetSettings.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "grlib/area.h"
#include "grlib/axes.h"
#include "grlib/drawing.h"
#include "grlib/rgbimage.h"
#include "grlib/textprovider.h"
#include "sheetlib/pagestore.h"
#include "sheetlib/sheetsettings.h"

class VAprinfoBridgeData;
class VAprinfoChamferedJointData;
class VAprinfoCrossingData;
class VAprinfoTunnelData;
class VConstantLineYElement;
class VCoordinatesData;
class VDequeData;
class VDetectOptions;
class VMVEventInfoData;
class VMVHeaderProvider;
class VMVKmData;
class VPageRecording;
class VPDFDocument;
class VSituation;
class VSwitchData;
class VSwitchSectionsData;
struct VRideContext;

// What every sheet of a route section is made with.
struct VSheetEnvironment {
    // The section's ride context: the option snapshot and the switch side
    // correction; required.
    std::shared_ptr<const VRideContext> context;
    VSheetSettings settings;
    // The local time the header shows until the first kilometre; empty: the
    // computer's clock.
    std::function<VTime()> clock;
    // The section's track situation, which the sheets' coordinate strips are
    // made from; may be null (no coordinates).
    const VSituation* situation = nullptr;
};

// The suffixes of a sheet's file names (see VMVGraph's names).
struct VSheetNames {
    const wchar_t* pdf;
    const wchar_t* kmPdf;
    const wchar_t* kmPng;
    const wchar_t* tmp;
};

// The print and save policy options of a sheet, the deviation category it
// judges by and whether a category-1 degree-3 deviation alone suffices.
struct VSheetPolicy {
    const wchar_t* printKey;
    const wchar_t* saveKey;
    int category;
    bool degree3Rule;
};

// The rows of the three sheets, and the base's names.
extern const VSheetNames kBaseSheetNames;
extern const VSheetNames kGeometrySheetNames;
extern const VSheetNames kExtraSheetNames;
extern const VSheetNames kExtra2230SheetNames;
extern const VSheetPolicy kGeometrySheetPolicy;
extern const VSheetPolicy kExtraSheetPolicy;
extern const VSheetPolicy kExtra2230SheetPolicy;

// What a policy decides by, of one kilometre.
struct VPolicyFacts {
    int mark = 0;                  // VMVKmData::GetMark (0: not assessed)
    int64_t categoryPoints = 0;    // of the sheet's category
    bool categoryRestricts = false;
    bool category1Degree3 = false;
};

// The policy decision, the value compared as text: "все"; "с
// неудовлетворительной оценкой" (mark 3 or less, or with the rule a
// category-1 degree-3 deviation); "с отступлениями"; "с ограничениями
// скорости"; anything else no.
bool IsPolicyMet(const std::wstring& value, const VPolicyFacts& facts, bool degree3Rule);
VPolicyFacts GetPolicyFacts(const VMVKmData& km, int category);

// The welded-rail strips stand in the kilometre strip at their thread's side
// (-1 left, 1 right, as FillKmObjects gives them) on axes of this many units
// a centimetre: a millimetre either side of the axes' line, inside the strip
// (at 1 unit a centimetre they landed above the header and in the first
// graph strip).
inline constexpr double kWeldedRailScale = 10;

// 0xRRGGBBFF / 0xRRGGBBAA, each channel above 255 taken as 255.
uint32_t MakeColour(uint32_t r, uint32_t g, uint32_t b);
uint32_t MakeColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a);

class VMVGraph : public VDrawing {
public:
    // Builds the page: 300 dpi, 29.7 × 21.0 cm, laid out. The context is
    // required ("Null pointer").
    VMVGraph(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& fileBase,
             VSheetEnvironment environment);
    ~VMVGraph() override;

    // Places the fixed areas and every sizer's area.
    void Layout() override;
    // The number of images waiting to be printed (non-zero: images wait).
    uint64_t HasPrintImages() const { return printImages_.size(); }

    // Fills the providers and texts for one kilometre.
    virtual void DrawKm(const VMVKmData& km, const VSituation& situation) = 0;
    // Empties every provider (ClearCommonData, then the sheet's own).
    virtual void ClearData() = 0;
    // Empties the summary and stage texts.
    virtual void ClearTexts();
    virtual std::wstring GetPdfName() const;
    // The postfix of the kilometre (made file-name safe here) and the number.
    virtual std::wstring GetKmPdfName(uint64_t number, const std::wstring& postfix) const;
    virtual std::wstring GetKmPngName(uint64_t number, const std::wstring& postfix) const;
    virtual std::wstring GetTmpName(uint64_t number, const std::wstring& kmText) const;
    virtual bool IsPrintRequired(const VMVKmData& km) const = 0;
    virtual bool IsSaveRequired(const VMVKmData& km) const = 0;

    void SetScaleX(double scale);
    // Writes the single PDF of every page the sheet has drawn, ordered by
    // PAGE_SORTING and the direction of the last kilometre; once.
    void WriteSinglePdf();
    // "ГД", the source, the keywords of the sources and the version.
    VPdfMetadata GetMetadata() const;
    void ApplyMetadata(VPDFDocument& document) const;
    // The single PDF's path (the output folder and GetPdfName), page size,
    // turn (PORTRAIT_ORIENTATION_SINGLE_PDF) and paper.
    VSinglePdfSpec GetSinglePdfSpec() const;
    // The points of paper a pixel of the page takes: the sheets' PDF pages
    // are A4, 29.7 × 21.0 cm, whatever the dots per inch they are drawn at.
    double GetPointsPerPixel() const;
    // From the last page to the first: the last kilometre ran with growing
    // coordinates and PAGE_SORTING is "на убывание пикетажа", or against them
    // and "на нарастание пикетажа".
    bool IsSinglePdfReversed() const;
    // The store the pages go to; the disk store (GetSinglePdfSpec) unless
    // one is given before the first page.
    void SetPageStore(std::unique_ptr<VSheetPageStore> store);
    // Keeps the page raster in the other sheet's place: sheets drawn one
    // after the other need one.
    void ShareRasters(const VMVGraph& other);
    VSheetPageStore& GetPageStore();

    // 0xFF000040 when SHOW_CORRUPT_GRAPH is "Да", else 0.
    uint32_t GetCorruptColour() const;
    // "%0.0f" / fixed with the decimals; |x| under "ЦДИ-436/р".
    std::wstring FormatAxisLabel(double x) const;
    std::wstring FormatAxisLabel(double x, int precision) const;

    const VSheetSettings& GetSettings() const { return environment_.settings; }
    const VDetectOptions& GetOptions() const;
    const VRideContext& GetContext() const { return *environment_.context; }
    VMVHeaderProvider& GetHeader() const { return *headerProvider; }
    VMVEventInfoData& GetEvents() const { return *eventData; }
    std::shared_ptr<VAxes> GetStripAxes() const { return kmAxes1; }
    const std::vector<std::shared_ptr<VAxes>>& GetAxesList() const { return axesList; }
    const std::vector<std::shared_ptr<VConstantLineYElement>>& GetConstantLineElements() const
    {
        return constantLineElements;
    }
    uint64_t GetPageNumber() const { return *pageNumber; }

protected:
    friend class VMVGraphProcessor;

    // The kilometre annotations every DrawKm runs after the header fields.
    void FillKmObjects(const VMVKmData& km, const VSituation& situation);
    // Makes the common providers; each sheet calls it once, after its areas
    // and axes.
    void CreateCommonProviders();
    void ClearCommonData();
    // Whether the option of the key is "Да".
    bool IsYes(const wchar_t* key) const;
    std::wstring GetOptionValue(const wchar_t* key) const;
    bool DecidePolicy(const wchar_t* key, const VMVKmData& km, const VSheetPolicy& policy) const;
    // The suffixes of the names; the base's unless a sheet gives its own.
    virtual const VSheetNames& GetNames() const { return kBaseSheetNames; }
    // An area and its placement, in percent of the graph field.
    void AddSizer(const std::shared_ptr<VArea>& area, double x, double y, double w, double h);
    std::shared_ptr<VAxes> AddAxes(const std::shared_ptr<VArea>& area);

    VSheetEnvironment environment_;
    bool printEnabled = false;
    uint64_t pageCount = 0;
    uint64_t kmPdfCount = 0;
    uint64_t tmpCount = 0;
    std::wstring sourceText;
    int kmDirection = 0;
    int frameDirection = 0;
    std::vector<std::shared_ptr<VAreaSizer>> sizers;
    // The sheet's constant lines in the order their labels are placed:
    // Layout moves a label that would overprint an earlier one beside it, or
    // leaves it out.
    std::vector<std::shared_ptr<VConstantLineYElement>> constantLineElements;
    std::vector<std::shared_ptr<VAxes>> axesList;
    std::shared_ptr<VArea> headerArea, summaryArea, sideArea, pageNumberArea;
    // Made by every sheet: the kilometre strip, the events area and the
    // overlay across the graph strips, with their axes (K1 ends a page).
    std::shared_ptr<VArea> kmArea, eventArea, overlayArea;
    std::shared_ptr<VAxes> kmAxes1, kmAxes2, kmAxes3, eventAxes, overlayAxes;
    std::shared_ptr<VCoordinatesData> coordinatesData;
    std::shared_ptr<VAprinfoBridgeData> bridgeData, bridgeAreaData;
    std::shared_ptr<VAprinfoTunnelData> tunnelData, tunnelAreaData;
    std::shared_ptr<VAprinfoCrossingData> crossingData;
    std::shared_ptr<VAprinfoChamferedJointData> chamferedJointData;
    std::shared_ptr<VMVHeaderProvider> headerProvider;
    std::shared_ptr<VUserTextProvider> summaryText, stageText;
    std::shared_ptr<VMVEventInfoData> eventData;
    std::shared_ptr<VDequeData> lineData;
    std::shared_ptr<VMVEventInfoData> eventData2;
    std::shared_ptr<VDequeData> passportStatusData, spalaStatusData, threadStatusData;
    std::shared_ptr<VDequeData> wobLeftData, wobRightData;
    std::shared_ptr<VDequeData> subgradeData;
    std::shared_ptr<VDequeData> rfidData, markData;
    std::shared_ptr<VDequeData> insulatedJointData;
    std::shared_ptr<VSwitchData> switchData, switchData2;
    std::shared_ptr<VSwitchSectionsData> switchSectionData, switchSectionData2;
    std::shared_ptr<VDequeData> waySectionData1, waySectionData2;
    std::shared_ptr<VDequeData> waySectionData3, markData2, markData3;
    std::shared_ptr<VDequeData> waySectionData4;
    std::shared_ptr<uint64_t> pageNumber;
    std::shared_ptr<VPDFDocument> kmPdfDocument;
    std::wstring outputFolder;
    std::wstring tempFolder;
    std::wstring fileBase;
    std::deque<VRGBImage> printImages_;
    std::unique_ptr<VSheetPageStore> pageStore_;
};
