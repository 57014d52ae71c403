// Loading templates and the builder's settings and parameters, before and
// after builds that need no database.
#include "reportlib/xmlreportbuilder.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "reportlib/tests/templatefolder.h"

namespace reporttemplate_test {

using templatefolder::StartsWith;

class ReportTemplate : public ::testing::Test {
protected:
    std::unique_ptr<VXMLReportBuilder> Load(const std::string& text) { return folder_.Load(text); }
    std::wstring Write(const std::string& text) { return folder_.Write(text); }
    // The message of the runtime error that loading the text raises.
    std::string LoadError(const std::string& text, std::wstring& path)
    {
        path = Write(text);
        VXMLReportBuilder builder(false, std::locale::classic());
        try {
            builder.LoadTemplate(path);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(builder.GetTemplatePath(), path);
            EXPECT_EQ(builder.GetParameterCount(), 0u);
            return e.what();
        }
        ADD_FAILURE() << "loaded: " << text;
        return {};
    }

    templatefolder::TemplateFolder folder_;
};

TEST_F(ReportTemplate, LoadErrors)
{
    std::wstring path;
    for (const char* bad : {"", "not xml", "<r><report></r>", "<r/><s/>"}) {
        const std::string error = LoadError(bad, path);
        EXPECT_TRUE(StartsWith(error, "Ошибка загрузки XML: " + WStringToUtf8(path) + " ")) << error;
    }
    const std::string noReport = LoadError("<r><Report/><x><reports/></x></r>", path);
    EXPECT_TRUE(StartsWith(noReport, "Файл не является шаблоном ведомости: " + WStringToUtf8(path) + " "))
        << noReport;

    VXMLReportBuilder builder(false, std::locale::classic());
    const std::wstring missing = Utf8ToWString(folder_.Dir().file("missing.xml"));
    try {
        builder.LoadTemplate(missing);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(StartsWith(e.what(), "Ошибка загрузки XML: " + WStringToUtf8(missing) + " ")) << e.what();
    }
}

// The report element is the first of that exact name, the root first, then
// depth-first in document order; absent attributes keep the defaults.
TEST_F(ReportTemplate, SettingsAndDefaults)
{
    auto plain = Load("<r><x><report/></x></r>");
    EXPECT_EQ(plain->GetName(), plain->GetTemplatePath());
    EXPECT_EQ(plain->GetShortName(), plain->GetTemplatePath());
    EXPECT_EQ(plain->GetOrder(), 0);
    EXPECT_EQ(plain->GetGroup(), L"Остальные");
    EXPECT_EQ(plain->GetFilter(), L"main;station;repair;database");
    EXPECT_EQ(plain->GetOutFile(), L"report.xml");
    EXPECT_EQ(plain->GetOutFolder(), L"");
    EXPECT_EQ(plain->GetOpenCommand(), L"");
    EXPECT_EQ(plain->GetVersion(), L"1");
    EXPECT_EQ(plain->GetParameterCount(), 0u);

    auto named = Load("<r><a><report name=\"Первая\"/></a><report name=\"Вторая\" short_name=\"В\"/></r>");
    EXPECT_EQ(named->GetName(), L"Первая");
    EXPECT_EQ(named->GetShortName(), L"Первая");

    auto full = Load(
        "<report name=\"Н\" short_name=\"К\" order=\"12\" group=\"Г\" filter=\"main\" out_file=\"o.xml\" "
        "out_folder=\"/of\" open_command=\"cmd\" version=\"3\"/>");
    EXPECT_EQ(full->GetName(), L"Н");
    EXPECT_EQ(full->GetShortName(), L"К");
    EXPECT_EQ(full->GetOrder(), 12);
    EXPECT_EQ(full->GetGroup(), L"Г");
    EXPECT_EQ(full->GetFilter(), L"main");
    EXPECT_EQ(full->GetOutFile(), L"o.xml");
    EXPECT_EQ(full->GetOutFolder(), L"/of");
    EXPECT_EQ(full->GetOpenCommand(), L"cmd");
    EXPECT_EQ(full->GetVersion(), L"3");

    // Loading again resets name, order, group and filter; the other
    // settings whose attributes are absent stay.
    full->LoadTemplate(Write("<report/>"));
    EXPECT_EQ(full->GetName(), full->GetTemplatePath());
    EXPECT_EQ(full->GetShortName(), full->GetTemplatePath());
    EXPECT_EQ(full->GetOrder(), 0);
    EXPECT_EQ(full->GetGroup(), L"Остальные");
    EXPECT_EQ(full->GetFilter(), L"main;station;repair;database");
    EXPECT_EQ(full->GetOutFile(), L"o.xml");
    EXPECT_EQ(full->GetOutFolder(), L"/of");
}

TEST_F(ReportTemplate, Order)
{
    const struct {
        const char* text;
        int32_t order;
    } good[] = {{"-5", -5}, {"+7", 7}, {"0", 0}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
    for (const auto& c : good)
        EXPECT_EQ(Load(std::string("<report order=\"") + c.text + "\"/>")->GetOrder(), c.order) << c.text;
    for (const char* bad : {"5x", "", " 5", "2147483648", "1.5"}) {
        VXMLReportBuilder builder(false, std::locale::classic());
        EXPECT_THROW(builder.LoadTemplate(Write(std::string("<report order=\"") + bad + "\"/>")),
                     boost::bad_lexical_cast)
            << bad;
    }
}

TEST_F(ReportTemplate, Parameters)
{
    auto builder = Load(
        "<parameter name=\"root\" value=\"0\">"
        "<report/><a><parameter name=\"P\" value=\"v\" description=\"Описание\"/></a>"
        "<parameter name=\"Q\" value=\"w\"/><PARAMETER name=\"upper\" value=\"u\"/>"
        "<parameter value=\"1\"/><parameter name=\"N\"/></parameter>");
    ASSERT_EQ(builder->GetParameterCount(), 5u);
    EXPECT_EQ(builder->GetParameterName(0), L"root");
    EXPECT_EQ(builder->GetParameterName(1), L"P");
    EXPECT_EQ(builder->GetParameterValue(1), L"v");
    EXPECT_EQ(builder->GetParameterDescription(1), L"Описание");
    EXPECT_EQ(builder->GetParameterDescription(2), L"Q");
    const auto expectError = [](auto call, const std::string& start) {
        try {
            call();
            ADD_FAILURE() << start;
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(StartsWith(e.what(), start)) << e.what();
        }
    };
    expectError([&] { builder->GetParameterDescription(3); },
                "Неправильно составлен шаблон. Не указано имя параметра ");
    expectError([&] { builder->GetParameterValue(4); },
                "Неправильно составлен шаблон. Не указано значение параметра ");
    expectError([&] { builder->GetParameterName(5); }, "Out of bounds ");
    expectError([&] { builder->GetParameterValue(5); }, "Out of bounds ");
    expectError([&] { builder->GetParameterDescription(5); }, "Out of bounds ");
    expectError([&] { builder->GetParameterChoices(5, nullptr); }, "Out of bounds ");
    expectError([&] { builder->SetParameterValue(5, L"x"); }, "Out of bounds ");

    builder->SetParameterValue(1, L"v");
    EXPECT_EQ(builder->GetParameterValue(1), L"v");
    builder->SetParameterValue(1, L"new <&>");
    EXPECT_EQ(builder->GetParameterValue(1), L"new <&>");
    builder->SetParameterValue(4, L"added");
    EXPECT_EQ(builder->GetParameterValue(4), L"added");
}

TEST_F(ReportTemplate, AvailList)
{
    auto builder = Load(
        "<r><report/><parameter name=\"A\" value=\"\" avail_list=\"a; b;;c\"/>"
        "<parameter name=\"B\" value=\"\"/><parameter name=\"C\" value=\"\" avail_list=\"\"/></r>");
    EXPECT_EQ(builder->GetParameterChoices(0, nullptr), (std::vector<std::wstring>{L"a", L"b", L"", L"c"}));
    EXPECT_TRUE(builder->GetParameterChoices(1, nullptr).empty());
    EXPECT_EQ(builder->GetParameterChoices(2, nullptr), (std::vector<std::wstring>{L""}));
}

TEST_F(ReportTemplate, StyleTexts)
{
    EXPECT_EQ(DEFAULT_CSS.size(), 489u);
    EXPECT_EQ(PRINT_LANDSCAPE_CSS.size(), 634u);
    EXPECT_EQ(DEFAULT_CSS.substr(0, 42), L"table { border-collapse: collapse; } tr   ");
    EXPECT_EQ(DEFAULT_CSS.substr(DEFAULT_CSS.size() - 20), L"} }  @media print {}");
    EXPECT_NE(PRINT_LANDSCAPE_CSS.find(L"@page  { size: A4 landscape; }"), std::wstring::npos);
}

TEST_F(ReportTemplate, PictureExtensions)
{
    EXPECT_EQ(GetPictureExtension(L"image/png"), L"png");
    EXPECT_EQ(GetPictureExtension(L"image/jpeg"), L"jpeg");
    EXPECT_EQ(GetPictureExtension(L"image/svg+xml"), L"svg");
    EXPECT_EQ(GetPictureExtension(L"image/PNG"), L"");
    EXPECT_EQ(GetPictureExtension(L"image/gif"), L"");
}

}  // namespace reporttemplate_test
