#include "util/tabletools/dbmanu_fields.h"

#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/util/sound.h"
#include "framework/windows/memo/memo_show.h"
#include "framework/windows/window_helpers.h"
#include "platform/os/file_ops.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/tabletools/dbmanu_area.h"
#include "util/tabletools/dbmanu_keys.h"
#include "util/tabletools/dbmanu_pack.h"
#include "util/tabletools/dbmanu_seams.h"

namespace juv::dbmanu {
namespace xb = plat::xbase;

namespace {

std::string Digits(long n) { return std::to_string(n); }

std::string NumberPicture(const Feld& feld) {
  std::string picture = "@E 999,999,999,999";
  if (feld.decimals > 0) picture += "." + std::string(feld.decimals, '9');
  return picture;
}

// The key of order `k` for the current record, the controlling order kept.
// A number, date or logical key as its value's text: a compound index holds
// numbers and dates in binary.
std::string KeyOf(plat::table::WorkArea& area, int k) {
  if (k < 1 || k > area.order_count() || area.KeptOrderAt(k) != nullptr) return {};
  const plat::table::KeySpec& key_spec = area.OrderAt(k).key_spec;
  if (key_spec.type != 'C') return KeyText(KeyExpressionValue(area, k), key_spec);
  const int before = area.order();
  if (!area.SetOrder(k).ok()) return {};
  const plat::Result<std::string> key = area.KeyValue();
  (void)area.SetOrder(before);
  return key.ok() ? *key : std::string();
}

// Stored memo and edited text alike lose their trailing CR LF pairs.
bool MemoDiffers(std::string_view edited, std::string_view stored) {
  return KILL_CRLF_AMMEMOENDE(edited) != KILL_CRLF_AMMEMOENDE(stored);
}

}  // namespace

std::string ContentText(const plat::Value& value, const Feld& feld) {
  switch (feld.type) {
    case 'M':
      return MEMOSTRING(value.IsChar() ? value.AsString() : std::string(), 80);
    case 'D':
      return xb::Transform(value, "@D");
    case 'C':
      return value.IsChar() ? value.AsString() : std::string();
    case 'N':
      return xb::AllTrim(xb::Transform(value, NumberPicture(feld)));
    default:
      return {};
  }
}

double TableFilesSize(const DbManuState& s) {
  double total = 0;
  for (const std::string& file : TableFiles(s)) {
    const plat::os::OsResult<int64_t> size = plat::os::FileSize(file);
    if (size.ok()) total += static_cast<double>(*size);
  }
  return total;
}

void ShowStatics(DbManuState& s, std::string_view cAction) {
  std::array<std::string, 6>& st = s.view.statics;
  if (cAction == "DATEI") {
    if (s.OpenMode == "CLOSE") {
      for (int i = 0; i < 5; ++i) st[i].clear();
    } else {
      st[0] = Digits(static_cast<long>(s.aKeys.size()));
      st[1] = xb::LTrim(xb::Transform(TableFilesSize(s), "@E 999,999,999,999"));
      plat::table::WorkArea* area = Area(s);
      const plat::Result<uint32_t> count =
          area != nullptr ? area->RecordCount() : plat::Result<uint32_t>(0u);
      st[2] = xb::Transform(static_cast<double>(count.ok() ? *count : 0), "@E 999,999,999");
      st[3] = Digits(static_cast<long>(s.aFelder.size()));
    }
  } else if (cAction == "SATZ") {
    if (s.OpenMode == "CLOSE") {
      st[4].clear();
      st[5].clear();
      s.view.status_deleted = false;
      s.nSatzNr = 0;
    } else {
      SelectArea(s);
      plat::table::WorkArea* area = Area(s);
      // Past the last record (a table without records) there is no record
      // to show: its number would be one that does not exist.
      const bool on_record = area != nullptr && !area->eof();
      s.view.status_deleted = on_record && area->deleted();
      st[4] = !on_record ? "" : s.view.status_deleted ? "gelöscht" : "aktiv";
      st[5].clear();
      if (s.Datei_STD_Key != 0 && on_record) {
        const std::string key = KeyOf(*area, s.Datei_STD_Key);
        st[5] = key + " (" + Digits(static_cast<long>(key.size())) + ")";
      }
      s.nSatzNr = on_record ? static_cast<double>(area->recno()) : 0;
    }
  } else {
    MsgBox("ShowStatics - cAction nicht definiert: " + std::string(cAction));
  }
  Feld_Anzeige(s);
}

void Feld_Anzeige(DbManuState& s, std::string_view cAction) {
  int first = s.nAktFirstFeld;
  const int fields = static_cast<int>(s.aFelder.size());
  auto refuse = [] { JUV_SOUND(1); };
  if (cAction == "ANFANG") {
    first = 1;
  } else if (cAction == "ZURÜCK") {
    if (first > 1)
      first -= 1;
    else
      refuse();
  } else if (cAction == "SEITEZURÜCK") {
    if (first > 1)
      first = std::max(1, first - kGridRows);
    else
      refuse();
  } else if (cAction == "VOR") {
    if (first + kGridRows - 1 < fields)
      first += 1;
    else
      refuse();
  } else if (cAction == "SEITEVOR") {
    if (first + kGridRows <= fields)
      first += kGridRows;
    else
      refuse();
  } else if (cAction == "ENDE") {
    if (fields > kGridRows)
      first = fields - kGridRows + 1;
    else
      refuse();
  }
  s.nAktFirstFeld = first;

  plat::table::WorkArea* area = s.OpenMode == "CLOSE" ? nullptr : Area(s);
  for (int i = 0; i < kGridRows; ++i) {
    GridRow& row = s.view.grid[i];
    const int f = first + i;
    if (f < 1 || f > fields) {
      row = GridRow{};
      continue;
    }
    const Feld& feld = s.aFelder[f - 1];
    row.visible = true;
    row.nr = Digits(f);
    row.name = feld.name;
    row.type = std::string(1, feld.type);
    row.length = Digits(feld.length);
    row.decimals = Digits(feld.decimals);
    row.content.clear();
    if (area != nullptr && !area->eof()) {
      const plat::Result<plat::Value> value = area->Get(feld.name);
      if (value.ok()) row.content = ContentText(*value, feld);
    }
  }
  Redraw(s);
}

void Feld_Manipulation(DbManuState& s, int n) {
  SelectArea(s);
  plat::table::WorkArea* area = Area(s);
  const int f = s.nAktFirstFeld + n - 1;
  if (area == nullptr || f < 1 || f > static_cast<int>(s.aFelder.size())) return;
  if (area->eof()) {  // no current record to write into
    JUV_SOUND(1);
    return;
  }
  if (!SATZSPERRE()) {
    (void)MELDUNG({.lines = {"Datensatz ist gesperrt!"}, .picture = kPictureError});
    return;
  }
  const Feld& feld = s.aFelder[f - 1];
  const plat::Result<plat::Value> stored = area->Get(feld.name);
  const plat::Value old = stored.ok() ? *stored : plat::Value();
  plat::Value v = old;
  bool changed = false;
  switch (feld.type) {
    case 'M': {
      if (s.hooks.window_enabled) s.hooks.window_enabled(false);
      const std::string text = MemoShow({.title = feld.name + " ändern",
                                         .info_lines = {{feld.name + " ändern"}},
                                         .rows = 15,
                                         .cMemo = old.IsChar() ? old.AsString() : std::string(),
                                         .width = 400,
                                         .edit = true});
      if (s.hooks.window_enabled) s.hooks.window_enabled(true);
      const std::string before = old.IsChar() ? old.AsString() : std::string();
      changed = MemoDiffers(text, before);
      v = plat::Value(plat::Value::Memo{text});
      break;
    }
    case 'D':
    case 'C':
    case 'N': {
      CdInputArgs args{.lines = {"Änderung Datenfeld"},
                       .label = feld.name + ":",
                       .xInputVar = old,
                       .title = "Änderung " + feld.name};
      if (feld.type == 'N') {
        std::string picture = "@E " + std::string(feld.length, '9');
        if (feld.decimals > 0) picture += "." + std::string(feld.decimals, '9');
        args.picture = picture;
      }
      const plat::Value answer = JUV_CD_INPUT(args);
      if (feld.type == 'D' && answer.IsDate()) {
        changed = !(answer.AsDate() == old.AsDate());
        v = answer;
      } else if (feld.type == 'C' && answer.IsChar()) {
        changed = xb::Trim(answer.AsString()) != xb::Trim(old.IsChar() ? old.AsString() : "");
        v = answer;
      } else if (feld.type == 'N' && answer.IsNumeric()) {
        changed = answer.AsNumber() != (old.IsNumeric() ? old.AsNumber() : 0.0);
        v = answer;
      }
      break;
    }
    default:
      break;
  }
  SelectArea(s);
  if (changed) {
    plat::Status written = area->Put(feld.name, v);
    if (written.ok()) written = area->Commit();
    if (!written.ok()) {
      (void)MELDUNG({.lines = WriteFailureLines(
                         "Feld " + feld.name + " konnte nicht geschrieben werden!", area, written),
                     .picture = kPictureError});
    }
  }
  if (s.OpenMode != "EXCLUSIVE") (void)area->Unlock();
  ShowStatics(s, "SATZ");
}

std::string DescriptionText(DbManuState& s) {
  const std::string dashes(60, '-');
  const std::string crlf = "\r\n";
  std::string text = xb::AllTrim(s.cPfad) + crlf + dashes + crlf;
  for (const Feld& feld : s.aFelder) {
    // Lengths and decimals beyond the pictures are written in full.
    const std::string length =
        feld.length > 999 ? Digits(feld.length) : xb::Transform(double(feld.length), "@E 999");
    const std::string decimals =
        feld.decimals > 99 ? Digits(feld.decimals) : xb::Transform(double(feld.decimals), "@E 99");
    text +=
        xb::PadR(feld.name, 15) + xb::PadR(std::string(1, feld.type), 2) + length + decimals + crlf;
  }
  text += dashes + crlf;
  plat::table::WorkArea* area = Area(s);
  for (size_t n = 1; n <= s.aKeys.size(); ++n) {
    std::string expression;
    if (area != nullptr && static_cast<int>(n) <= area->order_count()) {
      const plat::table::KeptOrder* kept = area->KeptOrderAt(static_cast<int>(n));
      expression = kept != nullptr ? kept->key_expression
                                   : area->OrderAt(static_cast<int>(n)).key.text();
    }
    text += xb::PadR(s.aKeys[n - 1], 12) + expression + crlf;
  }
  text += dashes + crlf;
  return text;
}

void Dateibeschreibung(DbManuState& s) {
  Clipboard(DescriptionText(s));
  (void)MELDUNG(
      {.lines = {"Dateibeschreibung in die Zwischenablage übergeben!"}, .picture = kPictureInfo});
}

}  // namespace juv::dbmanu
