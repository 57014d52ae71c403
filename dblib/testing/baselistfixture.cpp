/*
 * Opens the list file afresh for each call, so the value read is what disk holds now.
 */
#include "dblib/testing/baselistfixture.h"

#include "dblib/baselist.h"

namespace testing_support {

std::wstring BaseListFixture::KeyOnDisk(const std::wstring& key) const
{
    const VBaseListFile file(ListPath());
    std::wstring value = L"-";
    file.Read(key, value);
    return value;
}

}  // namespace testing_support
