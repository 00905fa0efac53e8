#include "framework/excel/excel_readers.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/text_file.h"
#include "framework/windows/window_helpers.h"
#include "platform/office/workbook.h"
#include "platform/os/path_map.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

using plat::Value;

bool FileExists(std::string_view system_path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(plat::os::HostPath(system_path), ec);
}

std::string Trimmed(double n) { return plat::xbase::AllTrim(plat::xbase::Str(n)); }

// Asks whether to stop after Esc; true when the user wants to.
bool StopAfterEsc(const EscPoll& esc_pressed) {
  if (!esc_pressed || !esc_pressed()) return false;
  return MELDUNG({.lines = {"Esc gedrückt:", "Möchten Sie den Import abbrechen?"},
                  .buttons = {{27, "~Nein"}, {13, "~Ja"}},
                  .title = " Import abbrechen?",
                  .picture = kPictureQuestion}) == 13;
}

// Opens the workbook's sheet for the two worksheet readers; says why not.
plat::office::Worksheet* OpenSheet(std::string_view cDatei, int nBlatt, bool show,
                                   const std::string& title,
                                   std::unique_ptr<plat::office::Workbook>& book) {
  const std::string name(cDatei);
  plat::Result<std::unique_ptr<plat::office::Workbook>> opened =
      plat::office::Workbook::Open(plat::os::HostPath(name), !oMainWindow().lCharset_ANSI);
  if (!opened.ok()) {
    if (show) {
      MELDUNG({.lines = {"Excel-Datei konnte nicht geöffnet werden:", name,
                         opened.status().message()},
               .title = title,
               .picture = kPictureError});
    }
    return nullptr;
  }
  book = std::move(opened).value();
  plat::office::Worksheet* sheet = book->Sheet(nBlatt);
  if (sheet == nullptr && show) {
    MELDUNG({.lines = {"Arbeitsblatt konnte nicht geöffnet werden:", name,
                       "Arbeitsblatt: " + Trimmed(nBlatt)},
             .title = title, .picture = kPictureError});
  }
  return sheet;
}

}  // namespace

EscPoll DefaultEscPoll() { return [] { return JUV_CHECK_FOR_ESC(); }; }

bool JUV_READ_EXCELFILE_TO_ONEARRAY(std::string_view cDatei, int nBlatt, plat::ValueArray& aDaten,
                                    const Value& nAnzahlSpalten, const Value& nLeerZeilen,
                                    const Value& lMeldung, const EscPoll& esc_pressed) {
  const bool show = lMeldung.IsLogical() ? lMeldung.AsLogical() : true;
  const int columns = nAnzahlSpalten.IsNumeric() ? static_cast<int>(nAnzahlSpalten.AsNumber()) : 50;
  const int empty_rows = nLeerZeilen.IsNumeric() ? static_cast<int>(nLeerZeilen.AsNumber()) : 1;
  aDaten.clear();
  const std::string title = "Fehler JUV_Read_ExcelFile_To_OneArray";
  if (!FileExists(cDatei)) {
    if (show) {
      MELDUNG({.lines = {"Datei existiert nicht: ", std::string(cDatei)}, .title = " " + title,
               .picture = kPictureError});
    }
    return false;
  }
  std::unique_ptr<plat::office::Workbook> book;
  plat::office::Worksheet* sheet = OpenSheet(cDatei, nBlatt, show, title, book);
  if (sheet == nullptr) return false;
  int r = 1;
  int empty = 0;
  Value first = sheet->Get(1, 1);
  while (empty < empty_rows) {
    empty = first.Empty() ? empty + 1 : 0;
    Ampel("ROT", "Lese Excel: " + plat::xbase::Str(r, 5) + plat::xbase::Str(columns, 4));
    plat::ValueArray row;
    row.reserve(static_cast<size_t>(std::max(columns, 0)));
    for (int c = 1; c <= columns; ++c) {
      Value v = sheet->Get(r, c);
      if (v.IsNumeric() || v.IsDate()) row.push_back(std::move(v));
      else if (v.IsChar()) row.push_back(plat::xbase::AllTrim(v.AsString()));
      else row.push_back(std::string());
    }
    aDaten.push_back(std::move(row));
    ++r;
    first = sheet->Get(r, 1);
    if (StopAfterEsc(esc_pressed)) {
      aDaten.clear();
      Ampel("GRÜN");
      return false;
    }
  }
  Ampel("GRÜN");
  return true;
}

bool JUV_READ_EXCELFILE_TO_ARRAYS(std::string_view cDatei, int nBlatt,
                                  std::vector<std::string>& aFeldNamen, plat::ValueArray& aDaten,
                                  const Value& lMeldung, const EscPoll& esc_pressed) {
  const std::string trimmed = plat::xbase::AllTrim(cDatei);
  if (plat::xbase::Upper(plat::xbase::Right(trimmed, 4)) == ".TXT") {
    return JUV_READ_TXT_TAB_FILE_TO_ARRAYS(cDatei, nBlatt, aFeldNamen, aDaten, lMeldung,
                                           esc_pressed);
  }
  const bool show = lMeldung.IsLogical() ? lMeldung.AsLogical() : true;
  aFeldNamen.clear();
  aDaten.clear();
  const std::string title = "Fehler JUV_Read_ExcelFile_To_Arrays";
  if (!FileExists(cDatei)) {
    if (show) {
      MELDUNG({.lines = {"Datei existiert nicht: " + std::string(cDatei)}, .title = title,
               .picture = kPictureError});
    }
    return false;
  }
  std::unique_ptr<plat::office::Workbook> book;
  plat::office::Worksheet* sheet = OpenSheet(cDatei, nBlatt, show, title, book);
  if (sheet == nullptr) return false;
  Ampel("ROT", "Lese Excel-Zeile 1");
  for (int c = 1;; ++c) {
    Value v = sheet->Get(1, c);
    if (!v.IsChar()) break;
    aFeldNamen.push_back(v.AsString());
    Ampel("ROT", "Lese Überschrift Spalte: " + Trimmed(c + 1) + " C");
  }
  for (int r = 2; !sheet->Get(r, 1).IsNil(); ++r) {
    Ampel("ROT", "Lese Zeile/Spalte: " + Trimmed(r) + "/" + Trimmed(aFeldNamen.size()));
    plat::ValueArray row;
    for (int c = 1; c <= static_cast<int>(aFeldNamen.size()); ++c) {
      Value v = sheet->Get(r, c);
      if (v.IsNumeric()) row.push_back(std::move(v));
      else if (v.IsChar()) row.push_back(plat::xbase::AllTrim(v.AsString()));
      else row.push_back(std::string());
    }
    aDaten.push_back(std::move(row));
    if (StopAfterEsc(esc_pressed)) {
      aFeldNamen.clear();
      aDaten.clear();
      Ampel("GRÜN");
      return false;
    }
  }
  Ampel("GRÜN");
  return true;
}

bool JUV_READ_TXT_TAB_FILE_TO_ARRAYS(std::string_view cDatei, int /*nBlatt*/,
                                     std::vector<std::string>& aFeldNamen,
                                     plat::ValueArray& aDaten, const Value& lMeldung,
                                     const EscPoll& esc_pressed) {
  const bool show = lMeldung.IsLogical() ? lMeldung.AsLogical() : true;
  aFeldNamen.clear();
  aDaten.clear();
  const std::string title = "Fehler JUV_Read_TXT_TAB_File_To_Arrays";
  const std::string name(cDatei);
  if (!FileExists(name)) {
    if (show) {
      MELDUNG({.lines = {"Datei existiert nicht: " + name}, .title = title,
               .picture = kPictureError});
    }
    return false;
  }
  // The line end is found in the file: CR LF, else LF.
  std::vector<std::vector<std::string>> lines = JUV_READFILE(name, FieldSplit{.separator = "\t"});
  if (lines.size() < 2) {
    if (show) {
      MELDUNG({.lines = {"Datei hat ein ungültiges Format oder ist leer: ", name,
                         "(Erwartet wird eine TAB-getrennte TXT-Datei.)"},
               .title = title, .picture = kPictureError});
    }
    return false;
  }
  const size_t n = lines[0].size();
  Ampel("ROT", "Lese Spaltenüberschriften...");
  aFeldNamen = lines[0];
  for (size_t r = 2; r <= lines.size(); ++r) {
    std::vector<std::string>& fields = lines[r - 1];
    if (fields.size() < n) fields.resize(n);
    plat::ValueArray row;
    row.reserve(fields.size());
    for (std::string& f : fields) row.push_back(std::move(f));
    aDaten.push_back(std::move(row));
    if (r % 100 == 0) {
      Ampel("ROT", "Lese Zeile: " +
                       plat::xbase::AllTrim(plat::xbase::Transform(Value(static_cast<double>(r)),
                                                                   "@E 999,999")));
      if (StopAfterEsc(esc_pressed)) {
        aFeldNamen.clear();
        aDaten.clear();
        Ampel("GRÜN");
        return false;
      }
    }
  }
  Ampel("GRÜN");
  return true;
}

}  // namespace juv
