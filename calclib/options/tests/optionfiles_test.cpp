#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/sourcedir.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/optionfiles.h"
#include "calclib/options/reportoptions.h"
#include "calclib/options/testing/scopedoptions.h"

namespace optionfiles_test {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

std::string Expected(const char* name)
{
    return ReadBytes((testing_support::SourceRoot() / "calclib" / "options" / "tests" / "data" / name).string());
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    size_t p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos)
        text.replace(p, from.size(), to);
    return text;
}

}  // namespace

// The process-wide sets: unusable before start-up; start-up reads the four
// files, completes them and writes them back; a change in the folder reloads
// three of them; readers on other threads hold snapshots that never change.
TEST(OptionFiles, StartUpAndReload)
{
    const testing_support::ScopedOptions beforeStartUp;
    try {
        VSingleton<VDetectOptions>::CheckInitialized();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Object class VDetectOptions is not initialaized. singleton.h:", 0), 0u)
            << e.what();
    }
    EXPECT_THROW(VSingleton<VCalcOptions>::Snapshot(), std::runtime_error);
    EXPECT_THROW(GetInstructionCode(L"INSTRUCTION"), std::runtime_error);

    TempDir config;
    // A partial calculation file with a key the set does not know; a
    // decoding-mode file written in CP1251 ("ЦП-617"); no report or export file.
    WriteBytes(config.file(".calcoptions"), "MIN_CURVE_LENGTH=40\r\nNO_SUCH_KEY=1\r\n// c\r\nSHOW_MARKS=Нет");
    WriteBytes(config.file(".detectoptions"), "// x\r\nINSTRUCTION=\xD6\xCF-617\r\n");

    LoadOptionFiles(config.wpath());

    EXPECT_EQ(VSingleton<VCalcOptions>::CheckInitialized().GetPath(), config.wfile(L".calcoptions"));
    EXPECT_TRUE(VSingleton<VDetectOptions>::CheckInitialized().IsInstructionCP617());
    EXPECT_EQ(GetInstructionCode(L"INSTRUCTION"), 3);
    EXPECT_TRUE(VSingleton<VBuildReportOptions>::IsInitialized());
    EXPECT_TRUE(VSingleton<VExportOptions>::IsInitialized());

    const std::string calc = ReadBytes(config.file(".calcoptions"));
    EXPECT_EQ(calc, Replace(Replace(Expected("fresh.calcoptions"), "\r\nMIN_CURVE_LENGTH=25\r\n",
                                    "\r\nMIN_CURVE_LENGTH=40\r\n"),
                            "\r\nSHOW_MARKS=Да\r\n", "\r\nSHOW_MARKS=Нет\r\n"));
    EXPECT_EQ(calc.find("NO_SUCH_KEY"), std::string::npos);
    EXPECT_EQ(ReadBytes(config.file(".detectoptions")),
              Replace(Expected("fresh.detectoptions"), "INSTRUCTION=ЦДИ-436/р", "INSTRUCTION=ЦП-617"));
    EXPECT_EQ(ReadBytes(config.file(".reportoptions")), Expected("fresh.reportoptions"));
    EXPECT_EQ(ReadBytes(config.file(".exportoptions")), Expected("fresh.exportoptions"));

    auto before = VSingleton<VDetectOptions>::Snapshot();
    EXPECT_TRUE(before->IsInstructionCP617());
    EXPECT_EQ(before->GetPath(), config.wfile(L".detectoptions"));

    // Reload: the values named in the files change, the report set stays.
    WriteBytes(config.file(".detectoptions"), "INSTRUCTION=ЦДИ-436/р\r\n");
    WriteBytes(config.file(".calcoptions"), "MIN_CURVE_ANGLE=45\r\n");
    WriteBytes(config.file(".reportoptions"), "REPORT_FILE_FORMAT=XML\r\n");
    WriteBytes(config.file(".exportoptions"), "FTP_USER=u\r\n");
    ReloadOptionFiles(config.wpath() + L"/");

    EXPECT_TRUE(VSingleton<VDetectOptions>::Instance().IsInstructionCDI436());
    EXPECT_TRUE(VSingleton<VDetectOptions>::Snapshot()->IsInstructionCDI436());
    EXPECT_EQ(GetInstructionCode(L"INSTRUCTION"), 2);
    EXPECT_TRUE(before->IsInstructionCP617());
    EXPECT_EQ(VSingleton<VCalcOptions>::Snapshot()->GetMinCurveAngle(false), 55.0);
    EXPECT_EQ(VSingleton<VCalcOptions>::Instance().GetOption(L"MIN_CURVE_LENGTH").GetValue(), L"40");
    EXPECT_EQ(VSingleton<VExportOptions>::Snapshot()->GetOption(L"FTP_USER").GetValue(), L"u");
    EXPECT_EQ(VSingleton<VBuildReportOptions>::Instance().GetOption(L"REPORT_FILE_FORMAT").GetValue(), L"HTML");
    // Reloading reads only: the hand-written files stay as they are.
    EXPECT_EQ(ReadBytes(config.file(".calcoptions")), "MIN_CURVE_ANGLE=45\r\n");

    // A snapshot or a copy of the process-wide set never writes the file.
    {
        VCalcOptions copy = VSingleton<VCalcOptions>::Instance();
        copy.GetOption(L"MIN_CURVE_ANGLE").SetValue(L"1");
    }
    before.reset();
    EXPECT_EQ(ReadBytes(config.file(".calcoptions")), "MIN_CURVE_ANGLE=45\r\n");

    // Saving from the dialog: the edited copy goes back and is written.
    VCalcOptions edited = VSingleton<VCalcOptions>::Instance();
    edited.GetOption(L"USE_TANGAGE").SetValue(L"Да");
    VSingleton<VCalcOptions>::Instance() = edited;
    VSingleton<VCalcOptions>::Instance().Save();
    VSingleton<VCalcOptions>::Publish();
    EXPECT_NE(ReadBytes(config.file(".calcoptions")).find("\r\nUSE_TANGAGE=Да\r\n"), std::string::npos);
    EXPECT_TRUE(VSingleton<VCalcOptions>::Snapshot()->GetOption(L"USE_TANGAGE").IsYes());
}

}  // namespace optionfiles_test
