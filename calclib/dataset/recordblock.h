#pragma once

// Blocks of fixed-size records, as the side tracks, control areas and
// straight marks keep them: the read checks the record size and that the
// payload is exactly the counted records before it reads any; the write
// replaces the block of the type, and an empty list deletes it.

#include <cstdint>
#include <functional>
#include <string>

class VBaseDataFile;

// Reads the first block of the type and hands each record to read. False
// with the block reader's text when there is none, with "Некорректная
// версия или размер записи" when its records are not of the size or do not
// fill the payload.
bool ReadRecordBlock(VBaseDataFile& file, int32_t blockType, uint64_t recordSize,
                     const std::function<void(const unsigned char*)>& read, std::wstring& status);
// Writes count records filled by store (the record's bytes start zero); an
// empty list deletes the block of the type. The status is empty on success,
// "Не удалось записать блок в файл" (or the block's text) on failure.
bool WriteRecordBlock(VBaseDataFile& file, int32_t blockType, int32_t elementType, uint64_t count,
                      uint64_t recordSize, int32_t tag,
                      const std::function<void(uint64_t, unsigned char*)>& store, std::wstring& status);
