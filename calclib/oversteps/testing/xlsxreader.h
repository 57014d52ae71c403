#pragma once

#include <string>
#include <vector>

// Reads back the first worksheet of an XLSX workbook for the tests: the
// shared strings and "xl/worksheets/sheet1.xml" of the ZIP archive.

namespace testing_support {

struct XlsxCell {
    bool number = false;
    // A text cell's text, or a number cell's value as written in the file.
    std::wstring text;
    double value = 0;
};

// Rows from 0, each as long as its last cell; cells not written are empty
// texts. std::runtime_error when the file is no such workbook.
using XlsxSheet = std::vector<std::vector<XlsxCell>>;
XlsxSheet ReadXlsxSheet(const std::string& path);

// The texts of a row (a number as written in the file).
std::vector<std::wstring> RowTexts(const XlsxSheet& sheet, size_t row);

}  // namespace testing_support
