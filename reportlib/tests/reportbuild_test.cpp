// Builds of templates that need no database: placeholders, parameters,
// named and system values, progress and cancellation.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/testing/recordingprogress.h"
#include "baselib/version.h"
#include "calclib/options/testing/scopedoptions.h"
#include "reportlib/tests/templatefolder.h"
#include "reportlib/xmlreportbuilder.h"

namespace reportbuild_test {

using templatefolder::Body;
using templatefolder::StartsWith;

class ReportBuild : public ::testing::Test {
protected:
    std::string Build(VXMLReportBuilder& builder, VProgressInterface* progress = nullptr)
    {
        return builder.BuildReport(L"/default", L"open", nullptr, nullptr, progress);
    }
    std::string BuildBody(const std::string& text)
    {
        auto builder = folder_.Load(text);
        return Body(Build(*builder));
    }
    std::string BuildError(const std::string& text)
    {
        auto builder = folder_.Load(text);
        try {
            Build(*builder);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        ADD_FAILURE() << "built: " << text;
        return {};
    }

    testing_support::ScopedOptions options_;
    templatefolder::TemplateFolder folder_;
};

// A parameter reaches the attribute values and texts of its parent's element
// children, itself and those before it included; placeholders elsewhere
// stay. Parameters are processed before their siblings.
TEST_F(ReportBuild, ParameterScope)
{
    EXPECT_EQ(BuildBody("<r><report/><s><a t=\"%p%\">%P% and %p%</a><parameter name=\"P\" value=\" x \"/>"
                        "<b><c>%P%</c></b></s><d>%P%</d></r>"),
              "<r><report/><s><a t=\"x\">x and x</a><b><c>x</c></b></s><d>%P%</d></r>");
    // Without a name or a value the parameter only goes away.
    EXPECT_EQ(BuildBody("<r><report/><parameter name=\"P\"/><parameter value=\"v\"/><a>%P%</a></r>"),
              "<r><report/><a>%P%</a></r>");
    // Replaced text is escaped by the document and not scanned again.
    EXPECT_EQ(BuildBody("<r><report/><parameter name=\"P\" value=\"&lt;%P%&amp;&quot;\"/><a t=\"%P%\">%P%</a></r>"),
              "<r><report/><a t=\"&lt;%P%&amp;&quot;\">&lt;%P%&amp;\"</a></r>");
    // A parameter inside a parameter's scope: the outer one, processed
    // first, names the inner one's value.
    EXPECT_EQ(BuildBody("<r><report/><parameter name=\"A\" value=\"1\"/>"
                        "<s><parameter name=\"B\" value=\"%A%2\"/><a>%B%</a></s></r>"),
              "<r><report/><s><a>12</a></s></r>");
}

// Parameters that name each other grow; a value beyond the bound fails the
// build instead of doubling on: 2 characters, then 4, ... 65 536 at P15 is
// still allowed, 131 072 at P16 is not.
TEST_F(ReportBuild, ParameterChainBounded)
{
    const auto chain = [](int links) {
        std::string text = "<r><report/><parameter name=\"P0\" value=\"xx\"/>";
        for (int k = 1; k <= links; ++k)
            text += "<parameter name=\"P" + std::to_string(k) + "\" value=\"%P" + std::to_string(k - 1) + "%%P" +
                    std::to_string(k - 1) + "%\"/>";
        return text + "<a>%P" + std::to_string(links) + "%</a></r>";
    };
    EXPECT_EQ(BuildBody(chain(15)).size(), std::string("<r><report/><a></a></r>").size() + 65536);
    const std::string error = BuildError(chain(16));
    EXPECT_TRUE(StartsWith(error, "Неправильно составлен шаблон. Слишком длинное значение параметра P16 ")) << error;
}

TEST_F(ReportBuild, SubstitutionList)
{
    const std::string head = "<r><report/><parameter name=\"P\" subst_list=\"Да=1;Нет = 0\" value=\"";
    EXPECT_EQ(BuildBody(head + "Да\"/><a>%P%</a></r>"), "<r><report/><a>1</a></r>");
    EXPECT_EQ(BuildBody(head + " Нет \"/><a>%P%</a></r>"), "<r><report/><a>0</a></r>");
    const std::string missing = BuildError(head + "Может\"/><a>%P%</a></r>");
    EXPECT_TRUE(StartsWith(missing, "Значение параметра P не найдено в списке подстановки. ")) << missing;
    const std::string malformed =
        BuildError("<r><report/><parameter name=\"P\" subst_list=\"a\" value=\"a\"/></r>");
    EXPECT_TRUE(StartsWith(malformed, "Ошибка разбора строки: a ")) << malformed;
}

// Named values are replaced in the whole document, prolog instructions
// included, the first value of a name kept, and forgotten after a build.
TEST_F(ReportBuild, NamedValues)
{
    auto builder = folder_.Load("<?pi %a%?><r><report out_file=\"%NAME%.xml\"/><x v=\"%A%\">%a%%b%</x></r>");
    builder->SetParameter(L"A", L"1");
    builder->SetParameter(L"A", L"2");
    builder->SetParameter(L"B", L"%B%");
    builder->SetParameter(L"name", L"файл");
    const std::string first = Build(*builder);
    EXPECT_NE(first.find("<?pi 1?>"), std::string::npos) << first;
    EXPECT_EQ(Body(first), "<r><report out_file=\"файл.xml\"/><x v=\"1\">1%B%</x></r>");
    EXPECT_EQ(builder->GetOutFile(), L"файл.xml");
    EXPECT_EQ(Body(Build(*builder)), "<r><report out_file=\"%NAME%.xml\"/><x v=\"%A%\">%a%%b%</x></r>");
}

TEST_F(ReportBuild, SystemValues)
{
    testing_support::SetDetectOption(L"CHIEF", L"Иванов");
    testing_support::SetDetectOption(L"VPS_NUMBER", L"17");
    auto builder = folder_.Load(
        "<r><report name=\"Имя\" short_name=\"Кр\"/>"
        "<a>%chief%|%VPS_NUMBER%|%REPORT_NAME%|%report_short_name%|%SOFTWARE_VERSION%|%SOFTWARE_REVISION%</a>"
        "<b>%YY%|%MM%|%DD%|%POSTFIX%</b><c>%DEFAULT_CSS%</c><d>%PRINT_LANDSCAPE_CSS%</d>"
        "<e>%REPORT_TEMPLATE_FOLDER%|%USER_REPORT_TEMPLATE_FOLDER%</e></r>");
    const std::time_t before = std::time(nullptr);
    const std::string body = Body(Build(*builder));
    const std::time_t after = std::time(nullptr);
    EXPECT_NE(body.find("<a>Иванов|17|Имя|Кр|" + WStringToUtf8(GetVersionWithDate()) + "|" +
                        WStringToUtf8(GetFullVersion()) + "</a>"),
              std::string::npos)
        << body;
    std::tm local{};
    localtime_r(&after, &local);
    // Day, month and year without leading zeros; the postfix is the time in
    // base 36 (within the build's second).
    const std::string date = std::to_string(local.tm_year + 1900) + "|" + std::to_string(local.tm_mon + 1) + "|" +
                             std::to_string(local.tm_mday) + "|";
    const bool postfixMatches =
        body.find("<b>" + date + WStringToUtf8(ToBase36(static_cast<uint64_t>(before))) + "</b>") !=
            std::string::npos ||
        body.find("<b>" + date + WStringToUtf8(ToBase36(static_cast<uint64_t>(after))) + "</b>") != std::string::npos;
    EXPECT_TRUE(postfixMatches) << body;
    EXPECT_NE(body.find("<c>" + WStringToUtf8(std::wstring(DEFAULT_CSS)) + "</c>"), std::string::npos);
    EXPECT_NE(body.find("<d>" + WStringToUtf8(std::wstring(PRINT_LANDSCAPE_CSS)) + "</d>"), std::string::npos);
    EXPECT_NE(body.find("<e>" + WStringToUtf8(VAppFolders::Instance().GetProgramTemplateFolder().GetPath()) + "|" +
                        WStringToUtf8(VAppFolders::Instance().GetTemplateFolder().GetPath()) + "</e>"),
              std::string::npos)
        << body;
}

// Comments go before anything else; CDATA sections take placeholders as
// texts do.
TEST_F(ReportBuild, CommentsGoAndCDataIsText)
{
    EXPECT_EQ(BuildBody("<r><report/><!-- %P% --><a><!--x--><![CDATA[%P%<]]></a>"
                        "<parameter name=\"P\" value=\"v\"/></r>"),
              "<r><report/><a><![CDATA[v<]]></a></r>");
}

// Progress: the report's name, then one step per element; the user's
// cancel at any element ends the build.
TEST_F(ReportBuild, ProgressAndCancel)
{
    auto builder = folder_.Load("<r><report name=\"Отчёт\"/><a><b/></a><c/></r>");
    testing_support::RecordingProgress progress;
    progress.cancelAfter = 1000;
    Build(*builder, &progress);
    ASSERT_GE(progress.calls.size(), 3u);
    EXPECT_EQ(progress.calls[0], L"SetText 0 Отчёт");
    EXPECT_EQ(progress.calls[1], L"Step 0");
    EXPECT_EQ(progress.calls[2], L"Update");
    // r, report, a, b, c
    EXPECT_EQ(progress.cancelQuestions, 5);
    EXPECT_EQ(progress.CallsStartingWith(L"Step 0").size(), 6u);
    EXPECT_EQ(progress.CallsStartingWith(L"Step").size(), 6u);

    for (int at = 0; at < 5; ++at) {
        testing_support::RecordingProgress cancelling;
        cancelling.cancelAfter = at;
        try {
            Build(*builder, &cancelling);
            FAIL() << at;
        } catch (const VUserException& e) {
            EXPECT_EQ(e.GetDescription(), L"Построение ведомости прервано пользователем");
        }
        EXPECT_EQ(cancelling.cancelQuestions, at + 1);
    }
}

TEST_F(ReportBuild, OutputFolderDefaults)
{
    auto builder = folder_.Load("<r><report/></r>");
    EXPECT_EQ(builder->GetOutFolder(), L"");
    Build(*builder);
    EXPECT_EQ(builder->GetOutFolder(), L"/default");
    EXPECT_EQ(builder->GetOpenCommand(), L"open");
    auto own = folder_.Load("<r><report out_folder=\"/own/%YY%\" open_command=\"run\"/></r>");
    EXPECT_EQ(own->GetOutFolder(), L"/own/%YY%");
    Build(*own);
    EXPECT_EQ(own->GetOutFolder().rfind(L"/own/20", 0), 0u);
    EXPECT_EQ(own->GetOpenCommand(), L"run");
}

// A query and a chart fail cleanly where there is no sql or no database.
TEST_F(ReportBuild, QueryAndChartFailures)
{
    const std::string noSql = BuildError("<r><report/><a><query/></a></r>");
    EXPECT_TRUE(StartsWith(noSql, "Неправильно составлен шаблон. Атрибут sql обязателен ")) << noSql;
    for (const char* element : {"<QUERY sql=\"select 1 from rdb$database\"/>", "<chart><graph sql=\"x\"/></chart>"}) {
        const std::string noDatabase = BuildError(std::string("<r><report/><a>") + element + "</a></r>");
        EXPECT_TRUE(StartsWith(noDatabase, "Null pointer ")) << noDatabase;
    }
}

}  // namespace reportbuild_test
