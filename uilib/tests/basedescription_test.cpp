// The check of a base description on this computer: the refusals, the test
// connection to a real embedded base and to loopback servers that refuse or
// never answer, and the rides folder made on request.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "baselib/encoding.h"
#include "dblib/baselist.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"
#include "reportlib/testing/timedsocket.h"
#include "uilib/basedescription.h"

namespace basedescription_test {

using testing_support::LogCapture;
using testing_support::ScriptedPrompter;

namespace {

// This computer, counting the test connections it is asked for.
class CountingSite : public VLocalBaseSite {
public:
    explicit CountingSite(int timeout) : VLocalBaseSite(timeout) {}
    void TestConnection(const std::wstring& server, const std::wstring& database) override
    {
        ++connections;
        VLocalBaseSite::TestConnection(server, database);
    }
    int connections = 0;
};

class BaseDescription : public testing_support::BaseFixture {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        std::filesystem::create_directories(dir_.file("rides"));
        entry_.backupDays = 30;
        entry_.checkDays = 90;
        entry_.name = L"до";
    }

    VBaseDescriptionTexts Texts(std::wstring name, std::wstring server, std::wstring database,
                                std::wstring folder) const
    {
        return VBaseDescriptionTexts{std::move(name), std::move(server), std::move(database), std::move(folder)};
    }
    std::wstring Base() const { return StringToWString(path_); }
    std::wstring Rides() const { return dir_.wfile(L"rides"); }

    bool Save(const VBaseDescriptionTexts& texts) { return SaveBaseDescription(texts, entry_, site_, prompter_); }

    VBaseListEntry entry_;
    CountingSite site_{1};
    ScriptedPrompter prompter_;
};

TEST_F(BaseDescription, RefusalsComeOneAtATimeAndKeepTheEntry)
{
    const std::wstring missing = dir_.wfile(L"нет.fdb");
    struct Case {
        VBaseDescriptionTexts texts;
        std::wstring refusal;
    };
    const Case cases[] = {
        {Texts(L"", L"", L"", L""), L"Необходимо ввести название базы"},
        {Texts(L"a", L"", L"", L""), L"Необходимо выбрать файл базы"},
        {Texts(L"a", L"", Base(), L""), L"Необходимо выбрать папку поездок"},
        {Texts(L"a;b", L"", Base(), Rides()), L"Символ \";\" недопустим в описании базы"},
        {Texts(L"a", L"local;host", Base(), Rides()), L"Символ \";\" недопустим в описании базы"},
        {Texts(L"a", L"", Base(), Rides() + L";x"), L"Символ \";\" недопустим в описании базы"},
        {Texts(L"a", L"", missing, Rides()), L"Файл базы данных не найден: " + missing},
        {Texts(L"a", L"", dir_.wpath(), Rides()), L"Файл базы данных не найден: " + dir_.wpath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        ScriptedPrompter prompter;
        EXPECT_FALSE(SaveBaseDescription(c.texts, entry_, site_, prompter));
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
        EXPECT_EQ(prompter.messages[0].text, c.refusal);
        EXPECT_TRUE(prompter.questions.empty());
        EXPECT_EQ(entry_.name, L"до");
    }
    EXPECT_EQ(site_.connections, 0);
    EXPECT_EQ(FindBaseDescriptionRefusal(Texts(L" ", L"", Base(), Rides()), site_), L"");
}

// A name of blanks is a name; the periods are the entry's own.
TEST_F(BaseDescription, AcceptedTextsReplaceTheEntryAfterATestConnection)
{
    ASSERT_TRUE(Save(Texts(L"   ", L"", Base(), Rides())));
    EXPECT_EQ(site_.connections, 1);
    EXPECT_EQ(entry_.ToString(), L"   ;;" + Base() + L";" + Rides() + L";30;90");
    EXPECT_TRUE(prompter_.messages.empty());
}

// A path the named server sees is taken as it is: nothing here could test
// it.
TEST_F(BaseDescription, PathOfANamedServerIsNotTested)
{
    testing_support::TimedListener server;
    const std::wstring host = L"127.0.0.1/" + std::to_wstring(server.Port());
    ASSERT_TRUE(Save(Texts(L"Удалённая", host, L"/srv/bases/track.fdb", Rides())));
    EXPECT_EQ(site_.connections, 0);
    EXPECT_EQ(server.Accept(0), nullptr);
    EXPECT_EQ(entry_.server, host);
    EXPECT_EQ(entry_.database, L"/srv/bases/track.fdb");
}

// A server that refuses is named at once; one that accepts and never
// answers fails within the bound. The dialog stays and the entry keeps what
// was typed for the next try.
TEST_F(BaseDescription, FailedTestConnectionsAreReportedWithinTheBound)
{
    std::wstring closed;
    {
        testing_support::TimedListener gone;
        closed = L"127.0.0.1/" + std::to_wstring(gone.Port());
    }
    testing_support::TimedListener silent;
    const std::wstring quiet = L"127.0.0.1/" + std::to_wstring(silent.Port());
    for (const std::wstring& host : {closed, quiet}) {
        SCOPED_TRACE(host);
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Save(Texts(L"a", host, Base(), Rides())));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_TRUE(log.Contains(1, L"Сервер Firebird не найден.")) << log.Texts().size();
        EXPECT_TRUE(prompter_.questions.empty());
    }
    EXPECT_EQ(site_.connections, 2);
}

TEST_F(BaseDescription, MissingRidesFolderIsMadeWhenTheOperatorAgrees)
{
    const std::wstring made = dir_.wfile(L"новые поездки");
    prompter_.answers = {false, true};
    EXPECT_FALSE(Save(Texts(L"a", L"", Base(), made)));
    EXPECT_FALSE(std::filesystem::exists(WStringToString(made)));
    EXPECT_TRUE(Save(Texts(L"a", L"", Base(), made)));
    EXPECT_TRUE(std::filesystem::is_directory(WStringToString(made)));
    ASSERT_EQ(prompter_.questions.size(), 2u);
    EXPECT_EQ(prompter_.questions[0].caption, L"Папка не найдена");
    EXPECT_EQ(prompter_.questions[0].text, L"Папка не существует. Создать её?");
    EXPECT_TRUE(prompter_.messages.empty());

    // The folder alone is made: a missing parent is said so with the reason.
    const std::wstring deep = dir_.wfile(L"нет/поездки");
    prompter_.answers = {true};
    EXPECT_FALSE(Save(Texts(L"a", L"", Base(), deep)));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("нет")));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text.rfind(L"Не удалось создать папку " + deep + L":\n", 0), 0u)
        << prompter_.messages[0].text;
    EXPECT_GT(prompter_.messages[0].text.size(), (L"Не удалось создать папку " + deep + L":\n").size());
}

}  // namespace

}  // namespace basedescription_test
