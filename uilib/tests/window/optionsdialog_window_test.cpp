// The options dialog, not modal, its buttons pressed by their events and the
// operator's boxes and choosers answered by a scripted prompter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/optionsdialog.h"
#include "uilib/testing/wxtestenv.h"

namespace optionsdialog_window_test {

namespace {

using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::ScriptedPrompter;
using testing_support::TempDir;
using testing_support::WriteBytes;

// One option of each kind the dialog shows and one it does not; group "Б"
// comes back after "В", so its last option lands under "В".
class TestSet : public VOptionSet {
public:
    // Option kinds map to property classes as the first test checks: kind 1 with a ";" list
    // becomes an enum, kind 1 without one a string, 2 a folder, 3 a file, 4 a colour, and 7 gets
    // no property at all.
    explicit TestSet(const std::wstring& path)
    {
        // The default "Может" is not one of "Да;Нет", so the enum shows no choice. An apply that
        // leaves it untouched still writes "Может" back, not an empty value.
        AddOption(VOption(1, L"ANSWER", L"Может", L"Б", L"Ответ", L"Да;Нет"));
        // Shown as a colour property. After any apply it is stored in HTML form, so "red" becomes
        // "#FF0000".
        AddOption(VOption(4, L"COLOUR", L"red", L"Б", L"Цвет"));
        AddOption(VOption(7, L"HIDDEN", L"keep", L"Б", L"Скрытый"));
        // The dialog accepts only Latin letters and digits here. An empty value passes, and
        // surrounding spaces are trimmed, so "AB12 " is stored as "AB12".
        AddOption(VOption(1, L"VPS_EKASUI", L"", L"В", L"Идентификатор ЕКАСУИ"));
        // Must parse as a number. For example, "abc" is refused with a message naming the label,
        // while " 1550 " is stored trimmed as "1550".
        AddOption(VOption(1, L"EXPRESS_WIDEN_THRESHOLD", L"1548.0", L"В", L"Порог уширений"));
        AddOption(VOption(2, L"FOLDER", L"/tmp", L"В", L"Папка"));
        AddOption(VOption(3, L"FILE", L"a.txt", L"Б", L"Файл"));
        // The path must be set before the fixture's Save, which writes the file that File() reads
        // back.
        SetPath(path);
    }
};

// Returns a reference into the set's option. Each call reads the value as it is at that moment,
// which is what lets the tests compare before and after an apply.
const std::wstring& V(const VOptionSet& set, const wchar_t* name) { return set.GetOption(name).GetValue(); }

// A dialog over a set with its file in a temporary folder.
struct Fixture {
    // Members are built in declaration order. The folder must come before the set, whose path is
    // made from it, and the prompter before the Scope that takes it.
    TempDir dir;
    TestSet set{dir.wfile(L".testoptions")};
    ScriptedPrompter prompter;
    ScriptedPrompter::Scope scope{prompter};
    // Counts calls of the callback handed to the dialog. The tests show it rises once per apply
    // that is saved, and never on a refusal, a failed write or Cancel.
    int published = 0;
    VOptionsDialog* dialog = nullptr;

    Fixture()
    {
        // Writes the starting file so a test can take it as the baseline it compares against after
        // a refused or cancelled change.
        set.Save();
        // A top-level wx window, so it is released with Destroy in the destructor rather than
        // delete.
        dialog = new VOptionsDialog(wxtestenv::Frame(), L"Настройка расшифровки", &set, [this] { ++published; });
        dialog->Show();
    }
    ~Fixture() { dialog->Destroy(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    VOptionsGrid* Grid() const { return dialog->GetGrid(); }
    std::string File() const { return ReadBytes(dir.file(".testoptions")); }
    // Sends the button event straight to the button's handler, as a click would, without any user
    // input. The ASSERT returns only from Press when the id has no window.
    void Press(int id)
    {
        wxWindow* button = dialog->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // Changes only the grid. Nothing reaches the set or its file until Apply or Сохранить is
    // pressed.
    void Type(const wchar_t* name, const wxString& text) { Grid()->SetPropertyValue(name, text); }
};

TEST(OptionsDialogWindowTest, PropertiesCategoriesAndButtons)
{
    Fixture f;
    EXPECT_EQ(f.dialog->GetTitle(), L"Настройка расшифровки");
    EXPECT_TRUE(f.dialog->HasFlag(wxRESIZE_BORDER));
    VOptionsGrid* grid = f.Grid();
    EXPECT_NE(dynamic_cast<wxEnumProperty*>(grid->GetPropertyByName("ANSWER")), nullptr);
    EXPECT_NE(dynamic_cast<wxColourProperty*>(grid->GetPropertyByName("COLOUR")), nullptr);
    EXPECT_NE(dynamic_cast<wxStringProperty*>(grid->GetPropertyByName("VPS_EKASUI")), nullptr);
    EXPECT_NE(dynamic_cast<wxDirProperty*>(grid->GetPropertyByName("FOLDER")), nullptr);
    EXPECT_NE(dynamic_cast<wxFileProperty*>(grid->GetPropertyByName("FILE")), nullptr);
    // Kind 7 gets no row, yet its value survives an apply and can still be changed by an import.
    EXPECT_EQ(grid->GetPropertyByName("HIDDEN"), nullptr);
    EXPECT_EQ(grid->GetPropertyByName("ANSWER")->GetLabel(), L"Ответ");
    EXPECT_EQ(grid->GetPropertyByName("EXPRESS_WIDEN_THRESHOLD")->GetValueAsString(), L"1548.0");

    // Categories by the group, each option under the category appended last,
    // all collapsed.
    const struct {
        const char* option;
        const wchar_t* category;
    } under[] = {{"ANSWER", L"Б"}, {"COLOUR", L"Б"}, {"VPS_EKASUI", L"В"}, {"FOLDER", L"В"}, {"FILE", L"В"}};
    for (const auto& u : under)
        EXPECT_EQ(grid->GetPropertyByName(u.option)->GetParent()->GetName(), u.category) << u.option;
    // Each group gets a category named after it, found by that name and starting out collapsed.
    for (const char* category : {"Б", "В"}) {
        wxPGProperty* c = grid->GetPropertyByName(wxString::FromUTF8(category));
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsCategory());
        EXPECT_FALSE(c->IsExpanded());
    }

    // Ids 101, 102 and 103 are the export, import and defaults buttons that later tests press
    // through the dialog's ID constants.
    const struct {
        int id;
        const wchar_t* label;
    } buttons[] = {{wxID_APPLY, L"Применить"}, {wxID_OK, L"Сохранить"}, {wxID_CANCEL, L"Отмена"},
                   {101, L"Экспорт"},          {102, L"Импорт"},        {103, L"По умолчанию"}};
    for (const auto& b : buttons) {
        auto* button = dynamic_cast<wxButton*>(f.dialog->FindWindow(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->GetLabel(), b.label);
    }
}

// The dialog still holds "Может" from the set, while the enum shows nothing selected.
TEST(OptionsDialogWindowTest, UntouchedChoiceKeepsItsValueAndColoursAreStoredAsHtml)
{
    Fixture f;
    EXPECT_EQ(f.Grid()->GetPropertyByName("ANSWER")->GetValueAsString(), L"") << "no choice shown";
    f.Press(wxID_APPLY);
    EXPECT_TRUE(f.prompter.messages.empty());
    EXPECT_EQ(V(f.set, L"ANSWER"), L"Может");
    EXPECT_EQ(V(f.set, L"COLOUR"), L"#FF0000");
    EXPECT_EQ(V(f.set, L"HIDDEN"), L"keep");
    // Lines in the saved file end with CRLF and hold the UTF-8 text of the value.
    EXPECT_NE(f.File().find("ANSWER=Может\r\n"), std::string::npos);
    EXPECT_NE(f.File().find("COLOUR=#FF0000\r\n"), std::string::npos);
    EXPECT_EQ(f.published, 1);

    // Index 0 picks the first listed choice, so the next apply stores "Да".
    f.Grid()->SetPropertyValue("ANSWER", 0L);
    f.Press(wxID_APPLY);
    EXPECT_EQ(V(f.set, L"ANSWER"), L"Да");
    EXPECT_NE(f.File().find("ANSWER=Да\r\n"), std::string::npos);
    EXPECT_EQ(f.published, 2);
}

TEST(OptionsDialogWindowTest, RefusedValuesChangeNothing)
{
    const struct {
        const wchar_t* name;
        const wchar_t* typed;
        std::wstring refusal;
    } refused[] = {
        {L"VPS_EKASUI", L"АБ12", L"Идентификатор вагона ЕКАСУИ должен содержать только латинские символы и цифры!"},
        {L"EXPRESS_WIDEN_THRESHOLD", L"abc", L"Некорректное значение abc параметра Порог уширений"},
    };
    for (const auto& r : refused) {
        // Each case gets a fresh fixture, so the message list, the publish count and the file
        // start over.
        Fixture f;
        const std::string before = f.File();
        f.Type(L"COLOUR", L"");  // an edit of another option that must not be applied either
        f.Type(r.name, r.typed);
        // With a refused value the whole apply is dropped. The cleared COLOUR stays "red", the
        // file keeps its bytes, the callback is not called and the dialog stays open.
        f.Press(wxID_OK);
        ASSERT_EQ(f.prompter.messages.size(), 1u) << r.name;
        EXPECT_EQ(f.prompter.messages[0].caption, L"Ошибка настройки");
        EXPECT_EQ(f.prompter.messages[0].text, r.refusal);
        EXPECT_EQ(f.prompter.messages[0].icon, VPromptIcon::Warning);
        EXPECT_TRUE(f.dialog->IsShown()) << "Сохранить keeps the dialog open";
        EXPECT_EQ(f.File(), before);
        EXPECT_EQ(V(f.set, L"COLOUR"), L"red");
        EXPECT_EQ(f.published, 0);
    }
}

TEST(OptionsDialogWindowTest, AcceptedValuesAreStoredTrimmed)
{
    const struct {
        const wchar_t* name;
        const wchar_t* typed;
        const wchar_t* stored;
    } accepted[] = {
        {L"VPS_EKASUI", L"AB12 ", L"AB12"},
        {L"VPS_EKASUI", L"", L""},
        {L"EXPRESS_WIDEN_THRESHOLD", L"1550.5", L"1550.5"},
        {L"EXPRESS_WIDEN_THRESHOLD", L" 1550 ", L"1550"},
    };
    for (const auto& a : accepted) {
        Fixture f;
        f.Type(a.name, a.typed);
        f.Press(wxID_OK);
        EXPECT_TRUE(f.prompter.messages.empty()) << a.name;
        EXPECT_EQ(V(f.set, a.name), a.stored);
        // Builds the expected file line as wide text and converts it to UTF-8, because the file is
        // read back as raw bytes.
        EXPECT_NE(f.File().find(WStringToUtf8(std::wstring(a.name) + L"=" + a.stored + L"\r\n")), std::string::npos);
        EXPECT_EQ(f.published, 1);
        // A successful Сохранить applies, hides the dialog and sets wxID_OK as its return code.
        EXPECT_FALSE(f.dialog->IsShown()) << "Сохранить closes after a good apply";
        EXPECT_EQ(f.dialog->GetReturnCode(), wxID_OK);
    }
}

// ZZ9 is applied first, so the set and file hold it. Defaults then changes only the grid and its
// copy, and Cancel throws that copy away.
TEST(OptionsDialogWindowTest, DefaultsThenCancelChangeNothing)
{
    Fixture f;
    f.Type(L"VPS_EKASUI", L"ZZ9");
    f.Press(wxID_APPLY);
    const std::string before = f.File();
    f.Press(VOptionsDialog::ID_DEFAULTS);
    EXPECT_EQ(f.Grid()->GetPropertyByName("VPS_EKASUI")->GetValueAsString(), L"");
    // The grid edits a copy of the set. GetCopy shows that Defaults reset the option there, not in
    // the set.
    EXPECT_EQ(V(f.Grid()->GetCopy(), L"VPS_EKASUI"), L"");
    f.Press(wxID_CANCEL);
    EXPECT_FALSE(f.dialog->IsShown());
    EXPECT_EQ(V(f.set, L"VPS_EKASUI"), L"ZZ9");
    EXPECT_EQ(f.File(), before);
    EXPECT_EQ(f.published, 1);
}

// The import skips the comment line and the unknown name. It changes HIDDEN, though it has no row,
// and leaves unnamed options such as the threshold as they were.
TEST(OptionsDialogWindowTest, ImportChangesOnlyWhatTheFileNames)
{
    Fixture f;
    const std::string before = f.File();
    WriteBytes(f.dir.file("two"), "// a comment\r\nVPS_EKASUI=QQ1\r\nHIDDEN=other\r\nUNKNOWN=1\r\n");
    f.prompter.chosenOpenFile = f.dir.wfile(L"two");
    f.Press(VOptionsDialog::ID_IMPORT);
    ASSERT_EQ(f.prompter.openFileDialogs.size(), 1u);
    EXPECT_EQ(f.prompter.openFileDialogs[0].title, L"Открыть файл...");
    EXPECT_EQ(f.prompter.openFileDialogs[0].filter, L"Все файлы(*.*)|*.*");
    EXPECT_TRUE(f.prompter.messages.empty());
    EXPECT_EQ(f.Grid()->GetPropertyByName("VPS_EKASUI")->GetValueAsString(), L"QQ1");
    EXPECT_EQ(V(f.Grid()->GetCopy(), L"HIDDEN"), L"other");
    EXPECT_EQ(V(f.Grid()->GetCopy(), L"EXPRESS_WIDEN_THRESHOLD"), L"1548.0");
    // In the copy only, until applied.
    EXPECT_EQ(V(f.set, L"VPS_EKASUI"), L"");
    EXPECT_EQ(f.File(), before);

    // A file that cannot be opened, or names no option: a warning, no change.
    WriteBytes(f.dir.file("none"), "OTHER=1\r\n");
    // A missing file and a file naming no known option both give the same "could not open"
    // warning. Neither the unapplied 1600 nor the earlier imported QQ1 is touched.
    for (const std::wstring& path : {f.dir.wfile(L"missing"), f.dir.wfile(L"none")}) {
        f.prompter.messages.clear();
        f.prompter.chosenOpenFile = path;
        f.Type(L"EXPRESS_WIDEN_THRESHOLD", L"1600");
        f.Press(VOptionsDialog::ID_IMPORT);
        ASSERT_EQ(f.prompter.messages.size(), 1u);
        EXPECT_EQ(f.prompter.messages[0].text, L"Не удалось открыть файл конфигурации " + path + L".");
        EXPECT_EQ(f.prompter.messages[0].icon, VPromptIcon::Warning);
        EXPECT_EQ(f.Grid()->GetPropertyByName("EXPRESS_WIDEN_THRESHOLD")->GetValueAsString(), L"1600");
        EXPECT_EQ(V(f.Grid()->GetCopy(), L"VPS_EKASUI"), L"QQ1");
    }
}

// Export answers from the prompter's save-file choice, while import uses the open-file choice. The
// file written comes from the grid's copy, unapplied edit included, and the set is left alone.
TEST(OptionsDialogWindowTest, ExportWritesTheCopyOrSaysWhyNot)
{
    Fixture f;
    f.Type(L"VPS_EKASUI", L"EX1");
    f.prompter.chosenFile = f.dir.wfile(L"export.txt");
    f.Press(VOptionsDialog::ID_EXPORT);
    ASSERT_EQ(f.prompter.fileDialogs.size(), 1u);
    EXPECT_EQ(f.prompter.fileDialogs[0].title, L"Открыть файл...");
    EXPECT_EQ(f.prompter.fileDialogs[0].filter, L"Все файлы(*.*)|*.*");
    EXPECT_NE(ReadBytes(f.dir.file("export.txt")).find("VPS_EKASUI=EX1\r\n"), std::string::npos);
    EXPECT_EQ(V(f.set, L"VPS_EKASUI"), L"");
    EXPECT_TRUE(f.prompter.messages.empty());

    // The folder does not exist, so the write fails. The rfind at position 0 checks that the
    // message starts with the path, whatever text follows.
    f.prompter.chosenFile = f.dir.wfile(L"missing/export.txt");
    f.Press(VOptionsDialog::ID_EXPORT);
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(f.prompter.messages[0].caption, L"Ошибка");
    EXPECT_EQ(f.prompter.messages[0].text.rfind(L"Не удалось записать файл конфигурации " +
                                                     f.dir.wfile(L"missing/export.txt"),
                                                 0),
              0u)
        << f.prompter.messages[0].text;
}

TEST(OptionsDialogWindowTest, AFileThatCannotBeWrittenLeavesTheSetAsItWas)
{
    Fixture f;
    const std::string before = f.File();
    f.Type(L"VPS_EKASUI", L"NEW1");
    {
        // Limits file writes only while in scope, so the save fails. The limit is lifted before
        // the file is read back.
        FileSizeLimit full(10);
        ASSERT_TRUE(full.IsSet());
        f.Press(wxID_OK);
    }
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(f.prompter.messages[0].caption, L"Ошибка");
    // A write failure is shown as an error, unlike a refused value, which is a warning. The set
    // keeps its old value, so it is left as it was before the apply.
    EXPECT_EQ(f.prompter.messages[0].icon, VPromptIcon::Error);
    EXPECT_EQ(f.prompter.messages[0].text.rfind(L"Не удалось записать файл конфигурации " + f.set.GetPath(), 0), 0u);
    EXPECT_EQ(V(f.set, L"VPS_EKASUI"), L"");
    EXPECT_EQ(f.File(), before);
    EXPECT_EQ(f.published, 0);
    EXPECT_TRUE(f.dialog->IsShown());
}

// Runs against the real detection-options singleton, with its file in a temporary folder. The
// callback publishes the singleton, so the snapshot must show the applied text and its parsed
// float.
TEST(OptionsDialogWindowTest, AnApplyIsPublishedToTheSnapshot)
{
    testing_support::ScopedOptions options;
    TempDir dir;
    VSingleton<VDetectOptions>::Instance() = VDetectOptions(dir.wfile(L".detectoptions"));
    // The set is marked initialized before the dialog is built over the instance.
    VSingleton<VDetectOptions>::SetInitialized();
    ScriptedPrompter prompter;
    const ScriptedPrompter::Scope scope(prompter);
    int published = 0;
    auto* dialog = new VOptionsDialog(wxtestenv::Frame(), L"Настройка расшифровки",
                                      &VSingleton<VDetectOptions>::Instance(), [&published] {
                                          ++published;
                                          VSingleton<VDetectOptions>::Publish();
                                      });
    dialog->GetGrid()->SetPropertyValue(L"EXPRESS_WIDEN_THRESHOLD", wxString(L"1550.5"));
    // Calls Apply directly; it returns true once the value passes and the file is written.
    EXPECT_TRUE(dialog->Apply());
    dialog->Destroy();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(V(*VSingleton<VDetectOptions>::Snapshot(), L"EXPRESS_WIDEN_THRESHOLD"), L"1550.5");
    EXPECT_FLOAT_EQ(VSingleton<VDetectOptions>::Snapshot()->GetExpressWidenThreshold(), 1550.5f);
    EXPECT_NE(ReadBytes(dir.file(".detectoptions")).find("EXPRESS_WIDEN_THRESHOLD=1550.5\r\n"), std::string::npos);
}

}  // namespace

}  // namespace optionsdialog_window_test
