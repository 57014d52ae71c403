#pragma once

#include <cstdint>
#include <string>

#include "baselib/debugoption.h"

// The debug settings of the file ".mvdebug" in the configuration folder.
// They work like the tuning options: each is a class named by its key, read
// from the file at its first use and unchanged afterwards; a missing file or
// key line leaves the default.
//
//   ROLLBACK_IGNORE     frames are taken whatever the order of their coordinates
//   COORDSRV_VERBOSE    1: the coordinate server logs what it serves; 2: also every request and answer
//   DUMP_INM            1: every received frame is also written as text; 2: also every raw frame
//   WRITE_ZEROS         1: a recorded stream whose values are all equal is kept
//   RA_IMAGE_SERVER     address of the server of the joint-bar images (one word)
//   CONST_PARAM_ERROR   repeats of one value after which a parameter is flagged corrupt
//   PPR_ONLY            above 0: every frame is decoded with the second frame decoder
//   DEBUG_APRINFO_READ  above 0: the type code of every a-priori record read is logged
#define MV_SETTINGS_OPTIONS(X)          \
    X(ROLLBACK_IGNORE, bool, true)      \
    X(COORDSRV_VERBOSE, int, 0)         \
    X(DUMP_INM, int, 0)                 \
    X(WRITE_ZEROS, int, 0)              \
    X(RA_IMAGE_SERVER, std::string, "") \
    X(CONST_PARAM_ERROR, int, 100)      \
    X(PPR_ONLY, int, 0)                 \
    X(DEBUG_APRINFO_READ, int, 0)

#define MV_DECLARE_SETTINGS_OPTION(NAME, TYPE, DEFAULT) MV_DEBUG_OPTION(NAME, TYPE, DEFAULT, VDebugFile::Settings)
MV_SETTINGS_OPTIONS(MV_DECLARE_SETTINGS_OPTION)
#undef MV_DECLARE_SETTINGS_OPTION

// The address of RA_IMAGE_SERVER as a wide text; when it is not empty, each
// call logs "Адрес сервера изображений: " and the address (info).
std::wstring GetImageServerAddress();

// When the address is not empty and the system coordinate is not 0, logs
// "Запрос изображения накладки: системная координата N; сторона S" (debug).
// Side -1 left, 1 right.
void LogJointBarImageRequest(const std::wstring& address, uint32_t systemCoord, int side);
