#include "framework/excel/excel_export.h"

#include <algorithm>
#include <chrono>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/app_quit.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "framework/util/low_level_file.h"
#include "framework/util/text_file.h"
#include "platform/table/record_view.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;

constexpr size_t kMissingShown = 20;  // keys listed in the message; the rest counted

plat::table::WorkArea* Area(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

std::string Number(double n) { return plat::xbase::AllTrim(plat::xbase::Str(n, 12, 0)); }

// The result table's current record as the expression sees it.
class AreaRecord : public plat::table::ExprRecord {
 public:
  explicit AreaRecord(plat::table::WorkArea& area) : area_(area) {}
  Value Field(int slot) const override { return area_.Get(slot + 1).value_or(Value()); }
  bool Deleted() const override { return area_.deleted(); }
  uint32_t RecNo() const override { return area_.recno(); }

 private:
  plat::table::WorkArea& area_;
};

void Error(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
}

}  // namespace

std::vector<ExcelFeld> ExcelExportStruktur(std::string_view cDBF_Quelle) {
  std::vector<ExcelFeld> fields;
  plat::table::WorkArea* area = Area(cDBF_Quelle);
  if (area == nullptr) return fields;
  for (const plat::table::FieldDescriptor& f : area->header().fields) {
    fields.push_back({f.name, std::string(1, f.type), f.length, f.decimals});
  }
  return fields;
}

std::string FeldAuswahlDatei(std::string_view cDBF_Quelle) {
  return oMainWindow().JUV_Local_Home + "Inputsafe\\SQL_Excel_Export_" + std::string(cDBF_Quelle) +
         ".ini";
}

std::vector<std::string> FeldAuswahlZeilen(const std::vector<ExcelFeld>& aFeldAuswahl) {
  std::vector<std::string> lines;
  for (const ExcelFeld& f : aFeldAuswahl) {
    lines.push_back(plat::xbase::AllTrim(f.cName) + "|" + plat::xbase::AllTrim(f.cTyp) + "|" +
                    Number(f.nLaenge) + "|" + Number(f.nDezimal));
  }
  return lines;
}

std::vector<ExcelFeld> Auswahl_Schreiben(std::string_view cDatei,
                                         const std::vector<ExcelFeld>& aFeldAuswahl,
                                         const std::vector<ExcelFeld>& aDBF_Struct, bool lMeldung) {
  const std::vector<ExcelFeld> written = aFeldAuswahl.empty() ? aDBF_Struct : aFeldAuswahl;
  const std::string file(cDatei);
  const size_t slash = file.rfind('\\');
  if (slash != std::string::npos) (void)JUV_CHECKPATH(file.substr(0, slash + 1));
  JUV_CREATEFILE(file, FeldAuswahlZeilen(written), /*replace=*/true);
  if (lMeldung) {
    MELDUNG({.lines = {"Aktuelle Auswahl wurde gespeichert!"}, .picture = kPictureInfo});
  }
  return written;
}

std::vector<ExcelFeld> Auswahl_Laden(std::string_view cDatei,
                                     const std::vector<ExcelFeld>& aDBF_Struct, bool lMeldung) {
  const std::string file(cDatei);
  std::vector<std::string> lines;
  if (!JUV_FILESEEK(file).empty()) lines = JUV_READFILE(file);
  else return aDBF_Struct;
  std::vector<std::string> names;
  bool valid = !lines.empty();
  for (const std::string& line : lines) {
    const size_t a = line.find('|');
    const size_t b = a == std::string::npos ? a : line.find('|', a + 1);
    const size_t c = b == std::string::npos ? b : line.find('|', b + 1);
    if (c == std::string::npos) {
      valid = false;
      break;
    }
    names.push_back(line.substr(0, a));
  }
  if (!valid) {
    Error({"Fehler beim Laden der gespeicherten Auswahl!", "Das Dateiformat war ungültig.",
           "Die Datei wird mit der gültigen Komplett-Auswahl ersetzt!"});
    return Auswahl_Schreiben(file, {}, aDBF_Struct);
  }
  if (lMeldung) {
    MELDUNG({.lines = {"Gespeicherte Auswahl wurde geladen!"}, .picture = kPictureInfo});
  }
  // The table's own rows: names it no longer has drop out.
  return AuswahlAusNamen(aDBF_Struct, names);
}

std::vector<ExcelFeld> AuswahlAusNamen(const std::vector<ExcelFeld>& aDBF_Struct,
                                       const std::vector<std::string>& aLinksFelder) {
  std::vector<ExcelFeld> choice;
  for (const ExcelFeld& f : aDBF_Struct) {
    if (std::find(aLinksFelder.begin(), aLinksFelder.end(), f.cName) != aLinksFelder.end()) {
      choice.push_back(f);
    }
  }
  return choice;
}

std::string SekundenText(double seconds) {
  const long total = std::max(0L, static_cast<long>(seconds));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
  }
  return text;
}

Fortschritt ExcelExportFortschritt(int nCountSeconds, int nVorlauf, int done, int total) {
  Fortschritt f;
  f.verstrichen = SekundenText(nCountSeconds);
  if (nCountSeconds > 2 && done > 2) {
    const double work = nCountSeconds - nVorlauf;
    const double remaining = std::max(0.0, total * (work / done) - work);
    f.verbleibend = SekundenText(remaining);
    f.verstrichen += " Gesamt: " + SekundenText(nCountSeconds + remaining);
  }
  return f;
}

ExcelExportErgebnis ExcelExportRun(JUV_Excel_Class2& excel, const ExcelExportQuelle& quelle,
                                   const std::vector<ExcelFeld>& aFeldAuswahl,
                                   std::string_view cZiel, const ExcelExportHooks& hooks) {
  ExcelExportErgebnis result;
  if (aFeldAuswahl.empty()) {
    Error({"Keine Felder für den Export gewählt!"});
    return result;
  }
  const std::string target = plat::xbase::AllTrim(cZiel);
  const std::string upper = plat::xbase::Upper(target);
  if (!target.empty() && plat::xbase::Right(upper, 4) != ".XLS" &&
      plat::xbase::Right(upper, 5) != ".XLSX") {
    Error({"Der Excel-Dateiname muss mit .xls oder .xlsx enden!"});
    return result;
  }
  plat::table::WorkArea* sort = Area(quelle.cDBF_Sort);
  plat::table::WorkArea* source = Area(quelle.cDBF_Quelle);
  if (sort == nullptr || source == nullptr) {
    Error({"Tabelle nicht geöffnet: " + (sort == nullptr ? quelle.cDBF_Sort : quelle.cDBF_Quelle)});
    return result;
  }
  plat::Result<plat::table::Expression> key = plat::table::Expression::Compile(
      quelle.cKey_Quelle, plat::table::FieldResolver(sort->header(), sort->alias()));
  if (!key.ok()) {
    Error({"Der Schlüssel-Ausdruck kann nicht ausgewertet werden:", quelle.cKey_Quelle,
           key.status().message()});
    return result;
  }
  std::vector<int> positions;
  for (const ExcelFeld& f : aFeldAuswahl) positions.push_back(source->FieldPosition(f.cName).value_or(0));

  auto status = [&hooks](std::string_view text) {
    if (hooks.status_line) hooks.status_line(text);
  };
  Ampel("ROT", "Excel-Export...");
  status("Erzeuge Excel-Tabelle");
  if (!excel.Create_Excel_Object() || !excel.Add_Workbook()) {
    Error({"Fehler beim Starten von Excel - Funktion wird abgebrochen!"});
    Ampel("GRÜN");
    return result;
  }
  status("Schreibe Überschriften");
  excel.Schreibe_Ueberschriften(aFeldAuswahl);
  excel.nExp_Zeile = 2;

  auto next_tick = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  (void)plat::table::CurrentTableContext().Select(quelle.cDBF_Sort);
  (void)sort->SetOrder(1);
  (void)sort->GoTop();
  plat::ValueArray row(aFeldAuswahl.size());
  while (!sort->eof()) {
    plat::Result<Value> value = key->Evaluate(AreaRecord(*sort));
    const Value key_value = value.ok() ? *value : Value(std::string());
    if (LESEN(quelle.cDBF_Quelle, quelle.nKeyNr_Quelle, key_value)) {
      for (size_t i = 0; i < positions.size(); ++i) {
        row[i] = positions[i] > 0 ? source->Get(positions[i]).value_or(Value()) : Value();
      }
      if (hooks.row_written) hooks.row_written(excel.nExp_Zeile);
      excel.Schreibe_Zeile(excel.nExp_Zeile, row);
      ++excel.nExp_Zeile;
      ++result.nZeilen;
    } else {
      result.aFehlend.push_back(key_value.IsChar() ? key_value.AsString() : Number(key_value.AsNumber()));
    }
    (void)plat::table::CurrentTableContext().Select(quelle.cDBF_Sort);
    (void)sort->Skip(1);
    // A timer cannot fire while this loop runs: progress and Esc are looked
    // at here, once a second.
    if (std::chrono::steady_clock::now() >= next_tick) {
      next_tick += std::chrono::seconds(1);
      if (hooks.second_passed) hooks.second_passed();
      if (hooks.esc_pressed && hooks.esc_pressed() &&
          MELDUNG({.lines = {"Esc gedrückt:", "Möchten Sie den Export abbrechen?"},
                   .buttons = {{27, "~Nein"}, {13, "~Ja"}},
                   .picture = kPictureQuestion}) == 13) {
        excel.Destroy_ExcelObject(false, false, true);
        Ampel("GRÜN");
        result.ende = ExcelExportEnde::kAbgebrochen;
        return result;
      }
    }
  }
  status("Formatiere Tabelle");
  if (!target.empty()) {
    excel.cExcelFileName = target;
    excel.Destroy_ExcelObject(true, true);
  } else {
    excel.Destroy_ExcelObject(false, true);
    excel.cExcelFileName = "";
  }
  Ampel("GRÜN");
  if (!result.aFehlend.empty()) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < result.aFehlend.size() && i < kMissingShown; ++i) {
      lines.push_back("Fehler lesen: " + quelle.cDBF_Quelle + " Key: " + result.aFehlend[i]);
    }
    if (result.aFehlend.size() > kMissingShown) {
      lines.push_back("... und " + std::to_string(result.aFehlend.size() - kMissingShown) +
                      " weitere");
    }
    MELDUNG({.lines = std::move(lines), .picture = kPictureWarning});
  }
  result.ende = ExcelExportEnde::kFertig;
  return result;
}

double SimpleSatzDazu(int handle, double offset, std::string_view cSatz) {
  (void)FSeek(handle, static_cast<int64_t>(offset), kSeekStart);
  CharsetSettings charset = GetCharsetSettings();
  charset.lCharset_ANSI = oMainWindow().lCharset_ANSI;
  const std::string bytes = CONV_BEDINGT_TOOEMCP(cSatz, charset);
  const size_t written = FWrite(handle, bytes);
  if (written < bytes.size()) {
    MELDUNG({.lines = {"Fehler: Beim Schreiben eines Datensatzes!", "Method ::SimpleSatzDazu()",
                       "Fehlercode: " + plat::xbase::Str(FError(), 10),
                       "Das Programm bricht ab - bitte Service anfordern..."},
             .picture = kPictureError});
    APPQUIT();
  }
  return offset + static_cast<double>(written);
}

}  // namespace juv
