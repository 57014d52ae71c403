/*
 * Tests the four real option sets against their tables. Each default set saved through SaveAs must
 * match a reference file under tests/data byte for byte, and selected rows are pinned by position.
 * Pages and keys are checked for order and uniqueness, and the getters each set adds are
 * exercised. Helpers save a default set to a temporary folder or overlay text on one with
 * ReadStream.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/testing/sourcedir.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/reportoptions.h"

namespace optionsets_test {

using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// An empty read fails the check, so a missing reference file is reported rather than silently
// compared.
std::string Expected(const char* name)
{
    auto path = testing_support::SourceRoot() / "calclib" / "options" / "tests" / "data" / name;
    std::string bytes = ReadBytes(path.string());
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

// Saves a default set under its own kFileName in a temporary folder and returns the bytes, so
// SaveAs is exercised along with writing.
template <class T>
std::string Fresh()
{
    TempDir dir;
    T set;
    set.SaveAs(dir.wfile(T::kFileName));
    return ReadBytes(dir.file(WStringToUtf8(T::kFileName)));
}

// Counts CR LF pairs, which equals the line count only when every line ends with CR LF.
size_t CountLines(const std::string& bytes)
{
    size_t n = 0;
    for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2))
        ++n;
    return n;
}

// Overlays the text on a default set of type T.
template <class T>
T Read(const std::string& text)
{
    T set;
    std::istringstream in(text);
    set.ReadStream(in);
    return set;
}

}  // namespace

// A set built with its defaults writes exactly the file that the option
// tables give: UTF-8 without a byte-order mark, CR LF, two lines an option.
TEST(OptionSets, FreshFilesAreByteIdentical)
{
    // Each line count is twice the option count pinned in PagesAndKeys: 84, 144, 6 and 38 options
    // give 168, 288, 12 and 76 lines.
    struct Case {
        std::string written, expected;
        size_t lines;
    } cases[] = {
        {Fresh<VCalcOptions>(), Expected("fresh.calcoptions"), 168},
        {Fresh<VDetectOptions>(), Expected("fresh.detectoptions"), 288},
        {Fresh<VBuildReportOptions>(), Expected("fresh.reportoptions"), 12},
        {Fresh<VExportOptions>(), Expected("fresh.exportoptions"), 76},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountLines(c.expected), c.lines);
        EXPECT_EQ(c.written, c.expected);
        EXPECT_NE(c.written.substr(0, 3), "\xEF\xBB\xBF");
        // The first LF directly follows the first CR, and the CR LF count equals the LF count, so
        // no bare LF occurs.
        EXPECT_EQ(c.written.find('\n'), c.written.find("\r\n") + 1);
        EXPECT_EQ(CountLines(c.written), std::count(c.written.begin(), c.written.end(), '\n'));
    }
}

// Rows pinned from the tables: position, key, kind, default, page, label and
// choices as the comment line shows them.
TEST(OptionSets, PinnedRows)
{
    // Each row gives a set, a position in it, the two expected lines without CR LF, and the kind
    // number: 2 for the folder options in these rows and 1 for the rest.
    struct Row {
        const VOptionSet* set;
        size_t position;
        const char* commentLine;
        const char* optionLine;
        uint32_t kind;
    };
    VCalcOptions calc;
    VDetectOptions detect;
    VBuildReportOptions report;
    VExportOptions exportSet;
    const Row rows[] = {
        {&calc, 0, "// План : минимальный угол поворота кривой (мин.)", "MIN_CURVE_ANGLE=30", 1},
        {&calc, 5, "// План : сохранять число радиусов при разметке по паспорту [Да;Нет]", "PRESERVE_PASSPORT=Да", 1},
        {&calc, 23, "// Отжатия : максимальная разность ШК с нагрузкой и без (мм) [ЦДИ-436/р;0;1;2;3;4;5;6;7;8;9;10]",
         "MAX_DIFF_WIDTH=ЦДИ-436/р", 1},
        {&calc, 70, "// Импорт от Орбелиск : Путь к папке c XML (зазоры)", "RA_ZAZ_XML_FOLDER=D:\\EKASUI\\DATA\\ZAZOR\\",
         2},
        {&calc, 75,
         "// Импорт от Орбелиск : Тип привязки координат [Путевая координата;Системная координата;Системная "
         "координата после 120 м]",
         "RA_COORD_TYPE=Путевая координата", 1},
        {&calc, 83, "// Графики : Отображать участки, где значения не определены [Да;Нет]", "SHOW_UNDEFINED_VALUES=Нет",
         1},
        {&detect, 0, "// Режимы расшифровки : Инструкция [ЦДИ-436/р;ЦП-617]", "INSTRUCTION=ЦДИ-436/р", 1},
        {&detect, 12, "// Режимы расшифровки (Казахстан) : Ограничения рихтовки в летний период [Да;Нет;авто]",
         "ENABLE_TPLUS=авто", 1},
        {&detect, 13,
         "// Нулевые линии : Паспорт [кривые ДИ;кривые ЕКАСУИ;кривые ЗАЛВИР;автоматический выбор;нет]",
         "PASSPORT=автоматический выбор", 1},
        {&detect, 45, "// Источники данных : ШК [стандарт;спереди;сзади;ППР;авто]", "WIDTH_SOURCE=авто", 1},
        {&detect, 55, "// Каналы измерений : ШК [Да;Нет]", "USE_WIDTH=Да", 1},
        {&detect, 109, "// Экспресс оценка : Порог уширений", "EXPRESS_WIDEN_THRESHOLD=1548.0", 1},
        {&detect, 125, "// Параметры ДС : Название ДС", "VPS=", 1},
        {&detect, 143, "// Экспериментальные : Выводить на ГД участки за границей километра [Да;Нет]",
         "EXPAND_VISIBLE_RANGE=Да", 1},
        {&report, 0,
         "// Ведомости : Сохранять ведомости в ... [В пользовательскую папку;В произвольную папку;Спрашивать при "
         "сохранении]",
         "SAVE_MODE=В пользовательскую папку", 1},
        {&report, 1, "// Ведомости : Произвольная папка", "SAVE_FOLDER=", 2},
        {&report, 5, "// Ведомости : Формат файла [HTML;XML]", "REPORT_FILE_FORMAT=HTML", 1},
        {&exportSet, 2, "// Общие настройки : Предварительный просмотр [Да;Нет;авто]", "UPLOAD_PREVIEW=Да", 1},
        {&exportSet, 12, "// Экспорт рубок и стыков : Пароль FTP", "RAILS_FTP_PASSWORD=7391KTRVNE", 1},
        {&exportSet, 28, "// Экспорт бокового износа в кривых : Каталог FTP",
         "CURVE_WEAR_FTP_DIRECTORY=INTEGRATION/Bok_iznos", 1},
        {&exportSet, 34, "// Экспорт отступлений в Мирвал для АСУ ВОП : Локальный каталог", "MIRVAL_LOCAL_DIRECTORY=",
         2},
        {&exportSet, 37,
         "// Экспорт в СДМИ : Экспортировать дополнительные данные по зазорам от Орбелиск (при наличии) [Да;Нет]",
         "SDMI_KAPS_RA_RAILGAP=Да", 1},
    };
    // One Write per row checks the comment and option lines together; the kind is compared on its
    // own because the written lines do not show it.
    for (const auto& r : rows) {
        const VOption& o = r.set->GetOptionAt(r.position);
        std::ostringstream out;
        o.Write(out);
        EXPECT_EQ(out.str(), std::string(r.commentLine) + "\r\n" + r.optionLine + "\r\n");
        EXPECT_EQ(o.GetKind(), r.kind) << r.optionLine;
    }
    // The letter before "XML" is the Latin c.
    EXPECT_EQ(calc.GetOption(L"RA_SLEEPERS_XML_FOLDER").GetDescription()[13], L'c');
}

TEST(OptionSets, PagesAndKeys)
{
    VCalcOptions calc;
    VDetectOptions detect;
    VBuildReportOptions report;
    VExportOptions exportSet;
    // The page and option counts are pinned, and the detection set's page order is pinned in full.
    EXPECT_EQ(calc.GetPages().size(), 19u);
    EXPECT_EQ(calc.GetOptionCount(), 84u);
    EXPECT_EQ(report.GetPages(), std::vector<std::wstring>{L"Ведомости"});
    EXPECT_EQ(report.GetOptionCount(), 6u);
    EXPECT_EQ(exportSet.GetPages().size(), 8u);
    EXPECT_EQ(exportSet.GetOptionCount(), 38u);
    EXPECT_EQ(detect.GetOptionCount(), 144u);
    EXPECT_EQ(detect.GetPages(),
              (std::vector<std::wstring>{L"Режимы расшифровки", L"Режимы расшифровки (Казахстан)", L"Нулевые линии",
                                         L"Графическая диаграмма", L"Источники данных", L"Каналы измерений",
                                         L"Привязка пикетажа", L"Экспресс оценка", L"Измерения", L"Параметры ДС",
                                         L"Экспериментальные"}));

    // Pages in order, without gaps; every option's group is its page; keys
    // and their hashes are unique; every choice option's default is a choice.
    for (const VOptionSet* set : {static_cast<const VOptionSet*>(&calc), static_cast<const VOptionSet*>(&detect),
                                  static_cast<const VOptionSet*>(&report), static_cast<const VOptionSet*>(&exportSet)}) {
        // Walks the options in order, moving to the next page when the group changes; a skipped
        // page or a group out of order then fails the equality check below.
        std::set<uint64_t> hashes;
        size_t page = 0;
        for (size_t i = 0; i < set->GetOptionCount(); ++i) {
            const VOption& o = set->GetOptionAt(i);
            if (o.GetGroup() != set->GetPages().at(page))
                ++page;
            ASSERT_LT(page, set->GetPages().size());
            EXPECT_EQ(o.GetGroup(), set->GetPages()[page]);
            // Inserting each name hash into a std::set fails on any repeat, so a hash collision
            // between two keys is caught too.
            EXPECT_TRUE(hashes.insert(o.GetNameHash()).second) << WStringToUtf8(o.GetName());
            // A freshly built set holds every option at its default.
            EXPECT_EQ(o.GetValue(), o.GetDefault());
            if (o.GetChoiceCount()) {
                // GetChoiceIndex returns the choice count when the value is not a choice, so an
                // index below the count means the default is one of them.
                EXPECT_LT(o.GetChoiceIndex(), o.GetChoiceCount()) << WStringToUtf8(o.GetName());
            }
        }
        // The walk must end on the last page, so no page is left without options.
        EXPECT_EQ(page + 1, set->GetPages().size());
    }
}

TEST(OptionSets, CalcOptions)
{
    VCalcOptions calc;
    // With the stored default of 30, the true flag gives 20 and the false flag gives 40; once the
    // text is not a number, the getter throws.
    EXPECT_EQ(calc.GetMinCurveAngle(true), 20.0);
    EXPECT_EQ(calc.GetMinCurveAngle(false), 40.0);
    calc.GetOption(L"MIN_CURVE_ANGLE").SetValue(L"тридцать");
    EXPECT_THROW(calc.GetMinCurveAngle(true), std::runtime_error);

    // Choice options reject a number that is not offered or a trailing blank and fall back to the
    // default, while the free MAX_PLAN_OFFSET keeps any text, even a non-number.
    auto read = Read<VCalcOptions>(
        "MAX_DIFF_WIDTH=12\r\nLEFT_CAMERA_ORIENTATION=Горизонтальная \r\nRIGHT_CAMERA_ORIENTATION=Горизонтальная\r\n"
        "MAX_PLAN_OFFSET=abc\r\n");
    EXPECT_EQ(read.GetOption(L"MAX_DIFF_WIDTH").GetValue(), L"ЦДИ-436/р");
    EXPECT_EQ(read.GetOption(L"LEFT_CAMERA_ORIENTATION").GetValue(), L"Вертикальная");
    EXPECT_EQ(read.GetOption(L"RIGHT_CAMERA_ORIENTATION").GetValue(), L"Горизонтальная");
    EXPECT_EQ(read.GetOption(L"MAX_PLAN_OFFSET").GetValue(), L"abc");
    // 10 is one of the offered choices, so it is taken and converts to a number.
    auto ten = Read<VCalcOptions>("MAX_DIFF_WIDTH=10\r\n");
    EXPECT_EQ(ten.GetOption(L"MAX_DIFF_WIDTH").GetDouble(), 10.0);
}

// Each OPEN_MODE choice maps to a command template with %f. The custom mode returns OPEN_COMMAND
// as given, an empty one included, and the built-in viewer gives an empty command.
TEST(OptionSets, ReportOpenCommand)
{
    struct Case {
        const wchar_t* mode;
        const wchar_t* command;
        const wchar_t* expected;
    } cases[] = {
        {L"Определяется ОС", L"x", L"cmd /C start explorer \"%f\""},
        {L"В Microsoft Internet Explorer", L"x", L"cmd /C start iexplore \"%f\""},
        {L"В Microsoft Word", L"x", L"cmd /C start winword /p\"%f\" \"%f\""},
        {L"В Microsoft Excel", L"x", L"cmd /C start excel \"%f\""},
        {L"Встроенный просмотр", L"x", L""},
        {L"Произвольная команда", L"viewer --open \"%f\"", L"viewer --open \"%f\""},
        {L"Произвольная команда", L"", L""},
    };
    for (const auto& c : cases) {
        VBuildReportOptions report;
        report.GetOption(L"OPEN_MODE").SetValue(c.mode);
        // Asserts that the mode text was accepted as a choice; otherwise the case would test the
        // default mode.
        ASSERT_EQ(report.GetOption(L"OPEN_MODE").GetValue(), c.mode);
        report.GetOption(L"OPEN_COMMAND").SetValue(c.command);
        EXPECT_EQ(report.GetOpenCommand(), c.expected) << WStringToUtf8(c.mode);
    }
    // The Edge template is known but cannot be chosen.
    VBuildReportOptions report;
    report.GetOption(L"OPEN_MODE").SetValue(L"В Microsoft Edge");
    // That text is not a choice, so SetValue falls back to the default mode.
    EXPECT_EQ(report.GetOption(L"OPEN_MODE").GetValue(), L"Определяется ОС");

    // The match is case-sensitive: lower-case xml gives the default HTML.
    EXPECT_EQ(Read<VBuildReportOptions>("REPORT_FILE_FORMAT=XML\n").GetOption(L"REPORT_FILE_FORMAT").GetValue(), L"XML");
    EXPECT_EQ(Read<VBuildReportOptions>("REPORT_FILE_FORMAT=xml\n").GetOption(L"REPORT_FILE_FORMAT").GetValue(),
              L"HTML");
}

// Only the first = separates key from value, so a password with more = signs and a blank
// round-trips through write and read.
TEST(OptionSets, ExportPasswordWithEqualsSign)
{
    VExportOptions a;
    a.GetOption(L"MIRVAL_FTP_PASSWORD").SetValue(L"p=a=ss word");
    std::ostringstream out;
    a.WriteStream(out);
    EXPECT_NE(out.str().find("\r\nMIRVAL_FTP_PASSWORD=p=a=ss word\r\n"), std::string::npos);
    auto b = Read<VExportOptions>(out.str());
    EXPECT_EQ(b.GetOption(L"MIRVAL_FTP_PASSWORD").GetValue(), L"p=a=ss word");
    // The exports stay off until the deployment gives the addresses.
    EXPECT_EQ(b.GetOption(L"MIRVAL_HTTP_ADDRESS").GetValue(), L"");
    EXPECT_EQ(b.GetOption(L"MIRVAL_FTP_ADDRESS").GetValue(), L"");
}

TEST(OptionSets, DetectOptionsRefuseTextsOutsideChoices)
{
    // Choice options given a text outside their list get their defaults. Free options such as VPS,
    // CHIEF and EXPRESS_WEAR_THRESHOLD keep what they read, and the threshold getter throws only
    // when converting it.
    auto d = Read<VDetectOptions>(
        "INSTRUCTION=ЦП-515\r\nWEAR_SOURCE=стандарт\r\nUSE_CURV=да\r\nVPS=\r\nEXPRESS_WEAR_THRESHOLD=много\r\n"
        "CHIEF=Иванов И.И.\r\n");
    EXPECT_EQ(d.GetOption(L"INSTRUCTION").GetValue(), L"ЦДИ-436/р");
    EXPECT_EQ(d.GetOption(L"WEAR_SOURCE").GetValue(), L"ППР по рабочей грани");
    EXPECT_EQ(d.GetOption(L"USE_CURV").GetValue(), L"Да");
    EXPECT_EQ(d.GetOption(L"VPS").GetValue(), L"");
    EXPECT_EQ(d.GetOption(L"CHIEF").GetValue(), L"Иванов И.И.");
    EXPECT_EQ(d.GetOption(L"EXPRESS_WEAR_THRESHOLD").GetValue(), L"много");
    EXPECT_THROW(d.GetExpressWearThreshold(), std::runtime_error);
}

TEST(OptionSets, ReportSaveFolder)
{
    VBuildReportOptions report;
    // The default mode gives the application's report folder. In the asking mode and the
    // custom-folder mode, the result follows SAVE_FOLDER, which is empty until set.
    EXPECT_EQ(report.GetSaveFolder(), VAppFolders::Instance().GetReportFolder().GetPath());
    report.GetOption(L"SAVE_MODE").SetValue(L"Спрашивать при сохранении");
    EXPECT_EQ(report.GetSaveFolder(), L"");
    report.GetOption(L"SAVE_FOLDER").SetValue(L"/srv/reports");
    EXPECT_EQ(report.GetSaveFolder(), L"/srv/reports");
    report.GetOption(L"SAVE_MODE").SetValue(L"В произвольную папку");
    EXPECT_EQ(report.GetSaveFolder(), L"/srv/reports");
}

}  // namespace optionsets_test
