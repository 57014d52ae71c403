#pragma once

// A fresh embedded base and a ".databases" beside it in the test's folder,
// for the tests of the dialogs that keep the list of known bases.

#include <string>

#include "dblib/testing/fbtest.h"

namespace testing_support {

class BaseListFixture : public BaseFixture {
protected:
    std::wstring ListPath() const { return dir_.wfile(L".databases"); }
    void WriteList(const std::string& bytes) const { WriteBytes(dir_.file(".databases"), bytes); }
    std::string ListOnDisk() const { return ReadBytes(dir_.file(".databases")); }
    // The value of a key as the file on disk holds it; "-" when absent.
    std::wstring KeyOnDisk(const std::wstring& key) const;
    // A four-field line of a base that opens: the fixture base through the
    // embedded engine, the test's folder for the rides.
    std::string FixtureLine(const std::string& name) const { return name + ";;" + path_ + ";" + dir_.path(); }
};

}  // namespace testing_support
