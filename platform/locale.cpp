/*
 * Sets up the process locale at start, and derives the user's list separator from the locale's
 * decimal mark.
 */
#include "platform/locale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace platform {

void SetupProcessLocale()
{
    // An unusable environment locale falls back to C, so the codeset check below still runs.
    if (!std::setlocale(LC_ALL, ""))
        std::setlocale(LC_ALL, "C");
    const char* codeset = nl_langinfo(CODESET);
    // Only the exact codeset name "UTF-8" passes; any other forces C.UTF-8 for character types.
    if (!codeset || std::strcmp(codeset, "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
}

char UserListSeparator()
{
    // A separate locale object reads the user's numeric setting, because the process numeric
    // category is reset to C.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return ',';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    const char sep = (radix && std::strcmp(radix, ",") == 0) ? ';' : ',';
    freelocale(loc);
    return sep;
}

}  // namespace platform
