/*
 * Golden-image tests of a drawn kilometre page and an event page. Drawn fills a fixture's
 * kilometre 11 with extra features and draws it on a test sheet in a temporary folder. Page moves
 * every axes' origin to pick the part shown. Each test saves a PNG and compares it with a stored
 * golden image.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/testing/tempdir.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/situation/situation.h"
#include "grlib/recordproviders.h"
#include "grlib/testing/pngcompare.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/testing/sheetfixture.h"
#include "sheetlib/testing/testsheet.h"

namespace sheetgolden_test {

using testing_support::VSheetFixture;
using testing_support::VTestSheet;

// The fixture's kilometre 11 with RFID, operator marks, a side-track
// stretch, a switch correction and events, on the test sheet at x.
struct Drawn {
    Drawn()
    {
        fixture.Set(L"SHOW_OPERATOR_MARKS", L"Да");
        // The switch correction is added to the situation before DrawKm, which reads that
        // situation.
        fixture.Situation().AddSwitchCorrection(VSwitchCorrectionEvent(1, 1852, 0));
        sheet = std::make_unique<VTestSheet>(dir.wpath(), L"", L"ride", fixture.Environment());
        km = fixture.MakeKm(11, 1000, 1999);
        // Frames are exposed only as const; const_cast edits the kilometre's own frames in place
        // before drawing.
        auto frame = [&](size_t i) -> VMvParameter& { return const_cast<VMvParameter&>(km->GetFrame(i)); };
        frame(250).rfidTag = 17;
        frame(420).marks[1] = true;
        frame(420).marks[3] = true;
        for (size_t i = 600; i <= 640; ++i)
            frame(i).sideway = true;
        sheet->DrawKm(*km, fixture.Situation());
        for (int i = 0; i < 90; ++i)
            sheet->GetEvents().AddEvent(1400 + i, L"400", L"Отступление " + std::to_wstring(i), i % 3);
        sheet->GetEvents().Sort();
        // A fixed clock keeps the header time the same on every run, as the golden comparison
        // needs.
        sheet->GetHeader().kmTime = testing_support::TestClock();
    }
    void Page(double x)
    {
        for (const auto& axes : sheet->GetAxesList())
            axes->SetOriginX(x);
    }

    VSheetFixture fixture;
    testing_support::TempDir dir;
    std::unique_ptr<VTestSheet> sheet;
    std::shared_ptr<VMVKmData> km;
};

TEST(SheetGolden, APageOfTheKilometre)
{
    Drawn drawn;
    drawn.Page(1000);
    const std::string file = drawn.dir.file("page.png");
    drawn.sheet->SavePNG(file);
    EXPECT_TRUE(testing_support::MatchesGolden(file, "sheetlib/tests/golden/km_page.png"));
}

TEST(SheetGolden, AnEventPage)
{
    Drawn drawn;
    drawn.Page(1000);
    // Renders the kilometre page first, then drops the events already drawn and the data. It hides
    // the Frames and Graphs layers and moves to the first remaining event, or to 1000 when none
    // remain.
    drawn.sheet->RenderImage();
    drawn.sheet->GetEvents().RemoveDrawn();
    drawn.sheet->ClearData();
    for (const wchar_t* name : {L"Frames", L"Graphs"})
        drawn.sheet->FindLayer(name)->SetVisible(false);
    drawn.Page(drawn.sheet->GetEvents().GetCount() > 0 ? drawn.sheet->GetEvents().GetX(0) : 1000);
    const std::string file = drawn.dir.file("events.png");
    drawn.sheet->SavePNG(file);
    EXPECT_TRUE(testing_support::MatchesGolden(file, "sheetlib/tests/golden/event_page.png"));
}

}  // namespace sheetgolden_test
