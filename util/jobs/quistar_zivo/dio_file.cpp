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

double Num(const std::string& line, int from, int length) {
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
    switch (Kind(line)) {
      case '1':
        if (!DigitsAndBlanks(Col(line, 4, 6))) return "Werkschlüssel nicht numerisch (Spalten 4-9)";
        break;
      case '4':
        if (!DigitsAndBlanks(Col(line, 110, 11)))
          return "Anteile nicht numerisch (Spalten 110-120)";
        // A share above the whole would put more than 100 percent into a party.
        if ((Num(line, 113, 3) != 0 && Num(line, 110, 3) > Num(line, 113, 3)) ||
            Num(line, 116, 5) > 10000) {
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
        const double teil = Num(line, 110, 3), ganz = Num(line, 113, 3);
        b.ar_anteil = ganz == 0 ? 0 : xb::Round(teil / ganz * 100, 2);
        b.mr_anteil = Num(line, 116, 5) / 100;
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
        } else if (tag == "0005" && Num(line, 60, 10) > 0) {
          w.cR_AKM_Nummer = Col(line, 60, 10);
          const double version = Num(line, 70, 2);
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

DioDatei ParseDioFile(const std::vector<std::string>& lines, std::string_view file_name) {
  DioDatei datei;
  const Reader reader(file_name);
  const std::string first = lines.empty() ? std::string() : lines.front();
  if (Kind(first) != '0') {
    datei.fehler = {"Fehler Startsatz/Satzart <> '0': " + first,
                    "===> FEHLER - Datei wird ignoriert!", "Datei: " + std::string(file_name),
                    "Zeile: 1"};
    return datei;
  }
  // Empty lines after the end record change nothing.
  size_t last = lines.size();
  while (last > 1 && xb::AllTrim(lines[last - 1]).empty()) --last;
  for (size_t i = 1; i < last; ++i) {
    if (std::optional<std::string> what = reader.Check(lines[i])) {
      reader.Refuse(datei.fehler, *what, i + 1);
      return datei;
    }
  }
  if (Kind(lines[last - 1]) != '9' || last == 1) {
    reader.Refuse(datei.fehler, "letzter Satz ist kein Endesatz '9' (Datei unvollständig?)", last);
    return datei;
  }

  bool offen = false;  // the Part's mark "XXX": no work open yet
  DioWerk werk;
  for (size_t i = 1; i < last; ++i) {
    const std::string& line = lines[i];
    switch (Kind(line)) {
      case '1':
        if (offen) datei.werke.push_back(werk);
        offen = true;
        werk = DioWerk{};
        werk.cCB_WRKNR = Col(line, 11, 10);
        werk.cCB_VERNR = Col(line, 21, 2);
        werk.aTitel = {Col(line, 56, 2), Col(line, 58, 43)};
        break;
      case '9':
        if (offen) datei.werke.push_back(werk);
        break;
      default:
        // Records before the first work belong to no work.
        if (offen) reader.Apply(line, werk);
        break;
    }
  }
  return datei;
}

}  // namespace juv
