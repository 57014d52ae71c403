#pragma once

// Where the pages a sheet has drawn wait for its single PDF. A sheet draws
// every page of a ride once more into that file at the end; keeping the
// pages in memory until then grows with the ride, so each page goes into a
// temporary PDF on the disk as soon as it is drawn, and the end of the ride
// only orders the pages, adds the metadata and puts the file into place.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class VPageRecording;
class VPDFDocument;

// A PDF of the sheets: its path, the drawing's page size in pixels, its
// turn and the points of paper a pixel takes.
struct VSinglePdfSpec {
    std::wstring path;
    double width = 0;
    double height = 0;
    // Landscape pages turned onto portrait ones.
    bool portrait = false;
    // 72 / the drawing's dots per inch for the sheets, so that a page drawn
    // at 300 dpi is A4 on paper and a strip's scale (units per centimetre)
    // holds on the printed page; 1 takes the pixels as points.
    double pointsPerPixel = 1;
};

// Metadata entries (VPDFDocument's keys) and their texts.
using VPdfMetadata = std::vector<std::pair<int, std::wstring>>;

class VSheetPageStore {
public:
    virtual ~VSheetPageStore() = default;
    // Takes one drawn page.
    virtual void Add(std::unique_ptr<VPageRecording> page) = 0;
    virtual uint64_t GetCount() const = 0;
    // Writes the file with every page taken, from the last to the first when
    // reversed, and completes it; an existing file of the path is logged at
    // level 1 and replaced. Once: the store takes nothing afterwards.
    virtual void Write(const VPdfMetadata& metadata, bool reversed) = 0;
};

// A new PDF of the spec's paper: pages of width × height pixels times
// pointsPerPixel (turned: height × width), the context turned and scaled so
// that a page drawn in pixels fills one page. The path is the spec's unless
// one is given (a temporary name).
std::unique_ptr<VPDFDocument> OpenSheetPdf(const VSinglePdfSpec& spec, const std::wstring& path);

// Puts a finished temporary file into place: an existing file of the final
// name is logged at level 1 with its path and replaced. A failure raises the
// runtime error with the reason.
void MoveIntoPlace(const std::wstring& temporary, const std::wstring& path);
// The temporary name a file is written under before it is moved into place.
std::wstring GetTemporaryName(const std::wstring& path);

// The store of the sheets: a temporary PDF beside the final file, each page
// painted into it when taken.
class VDiskPageStore : public VSheetPageStore {
public:
    explicit VDiskPageStore(VSinglePdfSpec spec);
    ~VDiskPageStore() override;

    void Add(std::unique_ptr<VPageRecording> page) override;
    uint64_t GetCount() const override { return count_; }
    void Write(const VPdfMetadata& metadata, bool reversed) override;

private:
    void Open();

    VSinglePdfSpec spec_;
    std::wstring temporary_;
    std::unique_ptr<VPDFDocument> document_;
    uint64_t count_ = 0;
    bool written_ = false;
};
