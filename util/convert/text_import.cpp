#include "util/convert/text_import.h"

#include <memory>

#include "framework/access/orders_left_out.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "platform/os/file.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv::convert {
namespace {

constexpr int kTextImportProgressStep = 100;

std::string TextImportGrouped(double n, const char* picture) {
  return plat::xbase::AllTrim(plat::xbase::Transform(plat::Value(n), picture));
}

// A refused file: the reason, the file and the line.
bool Refuse(std::vector<std::string> lines, const std::string& file, long line) {
  lines.push_back("Datei: " + plat::os::ShownPath(file));
  lines.push_back("Zeile: " + std::to_string(line));
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  return false;
}

// Renames the finished files into place, the table file last. Index and
// memo files without their table are leftovers of a table that was deleted:
// they are replaced. The table file itself never is.
bool PutInPlace(const std::vector<std::pair<std::string, std::string>>& moves,
                std::string& failed) {
  for (size_t i = 0; i < moves.size(); ++i) {
    const bool last = i + 1 == moves.size();
    const auto& [from, to] = moves[i];
    if (!plat::os::FileRename(from, to,
                              last ? plat::os::IfExists::kFail : plat::os::IfExists::kReplace)
             .ok()) {
      failed = to;
      // Back under their temporary names, which the caller removes: no file
      // of the table stays under its own name.
      for (size_t j = i; j-- > 0;) {
        (void)plat::os::FileRename(moves[j].second, moves[j].first, plat::os::IfExists::kReplace);
      }
      return false;
    }
  }
  return true;
}

}  // namespace

StepEnd ImportTable(const std::string& table, int position, const ImportOptions& options,
                    ConvertState& state, const ConvertDisplay& display) {
  const TableRegistryRow row = RegisteredRowOrQuit(table, position);
  std::string folder = row.folder;
  if (SkipPkund(table)) return true;
  if (table.substr(0, 6) == "TERMIN" &&
      plat::xbase::Upper(folder).rfind(R"(Q:\TERMINE\RECHT\DATEN\)", 0) == 0) {
    folder = R"(Q:\TERMINE\RECHT\)";
  }
  const std::string target_folder = plat::xbase::Upper(folder);
  const std::string target = target_folder + table + ".DBF";
  const std::string source_folder = plat::xbase::StrTran(
      target_folder, plat::xbase::Upper(PublicVars().Tonvera), options.cQuellPfad);
  const std::string source = source_folder + table + ".TXT";
  if (plat::os::FileExists(target)) {
    (void)WeiterOderAbbruch(
        {"Zieldatei existiert bereits, bleibt unverändert:", plat::os::ShownPath(target)});
    return StepEnd::kKept;
  }
  if (!plat::os::FileExists(source)) {
    (void)WeiterOderAbbruch({"Quelldatei existiert nicht:", plat::os::ShownPath(source)});
    return false;
  }

  state.nAktuell_Index = position;
  state.cAktuell_Datei = table;
  SHOWSTATICS(display, state, "DATEI");
  display.Set(3, std::to_string(position));
  display.Set(4, plat::xbase::Lower(target));

  plat::os::OsResult<plat::os::File> file =
      plat::os::File::Open(source, plat::os::File::Access::kRead);
  if (!file.ok()) return Refuse({"Fehler Lesen Dateibeschreibung - Abbruch!"}, source, 0);
  TextLineReader reader(*file);
  Utf8Detector utf8;
  const HeaderResult header = ReadHeader(reader, options.code_page, &utf8);
  if (header.error) return Refuse(header.error->lines, source, header.error->line);
  const std::vector<TextField>& fields = header.header.fields;
  const uint64_t header_count = header.header.count.value_or(0);
  if (header.header.count)
    display.Set(5, TextImportGrouped(static_cast<double>(header_count), "@E 9999,999"));
  if (fields.empty())
    return Refuse({"Fehler Datei-Header: keine Felder"}, source, reader.line_number());

  if (!JUV_CHECKPATH(target_folder)) return false;
  // Every file of the table under a temporary name first.
  TemporaryFiles temporaries;
  const std::string temp_dbf = TemporaryName(target_folder, table + ".DBF");
  temporaries.Add(temp_dbf);
  bool has_memo = false;
  std::vector<plat::table::FieldDescriptor> descriptors;
  for (const TextField& field : fields) {
    descriptors.push_back({field.name, field.type, field.length, field.decimals, 0});
    has_memo = has_memo || field.type == 'M';
  }
  std::string temp_memo;
  if (has_memo) {
    temp_memo = TemporaryName(target_folder, table + ".DBT");
    temporaries.Add(temp_memo);
  }
  std::vector<std::string> temp_keys;
  for (size_t k = 1; k <= header.header.keys.size(); ++k) {
    temp_keys.push_back(TemporaryName(target_folder, table + "K" + std::to_string(k) + ".NTX"));
    temporaries.Add(temp_keys.back());
  }
  const plat::Status created = plat::table::WorkArea::Create(
      plat::os::HostPath(temp_dbf), descriptors, plat::table::TableEngine::kDbfNtx);
  if (!created.ok()) {
    return Refuse({"Fehler Datei-Header: " + created.message()}, source, reader.line_number());
  }
  plat::table::OpenOptions open;
  open.path = plat::os::HostPath(temp_dbf);
  open.alias = "NewFile";
  // Nobody knows the temporary name: no locks needed while it fills.
  open.mode = plat::table::ShareMode::kExclusive;
  plat::Result<std::unique_ptr<plat::table::WorkArea>> opened = plat::table::WorkArea::Open(open);
  if (!opened.ok()) {
    MELDUNG({.lines = {"Fehler beim Öffnen der Datei: " + plat::os::ShownPath(temp_dbf),
                       opened.status().message()},
             .picture = kPictureError});
    return false;
  }
  plat::table::WorkArea& area = **opened;

  long counter = 0;
  std::string line;
  for (;;) {
    const TextLineReader::Outcome outcome = reader.Next(line);
    if (outcome == TextLineReader::Outcome::kEnd) break;
    if (outcome == TextLineReader::Outcome::kTooLong) {
      return Refuse({"Too much.. ABbbruch!"}, source, reader.line_number());
    }
    if (outcome == TextLineReader::Outcome::kReadError) {
      return Refuse({"Fehler beim Lesen der Datei!"}, source, reader.line_number());
    }
    utf8.Feed(line, reader.line_number());
    RecordResult record = ParseRecordLine(line, fields, table, options.code_page);
    if (record.error) return Refuse(*record.error, source, reader.line_number());
    plat::Status s = area.AppendBlank();
    if (!s.ok()) {
      MELDUNG({.lines = {"Fehler SatzNeu( Newfile )", s.message()}, .picture = kPictureError});
      return false;
    }
    for (size_t i = 0; i < record.record.fields.size() && s.ok(); ++i) {
      // Numbers, dates and logicals as their bytes: a double would change
      // the digits of a wide number.
      const int position = static_cast<int>(i) + 1;
      std::string& stored = record.record.fields[i];
      s = fields[i].type == 'M' ? area.Put(position, plat::Value::MakeMemo(std::move(stored)))
                                : area.PutBytes(position, stored);
      if (!s.ok()) {
        return Refuse({"Fehler Feldwert: " + fields[i].name, s.message()}, source,
                      reader.line_number());
      }
    }
    if (record.record.deleted) s = area.Delete();
    if (!s.ok())
      return Refuse({"Fehler beim Schreiben: " + s.message()}, source, reader.line_number());
    if (++counter % kTextImportProgressStep == 0)
      display.Set(6, TextImportGrouped(counter, "@E 999,999,999"));
  }
  display.Set(6, TextImportGrouped(counter, "@E 999,999,999"));
  // Read as a single-byte code page, a UTF-8 file would come in garbled
  // without a word ("Länder" as "L+ñnder").
  if (utf8.looks_like_utf8()) {
    return Refuse(Utf8Detector::Refusal(options.code_page), source, utf8.first_line());
  }
  plat::Status s = area.Commit();
  if (!s.ok()) {
    MELDUNG(
        {.lines = {"Fehler beim Schreiben der Datei:", plat::os::ShownPath(target), s.message()},
         .picture = kPictureError});
    return false;
  }
  if (static_cast<uint64_t>(counter) != header_count) {
    const int key =
        MELDUNG({.lines = {"Abweichung Anzahl Sätze:",
                           "Übernommen: " +
                               plat::xbase::Transform(plat::Value(static_cast<double>(counter)),
                                                      "@E 999,999,999"),
                           "Laut Header: " + plat::xbase::Transform(
                                                 plat::Value(static_cast<double>(header_count)),
                                                 "@E 999,999,999"),
                           "Weiter oder Abbruch?"},
                 .buttons = {{10, "~Weiter"}, {27, "~Abbruch"}},
                 .picture = kPictureQuestion});
    if (key != 10) ConvertQuit();
  }

  std::vector<std::pair<std::string, std::string>> moves;
  for (size_t k = 0; k < header.header.keys.size(); ++k) {
    const std::string index = target_folder + table + "K" + std::to_string(k + 1) + ".NTX";
    display.Set(7, "Aufbau Key " + std::to_string(k + 1) + ": " + index);
    plat::table::IndexCreateOptions create;
    create.file = plat::os::HostPath(temp_keys[k]);
    create.key_expression = header.header.keys[k];
    plat::Result<int> made = area.CreateIndex(create);
    if (!made.ok()) {
      display.Set(7, "");
      return Refuse({"Fehler Schlüsselausdruck: " + header.header.keys[k], made.status().message()},
                    source, header.header.key_lines[k]);
    }
    moves.emplace_back(temp_keys[k], index);
  }
  display.Set(7, "");
  // Records whose key cannot be made stay out of their index, named.
  (void)NoteOrdersLeftOut(area, target);
  // Every file on disk before the first one takes its final name.
  s = area.Commit();
  if (s.ok()) s = area.Close();
  if (!s.ok()) {
    MELDUNG(
        {.lines = {"Fehler beim Schreiben der Datei:", plat::os::ShownPath(target), s.message()},
         .picture = kPictureError});
    return false;
  }
  (void)file->Close();
  if (has_memo) moves.emplace_back(temp_memo, target_folder + table + ".DBT");
  moves.emplace_back(temp_dbf, target);
  std::string failed;
  if (!PutInPlace(moves, failed)) {
    MELDUNG({.lines = {"Fehler beim Umbenennen:", plat::os::ShownPath(failed),
                       "Die Tabelle wurde nicht angelegt."},
             .picture = kPictureError});
    return false;
  }
  temporaries.Release();
  return true;
}

}  // namespace juv::convert
