#include "framework/excel/juv_excel_class2.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "framework/util/starters.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::office::CellStyle;

bool IsTrue(const Value& v) { return v.IsLogical() && v.AsLogical(); }
bool FlagOr(const Value& v, bool fallback) { return v.IsLogical() ? v.AsLogical() : fallback; }

bool Class2FileExists(std::string_view system_path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(plat::os::HostPath(system_path), ec);
}

std::string Class2Trimmed(double n) { return plat::xbase::AllTrim(plat::xbase::Str(n)); }

// The folder part of a system path, up to and including its last "\" (or
// "/": the file chooser answers with a host path outside the drives).
std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Saves the workbook under a system path. The folder proposed to the user
// (the workstation's temp folder, say) may not exist yet: it is made first.
plat::Status SaveBook(plat::office::Workbook& book, const std::string& target) {
  const std::string folder = FolderOf(target);
  if (!folder.empty()) {
    const plat::os::OsStatus made = plat::os::MakeDirs(folder);
    if (!made.ok()) return made.ToStatus();
  }
  return book.SaveAs(plat::os::HostPath(target));
}

void OpenError(bool show, std::vector<std::string> lines) {
  if (!show) return;
  MELDUNG(
      {.lines = std::move(lines), .title = "Fehler ::Open_ExcelFile", .picture = kPictureError});
}

}  // namespace

std::string ExcelNumberFormat(int decimals) {
  if (decimals <= 0) return "0";
  return "0." + std::string(static_cast<size_t>(decimals), '0');
}

JUV_Excel_Class2::JUV_Excel_Class2() = default;
JUV_Excel_Class2::~JUV_Excel_Class2() = default;

JUV_Excel_Class2& JUV_Excel_Class2::JUV_Excel_init() {
  // Drops the objects of an earlier session; its workbook file, if unsaved,
  // goes with it.
  oSheet = nullptr;
  oBook.reset();
  oExcel.reset();
  nExp_Zeile = 1;
  nExp_Spalte = 1;
  nExcelVersion = 0;
  aMEMO_Spalten = std::vector<int>();
  nColor_MEMO = 33;
  nColor_Text = 33;
  nColor_Datum = 44;
  nColor_Zahl = 19;
  nColor_Other = 3;
  return *this;
}

std::string JUV_Excel_Class2::Get_ExcelStdExtension() {
  if (!aMEMO_Spalten.has_value()) JUV_Excel_init();
  if (!cStd_Excel_Extension.has_value()) {
    cStd_Excel_Extension = kExcelVersion >= 12 ? ".xlsx" : ".xls";
  }
  return *cStd_Excel_Extension;
}

bool JUV_Excel_Class2::Create_Excel_Object() {
  JUV_Excel_init();
  oExcel = ExcelApplication();
  nExcelVersion = plat::xbase::Val(oExcel->Version);
  return true;
}

bool JUV_Excel_Class2::Add_Workbook() {
  std::filesystem::path temp = plat::os::HostPath(LocalTempFolder());
  std::error_code ec;
  std::filesystem::create_directories(temp, ec);
  if (!std::filesystem::is_directory(temp, ec)) temp = std::filesystem::temp_directory_path();
  plat::Result<std::unique_ptr<plat::office::Workbook>> book = plat::office::Workbook::Add(temp);
  if (!book.ok()) {
    MELDUNG({.lines = {"Die Excel-Tabelle konnte nicht angelegt werden:", book.status().message()},
             .title = " Fehler JUV_Excel_Class2",
             .picture = kPictureError});
    return false;
  }
  oBook = std::move(book).value();
  oSheet = oBook->ActiveSheet();
  oSheet->SetLandscape();
  return true;
}

bool JUV_Excel_Class2::Create_ExcelFile(std::string_view cName, const Value& nMinVersion,
                                        const Value& lMeldung) {
  const std::string name(cName);
  while (Class2FileExists(name)) {
    const int answer = MELDUNG(
        {.lines = {"Achtung!", "Die Datei: " + name, "existiert, soll aber jetzt erzeugt werden!",
                   "Soll die bestehende Datei ersetzt werden?",
                   "(Sonst wird dieses Programm abgebrochen.)"},
         .buttons = {{13, "~Ja"}, {27, "~Abbruch"}},
         .picture = kPictureQuestion});
    if (answer != 13) return false;
    if (JUV_FILEDELETE(name)) break;
    const int again =
        MELDUNG({.lines = {"Datei konnte nicht gelöscht werden:", name, "Neuer Löschversuch?"},
                 .buttons = {{13, "~Ja"}, {27, "~Abbruch"}},
                 .picture = kPictureWarning});
    if (again != 13) return false;
  }
  const double minimum = nMinVersion.IsNumeric() ? nMinVersion.AsNumber() : 0;
  (void)FlagOr(lMeldung, true);  // the stand-in is always there: nothing to report
  (void)Create_Excel_Object();
  if (nExcelVersion < minimum) {
    MELDUNG(
        {.lines = {"Dieser Zugriff auf Excel setzt Version " + Class2Trimmed(minimum) + " voraus!",
                   "Ihre Excel-Version: " + oExcel->Version, "Funktion bricht ab!"},
         .title = "Falsche Excel-Version!",
         .picture = kPictureError});
    oExcel.reset();
    return false;
  }
  oExcel->DisplayAlerts = false;
  oExcel->Visible = false;
  if (Class2FileExists(name)) {
    plat::Result<std::unique_ptr<plat::office::Workbook>> book =
        plat::office::Workbook::Open(plat::os::HostPath(name), !oMainWindow().lCharset_ANSI);
    if (!book.ok()) {
      OpenError(true, {"Excel-Datei konnte nicht geöffnet werden:", name, book.status().message()});
      oExcel.reset();
      return false;
    }
    oBook = std::move(book).value();
    oSheet = oBook->Sheet(1);
  } else if (!Add_Workbook()) {
    oExcel.reset();
    return false;
  }
  cExcelFileName = name;
  nZeilen = 0;
  nSpalten = 0;
  aSpaltenTypen.clear();
  return oSheet != nullptr;
}

void JUV_Excel_Class2::Release() {
  oSheet = nullptr;
  oBook.reset();
  oExcel.reset();
}

void JUV_Excel_Class2::ShowWorkbook() {
  if (oExcel) oExcel->Visible = true;
  if (!oBook) return;
  std::optional<std::string> temp = GET_TEMPKOPIEFILENAME("xlsx");
  if (!temp) return;  // that function has said why
  plat::Status s = SaveBook(*oBook, *temp);
  if (!s.ok()) {
    MELDUNG({.lines = {"Datei konnte nicht gespeichert werden:", *temp, s.message()},
             .picture = kPictureError});
    return;
  }
  (void)JUV_OPENSHELL(*temp);
}

void JUV_Excel_Class2::Destroy_ExcelObject(const Value& lSave, const Value& lFormat,
                                           const Value& lClose) {
  const std::string extension = Get_ExcelStdExtension();
  if (IsTrue(lFormat) && oSheet != nullptr) Standardformatierung();
  if (IsTrue(lSave) && cExcelFileName.has_value()) {
    if (oBook) {
      // No delete beforehand: the save replaces an old file only once the new
      // one is complete, so a failed save keeps it. (A name without extension
      // is saved with one, so the file of the bare name is not the one replaced.)
      // The format's extension is added to a name that has none.
      std::string target = *cExcelFileName;
      const std::string file_part = target.substr(FolderOf(target).size());
      if (file_part.find('.') == std::string::npos) target += extension;
      plat::Status s = SaveBook(*oBook, target);
      if (s.ok()) {
        cExcelFileName = FolderOf(*cExcelFileName) + oBook->Name();
      } else {
        MELDUNG({.lines = {"Datei konnte nicht gespeichert werden:", target, s.message()},
                 .picture = kPictureError});
        cExcelFileName = "";
      }
    }
    Release();
  } else if (IsTrue(lClose)) {
    Release();
    cExcelFileName = "";
  } else if (oExcel) {
    ShowWorkbook();
  }
}

bool JUV_Excel_Class2::SetCell_Value(int z, int s, const Value& v, const Value& lBold,
                                     const Value& nColor) {
  if (oSheet->is_protected() && oSheet->StyleAt(z, s).locked) {
    std::string text;
    switch (v.type()) {
      case 'C':
      case 'M':
        text = v.AsString();
        break;
      case 'N':
        text = plat::xbase::AllTrim(plat::xbase::Str(v.AsNumber(), 12, 4));
        break;
      case 'D':
        text = plat::xbase::Dtoc(v.AsDate());
        break;
      default:
        text = std::string("(kein Text, numerischer oder Datumswert: ") + v.type() + ")";
    }
    MELDUNG({.lines = {"Ein Zellenwert kann nicht verändert werden, weil die Zelle für",
                       "Änderungen gesperrt ist!", "Zeile: " + Class2Trimmed(z),
                       "Spalte: " + Class2Trimmed(s), "Zelleninhalt: " + text,
                       "Bitte ggf. manuell korrigieren!"},
             .title = "Schreibfehler in Excel-Tabelle",
             .picture = kPictureError});
    return false;
  }
  if (v.IsChar() || v.IsNumeric() || v.IsDate()) (void)oSheet->Set(z, s, v);
  const plat::office::CellRange cell{z, s, z, s};
  if (IsTrue(lBold)) oSheet->EditCells(cell, [](CellStyle& st) { st.bold = true; });
  if (nColor.IsNumeric()) {
    const int color = static_cast<int>(nColor.AsNumber());
    oSheet->EditCells(cell, [color](CellStyle& st) { st.fill = color; });
  }
  return true;
}

bool JUV_Excel_Class2::SpalteFormatieren(int n, const Value& cFont, const Value& lBold,
                                         const Value& nColor, const Value& nDezimal,
                                         const Value& lText) {
  if (cFont.IsChar()) {
    const std::string font = cFont.AsString();
    oSheet->EditColumns(n, n, [font](CellStyle& st) { st.font_name = font; });
  }
  if (IsTrue(lBold)) oSheet->EditColumns(n, n, [](CellStyle& st) { st.bold = true; });
  if (nColor.IsNumeric()) {
    const int color = static_cast<int>(nColor.AsNumber());
    oSheet->EditColumns(n, n, [color](CellStyle& st) { st.fill = color; });
  }
  if (nDezimal.IsNumeric()) {
    const std::string format = ExcelNumberFormat(static_cast<int>(nDezimal.AsNumber()));
    oSheet->EditColumns(n, n, [format](CellStyle& st) { st.number_format = format; });
  }
  if (IsTrue(lText)) oSheet->EditColumns(n, n, [](CellStyle& st) { st.number_format = "@"; });
  return true;
}

JUV_Excel_Class2& JUV_Excel_Class2::ExcelZellenSchreiben_aus_CSVString(int z,
                                                                       std::string_view cZeile) {
  if (z == 1) aSpaltenTypen.clear();
  int c = 1;
  std::string_view rest = cZeile;
  while (!rest.empty()) {
    std::string_view f;
    const size_t tab = rest.find('\t');
    if (tab != std::string_view::npos) {
      f = rest.substr(0, tab);
      rest = rest.substr(tab + 1);
    } else {
      f = rest;
      rest = {};
    }
    if (!f.empty() && f.front() == '"' && f.back() == '"') {
      (void)oSheet->SetText(z, c, f.size() >= 2 ? f.substr(1, f.size() - 2) : std::string_view());
      if (z == 1) aSpaltenTypen.push_back("C");
    } else {
      std::string number(f);
      std::replace(number.begin(), number.end(), ',', '.');
      const double value = plat::xbase::Val(number);
      const bool heading = z == 1 && !plat::xbase::AllTrim(f).empty() && value == 0 &&
                           !(f.front() >= '0' && f.front() <= '9');
      if (heading)
        (void)oSheet->SetText(z, c, f);
      else
        (void)oSheet->Set(z, c, Value(value));
      if (z == 1) aSpaltenTypen.push_back("N");
    }
    ++c;
  }
  if (z == 1) oSheet->EditRow(1, [](CellStyle& st) { st.bold = true; });
  nSpalten = std::max(nSpalten, c - 1);
  nZeilen = std::max(nZeilen, z);
  return *this;
}

JUV_Excel_Class2& JUV_Excel_Class2::ExcelZellen_Optimale_Breite() {
  oSheet->AutoFit();
  if (oSheet->last_col() > 0) {
    oSheet->EditColumns(1, oSheet->last_col(), [](CellStyle& st) {
      st.horizontal = plat::office::kAlignGeneral;
      st.vertical = plat::office::kAlignTop;
    });
  }
  return *this;
}

std::string JUV_Excel_Class2::Get_ExcelSpaltenName(int n) {
  if (n < 1 || n > 702) return "";
  return plat::office::ColumnLetters(n);
}

JUV_Excel_Class2& JUV_Excel_Class2::AutoSetSpaltenTypen() {
  for (size_t i = 0; i < aSpaltenTypen.size(); ++i) {
    if (aSpaltenTypen[i] == "C") SpalteFormatieren(static_cast<int>(i) + 1, {}, {}, {}, {}, true);
  }
  return *this;
}

JUV_Excel_Class2& JUV_Excel_Class2::Schreibe_Ueberschriften(const std::vector<ExcelFeld>& aStruktur,
                                                            const Value& lFarbe) {
  const bool colour = FlagOr(lFarbe, true);
  if (!aMEMO_Spalten) aMEMO_Spalten = std::vector<int>();
  nExp_Zeile = 1;
  for (nExp_Spalte = 1; nExp_Spalte <= static_cast<int>(aStruktur.size()); ++nExp_Spalte) {
    const ExcelFeld& r = aStruktur[static_cast<size_t>(nExp_Spalte - 1)];
    const int col = nExp_Spalte;
    (void)oSheet->SetText(1, col, r.cName);
    oSheet->EditCells({1, col, 1, col}, [](CellStyle& st) { st.bold = true; });
    int color = nColor_Other;
    std::string format;
    if (r.cTyp == "C") {
      format = "@";
      color = nColor_Text;
    } else if (r.cTyp == "M") {
      format = "@";
      aMEMO_Spalten->push_back(col);
      color = nColor_MEMO;
    } else if (r.cTyp == "D") {
      // No column format: date cells get the workbook's German date format,
      // so the column sorts and filters as dates in every office program.
      color = nColor_Datum;
    } else if (r.cTyp == "N") {
      format = ExcelNumberFormat(r.nDezimal);
      color = nColor_Zahl;
    }
    if (!format.empty()) {
      oSheet->EditColumns(col, col, [format](CellStyle& st) { st.number_format = format; });
    }
    if (colour) oSheet->EditCells({1, col, 1, col}, [color](CellStyle& st) { st.fill = color; });
  }
  // Rows of an added workbook are written as they come, so the finishing
  // layout's cell formats (top alignment, the memo font) are set now; the
  // layout sets them again at the end, for the columns.
  if (oSheet->streamed() && !aStruktur.empty()) {
    oSheet->EditColumns(1, static_cast<int>(aStruktur.size()),
                        [](CellStyle& st) { st.vertical = plat::office::kAlignTop; });
    for (int col : *aMEMO_Spalten) {
      oSheet->EditColumns(col, col, [](CellStyle& st) {
        st.font_name = "Arial";
        st.font_size = 9;
        st.bold = true;
      });
    }
  }
  return *this;
}

JUV_Excel_Class2& JUV_Excel_Class2::Schreibe_Zeile(int nZeile, const plat::ValueArray& aWerte) {
  nExp_Zeile = nZeile;
  for (nExp_Spalte = 1; nExp_Spalte <= static_cast<int>(aWerte.size()); ++nExp_Spalte) {
    const Value& v = aWerte[static_cast<size_t>(nExp_Spalte - 1)];
    switch (v.type()) {
      case 'C':
      case 'M': {
        // A field's padding would make "Müller" and "Müller   " two values
        // to the sheet's filter; memo text keeps its blanks.
        std::string_view text = v.AsString();
        if (v.type() == 'C') text = text.substr(0, text.find_last_not_of(' ') + 1);
        if (text.find('\r') == std::string::npos && text.find('\x8D') == std::string::npos) {
          (void)oSheet->SetText(nZeile, nExp_Spalte, text);
          break;
        }
        cell_text_.clear();
        for (size_t i = 0; i < text.size(); ++i) {
          // CR LF and the soft break 141 LF both become LF.
          if ((text[i] == '\r' || text[i] == '\x8D') && i + 1 < text.size() &&
              text[i + 1] == '\n') {
            continue;
          }
          cell_text_ += text[i];
        }
        (void)oSheet->SetText(nZeile, nExp_Spalte, cell_text_);
        break;
      }
      case 'D':
        (void)oSheet->Set(nZeile, nExp_Spalte, v.AsDate().empty() ? Value() : v);
        break;
      case 'U':
        (void)oSheet->Set(nZeile, nExp_Spalte, Value());
        break;
      default:
        (void)oSheet->Set(nZeile, nExp_Spalte, v);
        break;
    }
  }
  return *this;
}

JUV_Excel_Class2& JUV_Excel_Class2::Standardformatierung() {
  oSheet->AutoFit();
  oSheet->AutoFilter();
  if (oSheet->last_col() > 0) {
    oSheet->EditColumns(1, oSheet->last_col(), [](CellStyle& st) {
      st.horizontal = plat::office::kAlignGeneral;
      st.vertical = plat::office::kAlignTop;
    });
  }
  for (int col : aMEMO_Spalten.value_or(std::vector<int>())) {
    const std::string letters = Get_ExcelSpaltenName(col);
    if (letters.empty()) continue;
    const std::optional<plat::office::CellRange> range =
        plat::office::ParseRange(letters + ":" + letters);
    oSheet->EditCells(*range, [](CellStyle& st) {
      st.font_name = "Arial";
      st.font_size = 9;
      st.bold = true;
    });
    oSheet->SetColumnWidth(col, col, 50);
  }
  oSheet->FreezeRows(1);
  return *this;
}

Value JUV_Excel_Class2::Get_Array_Inhalt(const plat::ValueArray& aArray, int nZeile, int nSpalte,
                                         const Value& cTyp, const Value& nDezimal) {
  Value cell;
  if (nZeile >= 1 && nZeile <= static_cast<int>(aArray.size())) {
    const Value& row = aArray[static_cast<size_t>(nZeile - 1)];
    if (row.IsArray() && nSpalte >= 1 && nSpalte <= static_cast<int>(row.AsArray().size())) {
      cell = row.AsArray()[static_cast<size_t>(nSpalte - 1)];
    }
  }
  const std::string type = cTyp.IsChar() ? cTyp.AsString() : "";
  const int decimals = nDezimal.IsNumeric() ? static_cast<int>(nDezimal.AsNumber()) : 2;
  if (type == "C") {
    if (cell.IsChar()) return cell.AsString();
    if (cell.IsDate()) return plat::xbase::Dtoc(cell.AsDate());
    if (cell.IsNumeric())
      return plat::xbase::AllTrim(plat::xbase::Str(cell.AsNumber(), 12, decimals));
    return std::string();
  }
  if (type == "D") {
    if (cell.IsChar()) return plat::xbase::Ctod(cell.AsString());
    if (cell.IsDate()) return cell;
    return plat::Date();
  }
  if (type == "N") {
    if (cell.IsChar()) return plat::xbase::Val(plat::xbase::AllTrim(cell.AsString()));
    if (cell.IsNumeric()) return cell;
    return 0.0;
  }
  return Value();
}

bool JUV_Excel_Class2::Open_ExcelFile(std::string_view cDatei, const Value& lMeldung) {
  const bool show = FlagOr(lMeldung, true);
  const std::string name(cDatei);
  if (!Class2FileExists(name)) {
    OpenError(show, {"Datei existiert nicht: " + name});
    return false;
  }
  (void)Create_Excel_Object();
  oExcel->DisplayAlerts = false;
  oExcel->Visible = false;
  plat::Result<std::unique_ptr<plat::office::Workbook>> book =
      plat::office::Workbook::Open(plat::os::HostPath(name), !oMainWindow().lCharset_ANSI);
  if (!book.ok()) {
    OpenError(show, {"Excel-Datei konnte nicht geöffnet werden:", name, book.status().message()});
    oExcel.reset();
    return false;
  }
  oBook = std::move(book).value();
  oSheet = oBook->Sheet(1);
  if (oSheet == nullptr) {
    OpenError(show, {"Arbeitsblatt konnte nicht geöffnet werden:", name, "Arbeitsblatt: 1"});
    oBook.reset();
    oExcel.reset();
    return false;
  }
  cExcelFileName = name;
  return true;
}

bool JUV_Excel_Class2::Open_ExcelSheet(int nBlatt, const Value& lMeldung) {
  const bool show = FlagOr(lMeldung, true);
  if (!oExcel || !oBook) {
    OpenError(show, {"Kein Excel-Objekt!"});
    return false;
  }
  plat::office::Worksheet* sheet = oBook->Sheet(nBlatt);
  if (sheet == nullptr) {
    OpenError(show, {"Arbeitsblatt konnte nicht geöffnet werden:",
                     "Arbeitsblatt: " + Class2Trimmed(nBlatt)});
    return false;
  }
  oSheet = sheet;
  return true;
}

plat::ValueArray JUV_Excel_Class2::Read_Zeile(int nZeile, std::optional<int> nAnzahlSpalten,
                                              const Value& /*lMeldung*/) {
  plat::ValueArray row;
  if (nAnzahlSpalten) {
    for (int c = 1; c <= *nAnzahlSpalten; ++c) row.push_back(oSheet->Get(nZeile, c));
    return row;
  }
  for (int c = 1;; ++c) {
    Value v = oSheet->Get(nZeile, c);
    if (v.IsNil()) break;
    row.push_back(std::move(v));
  }
  return row;
}

bool JUV_Excel_Class2::Write_Feld(int nZeile, int nSpalte, const Value& xWert) {
  (void)oSheet->Set(nZeile, nSpalte, xWert);
  return true;
}

Value JUV_Excel_Class2::Read_Feld(int nZeile, int nSpalte) { return oSheet->Get(nZeile, nSpalte); }

}  // namespace juv
