#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The answer of the railway's web service to a posted incident: an XML
// document whose root holds a "code" child (0: accepted) and a "description"
// child. The answer comes from outside and is not trusted: it is parsed
// without network access and without loading external entities, is at most
// kMaxExportAnswer bytes, and a code that is not a whole decimal number is a
// refusal, never an acceptance. Nothing is thrown.

enum class VExportAnswerKind {
    Accepted,   // code 0
    Refused,    // any other code, or a code that is no number
    Malformed,  // no document, no root element, or too long
};

struct VExportAnswer {
    VExportAnswerKind kind = VExportAnswerKind::Malformed;
    // The code and description texts as the answer gave them, or the
    // defaults "1" and "Не удалось получить корректный ответ web-службы".
    std::wstring code;
    std::wstring description;
};

inline constexpr std::size_t kMaxExportAnswer = 1024 * 1024;

VExportAnswer ParseExportAnswer(std::string_view bytes);
