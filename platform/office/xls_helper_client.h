#pragma once
// .xls files are read by a small program of their own (juv_xls_reader, in
// xls_helper/), started for the one file: libfreexl has read past its
// buffers on crafted files and takes gigabytes for a few kilobytes that
// declare large sheets. The program limits its own address space and CPU
// time before it opens the file and hands the cells back through a pipe; a
// crash, a limit or a refusal there reaches the caller as Corruption
// ("… ist beschädigt oder zu groß"), and the calling program holds nothing
// of the file but the cells.
//
// The stream, little-endian, one record after another:
//   'S' u32 length, name          a sheet's name (UTF-8), all sheets first
//   'P' u32 index                 the following cells belong to sheet index
//   'N' u32 row, u16 col, f64     a number (row and column from 0)
//   'T'|'D'|'H' u32 row, u16 col, u32 length, text
//                                 text, date ("YYYY-MM-DD…"), time ("HH:MM:SS")
//   'L' u32 row, u16 col, u8      a logical
//   'E' u32 row, u16 col, u8      an error cell (its code)
//   'Z'                           the end: everything was read
//
// Thread safety: no shared state; any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/status.h"

namespace plat::office {

struct XlsRecord {
  char kind = 0;       // 'S', 'P', 'N', 'T', 'D', 'H', 'L', 'E'
  uint32_t index = 0;  // 'P'
  uint32_t row = 0;    // from 0
  uint16_t col = 0;    // from 0
  double number = 0;   // 'N'; 'L' and 'E' as 0/1 and the code
  std::string text;    // 'S', 'T', 'D', 'H' (UTF-8)
};

// Where the helper program is: beside the running program (an installed
// one), else where the build put it.
std::filesystem::path XlsHelperProgram();

// Reads `file` through the helper and hands each record to `on_record`; a
// failure returned by it ends the helper and is returned. The helper gets
// at most `seconds` of wall time. `program` is XlsHelperProgram() unless a
// test gives another.
Status ReadXlsThroughHelper(const std::filesystem::path& file,
                            const std::function<Status(const XlsRecord&)>& on_record,
                            int seconds = 60, const std::filesystem::path& program = {});

}  // namespace plat::office
