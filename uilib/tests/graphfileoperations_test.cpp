/*
 * Exercises deleting, exporting and importing graph description files through a scripted prompter.
 * The prompter supplies the user's answers and chosen files, and records every question, file
 * dialog and message box. Each test works in a temporary directory whose "graphics" subfolder
 * plays the user's graph folder. Each answers vector lists one reply per expected question, in the
 * order the questions come. The tests check which questions are asked, which files change, and
 * that failures produce a box naming the path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "dblib/testing/scriptedprompter.h"
#include "grlib/testing/graphfiles.h"
#include "uilib/graphfileoperations.h"

namespace graphfileoperations_test {

namespace {

namespace fs = std::filesystem;
using testing_support::MakeGraphDescription;
using testing_support::ReadBytes;
using testing_support::ScriptedPrompter;
using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteGraphFile;

// Separators and characters not allowed in file names all become '_', so the whole source path
// survives in the name. For "D:\\x\\a.xml", the colon and both backslashes give "D__x_a.xml"; the
// six characters *?"<>| give six underscores.
TEST(GraphFileOperations, ImportedNameIsTheWholePath)
{
    EXPECT_EQ(MakeImportedGraphFileName(L"/home/u/x/a.xml"), L"_home_u_x_a.xml");
    EXPECT_EQ(MakeImportedGraphFileName(L"D:\\x\\a.xml"), L"D__x_a.xml");
    EXPECT_EQ(MakeImportedGraphFileName(L"a*?\"<>|.xml"), L"a______.xml");
}

// dir is declared first because user and wuser are initialised from it in member order.
struct Folder {
    TempDir dir;
    std::string user = dir.file("graphics");
    std::wstring wuser = Utf8ToWString(user);
    Folder() { fs::create_directories(user); }
};

TEST(GraphFileOperations, DeleteAsksAndReportsAFailure)
{
    Folder f;
    WriteGraphFile(f.user + "/a.xml", MakeGraphDescription(L"a", L"", L"main"));
    ScriptedPrompter prompter;
    // The first delete is answered No and keeps the file; the second is answered Yes.
    prompter.answers = {false, true, true};
    EXPECT_FALSE(DeleteGraphFile(prompter, f.wuser + L"/a.xml"));
    EXPECT_TRUE(fs::exists(f.user + "/a.xml"));
    EXPECT_TRUE(DeleteGraphFile(prompter, f.wuser + L"/a.xml"));
    EXPECT_FALSE(fs::exists(f.user + "/a.xml"));
    ASSERT_EQ(prompter.questions.size(), 2u);
    EXPECT_EQ(prompter.questions[0].caption, L"Удаление");
    EXPECT_EQ(prompter.questions[0].text, L"Удалить файл графика?");
    EXPECT_TRUE(prompter.messages.empty());
    // Gone meanwhile: the path and the reason, never a silent success.
    EXPECT_FALSE(DeleteGraphFile(prompter, f.wuser + L"/a.xml"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
    // rfind with position 0 equals 0 only when the text starts with the prefix. The system's
    // reason that follows is not compared.
    EXPECT_EQ(prompter.messages[0].text.rfind(L"Не удалось удалить файл: " + f.wuser + L"/a.xml: ", 0), 0u)
        << WStringToUtf8(prompter.messages[0].text);
}

TEST(GraphFileOperations, ExportProposesTheNameAndAsksBeforeReplacing)
{
    Folder f;
    WriteGraphFile(f.user + "/a.xml", MakeGraphDescription(L"Геометрия/ШК", L"", L"main"));
    const std::string bytes = ReadBytes(f.user + "/a.xml");
    const std::string target = f.dir.file("out.xml");
    WriteBytes(target, "old");
    ScriptedPrompter prompter;
    prompter.chosenFile = Utf8ToWString(target);
    // The first replace question is answered No and the second Yes.
    prompter.answers = {false, true};
    ExportGraphFile(prompter, f.wuser, L"Геометрия/ШК", f.wuser + L"/a.xml");
    EXPECT_EQ(ReadBytes(target), "old");  // No
    ExportGraphFile(prompter, f.wuser, L"Геометрия/ШК", f.wuser + L"/a.xml");
    EXPECT_EQ(ReadBytes(target), bytes);
    ASSERT_EQ(prompter.fileDialogs.size(), 2u);
    EXPECT_EQ(prompter.fileDialogs[0].title, L"Экспортировать файл");
    EXPECT_EQ(prompter.fileDialogs[0].folder, f.wuser);
    // The proposed name is the graph's name with '/' turned into '_', plus ".xml".
    EXPECT_EQ(prompter.fileDialogs[0].name, L"Геометрия_ШК.xml");
    EXPECT_EQ(prompter.fileDialogs[0].filter, L"Файлы xml|*.xml");
    ASSERT_EQ(prompter.questions.size(), 2u);
    EXPECT_EQ(prompter.questions[0].caption, L"Экспорт графика");
    EXPECT_EQ(prompter.questions[0].text, L"Файл графика с таким именем уже существует. Заменить?");
    // A new file is written without a question; a cancelled box does nothing.
    prompter.chosenFile = Utf8ToWString(f.dir.file("new.xml"));
    // new.xml does not exist yet, so it is written without any question; the questions count stays
    // at two.
    ExportGraphFile(prompter, f.wuser, L"x", f.wuser + L"/a.xml");
    EXPECT_EQ(ReadBytes(f.dir.file("new.xml")), bytes);
    prompter.chosenFile.clear();
    ExportGraphFile(prompter, f.wuser, L"x", f.wuser + L"/a.xml");
    // The count is still two, so the emptied chosenFile led to no replace question and no box.
    EXPECT_EQ(prompter.questions.size(), 2u);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST(GraphFileOperations, AFailedExportLeavesTheTargetWhole)
{
    Folder f;
    WriteGraphFile(f.user + "/a.xml", MakeGraphDescription(L"a", L"", L"main"));
    const std::string target = f.dir.file("out.xml");
    WriteBytes(target, "old");
    // A directory at target + ".tmp" makes the export's write fail. The target must still hold
    // "old", and one box must name it.
    ASSERT_EQ(mkdir((target + ".tmp").c_str(), 0755), 0);
    ScriptedPrompter prompter;
    prompter.chosenFile = Utf8ToWString(target);
    prompter.answers = {true};
    ExportGraphFile(prompter, f.wuser, L"a", f.wuser + L"/a.xml");
    EXPECT_EQ(ReadBytes(target), "old");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text.rfind(L"Не удалось сохранить файл: " + Utf8ToWString(target) + L": ", 0), 0u)
        << WStringToUtf8(prompter.messages[0].text);
}

TEST(GraphFileOperations, ImportCopiesADescriptionUnderItsWholePath)
{
    Folder f;
    const std::string chosen = f.dir.file("x/a.xml");
    WriteGraphFile(chosen, MakeGraphDescription(L"Импорт", L"", L"main"));
    // The expected target is built with the same name function the import uses.
    const std::wstring target = f.wuser + L"/" + MakeImportedGraphFileName(Utf8ToWString(chosen));
    ScriptedPrompter prompter;
    prompter.chosenOpenFile = Utf8ToWString(chosen);
    EXPECT_TRUE(ImportGraphFile(prompter, f.wuser));
    EXPECT_EQ(ReadBytes(WStringToUtf8(target)), ReadBytes(chosen));
    ASSERT_EQ(prompter.openFileDialogs.size(), 1u);
    EXPECT_EQ(prompter.openFileDialogs[0].title, L"Импортировать файл");
    EXPECT_EQ(prompter.openFileDialogs[0].folder, f.wuser);
    EXPECT_EQ(prompter.openFileDialogs[0].name, L"");
    EXPECT_EQ(prompter.openFileDialogs[0].filter, L"Файлы xml|*.xml");
    EXPECT_TRUE(prompter.questions.empty());

    // Again: asked, and No leaves the folder as it was.
    WriteGraphFile(chosen, MakeGraphDescription(L"Изменённый", L"", L"main"));
    const std::string before = ReadBytes(WStringToUtf8(target));
    // No to the replace question keeps the old copy; the following Yes overwrites it.
    prompter.answers = {false, true};
    EXPECT_FALSE(ImportGraphFile(prompter, f.wuser));
    EXPECT_EQ(ReadBytes(WStringToUtf8(target)), before);
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].caption, L"Импорт графика");
    EXPECT_EQ(prompter.questions[0].text, L"Файл графика с таким именем уже существует. Заменить на импортируемый?");
    EXPECT_TRUE(ImportGraphFile(prompter, f.wuser));
    EXPECT_EQ(ReadBytes(WStringToUtf8(target)), ReadBytes(chosen));
    // Exactly one file in the folder shows that the second import replaced the first copy instead
    // of adding another.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(f.user)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(GraphFileOperations, ANonDescriptionIsRefusedAndNothingCopied)
{
    Folder f;
    const struct {
        const char* file;
        std::string bytes;
        std::wstring reason;
    } cases[] = {
        {"broken.xml", "<graphics", L"Описание графиков не прочитано: "},
        {"value.xml", "<graphics><area rel_pos='x'/></graphics>", L"Описание графиков не прочитано: "},
        {"missing.xml", "", L"файл не открыт"},
    };
    for (const auto& c : cases) {
        const std::string chosen = f.dir.file(c.file);
        // missing.xml is never written, so the import fails on opening it rather than on parsing.
        if (!c.bytes.empty())
            WriteBytes(chosen, c.bytes);
        ScriptedPrompter prompter;
        prompter.chosenOpenFile = Utf8ToWString(chosen);
        EXPECT_FALSE(ImportGraphFile(prompter, f.wuser)) << c.file;
        ASSERT_EQ(prompter.messages.size(), 1u) << c.file;
        EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
        EXPECT_NE(prompter.messages[0].text.find(c.reason), std::wstring::npos) << WStringToUtf8(prompter.messages[0].text);
        EXPECT_NE(prompter.messages[0].text.find(Utf8ToWString(chosen)), std::wstring::npos);
        // The user folder must stay empty after each refused import.
        EXPECT_TRUE(fs::is_empty(f.user)) << c.file;
    }
    // With no chosen file the open dialog counts as cancelled: false and no box.
    ScriptedPrompter cancelled;
    EXPECT_FALSE(ImportGraphFile(cancelled, f.wuser));
    EXPECT_TRUE(cancelled.messages.empty());
}

}  // namespace

}  // namespace graphfileoperations_test
