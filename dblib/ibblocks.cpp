/*
 * Encodes the byte blocks the Firebird client takes to attach to a database or a service manager,
 * and the blocks for service requests. Each Make function starts with a version or action byte. It
 * then appends items through four local encoders that differ in their length prefix: one byte, two
 * bytes, or a fixed four-byte little-endian number with or without a length byte of 4.
 */
#include "dblib/ibblocks.h"

#include <ibase.h>

#include <cstdint>

namespace {

// Parameter-block item: code, one length byte (low 8 bits), the bytes.
void AddShortItem(std::string& block, int code, const std::string& text)
{
    block.push_back(static_cast<char>(code));
    // Only the low 8 bits of the length are stored; Connect keeps the user name to 128 bytes and
    // the password to 32, both within what one byte counts.
    block.push_back(static_cast<char>(text.size() & 0xFF));
    block += text;
}

// Service request text item: code, two length bytes (low byte first), the bytes.
void AddTextItem(std::string& block, int code, const std::string& text)
{
    block.push_back(static_cast<char>(code));
    block.push_back(static_cast<char>(text.size() & 0xFF));
    // e.g. a 300-byte path stores the length bytes 44 and 1, since 44 + 1 * 256 = 300.
    block.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
    block += text;
}

// Service request number item: code and four bytes, little-endian.
void AddNumberItem(std::string& block, int code, uint32_t value)
{
    block.push_back(static_cast<char>(code));
    // e.g. 258 gives the bytes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Parameter-block number item: code, the length 4 and four bytes,
// little-endian.
void AddShortNumberItem(std::string& block, int code, uint32_t value)
{
    block.push_back(static_cast<char>(code));
    block.push_back(4);
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string MakeAttachBlock(int generation, const std::string& user, const std::string& password,
                            const std::string& role, const std::string& characterSet, int connectTimeout)
{
    std::string block(1, static_cast<char>(isc_dpb_version1));
    AddShortItem(block, isc_dpb_user_name, user);
    AddShortItem(block, isc_dpb_password, password);
    // Only generation 3 sends the role and the chosen character set; other generations attach with
    // NONE.
    if (generation == 3) {
        AddShortItem(block, isc_dpb_sql_role_name, role);
        AddShortItem(block, isc_dpb_lc_ctype, characterSet);
    } else {
        AddShortItem(block, isc_dpb_lc_ctype, "NONE");
    }
    // A zero or negative time-out adds no item, so the client's default applies.
    if (connectTimeout > 0)
        AddShortNumberItem(block, isc_dpb_connect_timeout, static_cast<uint32_t>(connectTimeout));
    return block;
}

std::string MakeServiceAttachBlock(const std::string& user, const std::string& password, int connectTimeout)
{
    std::string block;
    block.push_back(static_cast<char>(isc_spb_version));
    block.push_back(static_cast<char>(isc_spb_current_version));
    AddShortItem(block, isc_spb_user_name, user);
    AddShortItem(block, isc_spb_password, password);
    // Only this one user name is given the admin role.
    if (user == "ZALVIR")
        AddShortItem(block, isc_spb_sql_role_name, "RDB$ADMIN");
    if (connectTimeout > 0)
        AddShortNumberItem(block, isc_spb_connect_timeout, static_cast<uint32_t>(connectTimeout));
    return block;
}

std::string MakeServiceName(const std::string& host)
{
    // e.g. a host named srv gives srv:service_mgr.
    return host.empty() ? std::string("service_mgr") : host + ":service_mgr";
}

std::string MakeBackupRequest(const std::string& databasePath, const std::string& backupPath)
{
    std::string block(1, static_cast<char>(isc_action_svc_backup));
    AddTextItem(block, isc_spb_dbname, databasePath);
    AddTextItem(block, isc_spb_bkp_file, backupPath);
    block.push_back(static_cast<char>(isc_spb_verbose));
    return block;
}

std::string MakeShutdownRequest(const std::string& databasePath)
{
    std::string block(1, static_cast<char>(isc_action_svc_properties));
    AddTextItem(block, isc_spb_dbname, databasePath);
    // The number is the shutdown time-out in seconds, here 0.
    AddNumberItem(block, isc_spb_prp_shutdown_db, 0);
    return block;
}

std::string MakeValidationRequest(const std::string& databasePath)
{
    std::string block(1, static_cast<char>(isc_action_svc_repair));
    AddTextItem(block, isc_spb_dbname, databasePath);
    // Both repair options travel as one bit mask in a single number item.
    AddNumberItem(block, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_check_db);
    return block;
}

std::string MakeOnlineRequest(const std::string& databasePath)
{
    std::string block(1, static_cast<char>(isc_action_svc_properties));
    AddTextItem(block, isc_spb_dbname, databasePath);
    AddNumberItem(block, isc_spb_options, isc_spb_prp_db_online);
    return block;
}
