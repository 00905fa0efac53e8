#pragma once
// JUV_Excel_Class2: one spreadsheet session of a job or window, as the
// system drives the spreadsheet program: the application (version 16, so
// workbooks are ".xlsx"), one workbook and one worksheet, the workbook's
// file name, the write position and the heading colours. Batch jobs and
// windows derive from it and call its methods on themselves.
//
// The workbook is platform/office's model. A workbook added for an export is
// written row after row and kept in memory one row at a time; one opened
// from a file is kept whole. "Showing" a workbook saves it under a free name
// in the workstation's temp folder and hands that file to the desktop.
//
// Column formats: d decimals give "0" (none) or "0." and d zeros; texts,
// memos and dates "@".
//
// Thread safety: an object belongs to the thread that uses it; messages
// block that thread until answered.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"
#include "platform/office/workbook.h"

namespace juv {

inline constexpr int kExcelVersion = 16;
inline constexpr int kExcelFormatXlsx = 51;

// One row of a field structure: name, type letter, length, decimals.
struct ExcelFeld {
  std::string cName;
  std::string cTyp;
  int nLaenge = 0;
  int nDezimal = 0;
};

// The spreadsheet application of a session.
struct ExcelApplication {
  std::string Version = "16.0";
  bool Visible = false;
  bool DisplayAlerts = true;
};

class JUV_Excel_Class2 {
 public:
  JUV_Excel_Class2();
  JUV_Excel_Class2(const JUV_Excel_Class2&) = delete;
  JUV_Excel_Class2& operator=(const JUV_Excel_Class2&) = delete;
  virtual ~JUV_Excel_Class2();

  std::optional<ExcelApplication> oExcel;
  std::unique_ptr<plat::office::Workbook> oBook;
  plat::office::Worksheet* oSheet = nullptr;  // a sheet of oBook
  std::optional<std::string> cExcelFileName;  // system path
  int nZeilen = 0;                  // highest row written from TAB lines
  int nSpalten = 0;                 // most fields of one TAB line
  std::vector<std::string> aSpaltenTypen;  // per column "C" or "N", from row 1
  int nExp_Zeile = 1;
  int nExp_Spalte = 1;
  double nExcelVersion = 0;
  std::optional<std::vector<int>> aMEMO_Spalten;  // unset until JUV_Excel_init
  int nColor_MEMO = 33;
  int nColor_Text = 33;
  int nColor_Datum = 44;
  int nColor_Zahl = 19;
  int nColor_Other = 3;
  std::optional<std::string> cStd_Excel_Extension;

  // Session. Create_ExcelFile asks before it replaces an existing file.
  [[nodiscard]] bool Create_ExcelFile(std::string_view cName, const plat::Value& nMinVersion = {},
                                      const plat::Value& lMeldung = {});
  // Saves (to cExcelFileName, whose folder plus the saved name it then
  // holds; "" when the save failed), closes, or shows the workbook.
  void Destroy_ExcelObject(const plat::Value& lSave = {}, const plat::Value& lFormat = {},
                           const plat::Value& lClose = {});
  JUV_Excel_Class2& JUV_Excel_init();
  std::string Get_ExcelStdExtension();
  [[nodiscard]] bool Create_Excel_Object();
  bool Add_Workbook();

  // Cells.
  bool SetCell_Value(int z, int s, const plat::Value& v, const plat::Value& lBold = {},
                     const plat::Value& nColor = {});
  bool SpalteFormatieren(int n, const plat::Value& cFont = {}, const plat::Value& lBold = {},
                         const plat::Value& nColor = {}, const plat::Value& nDezimal = {},
                         const plat::Value& lText = {});
  JUV_Excel_Class2& ExcelZellenSchreiben_aus_CSVString(int z, std::string_view cZeile);
  JUV_Excel_Class2& ExcelZellen_Optimale_Breite();
  static std::string Get_ExcelSpaltenName(int n);
  JUV_Excel_Class2& AutoSetSpaltenTypen();
  JUV_Excel_Class2& Schreibe_Ueberschriften(const std::vector<ExcelFeld>& aStruktur,
                                            const plat::Value& lFarbe = {});
  JUV_Excel_Class2& Schreibe_Zeile(int nZeile, const plat::ValueArray& aWerte);
  JUV_Excel_Class2& Standardformatierung();
  static plat::Value Get_Array_Inhalt(const plat::ValueArray& aArray, int nZeile, int nSpalte,
                                      const plat::Value& cTyp, const plat::Value& nDezimal = {});

  // Reading and changing an opened workbook.
  [[nodiscard]] bool Open_ExcelFile(std::string_view cDatei, const plat::Value& lMeldung = {});
  [[nodiscard]] bool Open_ExcelSheet(int nBlatt, const plat::Value& lMeldung = {});
  plat::ValueArray Read_Zeile(int nZeile, std::optional<int> nAnzahlSpalten = std::nullopt,
                              const plat::Value& lMeldung = {});
  bool Write_Feld(int nZeile, int nSpalte, const plat::Value& xWert);
  plat::Value Read_Feld(int nZeile, int nSpalte);

  // A table (.DBF) or TAB file (.TXT) as a formatted workbook beside it,
  // opened for the user; the workbook's name, or "" on failure.
  std::string Open_DBF_mit_Excel(std::string_view cDatei, const plat::Value& aReplace_Row1 = {},
                                 const plat::Value& aSpaltenAttribute = {},
                                 const plat::Value& lExcelAnzeigen = {},
                                 const plat::Value& lOhneRueckfrage = {});

 private:
  void Release();
  // Saves the workbook under a free temp name and hands it to the desktop.
  void ShowWorkbook();
  std::string cell_text_;  // reused for converted texts
};

// "0" or "0." and `decimals` zeros.
std::string ExcelNumberFormat(int decimals);

}  // namespace juv
