// The AKM supplement run over GIDATA: a folder of two statement files against
// a report golden file, faulty files that change nothing while the next file
// is still imported, a trailing empty line, missing lines and a write that
// fails in the middle.
#include "util/jobs/quistar_zivo/akm_supplement.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "framework/base/left_out.h"
#include "platform/text/cp1252.h"
#include "util/jobs/quistar_zivo/quistar_test_fixture.h"

namespace juv {
namespace {

using plat::xbase::PadR;

std::string Testdata(const std::string& name) {
  std::ifstream in(std::string(JUV_SOURCE_DIR) + "/util/jobs/quistar_zivo/testdata/" + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A golden report (UTF-8, LF) as the run writes it: 1252, CR LF, no final end.
std::string Golden(const std::string& name) {
  std::string text = JUV_CONVERT_FROM_UTF8(Testdata(name));
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
  return out;
}

std::vector<std::string> Split(const std::string& row) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1) {
    parts.push_back(row.substr(start, bar - start));
  }
  parts.push_back(row.substr(start));
  return parts;
}

// A kind-9 record (228 bytes): title at 26, composer at 86.
std::string Satz9(std::string_view title, std::string_view composer,
                  std::string_view tail = "XYZ") {
  std::string r = PadR("9", 228);
  r.replace(25, title.size(), title);
  r.replace(85, composer.size(), composer);
  r.replace(158, tail.size(), tail);  // not a society field in this kind
  return r;
}

// A kind-5 record (233 bytes): title at 29, composer at 59, society at 159.
std::string AkmSupplementSatz5(std::string_view title, std::string_view composer,
                               std::string_view society) {
  std::string r = PadR("5", 233);
  r.replace(28, title.size(), title);
  r.replace(58, composer.size(), composer);
  r.replace(158, society.size(), society);
  return r;
}

class AkmSupplementTest : public QuistarTest {
 protected:
  void SetUp() override {
    QuistarTest::SetUp();
    Fresh();
  }

  // GIDATA made anew with its five lines.
  void Fresh() {
    (void)plat::table::CurrentTableContext().CloseAll();
    std::filesystem::remove(root_ / "F/ALLGEM/DATEN/GIDATA.DBF");
    std::filesystem::remove(root_ / "F/ALLGEM/DATEN/GIDATAK1.NTX");
    MakeTable("GIDATA");
    ASSERT_TRUE(Use("GIDATA", "SHARED"));
    Add("GIDATA", {{"AKM_ABRNR", "0004711"},
                   {"LFDNR", "00001"},
                   {"A_TITEL", "KLEINE NACHTMUSIK"},
                   {"A_KOMPO", "MOZART"}});
    Add("GIDATA", {{"AKM_ABRNR", "0004711"}, {"LFDNR", "00002"}, {"A_KOMPO", "Mozart"}});
    Add("GIDATA", {{"AKM_ABRNR", "0004711"},
                   {"LFDNR", "00003"},
                   {"A_TITEL", "SCHOEPFUNG"},
                   {"A_KOMPO", "HAYDN JOSEPH"}});
    Add("GIDATA", {{"AKM_ABRNR", "0004712"},
                   {"LFDNR", "00001"},
                   {"A_TITEL", "DONAU"},
                   {"A_KOMPO", "STRAUSS"}});
    Add("GIDATA", {{"AKM_ABRNR", "0004712"},
                   {"LFDNR", "00002"},
                   {"A_TITEL", "RADETZKY MARSCH"},
                   {"A_KOMPO", "STRAUSS VATER"},
                   {"VWGES_AUSL", "AKM"}});
  }

  static std::string File4711(const std::string& end = "\n") {
    return Satz9("KLEINE NACHTMUSIK", "MOZART WOLFGANG AMADEUS") + end +
           Satz9("ZAUBERFLÖTE", "MOZART W.") + end + Satz9("SCHÖPFUNG", "HAYDN") + end;
  }
  static std::string File4712() {
    return AkmSupplementSatz5("DONAUWALZER", "STRAUSS", "GEM") + "\r\n" +
           AkmSupplementSatz5("RADETZKY MARSCH", "STRAUSS VATER", "SUI") + "\r\n";
  }

  // Runs the supplement over C:\AKM\ with `files`; the report's bytes.
  std::string Run(const std::vector<std::string>& files, AKM_Abr_Import* out = nullptr) {
    AKM_Abr_Import run;
    run.cQuellVerzeichnis = R"(C:\AKM\)";
    run.aImportDateien = files;
    run.esc_poll = [] { return false; };
    responder_.AnswerKey(13);  // start
    responder_.AnswerKey(27);  // do not open the report
    run.Datei_Massen_Import();
    if (out != nullptr) {
      out->nErrors = run.nErrors;
      out->nGesamt_Count_Saetze = run.nGesamt_Count_Saetze;
      out->nGesamt_Updates = run.nGesamt_Updates;
      out->nAusgelassen = run.nAusgelassen;
    }
    return Get("C/Temp/AKM_DatenUpdate.txt");
  }

  std::vector<std::string> Gidata() {
    std::vector<std::string> rows;
    for (const std::string& row :
         Rows("GIDATA", 1, {"AKM_ABRNR", "LFDNR", "A_TITEL", "A_KOMPO", "VWGES_AUSL"})) {
      std::string trimmed;
      size_t start = 0;
      for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1) {
        trimmed += plat::xbase::Trim(row.substr(start, bar - start)) + "|";
      }
      rows.push_back(trimmed + plat::xbase::Trim(row.substr(start)));
    }
    return rows;
  }

  int MsgBoxes() const {
    int n = 0;
    for (const auto& shown : responder_.shown()) n += shown.kind == BoxKind::kMsgBox;
    return n;
  }
};

TEST_F(AkmSupplementTest, SupplementsTwoFilesAgainstTheGoldenReport) {
  Put("C/AKM/0004711_Zivo.txt", File4711());
  Put("C/AKM/0004712_Zivo.txt", File4712());
  AKM_Abr_Import counts;
  const std::string report = Run({"0004711_Zivo.txt", "0004712_Zivo.txt"}, &counts);
  EXPECT_EQ(Gidata(), (std::vector<std::string>{
                          "0004711|00001|KLEINE NACHTMUSIK|MOZART WOLFGANG AMADEUS|",
                          "0004711|00002|ZAUBERFLÖTE|Mozart|",
                          "0004711|00003|SCHOEPFUNG|HAYDN JOSEPH|",
                          "0004712|00001|DONAUWALZER|STRAUSS|GEM",
                          "0004712|00002|RADETZKY MARSCH|STRAUSS VATER|AKM",
                      }));
  EXPECT_EQ(report, Golden("akm_datenupdate.txt"));
  EXPECT_EQ(counts.nErrors, 0);
  EXPECT_EQ(counts.nGesamt_Count_Saetze, 5);
  EXPECT_EQ(counts.nGesamt_Updates, 3);

  // A second run finds nothing more to do.
  Run({"0004711_Zivo.txt", "0004712_Zivo.txt"}, &counts);
  EXPECT_EQ(counts.nGesamt_Updates, 0);
}

TEST_F(AkmSupplementTest, FaultyFileChangesNothingAndTheNextIsImported) {
  const std::string a = Satz9("KLEINE NACHTMUSIK", "MOZART WOLFGANG AMADEUS");
  struct Case {
    const char* what;
    std::string bytes;
    std::string cause;
  } cases[] = {
      {"first record kind 1 of 230 bytes", PadR("1", 230) + "\n" + a + "\n",
       "-> FEHLER Datei enthält eine unbekannte/ungültige Satz-Art: 1"},
      {"a 231-byte record", a + "\n" + PadR("9", 231) + "\n",
       "-> FEHLER Unerwartete Datensatz-Länge für die Satz-Art 9"},
      {"an empty line in the middle", a + "\n\n" + a + "\n",
       "-> FEHLER Unerwartete Datensatz-Länge für die Satz-Art 9"},
      {"CR-only records", a + "\r" + a + "\r",
       "-> FEHLER Kein Satzende (CR LF oder LF) in der Datei gefunden!"},
      {"an empty file", "", "-> FEHLER ACHTUNG, bitte Prüfen: Differenz Anzahl gelesen/berechnet!"},
  };
  Put("C/AKM/0004712_Zivo.txt", File4712());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("C/AKM/0004711_Zivo.txt", c.bytes);
    const std::string before = TableBytes("GIDATA");
    AKM_Abr_Import counts;
    ForgetLeftOut();
    std::string report = Run({"0004711_Zivo.txt"}, &counts);
    EXPECT_EQ(TableBytes("GIDATA"), before);
    EXPECT_EQ(counts.nErrors, 2);
    // The refused file is left out: the run cannot end as done.
    EXPECT_EQ(LeftOutSoFar().count, 1);
    EXPECT_EQ(LeftOutSoFar().reasons,
              std::vector<std::string>{"AKM-Import: Datei ignoriert: 0004711_Zivo.txt"});
    ForgetLeftOut();
    report = plat::text::Cp1252ToUtf8(report);
    EXPECT_NE(report.find(plat::text::Cp1252ToUtf8(c.cause)), std::string::npos) << report;
    EXPECT_NE(report.find("Datei: 0004711_Zivo.txt\r\n"), std::string::npos);
    EXPECT_NE(report.find("-> FEHLER Das Einlesen der Datei wurde abgebrochen."),
              std::string::npos);

    Run({"0004711_Zivo.txt", "0004712_Zivo.txt"}, &counts);
    EXPECT_EQ(Gidata()[0], "0004711|00001|KLEINE NACHTMUSIK|MOZART|");
    EXPECT_EQ(Gidata()[3], "0004712|00001|DONAUWALZER|STRAUSS|GEM");

    // Also when no line of its statement exists: still an error, not an
    // ignored file.
    Put("C/AKM/0009999_Zivo.txt", c.bytes);
    report = plat::text::Cp1252ToUtf8(Run({"0009999_Zivo.txt"}, &counts));
    EXPECT_EQ(counts.nErrors, 2);
    EXPECT_EQ(counts.nAusgelassen, 0);
    EXPECT_NE(report.find(plat::text::Cp1252ToUtf8(c.cause)), std::string::npos) << report;
    EXPECT_EQ(report.find("Ignoriere"), std::string::npos) << report;
  }
}

TEST_F(AkmSupplementTest, TrailingEmptyLineImportsAlike) {
  Put("C/AKM/0004711_Zivo.txt", File4711());
  const std::string plain = Run({"0004711_Zivo.txt"});
  const std::vector<std::string> rows = Gidata();
  Fresh();
  Put("C/AKM/0004711_Zivo.txt", File4711() + "\n");
  EXPECT_EQ(Run({"0004711_Zivo.txt"}), plain);
  EXPECT_EQ(Gidata(), rows);
}

TEST_F(AkmSupplementTest, MissingLinesBoxOncePerFile) {
  Put("C/AKM/0004711_Zivo.txt", File4711() + Satz9("A", "B") + "\n" + Satz9("C", "D") + "\n");
  AKM_Abr_Import counts;
  const std::string report = Run({"0004711_Zivo.txt"}, &counts);
  EXPECT_EQ(MsgBoxes(), 1);
  EXPECT_NE(report.find("-> FEHLER GIDATA-Satz nicht gefunden: 0004711/00004\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("-> FEHLER GIDATA-Satz nicht gefunden: 0004711/00005\r\n"),
            std::string::npos);
  EXPECT_EQ(counts.nErrors, 0);
}

TEST_F(AkmSupplementTest, IgnoresStatementsWithoutLines) {
  Put("C/AKM/0009999_Zivo.txt", File4711());
  Put("C/AKM/Zivo.txt", File4711());
  const std::string before = TableBytes("GIDATA");
  ForgetLeftOut();
  AKM_Abr_Import counts;
  const std::string report = Run({"0009999_Zivo.txt", "Zivo.txt", "fehlt.txt"}, &counts);
  EXPECT_EQ(TableBytes("GIDATA"), before);
  EXPECT_NE(report.find("-> Ignoriere Import Nr. : 0009999\r\n"), std::string::npos);
  EXPECT_NE(report.find("-> Ignoriere Import Nr. : 0000000\r\n"), std::string::npos);
  EXPECT_NE(report.find("-> FEHLER Quelldatei nicht vorhanden: C:\\AKM\\fehlt.txt\r\n"),
            std::string::npos);
  // The two ignored files are left out: counted, in the report, the closing
  // box and the run's status; the missing one is left out as well.
  EXPECT_EQ(counts.nAusgelassen, 2);
  EXPECT_NE(report.find("Dateien ausgelassen (keine GIDATA-Sätze): 2\r\n"), std::string::npos);
  const std::vector<std::string> closing = responder_.shown().back().lines;
  EXPECT_NE(std::find(closing.begin(), closing.end(),
                      std::string("Dateien ausgelassen (keine GIDATA-Sätze): 2")),
            closing.end());
  EXPECT_EQ(LeftOutSoFar().count, 3);
  ForgetLeftOut();
}

TEST_F(AkmSupplementTest, FailedWriteStopsTheFileWithoutAHalfRecord) {
  Put("C/AKM/0004711_Zivo.txt", File4711());
  Put("C/AKM/0004712_Zivo.txt", File4712());
  plat::table::TableFile::FailNthWrite(1);
  AKM_Abr_Import counts;
  const std::string report = Run({"0004711_Zivo.txt", "0004712_Zivo.txt"}, &counts);
  plat::table::TableFile::FailNthWrite(0);
  (void)plat::table::CurrentTableContext().CloseAll();
  ASSERT_TRUE(Use("GIDATA", "SHARED"));
  const std::vector<std::string> rows = Gidata();
  EXPECT_EQ(rows[0], "0004711|00001|KLEINE NACHTMUSIK|MOZART|");
  EXPECT_NE(report.find("-> FEHLER GIDATA-Satz konnte nicht geschrieben werden: 0004711/00001"),
            std::string::npos);
  EXPECT_GE(counts.nErrors, 2);
}

TEST_F(AkmSupplementTest, LockedLineIsSkippedAfterAbbruch) {
  Put("C/AKM/0004711_Zivo.txt", File4711());
  ASSERT_TRUE(JUV_USE("GIDATA", "ANDERER", Keys("GIDATA"), "SHARED", R"(F:\ALLGEM\DATEN\)"));
  plat::table::WorkArea* other = plat::table::CurrentTableContext().Find("ANDERER");
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->GoTop().ok());
  plat::Result<bool> locked = other->LockRecord();
  ASSERT_TRUE(locked.ok() && *locked);

  AKM_Abr_Import run;
  run.cQuellVerzeichnis = R"(C:\AKM\)";
  run.aImportDateien = {"0004711_Zivo.txt"};
  run.esc_poll = [] { return false; };
  responder_.AnswerKey(13);  // start
  responder_.AnswerKey(13);  // conflict: try again, still held
  responder_.AnswerKey(27);  // conflict: "~Abbruch"
  responder_.AnswerKey(27);  // do not open the report
  run.Datei_Massen_Import();
  (void)other->Unlock();
  EXPECT_EQ(run.nErrors, 1);
  EXPECT_EQ(run.nGesamt_Updates, 1);
  const std::string report = Get("C/Temp/AKM_DatenUpdate.txt");
  EXPECT_NE(report.find("-> FEHLER GIDATA-Satz gesperrt, nicht ergänzt: 0004711/00001\r\n"),
            std::string::npos);
  EXPECT_EQ(Gidata()[0], "0004711|00001|KLEINE NACHTMUSIK|MOZART|");
  EXPECT_EQ(Gidata()[1], "0004711|00002|ZAUBERFLÖTE|Mozart|");
}

// Seeded mutations of a statement file: each run either refuses the file,
// leaving GIDATA byte-identical and naming the file, or imports it, and then
// every changed field holds text that stands in the file.
TEST_F(AkmSupplementTest, MutatedFilesImportOrChangeNothing) {
  const unsigned seed = std::random_device{}();
  std::printf("mutation seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const std::string original = File4711();
  const std::vector<std::string> before_rows = Gidata();
  for (int i = 0; i < 500; ++i) {
    std::string bytes = original;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const size_t at = bytes.empty() ? 0 : random() % bytes.size();
      switch (random() % 5) {
        case 0:
          if (!bytes.empty()) bytes[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          bytes.insert(at, 1, "\n\r9 5"[random() % 5]);
          break;
        case 2:
          if (!bytes.empty()) bytes.erase(at, 1 + random() % 3);
          break;
        case 3:
          bytes.resize(random() % (bytes.size() + 1));
          break;
        default:
          bytes.insert(at, std::string(1 + random() % 240, 'A'));
      }
    }
    Put("C/AKM/0004711_Zivo.txt", bytes);
    const std::string table_before = TableBytes("GIDATA");
    const std::string report = Run({"0004711_Zivo.txt"});
    if (report.find("-> FEHLER Das Einlesen der Datei wurde abgebrochen.") != std::string::npos) {
      ASSERT_EQ(TableBytes("GIDATA"), table_before) << "mutation " << i;
      ASSERT_NE(report.find("Datei: 0004711_Zivo.txt\r\n"), std::string::npos) << "mutation " << i;
    } else {
      const std::vector<std::string> rows = Gidata();
      for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r] == before_rows[r]) continue;
        // A changed title or composer stands in the file.
        const std::vector<std::string> now = Split(rows[r]), was = Split(before_rows[r]);
        for (size_t f : {2u, 3u}) {
          if (now[f] == was[f]) continue;
          ASSERT_NE(bytes.find(now[f]), std::string::npos)
              << "mutation " << i << ": " << plat::text::Cp1252ToUtf8(rows[r]);
        }
      }
    }
    Fresh();
  }
}

}  // namespace
}  // namespace juv
