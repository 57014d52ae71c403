#include "baselib/exception.h"

#include <boost/format.hpp>

#include "baselib/encoding.h"

namespace {

template <class S>
S LastPiece(const S& path, const typename S::value_type* separators)
{
    auto pos = path.find_last_of(separators);
    return pos == S::npos ? path : path.substr(pos + 1);
}

std::runtime_error Shaped(const char* shape, const char* file, int line)
{
    return std::runtime_error((boost::format(shape) % GetFileNameFromPath(std::string(file ? file : "")) % line).str());
}

}  // namespace

VException::VException(std::wstring description, std::wstring details, std::wstring location)
    : description_(std::move(description)), details_(std::move(details)), location_(std::move(location))
{
    what_ = WStringToUtf8(FormatFull());
}

VException::~VException() = default;

std::wstring VException::Format() const
{
    return (boost::wformat(L"%s %s") % description_ % details_).str();
}

std::wstring VException::FormatFull() const
{
    return (boost::wformat(L"%s %s %s") % description_ % details_ % location_).str();
}

const char* VException::what() const noexcept { return what_.c_str(); }

VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& details, const std::wstring& file, int line)
    : VException(message, details, (boost::wformat(L"%s:%d") % GetFileNameFromPath(file) % line).str())
{
}

VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& details, const char* file, int line)
    : VSimpleException(message, details, Utf8ToWString(file ? file : ""), line)
{
}

VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& details)
    : VException(message, details, std::wstring())
{
}

std::string GetFileNameFromPath(const std::string& path) { return LastPiece(path, "/\\"); }
std::wstring GetFileNameFromPath(const std::wstring& path) { return LastPiece(path, L"/\\"); }

std::runtime_error MakeRuntimeError(const std::string& message, const char* file, int line)
{
    return std::runtime_error(
        (boost::format("%1% %2%:%3%") % message % GetFileNameFromPath(std::string(file ? file : "")) % line).str());
}

std::runtime_error MakeNullPointerError(const char* file, int line) { return Shaped("Null pointer %1%:%2%", file, line); }
std::runtime_error MakeBadAllocationError(const char* file, int line) { return Shaped("Bad allocation %1%:%2%", file, line); }
std::runtime_error MakeOutOfBoundsError(const char* file, int line) { return Shaped("Out of bounds %1%:%2%", file, line); }
std::runtime_error MakeItemNotFoundError(const char* file, int line) { return Shaped("Item not found %1%:%2%", file, line); }
std::runtime_error MakeStatementTooLongError(const char* file, int line) { return Shaped("Statement too long %1%:%2%", file, line); }
std::runtime_error MakeExceptionRaisedError(const char* file, int line) { return Shaped("Exception raised at %1%:%2%", file, line); }
