#pragma once

#include <exception>
#include <stdexcept>
#include <string>

// The program's own exceptions: a description for the user, details, and the
// source location ("file:line") of the check that failed.
//
// Errors, for every library: a bool and errno only in platform/ and the
// mapped file; above them, exceptions of the VException family (or the
// standard exceptions they derive from); a bool and a status text only where
// a reader or writer of user data reports one. No destructor throws.
class VException : public std::exception {
public:
    VException(std::wstring description, std::wstring details, std::wstring location);
    VException(const VException&) = default;
    VException& operator=(const VException&) = default;
    ~VException() override;

    virtual const std::wstring& GetDescription() const { return description_; }
    virtual const std::wstring& GetDetails() const { return details_; }
    virtual const std::wstring& GetLocation() const { return location_; }
    // "description details"
    virtual std::wstring Format() const;
    // "description details location"
    virtual std::wstring FormatFull() const;

    // UTF-8 form of FormatFull, for catch sites that only know std::exception.
    const char* what() const noexcept override;

private:
    std::wstring description_;
    std::wstring details_;
    std::wstring location_;
    std::string what_;
};

// The class that code throws.
class VSimpleException : public VException {
public:
    VSimpleException(const std::wstring& message, const std::wstring& details, const std::wstring& file, int line);
    VSimpleException(const std::wstring& message, const std::wstring& details, const char* file, int line);
    VSimpleException(const std::wstring& message, const std::wstring& details);
    VSimpleException(const VSimpleException&) = default;
    VSimpleException& operator=(const VSimpleException&) = default;
};

// The last piece of a path split at '/' and '\' (a run of separators counts
// as one); a path ending with a separator gives an empty name.
std::string GetFileNameFromPath(const std::string& path);
std::wstring GetFileNameFromPath(const std::wstring& path);

// Standard runtime errors in the program's fixed text shapes.
std::runtime_error MakeRuntimeError(const std::string& message, const char* file, int line);  // "%1% %2%:%3%"
std::runtime_error MakeNullPointerError(const char* file, int line);      // "Null pointer %1%:%2%"
std::runtime_error MakeBadAllocationError(const char* file, int line);    // "Bad allocation %1%:%2%"
std::runtime_error MakeOutOfBoundsError(const char* file, int line);      // "Out of bounds %1%:%2%"
std::runtime_error MakeItemNotFoundError(const char* file, int line);     // "Item not found %1%:%2%"
std::runtime_error MakeStatementTooLongError(const char* file, int line); // "Statement too long %1%:%2%"
std::runtime_error MakeExceptionRaisedError(const char* file, int line);  // "Exception raised at %1%:%2%"

// Throw with the location of the throw site.
#define V_THROW(message, details) throw VSimpleException((message), (details), __FILE__, __LINE__)
#define V_THROW_RUNTIME(message) throw MakeRuntimeError((message), __FILE__, __LINE__)
