#pragma once
// The windows the manual table editor opens that do not go through the
// responder: the memo window, the choice list, the clipboard, the key
// look-up (pre-search and record picker) and the Esc poll. Each is a seam
// that a test replaces; the defaults are the real windows.
//
// Thread safety: UI thread only; set in a test's set-up.

#include <functional>
#include <string>
#include <string_view>

#include "framework/lookup/picker_rows.h"
#include "framework/windows/choice_window.h"
#include "framework/windows/memo/memo_show.h"
#include "platform/base/value.h"

namespace juv::dbmanu {

// What the key look-up needs: the editor's alias, the order, the starting
// key value as text (shown in the pre-search window, whatever the key's
// type).
struct KeyLookup {
  std::string alias;
  int order = 0;
  std::string key_expression;
  std::string start_key;
};
// The answer of the pre-search window: nullopt when it was closed; else the
// typed start value.
using PreSearch = std::function<std::optional<std::string>(const KeyLookup&)>;
// The record picker from the start key, a value of the order's key type
// (text: CHR(0) for the order's first key); the chosen record number or 0.
using RecordPicker = std::function<int(const KeyLookup&, const plat::Value& start_key)>;

struct DbManuSeams {
  std::function<std::string(const MemoShowArgs&)> memo_show{};
  std::function<int(FensterChoiceArgs&)> choice{};
  std::function<void(std::string_view)> clipboard{};  // the text goes unchanged
  PreSearch pre_search{};
  RecordPicker picker{};
  std::function<bool()> esc_pressed{};
};

// Installs `seams` (empty members take the real windows); returns the old.
DbManuSeams SetDbManuSeams(DbManuSeams seams);

std::string MemoShow(const MemoShowArgs& args);
int Choice(FensterChoiceArgs& args);
void Clipboard(std::string_view text);
std::optional<std::string> PreSearchWindow(const KeyLookup& lookup);
int PickRecord(const KeyLookup& lookup, const plat::Value& start_key);
// The picker's arguments for a look-up: record number, deleted flag and key
// as columns, the whole order from `start_key`.
JuvDbInfoArgs PickerArgs(const KeyLookup& lookup, const plat::Value& start_key);
bool EscPressed();

}  // namespace juv::dbmanu
