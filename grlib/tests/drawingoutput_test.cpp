/*
 * Tests how a VDrawing reaches files, streams, surfaces and images: PNG, SVG and PDF saving,
 * VPNGDocument and VPDFDocument, the reused render surface, and VRGBImage copies. RedDrawing gives
 * a page painted red all over. kSaves lists every way of saving by file name, so the same failure
 * and replacement checks run over each. Files go into a testing_support::TempDir, and a
 * FileSizeLimit makes writes fail after a few bytes, so the tests can check that a failed save
 * leaves the earlier file and nothing beside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/tempdir.h"
#include "grlib/cairocontext.h"
#include "grlib/documents.h"
#include "grlib/drawing.h"
#include "grlib/pngwriter.h"
#include "grlib/rgbimage.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/pngcompare.h"
#include "grlib/testing/testelements.h"

namespace drawingoutput_test {

using testing_support::FillElement;

std::string Message(const std::runtime_error& e)
{
    // Drops everything after the last space, which is the source location.
    const std::string what = e.what();
    return what.substr(0, what.rfind(' '));
}

// A page of the given size, painted red all over.
class RedDrawing : public VDrawing {
public:
    RedDrawing(double width, double height)
    {
        AddLayer(L"Main");
        FindLayer(L"Main")->AddElement(std::make_shared<FillElement>(0xFF0000FF, 0, 0, width, height));
        SetSize(width, height);
    }
};

int Count(const std::string& text, const std::regex& re)
{
    // Counts the non-overlapping matches of re in text.
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(VDrawingOutput, FileSizesRoundForPngAndSvgButNotForPdf)
{
    testing_support::TempDir dir;
    RedDrawing d(1000.4, 500.5);
    d.SaveAs(dir.file("page.png"), VDrawing::SaveTypePNG);
    d.SaveAs(dir.file("page.svg"), VDrawing::SaveTypeSVG);
    d.SaveAs(dir.file("page.pdf"), VDrawing::SaveTypePDF);

    uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_support::ReadPngSize(dir.file("page.png"), w, h));
    // PNG pixel sizes round to the nearest whole number: 1000.4 gives 1000 and 500.5 gives 501.
    EXPECT_EQ(w, 1000u);
    EXPECT_EQ(h, 501u);
    const std::string svg = testing_support::ReadBytes(dir.file("page.svg"));
    // The SVG file states the same rounded size in points.
    EXPECT_NE(svg.find("width=\"1000pt\" height=\"501pt\""), std::string::npos) << svg.substr(0, 300);
    const std::string pdf = testing_support::ReadBytes(dir.file("page.pdf"));
    // The PDF keeps the fractional size in its MediaBox.
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 1000.4 500.5 ]"), std::string::npos);

    const VRGBImage image = d.RenderImage();
    // RenderImage rounds the same way as the PNG file.
    EXPECT_EQ(image.GetWidth(), 1000);
    EXPECT_EQ(image.GetHeight(), 501);
}

TEST(VDrawingOutput, SaveAsOfAnUnknownTypeWritesNothing)
{
    testing_support::TempDir dir;
    RedDrawing d(10, 10);
    // 0, 4 and -1 lie outside the types 1 to 3 used below, and for them SaveAs neither throws nor
    // creates a file.
    for (int type : {0, 4, -1}) {
        EXPECT_NO_THROW(d.SaveAs(dir.file("page"), type));
        EXPECT_FALSE(std::filesystem::exists(dir.file("page"))) << type;
    }
}

TEST(VDrawingOutput, ASaveThatFailsIsReported)
{
    testing_support::TempDir dir;
    RedDrawing d(10, 10);
    // A file inside a folder that does not exist, so opening it for writing fails.
    const std::string missing = dir.file("no such folder") + "/page";
    for (int type : {1, 2, 3}) {
        try {
            d.SaveAs(missing, type);
            ADD_FAILURE() << type;
        } catch (const std::runtime_error& e) {
            // Every type reports the failure with cairo's write error text.
            EXPECT_EQ(Message(e), "error while writing to output stream") << type;
        }
    }
    VPNGDocument png(Utf8ToWString(missing), 10, 10);
    try {
        png.Save();
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(Message(e), "error while writing to output stream");
    }
    // VPDFDocument fails as soon as it is constructed, while the PNG document fails only at Save.
    EXPECT_THROW(VPDFDocument(Utf8ToWString(missing), 10, 10), std::runtime_error);
}

void WriteBytes(const std::string& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

long FilesIn(const std::string& folder)
{
    // Counts the entries in folder, to show that a save left nothing beside its target.
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

// The page rendered and written by file name as it is, or turned.
void SaveSurface(VDrawing& d, const std::string& file, bool turned)
{
    const VCairoSurfacePtr surface = d.RenderSurface();
    // A status other than success from either writer becomes the same runtime_error the other
    // saves throw.
    if (const cairo_status_t status =
            turned ? WriteTurnedSurfacePNG(surface.get(), file) : WriteSurfacePNG(surface.get(), file);
        status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, __FILE__, __LINE__);
}

// Every save by file name, by the file name it writes.
struct SaveCase {
    const char* name;
    std::function<void(VDrawing&, const std::string&)> save;
};

// Seven ways of writing a file by name, run against the same disk-full and replacement checks.
const SaveCase kSaves[] = {
    {"page.png", [](VDrawing& d, const std::string& file) { d.SaveAs(file, VDrawing::SaveTypePNG); }},
    {"page.svg", [](VDrawing& d, const std::string& file) { d.SaveAs(file, VDrawing::SaveTypeSVG); }},
    {"page.pdf", [](VDrawing& d, const std::string& file) { d.SaveAs(file, VDrawing::SaveTypePDF); }},
    {"sheet.png",
     [](VDrawing& d, const std::string& file) {
         VPNGDocument doc(Utf8ToWString(file), d.GetWidth(), d.GetHeight());
         d.Paint(doc.GetContext());
         doc.Save();
     }},
    {"surface.png", [](VDrawing& d, const std::string& file) { SaveSurface(d, file, false); }},
    {"turned.png", [](VDrawing& d, const std::string& file) { SaveSurface(d, file, true); }},
    {"pages.pdf",
     [](VDrawing& d, const std::string& file) {
         VPDFDocument doc(Utf8ToWString(file), d.GetWidth(), d.GetHeight());
         for (int i = 0; i < 2; ++i) {
             VPageRecording page(d.GetWidth(), d.GetHeight());
             d.Paint(page.GetContext());
             // Each page is painted into its own recording and handed to the document, and Finish
             // completes the file.
             doc.AddPage(page.GetSurface());
         }
         doc.Finish();
     }},
};

TEST(VDrawingOutput, ASaveThatCannotCompleteLeavesTheEarlierFileAndNothingBeside)
{
    RedDrawing d(300, 200);
    const std::string earlier = "a page saved earlier";
    for (const SaveCase& c : kSaves) {
        testing_support::TempDir dir;
        const std::string file = dir.file(c.name);
        // The file exists before the save, so the test can see whether it survives.
        WriteBytes(file, earlier);
        try {
            // The disk fills up after the first bytes of the new file.
            testing_support::FileSizeLimit limit(16);
            ASSERT_TRUE(limit.IsSet());
            c.save(d, file);
            // Reaching here means the save completed in spite of the limit.
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(Message(e), "error while writing to output stream") << c.name;
        }
        // The earlier bytes are intact, so the failed save did not write into the file in place.
        EXPECT_EQ(testing_support::ReadBytes(file), earlier) << c.name;
        // Only the one file remains: nothing written on the way is left beside it.
        EXPECT_EQ(FilesIn(dir.path()), 1) << c.name;
    }
}

// A longer file under the name is replaced whole: nothing of its tail is
// left after the new bytes, and the new file is complete.
TEST(VDrawingOutput, ASaveReplacesALongerEarlierFileWithTheWholeOutput)
{
    RedDrawing d(30, 20);  // whole units, so that files and streams take the same size
    std::ostringstream png, svg;
    // The stream output is the reference that the file saves must match byte for byte.
    d.WritePNG(png);
    d.WriteSVG(svg);
    // 100000 bytes is far longer than the output for a 30 by 20 page, so any leftover tail would
    // show.
    const std::string longer(100000, 'x');
    testing_support::TempDir dir;
    for (const SaveCase& c : kSaves) {
        WriteBytes(dir.file(c.name), longer);
        c.save(d, dir.file(c.name));
    }
    EXPECT_EQ(testing_support::ReadBytes(dir.file("page.png")), png.str());
    // cairo numbers its surfaces through the process: the one id differs.
    const std::regex surfaceId("surface[0-9]+");
    EXPECT_EQ(std::regex_replace(testing_support::ReadBytes(dir.file("page.svg")), surfaceId, "surface"),
              std::regex_replace(svg.str(), surfaceId, "surface"));
    const std::string pdf = testing_support::ReadBytes(dir.file("page.pdf"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // Ending with the end marker shows the PDF was written to its end rather than cut short.
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
    // The document's PNG is compared through PngFilesEqual rather than byte for byte.
    EXPECT_TRUE(testing_support::PngFilesEqual(dir.file("sheet.png"), dir.file("page.png")));
    EXPECT_EQ(testing_support::ReadBytes(dir.file("surface.png")), png.str());
    const std::string pages = testing_support::ReadBytes(dir.file("pages.pdf"));
    EXPECT_EQ(pages.substr(pages.size() - 6), "%%EOF\n");
    // One file per save case, and nothing else in the folder.
    EXPECT_EQ(FilesIn(dir.path()), static_cast<long>(std::size(kSaves)));
}

TEST(VDrawingOutput, StreamsTakeTheBytesAndAFailedStreamIsReported)
{
    RedDrawing d(20.4, 10.5);
    std::ostringstream png;
    d.WritePNG(png);
    // A PNG stream has one byte before the letters PNG.
    EXPECT_EQ(png.str().substr(1, 3), "PNG");
    std::ostringstream svg;
    d.WriteSVG(svg);
    // The stream keeps the fractional size in the SVG, where the file save above rounds to whole
    // points.
    EXPECT_NE(svg.str().find("width=\"20.4pt\" height=\"10.5pt\""), std::string::npos) << svg.str().substr(0, 300);

    for (auto write : {&VDrawing::WritePNG, &VDrawing::WriteSVG}) {
        std::ostringstream failed;
        // A stream already in a bad state makes the first write fail.
        failed.setstate(std::ios::badbit);
        try {
            (d.*write)(failed);
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(Message(e), "error while writing to output stream");
        }
    }
}

// The kept surface is painted over page after page: what one page left
// must not show through the next, and a new size gets a new surface.
TEST(VDrawingOutput, ReusedSurfaceStartsClearEveryTimeAndFollowsTheSize)
{
    VDrawing d;
    d.AddLayer(L"Main");
    auto fill = std::make_shared<FillElement>(0xFF0000FF, 0, 0, 2, 2);
    d.FindLayer(L"Main")->AddElement(fill);
    d.SetSize(4, 3);
    // Rendering the reused surface clears the repaint flag as RenderImage does.
    cairo_surface_t* first = d.RenderReusedSurface();
    EXPECT_FALSE(d.NeedsRepaint());
    EXPECT_EQ(testing_support::ProbePixel(ImageFromSurface(first), 1, 1), 0xFF0000FFu);

    d.FindLayer(L"Main")->SetVisible(false);
    cairo_surface_t* second = d.RenderReusedSurface();
    // With an unchanged size the same surface object is returned.
    EXPECT_EQ(second, first);
    const VRGBImage reused = ImageFromSurface(second);
    const VRGBImage fresh = d.RenderImage();
    ASSERT_EQ(reused.GetWidth(), fresh.GetWidth());
    ASSERT_EQ(reused.GetHeight(), fresh.GetHeight());
    // 4 × 3 pixels of 3 bytes each: the reused render with the layer hidden equals a fresh one, so
    // the earlier red was cleared.
    EXPECT_TRUE(std::equal(reused.GetData(), reused.GetData() + 4 * 3 * 3, fresh.GetData()));
    EXPECT_EQ(testing_support::ProbePixel(reused, 1, 1), testing_support::ProbePixel(fresh, 1, 1));

    d.FindLayer(L"Main")->SetVisible(true);
    d.SetSize(6, 5);
    cairo_surface_t* resized = d.RenderReusedSurface();
    EXPECT_EQ(cairo_image_surface_get_width(resized), 6);
    EXPECT_EQ(cairo_image_surface_get_height(resized), 5);
    EXPECT_EQ(testing_support::ProbePixel(ImageFromSurface(resized), 1, 1), 0xFF0000FFu);
}

// Drawings painted one after the other keep one surface between them: each
// page in it is its own, nothing of the other drawing's shows.
TEST(VDrawingOutput, DrawingsThatShareTheirSurfacePaintIntoOne)
{
    VDrawing red, empty;
    red.AddLayer(L"Main");
    red.FindLayer(L"Main")->AddElement(std::make_shared<FillElement>(0xFF0000FF, 0, 0, 2, 2));
    red.SetSize(4, 3);
    empty.SetSize(4, 3);
    // After sharing, empty renders into the surface red uses.
    empty.ShareReusedSurface(red);
    cairo_surface_t* first = red.RenderReusedSurface();
    EXPECT_EQ(testing_support::ProbePixel(ImageFromSurface(first), 1, 1), 0xFF0000FFu);
    cairo_surface_t* second = empty.RenderReusedSurface();
    EXPECT_EQ(second, first);
    // The empty drawing's page clears the red left by the other drawing.
    EXPECT_EQ(testing_support::ProbePixel(ImageFromSurface(second), 1, 1), 0x000000FFu);
}

TEST(VDrawingOutput, RenderImageGivesRgbTriplesAndClearsTheRepaintFlag)
{
    RedDrawing d(3, 2);
    ASSERT_TRUE(d.NeedsRepaint());
    const VRGBImage image = d.RenderImage();
    EXPECT_FALSE(d.NeedsRepaint());
    ASSERT_TRUE(image.IsValid());
    for (int i = 0; i < 3 * 2; ++i) {
        // Each pixel is three bytes, red, green and blue, with no fourth byte.
        EXPECT_EQ(image.GetData()[i * 3], 255);
        EXPECT_EQ(image.GetData()[i * 3 + 1], 0);
        EXPECT_EQ(image.GetData()[i * 3 + 2], 0);
    }
    // An image beyond cairo's limits is refused, and the flag stays.
    RedDrawing huge(100000, 10);
    try {
        // A page 100000 pixels wide is beyond the image size cairo accepts.
        huge.RenderImage();
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(Message(e), "invalid value (typically too big) for the size of the input (surface, pattern, etc.)");
    }
    // The failed render keeps the flag, so a later render is still called for.
    EXPECT_TRUE(huge.NeedsRepaint());
}

TEST(VRGBImage, CopiesDuplicateAndMovesEmptyTheSource)
{
    VRGBImage a(2, 1);
    a.GetData()[0] = 7;
    // The copy has its own buffer: writing 9 into b leaves a at 7.
    VRGBImage b(a);
    b.GetData()[0] = 9;
    EXPECT_EQ(a.GetData()[0], 7);
    VRGBImage c(std::move(a));
    // A moved-from image has zero size and is no longer valid.
    EXPECT_EQ(a.GetWidth(), 0);
    EXPECT_EQ(a.GetHeight(), 0);
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.GetData()[0], 7);
    VRGBImage d;
    // A default image holds no data and is not valid.
    EXPECT_FALSE(d.IsValid());
    d = c;
    EXPECT_EQ(d.GetWidth(), 2);
    d = std::move(b);
    EXPECT_EQ(d.GetData()[0], 9);
    EXPECT_FALSE(b.IsValid());
}

// The file of the name is replaced only by a finished document: one given
// up before (a failure on the way) leaves it as it was, and nothing beside.
TEST(VPDFDocument, RecordedPagesMakeAMultiPageFileWithItsMetadataOnceFinished)
{
    testing_support::TempDir dir;
    RedDrawing d(200, 100);
    const std::string earlier = "a document written earlier";
    WriteBytes(dir.file("три.pdf"), earlier);
    {
        // The Cyrillic name checks that a wide, non-ASCII path reaches the file.
        VPDFDocument doc(dir.wfile(L"три.pdf"), 200, 100);
        VPageRecording page(200, 100);
        d.Paint(page.GetContext());
        doc.AddPage(page.GetSurface());
    }
    // The document above was dropped without Finish, so the earlier file is unchanged.
    EXPECT_EQ(testing_support::ReadBytes(dir.file("три.pdf")), earlier);
    EXPECT_EQ(FilesIn(dir.path()), 1);
    {
        VPDFDocument doc(dir.wfile(L"три.pdf"), 200, 100);
        doc.SetMetadata(VPDFDocument::Title, L"Three pages");
        doc.SetMetadata(VPDFDocument::Author, L"Mirval");
        // An unknown key does not throw.
        doc.SetMetadata(42, L"ignored");
        for (int i = 0; i < 3; ++i) {
            VPageRecording page(200, 100);
            // Each page recording's context comes with antialiasing off.
            EXPECT_EQ(cairo_get_antialias(page.GetContext()), CAIRO_ANTIALIAS_NONE);
            d.Paint(page.GetContext());
            doc.AddPage(page.GetSurface());
        }
        EXPECT_EQ(cairo_get_antialias(doc.GetContext()), CAIRO_ANTIALIAS_NONE);
        // A null page surface is refused with a runtime_error.
        EXPECT_THROW(doc.AddPage(nullptr), std::runtime_error);
        // Until it is finished the name holds the earlier file whole.
        EXPECT_EQ(testing_support::ReadBytes(dir.file("три.pdf")), earlier);
        doc.Finish();
    }
    EXPECT_EQ(FilesIn(dir.path()), 1);
    const std::string pdf = testing_support::ReadBytes(dir.file("три.pdf"));
    // The pattern matches /Type /Page but not /Type /Pages, so it counts pages only: three.
    EXPECT_EQ(Count(pdf, std::regex("/Type /Page[^s]")), 3);
    EXPECT_NE(pdf.find("/Title (Three pages)"), std::string::npos);
    EXPECT_NE(pdf.find("/Author (Mirval)"), std::string::npos);
    EXPECT_EQ(Count(pdf, std::regex("/MediaBox \\[ 0 0 200 100 \\]")), 3);
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

TEST(VPNGDocument, PaintsIntoAPreparedImageOfTheRoundedSize)
{
    testing_support::TempDir dir;
    RedDrawing d(31, 20);
    // 30.5 and 19.5 round up to 31 and 20 pixels.
    VPNGDocument doc(dir.wfile(L"sheet.png"), 30.5, 19.5);
    EXPECT_EQ(cairo_get_antialias(doc.GetContext()), CAIRO_ANTIALIAS_NONE);
    d.Paint(doc.GetContext());
    doc.Save();
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_support::ReadPngSize(dir.file("sheet.png"), w, h));
    EXPECT_EQ(w, 31u);
    EXPECT_EQ(h, 20u);
    // The same drawing saved by itself gives the same pixels.
    d.SavePNG(dir.file("same.png"));
    // Painting through the document gives the same image as SavePNG of the 31 by 20 drawing.
    EXPECT_TRUE(testing_support::PngFilesEqual(dir.file("same.png"), dir.file("sheet.png")));
}

}  // namespace drawingoutput_test
