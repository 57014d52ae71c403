/*
 * Checks the two operator notifiers. The log one writes caption and text joined by ": " as one
 * record, at the level its kind maps to. The change one forwards a message only when caption, text
 * or kind differ from the last message it forwarded. Reset clears that memory, and a null target
 * is refused at construction.
 */
#include <gtest/gtest.h>

#include <memory>

#include "baselib/log.h"
#include "baselib/operatornotifier.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/recordingnotifier.h"

namespace operatornotifier_test {

namespace {

using testing_support::LogCapture;
using testing_support::RecordingNotifier;
using Message = RecordingNotifier::Message;

TEST(LogNotifier, WritesCaptionAndTextAtTheKindsLevel)
{
    const struct {
        VNotifyKind kind;
        int level;
    } cases[] = {
        {VNotifyKind::Information, VLOG_INFO},
        {VNotifyKind::Warning, VLOG_WARN},
        {VNotifyKind::Error, VLOG_ERROR},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // A fresh capture per kind, so the single-record count holds at each level.
        VLogNotifier().Notify(L"Съезд", L"текст", c.kind);
        EXPECT_EQ(log.TextsAtLevel(c.level), std::vector<std::wstring>{L"Съезд: текст"}) << c.level;
        EXPECT_EQ(log.Texts().size(), 1u);
    }
}

TEST(ChangeNotifier, PassesAMessageOncePerChange)
{
    auto target = std::make_shared<RecordingNotifier>();
    VChangeNotifier notifier(target);
    // Traced: the three a-errors pass once. The b-error, the b-warning and the new caption each
    // differ from the one before. The next a-error differs from the message before it and passes;
    // its repeat does not. After Reset the a-error passes again, six messages in all.
    for (int i = 0; i < 3; ++i)
        notifier.Notify(L"Ошибка", L"a", VNotifyKind::Error);
    notifier.Notify(L"Ошибка", L"b", VNotifyKind::Error);
    notifier.Notify(L"Ошибка", L"b", VNotifyKind::Warning);
    notifier.Notify(L"Другое", L"b", VNotifyKind::Warning);
    notifier.Notify(L"Ошибка", L"a", VNotifyKind::Error);
    notifier.Notify(L"Ошибка", L"a", VNotifyKind::Error);
    notifier.Reset();
    notifier.Notify(L"Ошибка", L"a", VNotifyKind::Error);

    const std::vector<Message> expected = {
        {L"Ошибка", L"a", VNotifyKind::Error},   {L"Ошибка", L"b", VNotifyKind::Error},
        {L"Ошибка", L"b", VNotifyKind::Warning}, {L"Другое", L"b", VNotifyKind::Warning},
        {L"Ошибка", L"a", VNotifyKind::Error},   {L"Ошибка", L"a", VNotifyKind::Error},
    };
    EXPECT_EQ(target->Messages(), expected);
}

TEST(ChangeNotifier, NeedsATarget)
{
    EXPECT_THROW(VChangeNotifier(nullptr), std::runtime_error);
}

}  // namespace

}  // namespace operatornotifier_test
