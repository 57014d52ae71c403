/*
 * Checks how a report template's parameters become input rows and how values typed into them are
 * checked. The fixture fills the report tables with three rows. Load writes each template to a
 * numbered file, t1.xml, t2.xml and so on, and loads it back, so every Load in a test reads its
 * own file. ReadReportParameterRows takes a label, a value and choices from each parameter.
 * CheckReportParameterValue returns nullopt for an accepted value, or a message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "dblib/testing/fbtest.h"
#include "reportlib/testing/reportdatabase.h"
#include "reportlib/testing/reporttemplatetext.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/reportparameters.h"

namespace reportparameters_test {

namespace {

using testing_support::MakeReportTemplateText;
using testing_support::TemplateParameter;

class ReportParameters : public testing_support::BaseFixture {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        // Three rows, which the query parameter below turns into the choices Строка 1 to 3.
        testing_support::CreateReportTables(*db_, 3);
    }

    std::shared_ptr<VXMLReportBuilder> Load(const std::vector<TemplateParameter>& parameters)
    {
        // Incrementing count_ before building the name gives each call a new file.
        return testing_support::WriteAndLoadReportTemplate(
            dir_.file("t" + std::to_string(++count_) + ".xml"), MakeReportTemplateText({{"name", "Ведомость"}}, parameters));
    }

    int count_ = 0;
};

// The list "a; b" is split at the semicolon with the space dropped. The query's rows become the
// choices in the query's order. A parameter without a description gets whatever
// GetParameterDescription reports as its label.
TEST_F(ReportParameters, RowsFromTheDescriptionsValuesListsAndQueries)
{
    const auto report = Load({
        {"free", "Свободный", "текст", "", ""},
        {"list", "Из списка", "b", "a; b", ""},
        {"query", "Из базы", "", "", "select name from report_rows order by id"},
        {"nodescription", "", "", "", ""},
    });
    const std::vector<VReportParameterRow> rows = ReadReportParameterRows(*report, db_);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, L"Свободный");
    EXPECT_EQ(rows[0].value, L"текст");
    EXPECT_TRUE(rows[0].choices.empty());
    EXPECT_EQ(rows[1].label, L"Из списка");
    EXPECT_EQ(rows[1].value, L"b");
    EXPECT_EQ(rows[1].choices, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(rows[2].choices, (std::vector<std::wstring>{L"Строка 1", L"Строка 2", L"Строка 3"}));
    EXPECT_EQ(rows[2].value, L"");
    EXPECT_EQ(rows[3].label, report->GetParameterDescription(3));
}

// A bad query and a null database both throw out of ReadReportParameterRows instead of giving a
// row.
TEST_F(ReportParameters, AFailingQueryReachesTheCaller)
{
    const auto report = Load({{"bad", "Плохой", "", "", "select nothing from no_such_table"}});
    EXPECT_ANY_THROW(ReadReportParameterRows(*report, db_));
    EXPECT_ANY_THROW(ReadReportParameterRows(*report, nullptr));
}

// The length limit is inclusive: kMaxParameterValue characters pass, and one more gives a message
// naming the label and the limit. A listed row accepts only an exact choice, so "" and "a " are
// refused.
TEST(ReportParameterValue, RefusedWhenTooLongOrOutsideTheChoices)
{
    const VReportParameterRow free{L"Свободный", L"", {}};
    const VReportParameterRow listed{L"Из списка", L"a", {L"a", L"b"}};
    EXPECT_EQ(CheckReportParameterValue(free, std::wstring(kMaxParameterValue, L'x')), std::nullopt);
    EXPECT_EQ(CheckReportParameterValue(free, L""), std::nullopt);
    const auto tooLong = CheckReportParameterValue(free, std::wstring(kMaxParameterValue + 1, L'x'));
    ASSERT_TRUE(tooLong);
    EXPECT_NE(tooLong->find(L"Свободный"), std::wstring::npos);
    EXPECT_NE(tooLong->find(std::to_wstring(kMaxParameterValue)), std::wstring::npos);
    EXPECT_EQ(CheckReportParameterValue(listed, L"b"), std::nullopt);
    EXPECT_TRUE(CheckReportParameterValue(listed, L"c"));
    EXPECT_TRUE(CheckReportParameterValue(listed, L""));
    EXPECT_TRUE(CheckReportParameterValue(listed, L"a "));
}

}  // namespace

}  // namespace reportparameters_test
