#include "util/globalchange/income_type_change.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/logs.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/globalchange/work_records.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Transform;

// One group of STEXTE rows whose texts quote income-type codes.
struct TextGroup {
  std::string_view hint;
  std::string_view key;  // order 1; also the prefix ART + KZ must begin with
  std::string_view field;
  std::vector<std::string_view> keywords;
};

const std::vector<TextGroup>& TextGroups() {
  static const std::vector<TextGroup> groups = {
      {"STEXTE/EIT", "EIT", "BEZ", {"EIN="}},
      {"STEXTE/GMAS", "GMAS", "BEZ2", {"ABRART="}},
      {"STEXTE/PARCR", "PARCR", "BEZ2", {"INL=", "AUS="}},
      {"STEXTE/PARNR", "PARNR", "BEZ2", {"ABRART="}},
  };
  return groups;
}

plat::table::WorkArea* Area(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

bool ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  bool any = false;
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
    any = true;
  }
  return any;
}

// Walks the live rows of a text group; `visit` gets each one. A step that
// fails (it writes the row changed before) ends the walk with its failure.
template <typename Visit>
plat::Status WalkGroup(const TextGroup& group, Visit visit) {
  plat::table::WorkArea* stexte = Area("STEXTE");
  if (stexte == nullptr) return plat::Status::Ok();
  plat::Status s = stexte->SetOrder(1);
  if (!s.ok()) return s;
  plat::Result<bool> found = stexte->Seek(plat::Value(std::string(group.key)), {.soft = true});
  if (!found.ok()) return found.status();
  while (!stexte->eof()) {
    const std::string art_kz = FieldText(*stexte, "ART") + FieldText(*stexte, "KZ");
    if (art_kz.compare(0, group.key.size(), group.key) != 0) break;
    if (!stexte->deleted()) visit(*stexte);
    s = stexte->Skip(1);
    if (!s.ok()) return s;
  }
  return plat::Status::Ok();
}

std::string Rewritten(const TextGroup& group, std::string text, std::string_view alt,
                      std::string_view neu, bool* changed) {
  *changed = false;
  for (std::string_view keyword : group.keywords) {
    if (ReplaceAll(text, std::string(keyword) + std::string(alt),
                   std::string(keyword) + std::string(neu))) {
      *changed = true;
    }
  }
  return text;
}

bool HoldsCode(plat::table::WorkArea& area, std::string_view field, std::string_view alt) {
  return FieldText(area, field).compare(0, alt.size(), alt) == 0;
}

// Every record in record order, deleted ones included: a changed key can
// neither repeat nor skip a record. A move that fails (it writes the record
// changed before) ends the walk with its failure.
template <typename Visit>
plat::Status WalkRecords(plat::table::WorkArea& area, Visit visit) {
  plat::Result<uint32_t> count = area.RecordCount();
  if (!count.ok()) return count.status();
  for (plat::table::RecNo r = 1; r <= *count; ++r) {
    plat::Status s = area.Goto(r);
    if (!s.ok()) return s;
    visit(r, *count);
  }
  return plat::Status::Ok();
}

}  // namespace

const std::vector<KzTable>& KzTables() {
  static const std::vector<KzTable> tables = {
      {"AUFSPL", "ABRART"}, {"AUFSTA", "ABRART"}, {"GEMAIN", "ABRART"}, {"MFAUF", "ABRART"},
      {"RBAUF2", "ABRART"}, {"RBET01", "EINART"}, {"SBAUF1", "ABRART"}, {"SBMTR1", "ABRART"},
  };
  return tables;
}

std::string KzProgressLine(std::string_view table, int n, int percent, long read, long changed) {
  return "Datei: " + std::string(table) + " (" + std::to_string(n) + " von " +
         std::to_string(KzTables().size()) + ") " +
         AllTrim(Transform(plat::Value(percent), "@E 999.99")) + "%  gelesen/geändert: " +
         AllTrim(Transform(plat::Value(static_cast<double>(read)), "@E 9999,999")) + "/" +
         AllTrim(Transform(plat::Value(static_cast<double>(changed)), "@E 9999,999"));
}

bool CheckKzCodes(std::string_view alt, std::string_view neu) {
  // "000" names the kind itself; renaming it would orphan every code.
  if (alt == "000" || !LESEN("STEXTE", 1, plat::Value("EIN" + std::string(alt)))) {
    MELDUNG({.lines = {"Kennzeichen (alt) ungültig: " + std::string(alt), "Bitte korrigieren!"},
             .picture = kPictureError});
    return false;
  }
  if (neu == "000" || neu == "   " || AllTrim(neu).empty() ||
      LESEN("STEXTE", 1, plat::Value("EIN" + std::string(neu)))) {
    MELDUNG({.lines = {"Kennzeichen (neu) ist bereits angelegt/ungültig: " + std::string(neu),
                       "Bitte korrigieren!"},
             .picture = kPictureError});
    return false;
  }
  return true;
}

KzResult Kz_Aendern(std::string_view alt, std::string_view neu, const KzProgress& progress) {
  KzResult result;
  if (!CheckKzCodes(alt, neu)) return result;

  // What the run would change, counted by its own walks.
  std::vector<std::string> lines = {"Kennzeichen alt: " + std::string(alt),
                                    "Kennzeichen neu: " + std::string(neu)};
  for (const KzTable& t : KzTables()) {
    long holding = 0;
    if (plat::table::WorkArea* area = Area(t.table)) {
      (void)WalkRecords(*area, [&](plat::table::RecNo, uint32_t) {
        if (HoldsCode(*area, t.field, alt)) ++holding;
      });
    }
    lines.push_back(
        std::string(t.table) + ": " +
        AllTrim(Transform(plat::Value(static_cast<double>(holding)), "@E 9999,999,999")));
  }
  long texts = 0;
  for (const TextGroup& group : TextGroups()) {
    (void)WalkGroup(group, [&](plat::table::WorkArea& stexte) {
      bool changed = false;
      (void)Rewritten(group, FieldText(stexte, group.field), alt, neu, &changed);
      if (changed) ++texts;
    });
  }
  lines.push_back("STEXTE-Texte: " + std::to_string(texts));
  lines.push_back("Änderungen durchführen?");
  lines.push_back("(Service-Bestätigung!)");
  if (MELDUNG({.lines = lines, .picture = kPictureQuestion}) != kKeySpecialFunctions) {
    result.declined = true;
    return result;
  }

  Ampel("ROT", "...");
  // The trace comes first, so that an interrupted run leaves one.
  JUV_SYSLOG(std::vector<std::string>{"*** Einnahme-Art-Kz. -GLOBAL- Änderung: " +
                                      std::string(alt) + " -> " + std::string(neu) + " ***"},
             kChangeProtocolFile);
  int n = 0;
  std::vector<std::string> protocol;
  // A write that fails ends the run there: what was written stays, and the
  // message says where it stopped.
  const auto stop = [&protocol, &result](std::string_view table, const plat::Status& s) {
    protocol.push_back(std::string(table) + ": Fehler beim Schreiben - Abbruch!");
    JUV_SYSLOG(protocol, kChangeProtocolFile);
    Ampel("GRÜN");
    MELDUNG(
        {.lines = {"Fehler beim Schreiben ( " + std::string(table) + " )", s.message(), "Abbruch!"},
         .picture = kPictureError});
    return result;
  };
  for (const KzTable& t : KzTables()) {
    ++n;
    Ampel("ROT", "Datei: " + std::string(t.table));
    long read = 0;
    long changed = 0;
    int shown = 999;
    plat::table::WorkArea* area = Area(t.table);
    if (area != nullptr) {
      plat::Status put = plat::Status::Ok();
      plat::Status written = WalkRecords(*area, [&](plat::table::RecNo, uint32_t count) {
        if (!put.ok()) return;
        ++read;
        if (HoldsCode(*area, t.field, alt)) {
          put = area->Put(t.field, plat::Value(std::string(neu)));
          if (!put.ok()) return;
          ++changed;
        }
        const int percent = std::min(static_cast<int>(read * 100 / count), 100);
        if (percent != shown && progress)
          progress(KzProgressLine(t.table, n, percent, read, changed));
        shown = percent;
      });
      if (written.ok()) written = put;
      if (written.ok()) written = area->Commit();
      // The code stays an income type, so that the run can be repeated for
      // what is left: no text and no code row is renamed.
      if (!written.ok()) return stop(t.table, written);
    }
    result.per_table.push_back(changed);
    result.total += changed;
    protocol.push_back(std::string(t.table) + ": " + std::to_string(changed));
  }
  JUV_SYSLOG(protocol, kChangeProtocolFile);
  protocol.clear();

  plat::Status texts_written = plat::Status::Ok();
  for (const TextGroup& group : TextGroups()) {
    Ampel("ROT", group.hint);
    plat::Status walked = WalkGroup(group, [&](plat::table::WorkArea& stexte) {
      if (!texts_written.ok()) return;
      bool changed = false;
      const std::string text = Rewritten(group, FieldText(stexte, group.field), alt, neu, &changed);
      if (changed) {
        texts_written = stexte.Put(group.field, plat::Value(text));
        if (texts_written.ok()) ++result.texts;
      }
    });
    if (texts_written.ok()) texts_written = walked;
    if (!texts_written.ok()) return stop("STEXTE", texts_written);
  }
  for (std::string_view kind : {"EIN", "EID"}) {
    if (LESEN("STEXTE", 1, plat::Value(std::string(kind) + std::string(alt)))) {
      plat::Status s = Area("STEXTE")->Put("KZ", plat::Value(std::string(neu)));
      if (s.ok()) s = Area("STEXTE")->Commit();
      if (!s.ok()) return stop("STEXTE", s);
    } else {
      MELDUNG({.lines = {"Kennzeichen " + std::string(kind) +
                             " (alt) nicht gefunden: " + std::string(alt),
                         "Was ist das???????????"
                         "!"},  // split: no trigraph
               .picture = kPictureError});
    }
  }
  if (plat::table::WorkArea* stexte = Area("STEXTE")) {
    const plat::Status s = stexte->Commit();
    if (!s.ok()) return stop("STEXTE", s);
  }
  MELDUNG({.lines = {"Ende der Verarbeitung.",
                     "Datensätze geändert: " +
                         AllTrim(Transform(plat::Value(static_cast<double>(result.total)),
                                           "@E 9999,999,999"))},
           .picture = kPictureError});
  Ampel("GRÜN");
  result.ran = true;
  return result;
}

KzResult Kz_AendernExklusiv(std::string_view alt, std::string_view neu,
                            const KzProgress& progress) {
  std::vector<std::string> opened;
  const auto close_all = [&opened] {
    for (const std::string& alias : opened) CloseAlias(alias);
  };
  std::vector<std::string> names = {"STEXTE"};
  for (const KzTable& t : KzTables()) names.emplace_back(t.table);
  for (const std::string& name : names) {
    if (!JUV_DBF_USE(name, name, "EXCLUSIVE")) {
      close_all();
      return {};
    }
    opened.push_back(name);
  }
  KzResult result = Kz_Aendern(alt, neu, progress);
  close_all();
  return result;
}

}  // namespace juv
