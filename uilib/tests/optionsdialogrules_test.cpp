/*
 * Pins the options dialog's rules. The editor an option gets follows from its kind and its choice
 * list, and the text check either refuses a value with a message or returns empty text. Committing
 * the dialog's copy of a set writes the file first, then assigns the values, then calls the
 * publish callback. A failed write leaves the set, the file and the callback untouched.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/detectoptions.h"
#include "uilib/optionsdialogrules.h"

namespace optionsdialogrules_test {

namespace {

using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::TempDir;

// Kind 1 with a choice list gets a choice editor even for a single choice, and without a list a
// text editor. Kinds 2, 3 and 4 get folder, file and colour editors; 0 and 5 get none, even with
// choices.
TEST(OptionsDialogRulesTest, EditorByKindAndChoices)
{
    const struct {
        VOption option;
        VOptionEditor editor;
    } cases[] = {
        {VOption(1, L"A", L"Да", L"g", L"d", L"Да;Нет"), VOptionEditor::Choice},
        {VOption(1, L"A", L"Да", L"g", L"d", L"Да"), VOptionEditor::Choice},
        {VOption(1, L"A", L"x", L"g", L"d"), VOptionEditor::Text},
        {VOption(2, L"A", L"", L"g", L"d"), VOptionEditor::Folder},
        {VOption(3, L"A", L"", L"g", L"d"), VOptionEditor::File},
        {VOption(4, L"A", L"red", L"g", L"d"), VOptionEditor::Colour},
        {VOption(0, L"A", L"", L"g", L"d"), VOptionEditor::None},
        {VOption(5, L"A", L"", L"g", L"d", L"a;b"), VOptionEditor::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOptionEditor(c.option), c.editor) << c.option.GetKind();
}

TEST(OptionsDialogRulesTest, RefusedTexts)
{
    // The default option set; each option is looked up by its name.
    const VDetectOptions options;
    const std::wstring ekasui = L"Идентификатор вагона ЕКАСУИ должен содержать только латинские символы и цифры!";
    // A wagon id allows only Latin letters and digits, though empty text and outer spaces pass. A
    // threshold must read whole as a finite number with a dot, outer spaces and an exponent
    // allowed. Refusals quote the text and the option's display name.
    const struct {
        const wchar_t* name;
        const wchar_t* text;
        std::wstring refusal;
    } cases[] = {
        {L"VPS_EKASUI", L"AB12 ", L""},
        {L"VPS_EKASUI", L"", L""},
        {L"VPS_EKASUI", L"  ", L""},
        {L"VPS_EKASUI", L"АБ12", ekasui},
        {L"VPS_EKASUI", L"AB 12", ekasui},
        {L"VPS_EKASUI", L"AB-12", ekasui},
        // A threshold: its default is a number.
        {L"EXPRESS_WIDEN_THRESHOLD", L"abc", L"Некорректное значение abc параметра Порог уширений"},
        {L"EXPRESS_WIDEN_THRESHOLD", L"1550.5", L""},
        {L"EXPRESS_WIDEN_THRESHOLD", L" 1550 ", L""},
        {L"EXPRESS_WIDEN_THRESHOLD", L"-2e1", L""},
        {L"EXPRESS_WIDEN_THRESHOLD", L"1,5", L"Некорректное значение 1,5 параметра Порог уширений"},
        {L"EXPRESS_WIDEN_THRESHOLD", L"inf", L"Некорректное значение inf параметра Порог уширений"},
        {L"EXPRESS_WIDEN_THRESHOLD", L"nan", L"Некорректное значение nan параметра Порог уширений"},
        {L"EXPRESS_WIDEN_THRESHOLD", L"", L"Некорректное значение  параметра Порог уширений"},
        {L"EXPRESS_WIDEN_THRESHOLD", L"15 50", L"Некорректное значение 15 50 параметра Порог уширений"},
        // Free text whose default is no number, and a choice: anything goes.
        {L"VPS", L"abc", L""},
        {L"VPS_NUMBER", L"№ 12", L""},
        {L"INSTRUCTION", L"1,5", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckOptionText(options.GetOption(c.name), c.text), c.refusal) << c.name << " " << c.text;
}

// A set of one threshold with a file of its own.
class ThresholdSet : public VOptionSet {
public:
    // One text option, LIMIT, with the default 10, saved to the given path.
    explicit ThresholdSet(const std::wstring& path)
    {
        AddOption(VOption(1, L"LIMIT", L"10", L"g", L"Порог"));
        SetPath(path);
    }
};

TEST(OptionsDialogRulesTest, CommitWritesTheFileThenAssignsAndPublishes)
{
    TempDir dir;
    ThresholdSet set(dir.wfile(L".opts"));
    // The copy stands for the one the dialog edits.
    ThresholdSet copy = set;
    copy.GetOption(L"LIMIT").SetValue(L"12");
    int published = 0;
    std::wstring seen;
    // The callback runs once, after the set already holds the new value.
    CommitOptionCopy(set, copy, [&] {
        ++published;
        seen = set.GetOption(L"LIMIT").GetValue();
    });
    EXPECT_EQ(published, 1);
    EXPECT_EQ(seen, L"12");
    EXPECT_EQ(set.GetOption(L"LIMIT").GetValue(), L"12");
    // The file keeps one NAME=value line per option, ending in CRLF.
    EXPECT_NE(ReadBytes(dir.file(".opts")).find("LIMIT=12\r\n"), std::string::npos);

    // A set without a file is assigned and published all the same.
    ThresholdSet noFile(L"");
    // An empty path skips the file, and a null callback is allowed.
    CommitOptionCopy(noFile, copy, nullptr);
    EXPECT_EQ(noFile.GetOption(L"LIMIT").GetValue(), L"12");
}

TEST(OptionsDialogRulesTest, AFailedWriteChangesNothing)
{
    TempDir dir;
    ThresholdSet set(dir.wfile(L".opts"));
    // Saved first, so the failed commit can be compared with the file's earlier bytes.
    set.Save();
    const std::string before = ReadBytes(dir.file(".opts"));
    ThresholdSet copy = set;
    copy.GetOption(L"LIMIT").SetValue(L"12");
    int published = 0;
    {
        // A file size limit of 10 bytes makes the write fail; IsSet confirms the limit was
        // applied.
        FileSizeLimit full(10);  // the disk is full
        ASSERT_TRUE(full.IsSet());
        try {
            CommitOptionCopy(set, copy, [&] { ++published; });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // The failure is a runtime_error whose message starts with the configuration-file
            // error and the path.
            EXPECT_EQ(std::string(e.what()).rfind("Не удалось записать файл конфигурации " + dir.file(".opts"), 0), 0u)
                << e.what();
        }
    }
    // Nothing published, the value kept and the file byte for byte as before.
    EXPECT_EQ(published, 0);
    EXPECT_EQ(set.GetOption(L"LIMIT").GetValue(), L"10");
    EXPECT_EQ(ReadBytes(dir.file(".opts")), before);
}

}  // namespace

}  // namespace optionsdialogrules_test
