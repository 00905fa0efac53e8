#include "framework/business/orders/copy_performances.h"

#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

using plat::table::WorkArea;

std::string Qauftrag(WorkArea& area) {
  if (area.eof()) return {};
  plat::Result<plat::Value> v = area.Get("QAUFTRAG");
  return v.ok() ? v->AsString() : std::string();
}

}  // namespace

void COPY_AUFF(std::string_view source, std::string_view target, std::string_view write_alias) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  (void)LESEN("AUFTAG", 1, plat::Value(target));
  WorkArea* auftag = tables.Find("AUFTAG");
  WorkArea* out = tables.Find(write_alias);
  if (auftag == nullptr) return;
  if (Qauftrag(*auftag).starts_with(target)) {
    MELDUNG(
        {.lines = {"Fehlerhafter Aufruf PROCEDURE Copy_Auff()",
                   "Für den Zielauftrag sind bereits Aufführungen eingetragen!",
                   "Quellauftrag: " + std::string(source), "Zielauftrag: " + std::string(target),
                   "PROCEDURE wird NICHT ausgeführt.", "Bitte Service informieren!"},
         .picture = kPictureError});
    return;
  }
  if (out == nullptr) {
    AppendOrQuit(write_alias);  // not open: ends the program with the append message
    return;
  }
  std::vector<std::string> fields;
  for (const plat::table::FieldDescriptor& f : out->header().fields) {
    if (f.name != "QAUFTRAG" && f.name != "MATRAB" && f.name != "MATDM") fields.push_back(f.name);
  }
  // The source rows are gathered first: a target key that begins with the
  // source key would otherwise meet its own copies in the scan.
  std::vector<plat::table::RecNo> rows;
  (void)LESEN("AUFTAG", 1, plat::Value(source));
  while (!auftag->eof() && Qauftrag(*auftag).starts_with(source)) {
    rows.push_back(auftag->recno());
    if (!auftag->Skip(1).ok()) break;
  }
  for (plat::table::RecNo recno : rows) {
    if (!auftag->Goto(recno).ok()) continue;
    std::vector<plat::Value> values;
    for (const std::string& name : fields) {
      plat::Result<plat::Value> v = auftag->Get(name);
      values.push_back(v.ok() ? *v : plat::Value());
    }
    AppendOrQuit(write_alias);
    bool filled = out->Put("QAUFTRAG", plat::Value(target)).ok();
    for (size_t i = 0; filled && i < fields.size(); ++i) {
      if (!values[i].IsNil()) filled = out->Put(fields[i], values[i]).ok();
    }
    if (!CommitAndUnlock(write_alias) || !filled) {
      // The rows copied before stay; the copy must not look complete.
      MELDUNG({.lines = {"Fehler beim Schreiben in AUFTAG!", "Quellauftrag: " + std::string(source),
                         "Zielauftrag: " + std::string(target), "Bitte Service informieren!"},
               .picture = kPictureError});
      break;
    }
  }
  (void)tables.Select("AUFTAG");
  (void)auftag->SetOrder(1);
  if (!rows.empty()) {
    (void)auftag->Goto(rows.back());
    (void)auftag->Skip(1);
  }
}

}  // namespace juv
