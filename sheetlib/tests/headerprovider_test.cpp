/*
 * Checks the single header line that VMVHeaderProvider builds from its public fields, and the
 * header of a sheet built by VMVGraphProcessor from the shared sheet fixture. The first test
 * traces every field into its place in the line, including the direction words and the duplicate
 * marker. The second test checks the header of a sheet that was never given a kilometre.
 */
#include <gtest/gtest.h>

#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/testing/sheetfixture.h"
#include "sheetlib/testing/testsheet.h"

namespace headerprovider_test {

using testing_support::TestClock;

// Takes day, month and year in the order the dates read in the expected text, and hands them to
// MakeTime year first.
VTime At(int day, int month, int year, int hour, int minute)
{
    return testing_support::MakeTime(year, month, day, hour, minute);
}

TEST(HeaderProvider, OneLineOfTheFifteenFields)
{
    VMVHeaderProvider header(At(1, 1, 2020, 0, 0), L"<version>");
    header.vehicleMaker = L"Завод";
    header.instruction = L"ЦП-617";
    header.vehicleModel = L"ВМ-1";
    header.vehicleName = L"Вагон 5";
    header.chief = L"Иванов";
    header.aprinfoDate = L"01.02.2026";
    header.comment = L"дорога";
    header.kmTime = At(3, 4, 2026, 5, 6);
    header.frameDirection = 1;
    header.kmDirection = -1;
    header.rideTime = At(3, 4, 2026, 7, 8);
    header.rideKind = L"Раб.";
    header.duplicate = true;
    // Worked example: frameDirection 1 gives "Прям", kmDirection -1 gives "Назад", and the ride
    // time 03.04.2026 07:08 gives both the "04-2026" month group and the "Проезд:" stamp. The
    // duplicate flag only decides what stands before the closing ">".
    const std::wstring common = L"Завод: ПО <version> (ЦП-617) ВМ-1: Вагон 5 (Иванов) (БПД от 01.02.2026) "
                                L"<дорога><03.04.2026 05:06><Прям><Назад><04-2026 Раб.><Проезд:03.04.2026 07:08 ";
    EXPECT_EQ(header.GetCount(), 1u);
    EXPECT_EQ(header.GetText(0), common + L"Дубликат>");
    header.duplicate = false;
    EXPECT_EQ(header.GetText(0), common + L">");
    // The other directions.
    header.frameDirection = -1;
    header.kmDirection = 1;
    EXPECT_NE(header.GetText(0).find(L"<Обр><Вперед>"), std::wstring::npos);
    // A frame direction of 0 is expected to render like -1, as "Обр".
    header.frameDirection = 0;
    EXPECT_NE(header.GetText(0).find(L"<Обр><Вперед>"), std::wstring::npos);
}

TEST(HeaderProvider, ASheetNeverGivenAKilometreShowsItsConstructionTime)
{
    testing_support::VSheetFixture fixture;
    testing_support::TempDir dir;
    VMVGraphProcessor::Sheets sheets;
    for (auto& sheet : sheets)
        sheet = std::make_unique<testing_support::VTestSheet>(dir.wpath(), L"", L"ride", fixture.Environment());
    VMVGraphProcessor processor(fixture.Start(dir.wpath(), L""), std::move(sheets));
    // The sheets get no kilometre, so the expected text carries the fixture's own maker, version
    // and times, with empty brackets where the instruction, chief and comment would go.
    const std::wstring text = processor.GetSheet(1).GetHeader().GetText(0);
    EXPECT_EQ(text, L"Завод: ПО 1.2.3[01.01.2026] () ВМ-1: Вагон 5 () (БПД от 01.02.2026) "
                    L"<><03.04.2026 05:06><Обр><Назад><04-2026 Раб.><Проезд:03.04.2026 07:08 >");
    EXPECT_EQ(TestClock().hour, 5);
}

}  // namespace headerprovider_test
