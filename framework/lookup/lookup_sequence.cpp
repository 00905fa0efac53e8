#include "framework/lookup/lookup_sequence.h"

#include <mutex>

#include "framework/access/table_open.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/lookup/picker_tables.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

std::mutex& WindowsMutex() {
  static std::mutex mutex;
  return mutex;
}
LookupWindows& Windows() {  // guarded by WindowsMutex()
  static LookupWindows windows;
  return windows;
}

LookupWindows CurrentWindows() {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  return Windows();
}

plat::table::WorkArea* Area(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

}  // namespace

LookupWindowsScope::LookupWindowsScope(LookupWindows windows) {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  saved_ = Windows();
  Windows() = std::move(windows);
}

LookupWindowsScope::~LookupWindowsScope() {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  Windows() = std::move(saved_);
}

DbPreResult LookupPreSearch(const JuvDbPreArgs& args) {
  const LookupWindows windows = CurrentWindows();
  return windows.pre_search ? windows.pre_search(args) : JUV_DB_PRE(args);
}

int LookupPicker(JuvDbInfoArgs& args) {
  const LookupWindows windows = CurrentWindows();
  return windows.picker ? windows.picker(args) : JUV_DBINFO(args);
}

std::string PadTo(const plat::Value& value, size_t length) {
  const std::string text = value.IsChar() ? value.AsString() : std::string();
  return plat::xbase::PadR(text, static_cast<int>(length));
}

size_t StartLength(const plat::Value& start) {
  return start.IsChar() ? start.AsString().size() : 0;
}

std::string PreSearchKey(const DbPreResult& answer, const DbPreSortRow& row) {
  std::string key = PadTo(answer.first, StartLength(row.value1));
  if (row.value2.IsChar()) key += PadTo(answer.second, row.value2.AsString().size());
  return key;
}

JuvDbInfoArgs SequencePickerArgs(std::string alias, std::vector<PickerColumn> columns, int order,
                                 std::string key, std::vector<PickerRelation> related,
                                 plat::gui::Object* call_window) {
  JuvDbInfoArgs args;
  args.Datei = std::move(alias);
  args.aFelder = std::move(columns);
  args.KeyNr = order;
  args.SKey = std::move(key);
  args.MinKey = kLookupLowKey;
  args.MaxKey = kLookupHighKey;
  args.QDatAr = std::move(related);
  args.position = {0, 0};
  args.nZeilen = kPickerDefaultLines;
  args.oCallWindow = call_window;
  return args;
}

bool GotoChosen(std::string_view alias, long recno) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea* area = tables.Find(alias);
  if (area == nullptr || !tables.Select(alias).ok()) return false;
  if (!area->Goto(static_cast<plat::table::RecNo>(recno)).ok() || area->eof()) return false;
  // Another workstation may have deleted the record while the picker showed
  // it: its fields must not reach the caller as a choice.
  return !(plat::CurrentSettings().deleted_hidden && area->deleted());
}

void GoPastEnd(std::string_view alias) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return;
  // A failed move leaves the pointer where it was: the inputs then start
  // with that record's values, which is harmless.
  if (area->GoBottom().ok()) (void)area->Skip(1);
}

std::string FieldText(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return std::string();
  plat::Result<plat::Value> value = area->Get(field);
  if (!value.ok() || !value->IsChar()) return std::string();
  return value->AsString();
}

long RecordNumber(std::string_view alias) {
  plat::table::WorkArea* area = Area(alias);
  return area == nullptr ? 0 : static_cast<long>(area->recno());
}

BorrowedTable::BorrowedTable(std::string alias) : alias_(std::move(alias)) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (tables.Find(alias_) != nullptr) return;
  selected_ = tables.current();
  const std::optional<std::string> table = DBINFO_GetDateiname(alias_);
  if (table && !table->empty()) {
    opened_ = JUV_DBF_USE(*table, alias_, "READONLY");
  } else if (table) {
    opened_ = DBINFO_OPENAUSZUSATZTABELLE(alias_).value_or(false);
  }
}

BorrowedTable::~BorrowedTable() {
  if (!opened_) return;
  CloseAlias(alias_);
  if (selected_ != 0) (void)plat::table::CurrentTableContext().Select(selected_);
}

}  // namespace juv
