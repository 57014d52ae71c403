/*
 * Creates uniquely named scratch folders under TMPDIR, or /tmp when it is unset or empty, and
 * removes each one with all its contents on destruction. ReadBytes and WriteBytes move whole files
 * as byte strings. The test HOME path sits in a file-level string that the test main sets before
 * any test runs.
 */
#include "baselib/testing/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

namespace {
std::string MakeTemp(const std::string& pattern_dir)
{
    // mkdtemp writes the six X characters over in place, so the template must be a writable
    // buffer, which tmpl.data() gives.
    std::string tmpl = pattern_dir + "/mvtest-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed for " + tmpl);
    return tmpl;
}

std::string BaseTmp()
{
    const char* t = std::getenv("TMPDIR");
    return (t && *t) ? t : "/tmp";
}
}  // namespace

TempDir::TempDir() : path_(MakeTemp(BaseTmp())) {}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails or the folder
    // is already gone.
    fs::remove_all(path_, ec);
}

std::wstring TempDir::wpath() const { return fs::path(path_).wstring(); }
std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }
std::wstring TempDir::wfile(const std::wstring& name) const { return wpath() + L"/" + name; }

std::string ReadBytes(const std::string& path)
{
    // Read in one piece: large files are read often in tests.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::string();
    // The stream was opened at the end, so tellg is the file size; resizing to gcount trims the
    // buffer if fewer bytes arrive.
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

static std::string g_home;
const std::string& TestHome() { return g_home; }
void SetTestHome(const std::string& h) { g_home = h; }

}  // namespace testing_support
