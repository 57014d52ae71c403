#include "calclib/intake/csvlinewriter.h"

#include <iomanip>
#include <locale>
#include <stdexcept>
#include <utility>

namespace {

// The locale the environment names; the classic one when the machine lacks
// it (std::locale("") throws for a name it cannot make).
std::locale UserLocaleOrClassic()
{
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

}  // namespace

VCsvLineWriter::VCsvLineWriter(std::wstring separator) : separator_(std::move(separator))
{
    if (!separator_.empty())
        stream_.imbue(UserLocaleOrClassic());
}

void VCsvLineWriter::WriteText(std::wstring_view text)
{
    stream_ << text << separator_;
}

void VCsvLineWriter::WriteFixed(double value)
{
    stream_ << std::fixed << std::setprecision(6) << value << separator_;
}
