// The DIO reader: which works a file hands over and what a broken file says.
#include "util/jobs/quistar_zivo/dio_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/date_format.h"

namespace juv {
namespace {

// A record of kind `kind` with `fields` at their columns (from 1).
std::string Rec(char kind, const std::vector<std::pair<int, std::string>>& fields = {}) {
  std::string line(31, ' ');
  line += kind;
  for (const auto& [col, text] : fields) {
    if (line.size() < static_cast<size_t>(col - 1 + text.size())) {
      line.resize(col - 1 + text.size(), ' ');
    }
    line.replace(col - 1, text.size(), text);
  }
  return line;
}

std::string Work(const std::string& cb, const std::string& title) {
  return Rec('1', {{4, "000001"}, {11, cb}, {21, "01"}, {56, "OT"}, {58, title}});
}

std::string Party(const std::string& name, const std::string& ar, const std::string& mr) {
  return Rec('4', {{56, "E "}, {58, name}, {110, ar}, {116, mr}});
}

struct ReaderCase {
  const char* name;
  std::vector<std::string> lines;
  size_t handed_over;
  std::function<void(const std::vector<DioWerk>&)> check = nullptr;
};

TEST(ParseDioFile, HandsOverTheWorksAsTheRecordsSay) {
  const std::string start = Rec('0'), end = Rec('9');
  const std::vector<ReaderCase> cases = {
      {"start and end only", {start, end}, 0},
      {"records before the first work belong to none",
       {start, Rec('7', {{56, "lost"}}), Party("LOST", "001001", "10000"), Work("0000000001", "A"),
        end},
       1,
       [](const std::vector<DioWerk>& w) {
         EXPECT_EQ(w[0].cDivInfo, "");
         EXPECT_TRUE(w[0].aBerechtigte.empty());
       }},
      {"every later work record hands over the work before",
       {start, Work("0000000001", "A"), Work("0000000002", "B"), Work("0000000003", "C"), end},
       3,
       [](const std::vector<DioWerk>& w) {
         EXPECT_EQ(w[0].cCB_WRKNR, "0000000001");
         EXPECT_EQ(w[2].aTitel[1], "C");
       }},
      {"only the last contract-date record counts",
       {start, Work("0000000001", "A"), Rec('5', {{56, "20200101"}, {68, "20201231"}}),
        Rec('5', {{56, "20210201"}, {68, "00000000"}}), end},
       1,
       [](const std::vector<DioWerk>& w) {
         ASSERT_EQ(w[0].aVertragsdaten.size(), 1u);
         EXPECT_EQ(plat::xbase::Dtos(w[0].aVertragsdaten[0].beginn), "20210201");
         EXPECT_TRUE(w[0].aVertragsdaten[0].ende.empty());
       }},
      {"remarks joined by CR LF, a blank one included",
       {start, Work("0000000001", "A"), Rec('7', {{56, "  a  "}}), Rec('7'), Rec('7', {{56, "b"}}),
        end},
       1,
       [](const std::vector<DioWerk>& w) { EXPECT_EQ(w[0].cDivInfo, "a\r\n\r\nb"); }},
      {"a first blank remark leaves no line end in front",
       {start, Work("0000000001", "A"), Rec('7'), Rec('7', {{56, "b"}}), end},
       1,
       [](const std::vector<DioWerk>& w) { EXPECT_EQ(w[0].cDivInfo, "b"); }},
      {"shares: 001/003, 000 below, hundredths of the mechanical share",
       {start, Work("0000000001", "A"), Party("X", "001003", "03333"),
        Party("Y", "002000", "10000"), end},
       1,
       [](const std::vector<DioWerk>& w) {
         ASSERT_EQ(w[0].aBerechtigte.size(), 2u);
         EXPECT_DOUBLE_EQ(w[0].aBerechtigte[0].ar_anteil, 33.33);
         EXPECT_DOUBLE_EQ(w[0].aBerechtigte[0].mr_anteil, 33.33);
         EXPECT_DOUBLE_EQ(w[0].aBerechtigte[1].ar_anteil, 0);
         EXPECT_DOUBLE_EQ(w[0].aBerechtigte[1].mr_anteil, 100);
       }},
      {"feedback: the last R record's date wins, blank empties it",
       {start, Work("0000000001", "A"),
        Rec('R', {{56, "0005"}, {60, "0000123456"}, {70, "03"}, {80, "20240315"}}),
        Rec('R', {{56, "ISWC"}, {60, "1234567890"}}), end},
       1,
       [](const std::vector<DioWerk>& w) {
         EXPECT_EQ(w[0].cR_AKM_Nummer, "0000123456");
         EXPECT_EQ(w[0].cR_AKM_Version, "03");
         EXPECT_EQ(w[0].cR_ISWC_nummer, "T1234567890");
         EXPECT_TRUE(w[0].dR_Registrierung.empty());
       }},
      {"an AKM number of 0 leaves number and version, takes the date",
       {start, Work("0000000001", "A"),
        Rec('R', {{56, "0005"}, {60, "0000000000"}, {80, "20240102"}}), end},
       1,
       [](const std::vector<DioWerk>& w) {
         EXPECT_EQ(w[0].cR_AKM_Nummer, "");
         EXPECT_EQ(w[0].cR_AKM_Version, "");
         EXPECT_EQ(plat::xbase::Dtos(w[0].dR_Registrierung), "20240102");
       }},
      {"version 01 when none is given",
       {start, Work("0000000001", "A"), Rec('R', {{56, "0005"}, {60, "0000000077"}}), end},
       1,
       [](const std::vector<DioWerk>& w) { EXPECT_EQ(w[0].cR_AKM_Version, "01"); }},
      {"unknown kinds and empty lines are skipped; empty lines at the end too",
       {start, Work("0000000001", "A"), "", Rec('3'), Rec('8'), Rec('0'), end, "", ""},
       1},
      {"territories: ten codes and the name",
       {start, Work("0000000001", "A"),
        Rec('6', {{56, "+00401"}, {62, "-00040"}, {116, "WELT OHNE DEUTSCHLAND"}}), end},
       1,
       [](const std::vector<DioWerk>& w) {
         ASSERT_EQ(w[0].aVertragsgebiet.size(), 1u);
         EXPECT_EQ(w[0].aVertragsgebiet[0][0], "+00401");
         EXPECT_EQ(w[0].aVertragsgebiet[0][1], "-00040");
         EXPECT_EQ(w[0].aVertragsgebiet[0][2], "      ");
         EXPECT_EQ(w[0].aVertragsgebiet[0][10], "WELT OHNE DEUTSCHLAND");
       }},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DioDatei d = ParseDioFile(c.lines, "T.DAT");
    EXPECT_TRUE(d.fehler.empty()) << d.fehler.front();
    ASSERT_EQ(d.werke.size(), c.handed_over);
    if (c.check) c.check(d.werke);
  }
}

TEST(ParseDioFile, RefusesABrokenFileNamingFileAndLine) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> report;
  };
  const std::string start = Rec('0'), end = Rec('9');
  const std::string bad_key = Rec('1', {{4, "00A001"}, {58, "T"}});
  const std::vector<Case> cases = {
      {"empty file",
       {},
       {"Fehler Startsatz/Satzart <> '0': ", "===> FEHLER - Datei wird ignoriert!", "Datei: X.DAT",
        "Zeile: 1"}},
      {"no start record",
       {Work("1", "A"), end},
       {"Fehler Startsatz/Satzart <> '0': " + Work("1", "A"), "===> FEHLER - Datei wird ignoriert!",
        "Datei: X.DAT", "Zeile: 1"}},
      {"cut before the end record",
       {start, Work("0000000001", "A")},
       {"FEHLER: letzter Satz ist kein Endesatz '9' (Datei unvollständig?)", "Datei: X.DAT",
        "Zeile: 2", "===> FEHLER - Datei wird ignoriert!"}},
      {"letters in the work key",
       {start, bad_key, end},
       {"FEHLER: Werkschlüssel nicht numerisch (Spalten 4-9)", "Datei: X.DAT", "Zeile: 2",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"a share above 100",
       {start, Work("0000000001", "A"), Party("X", "009001", "00000"), end},
       {"FEHLER: Anteil über 100% (Spalten 110-120)", "Datei: X.DAT", "Zeile: 3",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"letters in a share",
       {start, Work("0000000001", "A"), Party("X", "0O1003", "00000"), end},
       {"FEHLER: Anteile nicht numerisch (Spalten 110-120)", "Datei: X.DAT", "Zeile: 3",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"no real date",
       {start, Work("0000000001", "A"), Rec('5', {{56, "20230231"}}), end},
       {"FEHLER: ungültiges Datum (Spalten 56-63)", "Datei: X.DAT", "Zeile: 3",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"a registration date cut short",
       {start, Work("0000000001", "A"), Rec('R', {{56, "ISWC"}, {80, "2024"}}), end},
       {"FEHLER: ungültiges Datum (Spalten 80-87)", "Datei: X.DAT", "Zeile: 3",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"letters in the AKM work number",
       {start, Work("0000000001", "A"), Rec('R', {{56, "0005"}, {60, "00001234X6"}, {70, "01"}}),
        end},
       {"FEHLER: AKM-Werknummer nicht numerisch (Spalten 60-71)", "Datei: X.DAT", "Zeile: 3",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"letters in the AKM version",
       {start, Work("0000000001", "A"), Rec('R', {{56, "0005"}, {60, "0000123456"}, {70, "0x"}}),
        end},
       {"FEHLER: AKM-Werknummer nicht numerisch (Spalten 60-71)", "Datei: X.DAT", "Zeile: 3",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"letters in the ISWC",
       {start, Work("0000000001", "A"),
        Rec('R', {{56, "ISWC"},
                  {60,
                   "12345\x8E"
                   "7890"}}),
        end},
       {"FEHLER: ISWC nicht numerisch (Spalten 60-69)", "Datei: X.DAT", "Zeile: 3",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"a second end record in the middle",
       {start, Work("0000000001", "A"), end, Rec('2', {{56, "AT"}, {58, "B"}}), end},
       {"FEHLER: mehr als ein Endesatz '9'", "Datei: X.DAT", "Zeile: 5",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"two end records at the end",
       {start, Work("0000000001", "A"), Work("0000000002", "B"), end, end, ""},
       {"FEHLER: mehr als ein Endesatz '9'", "Datei: X.DAT", "Zeile: 5",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"the end-of-file mark in a title, which no memo can hold",
       {start,
        Work("0000000001",
             "A\x1A"
             "B"),
        end},
       {"FEHLER: Zeichen 0x1A (Dateiende-Marke) im Satz", "Datei: X.DAT", "Zeile: 2",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"the end-of-file mark in the start record",
       {start + "\x1A", Work("0000000001", "A"), end},
       {"FEHLER: Zeichen 0x1A (Dateiende-Marke) im Satz", "Datei: X.DAT", "Zeile: 1",
        "===> FEHLER - Datei wird ignoriert!"}},
      {"letters in a territory number",
       {start, Work("0000000001", "A"), Rec('6', {{56, "+00401"}, {62, "-0X040"}}), end},
       {"FEHLER: Gebiet nicht numerisch (Spalten 63-67)", "Datei: X.DAT", "Zeile: 3",
        "===> FEHLER - Datei wird ignoriert!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DioDatei d = ParseDioFile(c.lines, "X.DAT");
    EXPECT_TRUE(d.werke.empty());
    EXPECT_EQ(d.fehler, c.report);
  }
}

TEST(DioQuellName, UpperCaseWithoutDat) {
  EXPECT_EQ(DioQuellName("dio_2024.dat"), "DIO_2024");
  EXPECT_EQ(DioQuellName("rueck.txt"), "RUECK.TXT");
}

}  // namespace
}  // namespace juv
