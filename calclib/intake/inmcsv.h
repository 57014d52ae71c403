#pragma once

// The raw-frame text dump inm.csv: one line of text per received measurement
// frame, by which the measuring computer's data are diagnosed. The receivers
// own the file: they write the header line for the version of the first
// frame, then one data line per frame, converted to UTF-8 and in text mode
// (ToTextMode), so every line ends with CR LF on disk.
//
// Every field, the last one included, is followed by "; "; fields are never
// quoted. Which columns a line holds depends on the frame version (the low
// 15 bits of the version word): version 3 and below give 60 columns, 4 gives
// 67, 5 gives 74, 6 and 7 give 86, 8 gives 88, 9 and later 107. A data line
// follows its own frame's version, so after a change of version the lines
// and the header differ in length; the file keeps them as they are.
//
// Numbers are written in the user's locale (VCsvLineWriter); the date and
// time columns are fixed texts. Nothing checks the frame: any 512 bytes make
// a line.

#include <cstdint>
#include <string>

class VMeasurementFrame;

// The header line for the frame version: the column names, each followed by
// "; ", then a line feed.
std::wstring FormatInmCsvHeader(int version);
// The data line of the frame; the frame number fills the first column
// (kadrNum). Ends with a line feed.
std::wstring FormatInmCsvLine(const VMeasurementFrame& frame, std::uint32_t frameNumber);
// The number of columns of a line for the frame version.
int GetInmCsvColumnCount(int version);

// The texts of the set bits of the corrupt-channel word (column corrupt) and
// of the rail-profile unit's corrupt-channel word (column corrPPR), each text
// with a trailing blank, in the order of the dump's bit tables; empty for 0.
std::wstring CorruptFlagsText(std::uint32_t word);
std::wstring PprCorruptFlagsText(std::uint16_t word);
