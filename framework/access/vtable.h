#pragma once
// JUV_vTable: the read-only result set of JUV_ADS_Server::OpenSQL, kept
// whole in memory: the column list, all rows, a current row and the end
// flags. The usual walk:
//   std::unique_ptr<JUV_vTable> o = session.OpenSQL(cSQL);
//   while (o && !o->Eof) { ... o->GetField("KONTO") ...; o->Skip(); }
// The end flags are named Eof and Bof: EOF is a macro of the C library.
// A result set belongs to the thread that made it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv {

// One row of aFelder: a result column.
struct JUV_Feld {
  std::string name;
  int type = 0;  // the server's type code: 2 numeric, 3 date, 4 character, ...
  int length = 0;
  int decimals = 0;
  bool operator==(const JUV_Feld&) const = default;
};

class JUV_vTable {
 public:
  JUV_vTable() = default;  // empty: Eof and Bof true, row 1

  std::vector<JUV_Feld> aFelder;
  std::vector<plat::ValueArray> aRecords;
  long nAktRecNo = 1;  // from 1
  bool Eof = true;     // past the last row, or no rows
  bool Bof = true;     // no row added yet

  // Replaces the column list.
  JUV_vTable& Create_vTable(const std::vector<JUV_Feld>& aColumns);
  // Appends a row (values in column order); the set is no longer empty.
  JUV_vTable& AddRecord(plat::ValueArray aRow);

  // The value of column cName in the current row; nil when no column is
  // called so or the current row is outside the rows. The name is trimmed
  // and compared ignoring case; a column of exactly that name wins, else the
  // first column whose name the requested one begins with (KONTONR finds
  // KONTO when there is no KONTONR; KONT finds nothing).
  plat::Value GetField(std::string_view cName) const;

  // Moves by nRows (1 when not given). Past the last row: stays on it with
  // Eof set. There is no lower bound: before the first row GetField gives nil.
  void Skip(std::optional<long> nRows = std::nullopt);

  // Drops the rows and columns; the set is not used afterwards.
  void close();
  void Destroy();
};

}  // namespace juv
