#include "framework/access/vtable.h"

#include "platform/text/case_1252.h"

namespace juv {

namespace {

std::string TrimUpper(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return plat::text::Upper1252(s.substr(b, e - b + 1));
}

}  // namespace

JUV_vTable& JUV_vTable::Create_vTable(const std::vector<JUV_Feld>& aColumns) {
  aFelder = aColumns;
  return *this;
}

JUV_vTable& JUV_vTable::AddRecord(plat::ValueArray aRow) {
  aRecords.push_back(std::move(aRow));
  Eof = false;
  Bof = false;
  return *this;
}

plat::Value JUV_vTable::GetField(std::string_view cName) const {
  const std::string wanted = TrimUpper(cName);
  std::optional<size_t> column;
  for (size_t i = 0; i < aFelder.size() && !column; ++i) {
    if (TrimUpper(aFelder[i].name) == wanted) column = i;
  }
  for (size_t i = 0; i < aFelder.size() && !column; ++i) {
    const std::string name = TrimUpper(aFelder[i].name);
    if (!name.empty() && wanted.compare(0, name.size(), name) == 0) column = i;
  }
  if (!column) return {};
  if (nAktRecNo < 1 || nAktRecNo > static_cast<long>(aRecords.size())) return {};
  const plat::ValueArray& row = aRecords[nAktRecNo - 1];
  return *column < row.size() ? row[*column] : plat::Value();
}

void JUV_vTable::Skip(std::optional<long> nRows) {
  const long n = nRows.value_or(1);
  const long rows = static_cast<long>(aRecords.size());
  if (nAktRecNo + n > rows) {
    nAktRecNo = rows;
    Eof = true;
  } else {
    nAktRecNo += n;
    Eof = false;
  }
  Bof = false;
}

void JUV_vTable::close() { Destroy(); }

void JUV_vTable::Destroy() {
  aFelder.clear();
  aRecords.clear();
  nAktRecNo = 1;
  Eof = true;
  Bof = true;
}

}  // namespace juv
