#include "util/jobs/quistar_zivo/dio_file.h"

#include <optional>

#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

// Columns counted from 1; a field beyond the line's end is shorter or empty.
std::string Col(const std::string& line, int from, int length) {
  return xb::SubStr(line, from, length);
}

double DioFileNum(const std::string& line, int from, int length) {
  return xb::Val(Col(line, from, length));
}

bool DigitsAndBlanks(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && (c < '0' || c > '9')) return false;
  }
  return true;
}

// Blank or zeros: the empty date; a real YYYYMMDD: that date; else nullopt.
std::optional<plat::Date> DateField(const std::string& text) {
  const std::string t = xb::AllTrim(text);
  if (t.empty() || t.find_first_not_of('0') == std::string::npos) return plat::Date();
  if (text.size() != 8 || !DigitsAndBlanks(text) || t.size() != 8) return std::nullopt;
  const plat::Date d = xb::Stod(text);
  if (d.empty() || xb::Dtos(d) != text) return std::nullopt;
  return d;
}

char Kind(const std::string& line) { return line.size() >= 32 ? line[31] : ' '; }

class Reader {
 public:
  explicit Reader(std::string_view name) : name_(name) {}

  // The column check of one line; a report line when it fails.
  std::optional<std::string> Check(const std::string& line) const {
    // The DOS end-of-file mark ends a memo in the tables' memo files: a text
    // holding it could not be stored.
    if (line.find('\x1A') != std::string::npos) return "Zeichen 0x1A (Dateiende-Marke) im Satz";
    switch (Kind(line)) {
      case '1':
        if (!DigitsAndBlanks(Col(line, 4, 6))) return "Werkschlüssel nicht numerisch (Spalten 4-9)";
        break;
      case '4':
        if (!DigitsAndBlanks(Col(line, 110, 11)))
          return "Anteile nicht numerisch (Spalten 110-120)";
        // A share above the whole would put more than 100 percent into a party.
        if ((DioFileNum(line, 113, 3) != 0 &&
             DioFileNum(line, 110, 3) > DioFileNum(line, 113, 3)) ||
            DioFileNum(line, 116, 5) > 10000) {
          return "Anteil über 100% (Spalten 110-120)";
        }
        break;
      case '5':
        if (!DateField(Col(line, 56, 8))) return "ungültiges Datum (Spalten 56-63)";
        if (!DateField(Col(line, 68, 8))) return "ungültiges Datum (Spalten 68-75)";
        break;
      case '6':
        for (int i = 0; i < 10; ++i) {
          const std::string code = Col(line, 56 + 6 * i, 6);
          if (!xb::AllTrim(code).empty() && !DigitsAndBlanks(xb::SubStr(code, 2))) {
            return "Gebiet nicht numerisch (Spalten " + std::to_string(57 + 6 * i) + "-" +
                   std::to_string(61 + 6 * i) + ")";
          }
        }
        break;
      case 'R':
        if (!DateField(Col(line, 80, 8))) return "ungültiges Datum (Spalten 80-87)";
        // The numbers go into the title as they stand in the file.
        if (Col(line, 56, 4) == "0005" && !DigitsAndBlanks(Col(line, 60, 12))) {
          return "AKM-Werknummer nicht numerisch (Spalten 60-71)";
        }
        if (Col(line, 56, 4) == "ISWC" && !DigitsAndBlanks(Col(line, 60, 10))) {
          return "ISWC nicht numerisch (Spalten 60-69)";
        }
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  void Refuse(std::vector<std::string>& out, const std::string& what, size_t line_no) const {
    out.push_back("FEHLER: " + what);
    out.push_back("Datei: " + name_);
    out.push_back("Zeile: " + std::to_string(line_no));
    out.push_back("===> FEHLER - Datei wird ignoriert!");
  }

  void Apply(const std::string& line, DioWerk& w) const {
    switch (Kind(line)) {
      case '2':
        w.aAltTitel.push_back({Col(line, 56, 2), Col(line, 58, 43)});
        break;
      case '4': {
        DioBerechtigter b{
            .rolle = Col(line, 56, 2), .name = Col(line, 58, 45), .zusatz = Col(line, 103, 7)};
        const double teil = DioFileNum(line, 110, 3), ganz = DioFileNum(line, 113, 3);
        b.ar_anteil = ganz == 0 ? 0 : xb::Round(teil / ganz * 100, 2);
        b.mr_anteil = DioFileNum(line, 116, 5) / 100;
        w.aBerechtigte.push_back(b);
        break;
      }
      case '5':
        w.aVertragsdaten = {{.beginn = *DateField(Col(line, 56, 8)),
                             .text2 = Col(line, 64, 4),
                             .ende = *DateField(Col(line, 68, 8)),
                             .text4 = Col(line, 76, 1),
                             .text5 = Col(line, 77, 1),
                             .text6 = Col(line, 78, 5)}};
        break;
      case '6': {
        std::array<std::string, 11> row;
        for (int i = 0; i < 10; ++i) row[i] = Col(line, 56 + 6 * i, 6);
        row[10] = Col(line, 116, 30);
        w.aVertragsgebiet.push_back(row);
        break;
      }
      case '7':
        if (!w.cDivInfo.empty()) w.cDivInfo += "\r\n";
        w.cDivInfo += xb::AllTrim(Col(line, 56, 70));
        break;
      case 'R': {
        const std::string tag = Col(line, 56, 4);
        if (tag == "ISWC") {
          w.cR_ISWC_nummer = "T" + Col(line, 60, 10);
        } else if (tag == "0005" && DioFileNum(line, 60, 10) > 0) {
          w.cR_AKM_Nummer = Col(line, 60, 10);
          const double version = DioFileNum(line, 70, 2);
          w.cR_AKM_Version =
              version != 0 ? xb::PadL(xb::AllTrim(xb::Str(version, 10, 0)), 2, '0') : "01";
        }
        w.dR_Registrierung = *DateField(Col(line, 80, 8));
        break;
      }
      default:
        break;
    }
  }

 private:
  std::string name_;
};

}  // namespace

std::string DioQuellName(std::string_view file_name) {
  return xb::StrTran(xb::Upper(file_name), ".DAT", "");
}

std::vector<std::string> ParseDioFile(ImportFile& file, std::string_view file_name,
                                      const std::function<void(const DioWerk&)>& werk) {
  std::vector<std::string> fehler;
  const Reader reader(file_name);
  std::string_view line;
  file.Rewind();
  const std::string first = file.Next(line) ? std::string(line) : std::string();
  if (Kind(first) != '0') {
    return {"Fehler Startsatz/Satzart <> '0': " + first, "===> FEHLER - Datei wird ignoriert!",
            "Datei: " + std::string(file_name), "Zeile: 1"};
  }
  if (std::optional<std::string> what = reader.Check(first)) {
    reader.Refuse(fehler, *what, 1);
    return fehler;
  }
  // Empty lines after the end record change nothing.
  size_t last = 1;  // the last line that is not empty
  std::string last_record = first;
  bool end_record = false;
  while (file.Next(line)) {
    const std::string text(line);
    if (!xb::AllTrim(text).empty()) {
      last = file.line_no();
      last_record = text;
    }
    if (std::optional<std::string> what = reader.Check(text)) {
      reader.Refuse(fehler, *what, file.line_no());
      return fehler;
    }
    if (Kind(text) != '9') continue;
    if (end_record) {
      reader.Refuse(fehler, "mehr als ein Endesatz '9'", file.line_no());
      return fehler;
    }
    end_record = true;
  }
  if (Kind(last_record) != '9' || last == 1) {
    reader.Refuse(fehler, "letzter Satz ist kein Endesatz '9' (Datei unvollständig?)", last);
    return fehler;
  }

  bool offen = false;  // no work open yet
  DioWerk w;
  file.Rewind();
  (void)file.Next(line);  // the start record
  while (file.Next(line) && file.line_no() <= last) {
    const std::string text(line);
    switch (Kind(text)) {
      case '1':
        if (offen) werk(w);
        offen = true;
        w = DioWerk{};
        w.cCB_WRKNR = Col(text, 11, 10);
        w.cCB_VERNR = Col(text, 21, 2);
        w.aTitel = {Col(text, 56, 2), Col(text, 58, 43)};
        break;
      case '9':
        if (offen) werk(w);
        break;
      default:
        // Records before the first work belong to no work.
        if (offen) reader.Apply(text, w);
        break;
    }
  }
  return fehler;
}

DioDatei ParseDioFile(const std::vector<std::string>& lines, std::string_view file_name) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  ImportFile file = ImportFile::FromText(std::move(text), "\r\n");
  DioDatei datei;
  datei.fehler = ParseDioFile(file, file_name, [&](const DioWerk& w) { datei.werke.push_back(w); });
  return datei;
}

}  // namespace juv
