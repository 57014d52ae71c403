#include "dblib/dblog.h"

#include <iostream>

#include "baselib/encoding.h"

namespace dblib_detail {

void Log(int level, const std::wstring& text)
{
    if (level <= 2)
        std::cerr << "[" << level << "] " << WStringToUtf8(text) << "\n";
}

}  // namespace dblib_detail
