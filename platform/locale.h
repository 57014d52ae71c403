#pragma once

// Errors: by result (and errno where the system sets one); nothing here
// throws.

namespace platform {

// Sets the process locale the way the program expects it at start: every
// category from the environment, then the numeric category back to the
// classic "C" locale. When the environment names no UTF-8 locale the
// character type falls back to "C.UTF-8", so the process code page is UTF-8.
void SetupProcessLocale();

// The list separator of the user's locale (from the environment): ';' where
// the locale writes decimals with a comma, else ','.
char UserListSeparator();

}  // namespace platform
