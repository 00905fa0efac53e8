#include "util/convert/ntx_to_cdx.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/orders_left_out.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_outcome.h"
#include "util/batch/report_file.h"
#include "util/convert/convert_run.h"
#include "util/convert/table_swap.h"

namespace juv::convert {
namespace {

namespace table = plat::table;

constexpr int kMaxNtx = 9;

std::string NtxToCdxGrouped(double n, const char* picture) {
  return plat::xbase::AllTrim(plat::xbase::Transform(plat::Value(n), picture));
}

std::string Folder(const std::string& file) { return file.substr(0, file.rfind('\\') + 1); }

std::string WithExtension(const std::string& file, const char* extension) {
  const size_t dot = file.rfind('.');
  return (dot == std::string::npos ? file : file.substr(0, dot)) + extension;
}

// `path` with the name the file has on disk, which may differ in case;
// `path` itself when there is none.
std::string NameOnDisk(const std::string& path) {
  const std::vector<std::string> found = JUV_FILESEEK(path);
  return found.empty() ? path : Folder(path) + found.front();
}

// `text` with every `from` replaced by `to`, found regardless of case: the
// roots come as typed, the registry's folders as the INI spells them, and
// the rest keeps its spelling so that it can be shown as it is on disk.
std::string ReplaceNoCase(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  const std::string upper_text = plat::xbase::Upper(text);
  const std::string upper_from = plat::xbase::Upper(from);
  std::string out;
  size_t at = 0;
  for (size_t found = upper_text.find(upper_from); found != std::string::npos;
       found = upper_text.find(upper_from, at)) {
    out += text.substr(at, found - at) + to;
    at = found + from.size();
  }
  return out + text.substr(at);
}

// A path as the user finds it: the host path, each part spelled as on disk.
std::string Shown(const std::string& path) { return plat::os::ShownPath(path); }

bool SameFile(const std::string& a, const std::string& b) {
  const std::filesystem::path ha = plat::os::HostPath(a), hb = plat::os::HostPath(b);
  if (ha.lexically_normal() == hb.lexically_normal()) return true;
  std::error_code ec;
  return std::filesystem::equivalent(ha, hb, ec);
}

// The names one registry row works with.
struct RowFiles {
  std::string source_file;
  std::string target_file;
  std::vector<std::pair<int, std::string>> ntx;  // number, file
};

RowFiles FilesOf(const TableRegistryRow& row, std::string_view source_root,
                 std::string_view target_root) {
  RowFiles files;
  const std::string source_folder =
      ReplaceNoCase(row.folder, std::string(target_root), std::string(source_root));
  files.source_file = source_folder + row.name + ".DBF";
  files.target_file =
      ReplaceNoCase(files.source_file, std::string(source_root), std::string(target_root));
  const std::string base = source_folder + row.name;
  for (int n = 1; n <= kMaxNtx; ++n) {
    const std::string ntx = base + "K" + std::to_string(n) + ".NTX";
    if (plat::os::FileExists(ntx)) files.ntx.emplace_back(n, ntx);
  }
  return files;
}

struct OpenedSource {
  std::unique_ptr<table::WorkArea> area;
  std::vector<CdxTag> tags;
  std::string error;
};

// The source read-only with its NTX orders; a file the engine refuses is an error.
OpenedSource OpenSource(const TableRegistryRow& row, const RowFiles& files) {
  OpenedSource out;
  table::OpenOptions open;
  open.path = plat::os::HostPath(files.source_file);
  open.alias = "QUELLE";
  open.mode = table::ShareMode::kReadOnly;
  open.engine = table::TableEngine::kDbfNtx;
  for (const auto& [n, file] : files.ntx) open.indexes.push_back(plat::os::HostPath(file));
  plat::Result<std::unique_ptr<table::WorkArea>> opened = table::WorkArea::Open(open);
  if (!opened.ok()) {
    out.error = opened.status().message();
    return out;
  }
  out.area = std::move(opened).value();
  // An order holding keys in another form than ours would be converted into
  // our form, where the other program no longer finds its records: compare
  // first, as the rebuild does, so that such an order is kept (below).
  if (plat::Status compared = out.area->CompareOrders(); !compared.ok()) {
    out.error = compared.message();
    out.area.reset();
    return out;
  }
  (void)NoteOrdersLeftOut(*out.area, files.source_file);
  for (int k = 1; k <= out.area->order_count(); ++k) {
    // Another program's order this one cannot build: the target would
    // lack it, so the table is not converted.
    if (const table::KeptOrder* kept = out.area->KeptOrderAt(k)) {
      out.error = plat::os::SystemPath(kept->file) + " (" + kept->name +
                  "): nicht umzusetzen: " + kept->why;
      out.area.reset();
      out.tags.clear();
      return out;
    }
    const table::Order& order = out.area->OrderAt(k);
    const std::string& expression = order.index->key_expression();
    if (plat::xbase::AllTrim(expression).empty()) continue;
    const auto& [number, file] = files.ntx[static_cast<size_t>(k) - 1];
    out.tags.push_back({.ntx_number = number,
                        .ntx_file = file,
                        .order = k,
                        .tag = row.name + "K" + std::to_string(out.tags.size() + 1),
                        .key_expression = expression,
                        .for_expression = order.index->for_expression(),
                        .unique = order.index->unique(),
                        .descending = order.index->descending()});
  }
  return out;
}

// The records an order holds, in record-number order.
plat::Result<std::vector<table::RecNo>> RecordsOf(table::IndexOrder& order) {
  std::vector<table::RecNo> records;
  plat::Result<table::RecNo> r = order.First();
  for (; r.ok() && *r != 0; r = order.Next()) records.push_back(*r);
  if (!r.ok()) return r.status();
  std::sort(records.begin(), records.end());
  return records;
}

// Why the tag made for `tag` is not what its NTX order is; empty when it
// holds the records the NTX file holds, by the same FOR, UNIQUE and
// DESCENDING.
std::string Differs(table::WorkArea& source, const CdxTag& tag, table::IndexOrder& made) {
  table::IndexOrder& ntx = *source.OrderAt(tag.order).index;
  const std::string named = Shown(tag.ntx_file) + " (" + ntx.name() + ") -> Tag " + tag.tag + ": ";
  if (made.for_expression() != tag.for_expression || made.unique() != tag.unique ||
      made.descending() != tag.descending) {
    return named + "FOR, UNIQUE oder DESCENDING nicht übernommen";
  }
  plat::Result<std::vector<table::RecNo>> want = RecordsOf(ntx);
  plat::Result<std::vector<table::RecNo>> have = RecordsOf(made);
  if (!want.ok()) return named + want.status().message();
  if (!have.ok()) return named + have.status().message();
  std::vector<table::RecNo> only;
  std::set_symmetric_difference(want->begin(), want->end(), have->begin(), have->end(),
                                std::back_inserter(only));
  if (only.empty()) return std::string();
  return named + "Sätze anders als in der NTX-Datei: " + std::to_string(only.size()) +
         " (erster: " + std::to_string(only.front()) + ")";
}

// The memo fields of `area`'s table, by field number.
std::vector<int> MemoFields(table::WorkArea& area) {
  std::vector<int> memos;
  const std::vector<table::FieldDescriptor>& fields = area.header().fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].type == 'M') memos.push_back(static_cast<int>(i) + 1);
  }
  return memos;
}

std::string MemoNamed(table::WorkArea& area, uint32_t record, int field) {
  return "Satz " + std::to_string(record) + ", Feld " +
         area.header().fields[static_cast<size_t>(field) - 1].name;
}

// The first memo of `source` the new table could not carry (one the table
// layer does not read: a pointer past its memo file, a damaged block, a
// memo past the bound), by record and field; empty when every memo reads.
std::string UncarriedMemo(table::WorkArea& source) {
  const std::vector<int> memos = MemoFields(source);
  if (memos.empty()) return std::string();
  plat::Result<uint32_t> count = source.RecordCount();
  if (!count.ok()) return count.status().message();
  for (uint32_t r = 1; r <= *count; ++r) {
    plat::Status s = source.Goto(r);
    if (!s.ok()) return "Satz " + std::to_string(r) + ": " + s.message();
    for (const int field : memos) {
      plat::Result<plat::Value> memo = source.Get(field);
      if (!memo.ok()) {
        return "Memo nicht zu übernehmen: " + MemoNamed(source, r, field) + ": " +
               memo.status().message();
      }
    }
  }
  return std::string();
}

// The first memo the new table does not read back as the old one holds
// it, by record and field; empty when every record's memos are equal.
std::string MemosDiffer(table::WorkArea& source, table::WorkArea& target) {
  const std::vector<int> memos = MemoFields(source);
  if (memos.empty()) return std::string();
  plat::Result<uint32_t> count = source.RecordCount();
  if (!count.ok()) return count.status().message();
  for (uint32_t r = 1; r <= *count; ++r) {
    if (!source.Goto(r).ok() || !target.Goto(r).ok()) return "Satz " + std::to_string(r);
    for (const int field : memos) {
      plat::Result<plat::Value> want = source.Get(field);
      plat::Result<plat::Value> have = target.Get(field);
      if (!want.ok() || !have.ok() || !(want->AsString() == have->AsString())) {
        return "Memo weicht ab: " + MemoNamed(source, r, field);
      }
    }
  }
  return std::string();
}

// The first field the new table does not hold with the old one's bytes (a
// number digit for digit, a blank one blank), by record and field; empty
// when every field came over as it stands.
std::string FieldsDiffer(table::WorkArea& source, table::WorkArea& target) {
  const std::vector<table::FieldDescriptor>& fields = source.header().fields;
  plat::Result<uint32_t> count = source.RecordCount();
  if (!count.ok()) return count.status().message();
  for (uint32_t r = 1; r <= *count; ++r) {
    if (!source.Goto(r).ok() || !target.Goto(r).ok()) return "Satz " + std::to_string(r);
    for (size_t i = 0; i < fields.size(); ++i) {
      const int field = static_cast<int>(i) + 1;
      if (fields[i].type == 'M' || source.FieldBytes(field) == target.FieldBytes(field)) continue;
      return "Wert nicht übernommen: " + MemoNamed(source, r, field) + " (\"" +
             std::string(source.FieldBytes(field)) + "\" -> \"" +
             std::string(target.FieldBytes(field)) + "\")";
    }
  }
  return std::string();
}

// The old target's files that must not stay beside the new table, as named
// on disk: its memo files of either kind (a stale DBT beside the new FPT
// would be read for it), its CDX and the NTX files of its registered keys.
std::vector<std::string> OldTargetFiles(const std::string& target_file) {
  std::vector<std::string> files;
  for (const char* extension : {".FPT", ".DBT", ".CDX"}) {
    files.push_back(NameOnDisk(WithExtension(target_file, extension)));
  }
  const std::string base = WithExtension(target_file, "");
  for (int n = 1; n <= kMaxNtx; ++n) {
    files.push_back(NameOnDisk(base + "K" + std::to_string(n) + ".NTX"));
  }
  return files;
}

// Builds the target of one table under temporary names and puts it in
// place. Returns the reason of a failure, empty on success.
std::string BuildTarget(table::WorkArea& source, const std::vector<CdxTag>& tags,
                        const std::string& target_file, bool* old_whole) {
  const std::string folder = Folder(target_file);
  const std::string name = target_file.substr(folder.size());
  const std::string temp_dbf = TemporaryName(folder, name);
  const std::string temp_fpt = WithExtension(temp_dbf, ".FPT");
  const std::string temp_cdx = WithExtension(temp_dbf, ".CDX");
  TemporaryFiles temporaries;
  temporaries.Add(temp_dbf);
  temporaries.Add(temp_fpt);
  temporaries.Add(temp_cdx);

  // The old target held EXCLUSIVE until the new one replaced it: nobody
  // works on it meanwhile, and nobody is cut off in the middle of a record.
  std::optional<table::TableFile> old_lock;
  if (plat::os::FileExists(target_file)) {
    plat::Result<table::TableFile> held =
        table::TableFile::Open(plat::os::HostPath(target_file), table::ShareMode::kExclusive);
    if (!held.ok()) {
      // Held by another: in use; anything else in the operating system's words.
      if (held.status().kind() == plat::Status::Kind::kLocked) {
        return "Zieldatei in Benutzung: " + Shown(target_file);
      }
      return "Zieldatei nicht zu ändern: " + Shown(target_file) + ": " + held.status().message();
    }
    old_lock = std::move(held).value();
  }

  const std::string uncarried = UncarriedMemo(source);
  if (!uncarried.empty()) return uncarried;
  std::vector<table::FieldDescriptor> fields = source.header().fields;
  plat::Status s =
      table::WorkArea::Create(plat::os::HostPath(temp_dbf), fields, table::TableEngine::kFoxCdx);
  if (!s.ok()) return "Fehler DBCREATE: " + s.message();
  table::OpenOptions open;
  open.path = plat::os::HostPath(temp_dbf);
  open.alias = "ZIEL";
  open.mode = table::ShareMode::kExclusive;
  open.engine = table::TableEngine::kFoxCdx;
  plat::Result<std::unique_ptr<table::WorkArea>> made = table::WorkArea::Open(open);
  if (!made.ok())
    return "Fehler beim Öffnen der Datei: " + Shown(target_file) + " " + made.status().message();
  table::WorkArea& target = **made;
  s = target.AppendFrom(source);
  if (!s.ok()) return "Fehler beim Kopieren: " + s.message();
  for (const CdxTag& tag : tags) {
    table::IndexCreateOptions create;
    create.file = plat::os::HostPath(temp_cdx);
    create.tag = tag.tag;
    create.key_expression = tag.key_expression;
    create.for_expression = tag.for_expression;
    create.unique = tag.unique;
    create.descending = tag.descending;
    plat::Result<int> built = target.CreateIndex(create);
    if (!built.ok()) return "Anlage einer Key-Datei fehlgeschlagen: " + built.status().message();
    const std::string differs = Differs(source, tag, *target.OrderAt(*built).index);
    if (!differs.empty()) return "nicht umzusetzen: " + differs;
  }
  // Checked before anything is replaced: the same records, the same marks.
  plat::Result<uint32_t> have = target.RecordCount();
  plat::Result<uint32_t> want = source.RecordCount();
  if (!have.ok() || !want.ok() || *have != *want) return "Anzahl Sätze weicht ab";
  for (uint32_t r = 1; r <= *want; ++r) {
    if (!target.Goto(r).ok() || !source.Goto(r).ok() || target.deleted() != source.deleted()) {
      return "Löschmarke weicht ab in Satz " + std::to_string(r);
    }
  }
  const std::string memos_differ = MemosDiffer(source, target);
  if (!memos_differ.empty()) return memos_differ;
  const std::string fields_differ = FieldsDiffer(source, target);
  if (!fields_differ.empty()) return fields_differ;
  (void)NoteOrdersLeftOut(target, target_file);
  // Every file on disk before the first one replaces the old target's.
  s = target.Commit();
  if (s.ok()) s = target.Close();
  if (!s.ok()) return "Fehler beim Schreiben: " + s.message();

  const bool has_memo = plat::os::FileExists(temp_fpt);
  const bool has_cdx = plat::os::FileExists(temp_cdx);
  const std::vector<std::string> old_files = OldTargetFiles(target_file);
  const std::string& fpt = old_files[0];
  const std::string& cdx = old_files[2];
  // The old table's memo, CDX and NTX files go aside, so that nothing of it
  // stays beside the new one to be read for it; the swap orders the steps
  // so that the old table is never left with the new one's memo file, nor
  // the new one with the old one's (table_swap.h). An old CDX goes also
  // when the new table has none. The swap is written down first, so a kill
  // on the way is finished or undone later.
  SwapPlan plan{.target_file = target_file};
  for (const std::string& old : old_files) {
    if (plat::os::FileExists(old)) plan.aside.emplace_back(old, AsideName(old));
  }
  if (has_memo) plan.moves.emplace_back(temp_fpt, fpt);
  if (has_cdx) plan.moves.emplace_back(temp_cdx, cdx);
  plan.moves.emplace_back(temp_dbf, target_file);  // the table last, in one rename
  const SwapResult swapped = SwapIntoPlace(plan);
  if (!swapped.error.empty()) {
    if (!swapped.old_whole) {
      // What could not go back stays in the journal; the temporary files too.
      temporaries.Release();
      *old_whole = false;
    }
    return "Fehler beim Ersetzen der Zieldatei: " + swapped.error;
  }
  temporaries.Release();
  return std::string();
}

}  // namespace

std::string TreeRoot(std::string_view ini_input) {
  return plat::xbase::AllTrim(ReplaceNoCase(std::string(ini_input), "TONVERA.INI", ""));
}

NtxToCdxPlan PlanNtxToCdx(std::string_view source_root, std::string_view target_root) {
  NtxToCdxPlan plan;
  for (const TableRegistryRow& row : aJUVTables()) {
    NtxToCdxTable entry;
    entry.row = row;
    const RowFiles files = FilesOf(row, source_root, target_root);
    entry.source_file = files.source_file;
    entry.target_file = files.target_file;
    if (!plat::os::FileExists(files.source_file)) {
      entry.error = "Quelldatei nicht vorhanden";
    } else if (SameFile(files.source_file, files.target_file)) {
      entry.error = "Quelle und Ziel sind dieselbe Datei";
    } else {
      OpenedSource source = OpenSource(row, files);
      if (!source.area) {
        entry.error = "Fehler beim Öffnen der Quelldatei: " + source.error;
      } else {
        plat::Result<uint32_t> count = source.area->RecordCount();
        entry.records = count.ok() ? *count : 0;
        entry.tags = source.tags;
        entry.replaces = plat::os::FileExists(files.target_file);
        plan.records += entry.records;
        if (entry.replaces) ++plan.replaced;
      }
    }
    plan.tables.push_back(std::move(entry));
  }
  return plan;
}

bool WriteNtxToCdxReport(const NtxToCdxPlan& plan, const std::string& path) {
  if (plat::os::FileExists(path) && !JUV_FILEDELETE(path)) return false;
  plat::os::OsResult<ReportFile> file = ReportFile::Create(path);
  if (!file.ok()) {
    MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + path,
                       "Fehler: " + std::to_string(ShownErrorCode(file.code())),
                       FileErrorReason(ShownErrorCode(file.code()))},
             .picture = kPictureError});
    return false;
  }
  const auto line = [&](const std::string& text) {
    file->Write(text);
    file->Write("\r\n");
  };
  line("NTX-CDX Konvertierung - Probelauf (nichts geändert)");
  line(std::string(80, '-'));
  for (const NtxToCdxTable& t : plan.tables) {
    line("Tabelle: " + t.row.name);
    line("  Quelle: " + Shown(t.source_file));
    line("  Ziel  : " + Shown(t.target_file) + (t.replaces ? " (wird ersetzt)" : " (neu)"));
    if (!t.error.empty()) {
      line("  FEHLER: " + t.error + " - wird übersprungen!");
      continue;
    }
    line("  Sätze : " + std::to_string(t.records) + " (gelöschte eingeschlossen)");
    for (const CdxTag& tag : t.tags) {
      line("  " + Shown(tag.ntx_file) + " -> Tag " + tag.tag + ": " + tag.key_expression +
           (tag.for_expression.empty() ? "" : " FOR " + tag.for_expression) +
           (tag.unique ? " UNIQUE" : "") + (tag.descending ? " DESCENDING" : ""));
    }
  }
  line(std::string(80, '-'));
  line("Tabellen: " + std::to_string(plan.tables.size()));
  line("davon ersetzt: " + std::to_string(plan.replaced));
  line("Datensätze: " + std::to_string(plan.records));
  const plat::os::OsStatus closed = file->Close();
  if (!closed.ok()) {
    MELDUNG({.lines = {"Fehler beim Schreiben der Datei:", path}, .picture = kPictureError});
    return false;
  }
  return true;
}

NtxToCdxCounts RunNtxToCdx(std::string_view source_root, std::string_view target_root,
                           const std::function<void(const std::string&)>& progress) {
  NtxToCdxCounts counts;
  const std::vector<TableRegistryRow> rows = aJUVTables();
  const auto show = [&](const std::string& text) {
    if (progress) progress(text);
  };
  // A table that is not converted keeps its old target: missing from the
  // run's result, whatever the end message says.
  const auto left_out = [&](const std::string& reason) {
    ++counts.errors;
    NoteLeftOut(reason);
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const TableRegistryRow& row = rows[i];
    const RowFiles files = FilesOf(row, source_root, target_root);
    // A swap a kill interrupted is finished or undone before anything else.
    if (!SameFile(files.source_file, files.target_file) &&
        !RecoverInterruptedSwap(files.target_file)) {
      left_out("Unterbrochener Austausch nicht aufzulösen: " + Shown(files.target_file));
      continue;
    }
    if (!plat::os::FileExists(files.source_file)) {
      MELDUNG({.lines = {"Quelldatei nicht vorhanden:", Shown(files.source_file),
                         "...wird übersprungen!"},
               .picture = kPictureWarning});
      left_out("Quelldatei nicht vorhanden: " + Shown(files.source_file));
      continue;
    }
    if (SameFile(files.source_file, files.target_file)) {
      MELDUNG({.lines = {"Quelle und Ziel sind dieselbe Datei:", Shown(files.source_file),
                         "...wird übersprungen!"},
               .picture = kPictureWarning});
      left_out("Quelle und Ziel sind dieselbe Datei: " + Shown(files.source_file));
      continue;
    }
    std::string text = Shown(files.source_file) + " - Keys: " + std::to_string(row.key_count) + " - " +
                       std::to_string(i + 1) + "/" + std::to_string(rows.size());
    show(text);
    OpenedSource source = OpenSource(row, files);
    if (!source.area) {
      MELDUNG({.lines = {"Fehler beim Öffnen der Quelldatei: " + Shown(files.source_file),
                         source.error,
                         "...wird übersprungen!"},
               .picture = kPictureWarning});
      left_out("Fehler beim Öffnen der Quelldatei: " + Shown(files.source_file));
      continue;
    }
    plat::Result<uint32_t> count = source.area->RecordCount();
    const uint32_t records = count.ok() ? *count : 0;
    show(text + " - " + NtxToCdxGrouped(records, "@E 999,999,999") + " Sätze");
    counts.records += records;
    if (!JUV_CHECKPATH(Folder(files.target_file))) {
      left_out("Fehler bei der Konvertierung: " + row.name);
      continue;
    }
    Ampel("ROT", "kopiere...");
    bool old_whole = true;
    const std::string failed =
        BuildTarget(*source.area, source.tags, files.target_file, &old_whole);
    (void)source.area->Close();
    if (!failed.empty()) {
      MELDUNG({.lines = {"Fehler bei der Konvertierung: " + row.name, failed,
                         old_whole ? "Die alte Zieldatei bleibt erhalten."
                                   : "Die alte Zieldatei ist unvollständig: " +
                                         Shown(SwapJournalName(files.target_file)) +
                                         " nennt, was fehlt."},
               .picture = kPictureError});
      left_out("Fehler bei der Konvertierung: " + row.name);
      continue;
    }
    ++counts.converted;
  }
  show("");
  Ampel("GRÜN");
  return counts;
}

bool StartNtxToCdx(std::string_view source_input, std::string_view target_input,
                   const std::function<void()>& store_inputs,
                   const std::function<void(const std::string&)>& progress) {
  const std::string source = plat::xbase::AllTrim(source_input);
  const std::string target = plat::xbase::AllTrim(target_input);
  // A refused start is a failed run: nothing was converted.
  const auto refuse = [](const std::string& why) {
    MsgBox(why);
    NoteJobOutcome(JobOutcome::kFailed);
    return false;
  };
  if (source.empty() || target.empty()) return refuse("Bitte zuerst alle Verzeichnisse auswählen");
  if (plat::xbase::Upper(source) == plat::xbase::Upper(target)) {
    return refuse("Quell- und Zielverzeichnis sind identisch");
  }
  for (const std::string& ini : {source, target}) {
    if (!plat::os::FileExists(ini)) return refuse("Datei " + ini + " nicht gefunden");
  }
  if (store_inputs) store_inputs();
  const std::string source_root = TreeRoot(source);
  const std::string target_root = TreeRoot(target);
  // A swap a kill interrupted is finished or undone by the run, table by
  // table, after the start question: a declined run touches nothing.
  const NtxToCdxPlan plan = PlanNtxToCdx(source_root, target_root);
  if (!WriteNtxToCdxReport(plan)) {
    NoteJobOutcome(JobOutcome::kFailed);
    return false;
  }
  const int key = MELDUNG(
      {.lines = {"NTX-CDX Konvertierung starten?", "Manuell nach Konvertierung zu erledigen:",
                 "- Data Dictionary ggf. anlegen", "- Die Tonvera.ini des Zielordners anpassen",
                 "Tabellen: " + std::to_string(plan.tables.size()),
                 "davon ersetzt: " + std::to_string(plan.replaced),
                 "Datensätze: " + std::to_string(plan.records),
                 "Probelauf: " + std::string(kNtxToCdxReport), "(Service-Bestätigung!)"},
       .buttons = {{13, "~Ja"}, {27, "~Nein"}},
       .title = "NTX/CDX Konvertierung",
       .icon = 2,
       .picture = kPictureQuestion});
  // It replaces live tables: only the service key starts it.
  if (key != kKeySpecialFunctions) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return false;
  }
  const NtxToCdxCounts counts = RunNtxToCdx(source_root, target_root, progress);
  // Went to its end; what it could not convert is noted as left out.
  NoteJobOutcome(JobOutcome::kDoneReal);
  MELDUNG({.lines = {"Konvertierung beendet:",
                     "Tabellen kovertiert: " + NtxToCdxGrouped(counts.converted, "@E 999,999"),
                     "Tabellen Fehler: " + NtxToCdxGrouped(counts.errors, "@E 999,999"),
                     "Datensätze gesamt: " + NtxToCdxGrouped(counts.records, "@E 999,999,999,999")},
           .picture = kPictureInfo});
  return counts.converted > 0;
}

}  // namespace juv::convert
