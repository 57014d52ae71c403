#pragma once

#include <string>

namespace testing_support {

// A fresh folder under the test run's temporary root, removed with its
// contents when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::wstring wpath() const;
    // path() + "/" + name
    std::string file(const std::string& name) const;
    std::wstring wfile(const std::wstring& name) const;

private:
    std::string path_;
};

// Whole contents of a file as bytes ("" when it cannot be read).
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The temporary HOME that the test main set up for this process.
const std::string& TestHome();

}  // namespace testing_support
