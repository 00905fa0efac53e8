#pragma once
// What the ready-made look-ups share: the pre-search dialog first (unless the
// caller names an order), then the record picker over the whole table, then
// the calling thread's own work area on the chosen record.
//
// The two windows are reached through LookupPreSearch and LookupPicker, so
// that a test can script the pre-search's answer or look at the picker's
// arguments without a window (LookupWindowsScope); otherwise they are
// JUV_DB_PRE and JUV_DBINFO.
//
// Thread safety: UI thread (the windows), on that thread's work areas.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/lookup/juv_db_pre.h"
#include "framework/lookup/picker_rows.h"
#include "platform/base/value.h"

namespace juv {

// The whole table as the key range: no key sorts below 20 blanks or above
// two bytes 255.
inline const std::string kLookupLowKey(20, ' ');
inline const std::string kLookupHighKey("\xFF\xFF");

struct LookupWindows {
  std::function<DbPreResult(const JuvDbPreArgs&)> pre_search{};  // empty: JUV_DB_PRE
  std::function<int(JuvDbInfoArgs&)> picker{};                   // empty: JUV_DBINFO
};

// Puts `windows` in place of the real windows for a scope; the windows in
// force before come back however the scope ends.
class LookupWindowsScope {
 public:
  explicit LookupWindowsScope(LookupWindows windows);
  ~LookupWindowsScope();
  LookupWindowsScope(const LookupWindowsScope&) = delete;
  LookupWindowsScope& operator=(const LookupWindowsScope&) = delete;

 private:
  LookupWindows saved_;
};

DbPreResult LookupPreSearch(const JuvDbPreArgs& args);
int LookupPicker(JuvDbInfoArgs& args);

// A text value padded with blanks or cut to `length` (non-text counts as "").
std::string PadTo(const plat::Value& value, size_t length);
// The length of a start value: of its text; 0 for anything else.
size_t StartLength(const plat::Value& start);

// The search key of a pre-search answer: input 1 padded or cut to the
// length of the row's first start value, followed, when the row's second
// start value is text, by input 2 padded or cut to its length.
std::string PreSearchKey(const DbPreResult& answer, const DbPreSortRow& row);

// The picker's arguments of the sequence: the whole table as the key range,
// no filter, position {0, 0}, 20 lines.
JuvDbInfoArgs SequencePickerArgs(std::string alias, std::vector<PickerColumn> columns, int order,
                                 std::string key, std::vector<PickerRelation> related,
                                 plat::gui::Object* call_window);

// Selects `alias` in the calling thread and goes to `recno`. False when the
// alias is not open there, the record does not exist, or it is deleted while
// deleted records are hidden.
[[nodiscard]] bool GotoChosen(std::string_view alias, long recno);
// Moves `alias` past its last record, so that its fields read as blanks of
// their widths.
void GoPastEnd(std::string_view alias);
// The field of the current record of `alias`; "" when the alias is not open
// or has no such field.
std::string FieldText(std::string_view alias, std::string_view field);
// The record number `alias` stands on; 0 when it is not open.
long RecordNumber(std::string_view alias);

// A table the caller may lack: when the calling thread has no work area
// under `alias`, one is opened read-only for the scope (found as the picker
// finds it: window registry, then extra tables) and closed again with the
// caller's selection restored, however the scope ends.
class BorrowedTable {
 public:
  explicit BorrowedTable(std::string alias);
  ~BorrowedTable();
  BorrowedTable(const BorrowedTable&) = delete;
  BorrowedTable& operator=(const BorrowedTable&) = delete;

 private:
  std::string alias_;
  bool opened_ = false;
  int selected_ = 0;
};

}  // namespace juv
