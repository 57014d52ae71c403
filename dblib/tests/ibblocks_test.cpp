/*
 * Checks the byte layout of the blocks sent to the server: database attach blocks for each server
 * version, service attach blocks, an optional connect timeout, service names, and service request
 * blocks for backup, shutdown, validation and bringing a base online. Each expected value is built
 * from plain bytes with Bytes and compared whole, so any change in the order of the items or in
 * their lengths fails.
 */
#include <gtest/gtest.h>

#include "dblib/dblib.h"
#include "dblib/ibblocks.h"

namespace ibblocks_test {

namespace {

// Each int is narrowed to char, so values above 127, such as 128, still give that byte.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

TEST(ParameterBlocks, Firebird3Attach)
{
    // Each text item is a tag byte, a length byte, then the text: the six-byte name is preceded by
    // 6.
    const std::string expected = Bytes({1, 28, 6}) + "ZALVIR" + Bytes({29, 5}) + "KRAU7" + Bytes({60, 9}) +
                                 "RDB$ADMIN" + Bytes({48, 7}) + "WIN1251";
    EXPECT_EQ(MakeAttachBlock(3, "ZALVIR", "KRAU7", "RDB$ADMIN", "WIN1251"), expected);
}

TEST(ParameterBlocks, Firebird2AttachHasNoRoleAndCharsetNone)
{
    // For versions 2 and 1 the role argument is dropped and the charset is written as NONE,
    // whatever is passed.
    const std::string expected = Bytes({1, 28, 6}) + "SYSDBA" + Bytes({29, 3}) + "key" + Bytes({48, 4}) + "NONE";
    EXPECT_EQ(MakeAttachBlock(2, "SYSDBA", "key", "RDB$ADMIN", "WIN1251"), expected);
    EXPECT_EQ(MakeAttachBlock(1, "SYSDBA", "key", "RDB$ADMIN", "WIN1251"), expected);
}

TEST(ParameterBlocks, ServiceAttach)
{
    // The role item appears only for the first account; the other names give no role.
    EXPECT_EQ(MakeServiceAttachBlock("ZALVIR", "KRAU7"),
              Bytes({2, 2, 28, 6}) + "ZALVIR" + Bytes({29, 5}) + "KRAU7" + Bytes({60, 9}) + "RDB$ADMIN");
    EXPECT_EQ(MakeServiceAttachBlock("SYSDBA", "plumbgate"),
              Bytes({2, 2, 28, 6}) + "SYSDBA" + Bytes({29, 9}) + "plumbgate");
    // The account name is compared exactly.
    EXPECT_EQ(MakeServiceAttachBlock("zalvir", "k"), Bytes({2, 2, 28, 6}) + "zalvir" + Bytes({29, 1}) + "k");
    // A user name of 128 bytes keeps its length byte.
    const std::string user(128, 'u');
    // Skipping the first two bytes reaches the user item; 128 still fits in one length byte.
    EXPECT_EQ(MakeServiceAttachBlock(user, "").substr(2, 2), Bytes({28, 128}));
}

// The bound on the wait for a silent server is the last item, four bytes
// little-endian behind the length 4; none without a bound.
TEST(ParameterBlocks, ConnectTimeout)
{
    // 300 is 0x012C, so the bytes are 0x2C, 0x01, 0, 0.
    EXPECT_EQ(MakeAttachBlock(3, "u", "p", "r", "c", 300),
              Bytes({1, 28, 1}) + "u" + Bytes({29, 1}) + "p" + Bytes({60, 1}) + "r" + Bytes({48, 1}) + "c" +
                  Bytes({57, 4, 0x2C, 0x01, 0, 0}));
    EXPECT_EQ(MakeAttachBlock(2, "u", "p", "r", "c", 10), MakeAttachBlock(2, "u", "p", "r", "c") + Bytes({57, 4, 10, 0, 0, 0}));
    EXPECT_EQ(MakeServiceAttachBlock("SYSDBA", "k", 10),
              MakeServiceAttachBlock("SYSDBA", "k") + Bytes({57, 4, 10, 0, 0, 0}));
    // A zero or negative bound adds no item.
    EXPECT_EQ(MakeAttachBlock(3, "u", "p", "r", "c", 0), MakeAttachBlock(3, "u", "p", "r", "c"));
    EXPECT_EQ(MakeServiceAttachBlock("u", "p", -1), MakeServiceAttachBlock("u", "p"));
}

TEST(ParameterBlocks, ServiceNamesAndConnectionStrings)
{
    EXPECT_EQ(MakeServiceName("127.0.0.1"), "127.0.0.1:service_mgr");
    // With an empty host the service name stands alone.
    EXPECT_EQ(MakeServiceName(""), "service_mgr");
    VIBDatabase db;
    // Without a connection the string is empty and the charset is a placeholder text.
    EXPECT_EQ(db.GetConnectionString(), "");
    EXPECT_EQ(db.GetCharacterSet(), L"нет соединения с базой");
}

TEST(ServiceRequests, Bytes)
{
    const std::string path = "/data/base.fdb";  // 14 bytes
    const std::string file = "/backup/b.fbk";   // 13 bytes
    // Path lengths take two bytes, low first: 14 gives 14, 0.
    EXPECT_EQ(MakeBackupRequest(path, file),
              Bytes({1, 106, 14, 0}) + path + Bytes({5, 13, 0}) + file + Bytes({107}));
    EXPECT_EQ(MakeShutdownRequest(path), Bytes({8, 106, 14, 0}) + path + Bytes({7, 0, 0, 0, 0}));
    EXPECT_EQ(MakeValidationRequest(path), Bytes({3, 106, 14, 0}) + path + Bytes({108, 17, 0, 0, 0}));
    EXPECT_EQ(MakeOnlineRequest(path), Bytes({8, 106, 14, 0}) + path + Bytes({108, 0, 2, 0, 0}));
    // Paths longer than 255 bytes carry both length bytes.
    const std::string longPath(300, 'p');
    // 300 is 256 + 44, so the low byte is 44 and the high byte is 1.
    EXPECT_EQ(MakeOnlineRequest(longPath).substr(0, 4), Bytes({8, 106, 300 & 0xFF, 1}));
}

}  // namespace

}  // namespace ibblocks_test
