// JUV_Excel_Class2::Open_DBF_mit_Excel: a job's result table or TAB file as
// a formatted workbook beside it.

#include <filesystem>
#include <system_error>

#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/excel/juv_excel_class2.h"
#include "framework/util/file_ops.h"
#include "framework/util/starters.h"
#include "platform/os/path_map.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;

bool MitExcelFileExists(std::string_view system_path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(plat::os::HostPath(system_path), ec);
}

void MitExcelError(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
}

// The one-row range "B5:D5", or the whole columns "B:D" for row -1.
std::optional<plat::office::CellRange> AttributeRange(int row, int first, int last,
                                                      bool whole_columns) {
  const std::string a = JUV_Excel_Class2::Get_ExcelSpaltenName(first);
  const std::string b = JUV_Excel_Class2::Get_ExcelSpaltenName(last);
  if (whole_columns && row == -1) return plat::office::ParseRange(a + ":" + b);
  const std::string r = plat::xbase::AllTrim(plat::xbase::Str(row));
  return plat::office::ParseRange(a + r + ":" + b + r);
}

}  // namespace

std::string JUV_Excel_Class2::Open_DBF_mit_Excel(std::string_view cDatei,
                                                 const Value& aReplace_Row1,
                                                 const Value& aSpaltenAttribute,
                                                 const Value& lExcelAnzeigen,
                                                 const Value& lOhneRueckfrage) {
  const std::string source(cDatei);
  if (!MitExcelFileExists(source)) {
    MitExcelError({"Datei nicht gefunden:", source});
    return "";
  }
  const bool without_question = lOhneRueckfrage.IsLogical() && lOhneRueckfrage.AsLogical();
  const bool show = lExcelAnzeigen.IsLogical() ? lExcelAnzeigen.AsLogical() : true;

  const std::string extension = Get_ExcelStdExtension();
  const std::string upper = plat::xbase::Upper(source);
  // Any other name would make the target the source itself.
  if (upper.find(".DBF") == std::string::npos && upper.find(".TXT") == std::string::npos) {
    MitExcelError({"Dateityp nicht unterstützt (nur .DBF oder .TXT):", source});
    return "";
  }
  std::string target = plat::xbase::StrTran(upper, ".DBF", extension);
  target = plat::xbase::StrTran(plat::xbase::Upper(target), ".TXT", extension);

  // An existing workbook stays until the new one is saved over it: a source
  // that cannot be read must not cost the old workbook.
  if (MitExcelFileExists(target) && !without_question) {
    const int answer =
        MELDUNG({.lines = {"Achtung! Die Datei:", target, "Möchten Sie die Datei ersetzen?"},
                 .buttons = {{13, "~Ja"}, {27, "~Abbruch"}},
                 .picture = kPictureQuestion});
    if (answer != 13) return "";
  }

  const bool was_busy = oMainWindow().lBusy;
  auto green = [was_busy] {
    if (!was_busy) Ampel("GRÜN");
  };
  Ampel("ROT", "Excel importiert DBF-Datei...");
  if (!Open_ExcelFile(source, true)) {
    MitExcelError({"Datei konnte nicht geöffnet werden:", source});
    green();
    return "";
  }
  if (aReplace_Row1.IsArray()) {
    Ampel("ROT", "Schreibe Spalten-Überschriften...");
    const plat::ValueArray& headings = aReplace_Row1.AsArray();
    for (size_t n = 0; n < headings.size(); ++n) {
      (void)Write_Feld(1, static_cast<int>(n) + 1, headings[n]);
    }
  }
  if (aSpaltenAttribute.IsArray()) {
    Ampel("ROT", "Setze Feld-Attribute...");
    const plat::ValueArray& rows = aSpaltenAttribute.AsArray();
    int shown = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      const Value& entry = rows[i];
      if (entry.IsArray() && entry.AsArray().size() >= 4) {
        const plat::ValueArray& a = entry.AsArray();
        const std::string kind = a[0].IsChar() ? a[0].AsString() : "";
        const std::string kind_upper = plat::xbase::Upper(kind);
        const int row = static_cast<int>(a[1].AsNumber());
        const int first = static_cast<int>(a[2].AsNumber());
        const int last = static_cast<int>(a[3].AsNumber());
        const Value value = a.size() >= 5 ? a[4] : Value();
        if (kind == "BACKGROUND") {
          // Row -1 names no row here: such a row is skipped.
          std::optional<plat::office::CellRange> range = AttributeRange(row, first, last, false);
          if (range && value.IsNumeric()) {
            const int color = static_cast<int>(value.AsNumber());
            oSheet->EditCells(*range, [color](plat::office::CellStyle& s) { s.fill = color; });
          }
        } else if (kind_upper == "NUMBERFORMAT" || kind_upper == "TEXTFORMAT") {
          std::optional<plat::office::CellRange> range = AttributeRange(row, first, last, true);
          const std::string format =
              kind_upper == "TEXTFORMAT" ? "@" : (value.IsChar() ? value.AsString() : "");
          if (range) {
            oSheet->EditCells(*range,
                              [format](plat::office::CellStyle& s) { s.number_format = format; });
          }
        }
      }
      const int percent = static_cast<int>((static_cast<double>(i + 1) / rows.size()) * 100);
      if (percent != shown) {
        shown = percent;
        Ampel("ROT", "Setze Feld-Attribute..." + std::to_string(percent) + "%");
      }
    }
  }
  cExcelFileName = plat::xbase::StrTran(target, extension, "");
  Destroy_ExcelObject(true, true);
  const std::string saved = cExcelFileName.value_or("");
  if (saved.empty() || !MitExcelFileExists(saved)) {
    MitExcelError({"Datei konnte nicht gespeichert werden:", saved});
    green();
    return "";
  }
  if (show) {
    Ampel("ROT", "Excel öffnet Tabelle...");
    (void)JUV_OPENSHELL(saved);
  }
  green();
  return target;
}

}  // namespace juv
