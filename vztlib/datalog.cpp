#include "vztlib/datalog.h"

#include <cstdio>

#include "baselib/encoding.h"

void WriteDataLog(int level, const std::wstring& text)
{
    std::fprintf(stderr, "[%d] %s\n", level, WStringToUtf8(text).c_str());
}
