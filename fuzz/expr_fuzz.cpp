// A key or FOR expression from hostile bytes, as an index file of another
// program may hold one: compiled against a fixed table and evaluated on a
// blank and on a filled record under the settings the flags choose. No
// expression may end the program, ask for memory beyond reason or make a
// text longer than its inputs beyond the longest an expression may make.
// Input: flags byte, then the expression text.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "platform/base/thread_settings.h"
#include "platform/table/expression.h"

using namespace plat;
using namespace plat::table;

namespace {

struct FuzzField {
  const char* name;
  ExprField info;
  Value blank;
  Value filled;
};

const FuzzField kFields[] = {
    {"NAME",
     {0, 'C', 30, 0},
     Value(std::string(30, ' ')),
     Value("M\xFCller, Hans                 ")},
    {"PLZ", {1, 'C', 5, 0}, Value("     "), Value("80331")},
    {"BETRAG", {2, 'N', 12, 2}, Value(0.0), Value(-866.3)},
    {"ANZAHL", {3, 'N', 5, 0}, Value(0.0), Value(15.0)},
    {"DATUM", {4, 'D', 8, 0}, Value(Date()), Value(Date::FromYmd(2024, 1, 4))},
    {"AKTIV", {5, 'L', 1, 0}, Value(false), Value(true)},
    {"NOTIZ", {6, 'M', 10, 0}, Value(std::string()), Value("Vertrag vom 4.1.\r\nverl\xE4ngert")},
};

class FuzzRecord : public ExprRecord {
 public:
  explicit FuzzRecord(bool filled, bool deleted) : filled_(filled), deleted_(deleted) {}
  Value Field(int slot) const override {
    return filled_ ? kFields[slot].filled : kFields[slot].blank;
  }
  bool Deleted() const override { return deleted_; }
  uint32_t RecNo() const override { return filled_ ? 4242u : 1u; }

 private:
  bool filled_;
  bool deleted_;
};

std::optional<ExprField> Resolve(std::string_view alias, std::string_view name) {
  if (!alias.empty() && alias != "KUNDEN") return std::nullopt;
  for (const FuzzField& f : kFields) {
    if (name == f.name) return f.info;
  }
  return std::nullopt;
}

// A text may be as long as the longest the expression was given (a literal
// of the expression itself; the fields here are short), and no longer than
// the longest text made where it grows, which the record's memos lengthen.
void Check(const Result<Value>& v, size_t longest_input, bool filled) {
  size_t memos = 0;
  for (const FuzzField& f : kFields) {
    if (f.info.type == 'M') memos += (filled ? f.filled : f.blank).AsString().size();
  }
  if (v.ok() && v->IsChar() &&
      v->AsString().size() > std::max(kMaxExprText + memos, longest_input)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  ThreadSettings& settings = CurrentSettings();
  settings = ThreadSettings();
  settings.exact = (flags & 1) != 0;
  settings.charset_ansi = (flags & 2) == 0;
  settings.century = (flags & 4) == 0;
  Result<Expression> e = Expression::Compile(in.Rest(), Resolve);
  if (!e.ok()) return 0;
  (void)e->AsFieldText();
  (void)e->AsField();
  Check(e->Evaluate(FuzzRecord(false, false)), in.Rest().size(), false);
  Check(e->Evaluate(FuzzRecord(true, (flags & 8) != 0)), in.Rest().size(), true);
  return 0;
}
