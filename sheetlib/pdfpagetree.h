#pragma once

// The page tree of the PDF files this program writes itself (cairo's, kept
// to PDF 1.4: a plain cross-reference table and one flat page tree), read
// through the cross-reference table without loading the file: the single
// PDF of a sheet is reordered in place at the end of a ride, and the tests
// read the pages back. A file that is not of that form raises the runtime
// error "Неверный файл PDF: <path>" (the reason after it).

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class VPdfFile {
public:
    explicit VPdfFile(const std::wstring& path);

    // The text of object n, from "n 0 obj" to "endobj".
    std::string ReadObject(uint32_t number);
    uint64_t GetObjectOffset(uint32_t number) const;
    uint32_t GetRoot() const { return root_; }
    // The object of the page tree the catalogue names.
    uint32_t GetPagesObject();
    // The pages in the order of the tree.
    std::vector<uint32_t> GetPages();

    // The object number of the reference after the key ("/Pages 3 0 R": 3);
    // 0 when the key is not there.
    static uint32_t FindReference(const std::string& object, const std::string& key);
    // The numbers after the key, read as a list of reals ("/MediaBox [ 0 0 595
    // 842 ]"); empty when the key is not there.
    static std::vector<double> FindNumbers(const std::string& object, const std::string& key);

private:
    [[noreturn]] void Fail(const std::string& reason) const;

    std::wstring path_;
    std::ifstream file_;
    std::vector<uint64_t> offsets_;
    uint32_t root_ = 0;
};

// Puts the pages of the tree in the reverse order, in place: the list of
// kids keeps its length, so the cross-reference table stays true.
void ReversePdfPageOrder(const std::wstring& path);
