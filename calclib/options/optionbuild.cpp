#include <string>

#include "calclib/options/optionset.h"
#include "calclib/options/optiontables.h"

// Fills a set from a static table: each page name is added, then each row becomes an option on
// that page whose value and default are the row's default.
void BuildOptionSet(VOptionSet& set, std::span<const VOptionPage> table)
{
    for (const auto& page : table) {
        set.AddPage(page.name);
        for (const auto& row : page.rows) {
            VOption option(row.kind, row.key, row.defaultValue, page.name, row.description);
            std::wstring_view choices = row.choices;
            // An empty choices text adds nothing, and a trailing ';' adds no empty choice, so
            // "a;b;" gives two choices.
            while (!choices.empty()) {
                size_t end = choices.find(L';');
                option.AddChoice(std::wstring(choices.substr(0, end)));
                choices = end == std::wstring_view::npos ? std::wstring_view() : choices.substr(end + 1);
            }
            set.AddOption(option);
        }
    }
}
