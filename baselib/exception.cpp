#include "baselib/exception.h"

#include <string>

#include "baselib/encoding.h"

namespace {

template <class S>
S LastPiece(const S& path, const typename S::value_type* separators)
{
    auto pos = path.find_last_of(separators);
    return pos == S::npos ? path : path.substr(pos + 1);
}

// "<message> <file name>:<line>"
std::string Located(const std::string& message, const char* file, int line)
{
    return message + ' ' + GetFileNameFromPath(std::string(file ? file : "")) + ':' + std::to_string(line);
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
    return description_ + L' ' + details_;
}

std::wstring VException::FormatFull() const
{
    return description_ + L' ' + details_ + L' ' + location_;
}

const char* VException::what() const noexcept { return what_.c_str(); }

VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& details, const std::wstring& file, int line)
    : VException(message, details, GetFileNameFromPath(file) + L':' + std::to_wstring(line))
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
    return std::runtime_error(Located(message, file, line));
}

std::runtime_error MakeNullPointerError(const char* file, int line) { return std::runtime_error(Located("Null pointer", file, line)); }
std::runtime_error MakeBadAllocationError(const char* file, int line) { return std::runtime_error(Located("Bad allocation", file, line)); }
std::runtime_error MakeOutOfBoundsError(const char* file, int line) { return std::runtime_error(Located("Out of bounds", file, line)); }
std::runtime_error MakeItemNotFoundError(const char* file, int line) { return std::runtime_error(Located("Item not found", file, line)); }
std::runtime_error MakeStatementTooLongError(const char* file, int line) { return std::runtime_error(Located("Statement too long", file, line)); }
std::runtime_error MakeExceptionRaisedError(const char* file, int line) { return std::runtime_error(Located("Exception raised at", file, line)); }
