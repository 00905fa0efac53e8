// The VGM share lines on a fixture of works, participations and share
// lines: the material rule, the licence rule, the general and the single
// tables, a participation not billed, an existing "VGM" line, a
// participation gone before its line is written; a second run writes
// nothing.
#include "util/jobs/standard/vgm_anteile.h"

#include <memory>

#include "platform/table/table_context.h"
#include "platform/xbase/number_format.h"
#include "util/jobs/standard/vgm_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

Record Bet(const std::string& werknr, const std::string& art, const std::string& konto,
           const std::string& abrechjn = "J") {
  return {
      {"WERKNR", werknr}, {"ART", art}, {"BETNR", konto}, {"ZENR", konto}, {"ABRECHJN", abrechjn}};
}

Record Line(const std::string& werknr, const std::string& art, const std::string& konto,
            const std::string& einart, const std::string& anteil,
            const std::string& netmind = "100") {
  return {{"WERKNR", werknr}, {"ART", art},       {"BETNR", konto},     {"ZENR", konto},
          {"EINART", einart}, {"ANTEIL", anteil}, {"NETMIND", netmind}, {"SALDOVERR", "J"}};
}

class VgmAnteileTest : public VgmJobsTest {
 protected:
  void SetUp() override {
    VgmJobsTest::SetUp();
    MakeTables({"SMAT01", "RKUND", "RBET", "RBET01"});
  }

  void Fixture() {
    Fill("SMAT01", {{{"WERKNR", "1000001"}, {"KOMPONIST", "Beispiel, Anna"}, {"TITEL1", "Lied"}},
                    {{"WERKNR", "1000003"}, {"TITEL1", "Sonate"}, {"TITEL2", "op. 3"}}});
    Fill("RKUND", {{{"KONTO", "1000010"}, {"KURZ", "Anna Beispiel"}},
                   {{"KONTO", "1000020"}, {"KURZ", "Verlag Muster"}}});
    Fill("RBET", {Bet("1000001", "K", "1000010"), Bet("1000001", "v", "1000020"),
                  Bet("1000002", "K", "1000011"), Bet("1000002", "t", "1000012"),
                  Bet("1000002", "v", "1000013"), Bet("1000003", "K", "1000010"),
                  Bet("1000003", "v", "1000020"), Bet("1000003", "w", "1000030", "N"),
                  Bet("1000004", "K", "1000010"), Bet("1000004", "v", "1000020"),
                  Bet("1000005", "K", "1000010"), Bet("1000005", "v", "1000020"),
                  Bet("1000006", "K", "1000030"), Bet("1000006", "v", "1000010"),
                  Bet("1000007", "K", "1000040"), Bet("1000007", "v", "1000041", "N"),
                  Bet("1000008", "K", "1000050"), Bet("1000009", "K", "1000060"),
                  Bet("1000009", "v", "1000061")});
    Fill(
        "RBET01",
        {// MAT 30/70: 15.00 and 35.00
         Line("1000001", "K", "1000010", "MAT", "30"), Line("1000001", "v", "1000020", "MAT", "70"),
         // three times 33.33: 16.67 each
         Line("1000002", "K", "1000011", "MAT", "33.33"),
         Line("1000002", "t", "1000012", "MAT", "33.33"),
         Line("1000002", "v", "1000013", "MAT", "33.33"),
         // LAD equal to LFR, 60/40; the participation not billed does not count
         Line("1000003", "K", "1000010", "LAD", "60"), Line("1000003", "K", "1000010", "LFR", "60"),
         Line("1000003", "v", "1000020", "LAD", "40"), Line("1000003", "v", "1000020", "LFR", "40"),
         Line("1000003", "w", "1000030", "LAD", "50"), Line("1000003", "w", "1000030", "LFR", "40"),
         // licences not uniform: the material rule, NETMIND 50 on 40 counts 20
         Line("1000004", "K", "1000010", "LAD", "50"), Line("1000004", "K", "1000010", "LFR", "40"),
         Line("1000004", "K", "1000010", "MAT", "40", "50"),
         Line("1000004", "v", "1000020", "MAT", "20"),
         // no material, no licence
         Line("1000005", "K", "1000010", "AUF", "50"), Line("1000005", "v", "1000020", "AUF", "50"),
         // one participation with lines; the other has a general table
         Line("1000006", "K", "1000030", "LAD", "100"),
         // one participation; the other is not billed
         Line("1000007", "K", "1000040", "MAT", "10"), Line("1000007", "v", "1000041", "MAT", "90"),
         // a "VGM" line exists already
         Line("1000008", "K", "1000050", "MAT", "100"), Line("1000008", "K", "1000050", "VGM", "7"),
         // LAD 100 beside LAD 0: 100 and 0
         Line("1000009", "K", "1000060", "LAD", "100"),
         Line("1000009", "K", "1000060", "LFR", "100"), Line("1000009", "v", "1000061", "LAD", "0"),
         Line("1000009", "v", "1000061", "LFR", "0"),
         // a participation that is not in RBET
         Line("1000099", "K", "1000010", "MAT", "50"),
         // the general table
         Line("0000000", "0", "1000010", "LAD", "100")});
  }

  std::vector<std::string> Vgm() {
    std::vector<std::string> vgm;
    for (const std::string& row : TableRows("RBET01", 1,
                                            {"EINART", "WERKNR", "ART", "BETNR", "ZENR", "ANTEIL",
                                             "NETMIND", "SALDOVERR", "ANL_DAT", "AEND_DAT"})) {
      if (row.rfind("VGM|", 0) == 0) vgm.push_back(row.substr(4));
    }
    return vgm;
  }

  std::vector<std::string> Export() {
    if (!JUV_USE("ZQ_VGM", "EXPORT", {}, "READONLY", R"(C:\temp\)")) return {"<not open>"};
    std::vector<std::string> rows;
    plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find("EXPORT");
    for (plat::Status s = area.GoTop(); s.ok() && !area.eof(); s = area.Skip()) {
      std::string row;
      for (const char* f : {"WERKNR", "KOMPONIST", "TITEL1", "TITEL2", "BETNR", "ZENR", "BETART",
                            "KURZ", "ANTEIL", "INFO"}) {
        plat::Result<plat::Value> v = area.Get(f);
        if (!row.empty()) row += "|";
        if (v.ok()) {
          row += v->IsNumeric() ? plat::xbase::Str(v->AsNumber(), 6, 2)
                                : plat::xbase::Trim(v->AsString());
        }
      }
      rows.push_back(row);
    }
    (void)plat::table::CurrentTableContext().Close("EXPORT");
    return rows;
  }
};

TEST_F(VgmAnteileTest, WritesTheMissingLinesAndASecondRunNothing) {
  Fixture();
  ASSERT_EQ(Drive("ZQ_UPDATE_RBET01_VGM", "10\n27\n", [] { (void)ZQ_UPDATE_RBET01_VGM(); }),
            kJobTestDone)
      << protocol_;
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "zq_vgm_erster_lauf.protocol", false));
  const std::string d = "20261216|20261216";
  EXPECT_EQ(Vgm(), (std::vector<std::string>{"0000000|0|1000010|1000010|50.00|100.00|N|" + d,
                                             "1000001|K|1000010|1000010|15.00|100.00|N|" + d,
                                             "1000001|v|1000020|1000020|35.00|100.00|N|" + d,
                                             "1000002|K|1000011|1000011|16.67|100.00|N|" + d,
                                             "1000002|t|1000012|1000012|16.67|100.00|N|" + d,
                                             "1000002|v|1000013|1000013|16.67|100.00|N|" + d,
                                             "1000003|K|1000010|1000010|60.00|100.00|N|" + d,
                                             "1000003|v|1000020|1000020|40.00|100.00|N|" + d,
                                             "1000004|K|1000010|1000010|25.00|100.00|N|" + d,
                                             "1000004|v|1000020|1000020|25.00|100.00|N|" + d,
                                             "1000005|K|1000010|1000010|0.00|100.00|N|" + d,
                                             "1000005|v|1000020|1000020|0.00|100.00|N|" + d,
                                             "1000006|K|1000030|1000030|50.00|100.00|N|" + d,
                                             "1000007|K|1000040|1000040|50.00|100.00|N|" + d,
                                             "1000008|K|1000050|1000050|7.00|100.00|J||",
                                             "1000009|K|1000060|1000060|100.00|100.00|N|" + d,
                                             "1000009|v|1000061|1000061|0.00|100.00|N|" + d}));
  const std::string mat = "Berechnung nach Materialgebühren";
  EXPECT_EQ(
      Export(),
      (std::vector<std::string>{
          "0000000||||1000010|1000010||Anna Beispiel| 50.00|Allgemeine Tabelle",
          "1000001|Beispiel, Anna|Lied||1000010|1000010|Komponist|Anna Beispiel| 15.00|" + mat,
          "1000001|Beispiel, Anna|Lied||1000020|1000020|Originalverlag|Verlag Muster| 35.00|" + mat,
          "1000002||||1000011|1000011|Komponist|| 16.67|" + mat,
          "1000002||||1000012|1000012|Textdichter|| 16.67|" + mat,
          "1000002||||1000013|1000013|Originalverlag|| 16.67|" + mat,
          "1000003||Sonate|op. 3|1000010|1000010|Komponist|Anna Beispiel| 60.00|"
          "Übernahme aus Lizenzanteil",
          "1000003||Sonate|op. 3|1000020|1000020|Originalverlag|Verlag Muster| 40.00|"
          "Übernahme aus Lizenzanteil",
          "1000004||||1000010|1000010|Komponist|Anna Beispiel| 25.00|" + mat +
              " (Beteiligung Lizenzen nicht einheitlich!)",
          "1000004||||1000020|1000020|Originalverlag|Verlag Muster| 25.00|" + mat +
              " (Beteiligung Lizenzen nicht einheitlich!)",
          "1000005||||1000010|1000010|Komponist|Anna Beispiel|  0.00|Fehler " + mat,
          "1000005||||1000020|1000020|Originalverlag|Verlag Muster|  0.00|Fehler " + mat,
          "1000006||||1000030|1000030|Komponist|| 50.00|"
          "Einziger Beteiligter - mit werkbezogener Tabelle",
          "1000007||||1000040|1000040|Komponist|| 50.00|Einziger Beteiligter",
          "1000009||||1000060|1000060|Komponist||100.00|Übernahme aus Lizenzanteil",
          "1000009||||1000061|1000061|Originalverlag||  0.00|Übernahme aus Lizenzanteil"}));

  // The second run finds every line and changes no byte of RBET01.
  const std::string rbet01 = TableBytes("RBET01");
  ASSERT_EQ(Drive("ZQ_UPDATE_RBET01_VGM", "10\n27\n", [] { (void)ZQ_UPDATE_RBET01_VGM(); }),
            kJobTestDone)
      << protocol_;
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "zq_vgm_zweiter_lauf.protocol", false));
  EXPECT_EQ(TableBytes("RBET01"), rbet01);
  EXPECT_EQ(Export(), std::vector<std::string>{});
}

TEST_F(VgmAnteileTest, KeepsEveryIndexOfTheInstallationInStep) {
  Fixture();
  // This installation keeps a second order on RBET01 (payee, income type).
  const std::filesystem::path folder = root_ / "F" / "ABTRECHT" / "DATEN";
  {
    plat::table::OpenOptions options;
    options.path = folder / "RBET01.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE(
        (*area)
            ->CreateIndex({.file = folder / "RBET01K2.NTX", .key_expression = "ZENR+EINART"})
            .ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  SetTableRegistry({{"SMAT01", 2, R"(F:\ALLGEM\DATEN\)"},
                    {"RKUND", 5, R"(F:\ALLGEM\DATEN\)"},
                    {"RBET", 3, R"(F:\ABTRECHT\DATEN\)"},
                    {"RBET01", 2, R"(F:\ABTRECHT\DATEN\)"}});
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(ZQ_UPDATE_RBET01_VGM(), JobOutcome::kDoneReal);
  ASSERT_TRUE(
      JUV_USE("RBET01", "RBET01", {"RBET01K1", "RBET01K2"}, "READONLY", TablePath("RBET01")));
  plat::table::WorkArea& rbet01 = *plat::table::CurrentTableContext().Find("RBET01");
  ASSERT_TRUE(rbet01.SetOrder(2).ok());
  std::vector<std::string> seen;
  for (plat::Status s = rbet01.GoTop(); s.ok() && !rbet01.eof(); s = rbet01.Skip()) {
    if (rbet01.Get("EINART")->AsString() == "VGM") {
      seen.push_back(rbet01.Get("ZENR")->AsString() + rbet01.Get("WERKNR")->AsString());
    }
  }
  // 16 new lines and the old one, all found through the second order.
  EXPECT_EQ(seen.size(), 17u);
  EXPECT_EQ(seen.front(), "10000100000000");
}

TEST_F(VgmAnteileTest, NoAtThePromptOpensNothing) {
  Fixture();
  const std::string rbet01 = TableBytes("RBET01");
  responder_.AnswerKey(27);
  EXPECT_EQ(ZQ_UPDATE_RBET01_VGM(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("RBET01"), rbet01);
  EXPECT_FALSE(Exists("C/Temp/ZQ_VGM.dbf"));
}

TEST_F(VgmAnteileTest, EmptyShareLinesWriteAnEmptyExport) {
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(ZQ_UPDATE_RBET01_VGM(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       0",
                                                     "ignoriert:       0", "geschrieben:       0",
                                                     "Protokoll öffnen?"}));
  EXPECT_EQ(Export(), std::vector<std::string>{});
}

TEST_F(VgmAnteileTest, AParticipationGoneBeforeItsLineGetsNone) {
  Fixture();
  const JobSpec description = ZqUpdateRbet01VgmSpec();
  {
    ZQ__RBET01_VGM_ERG_CLASS job(description);
    job.Protokoll("CREATE");
    job.Dateien_Oeffnen();
    job.Tabellen_Sammeln();
    EXPECT_EQ(job.aMultiBet_Werke, (std::vector<std::string>{"1000001", "1000002", "1000003",
                                                             "1000004", "1000005", "1000009"}));
    // Another workstation removes one participation and stops billing another.
    ASSERT_TRUE(Use("RBET", "SHARED", "RBET_X"));
    plat::table::WorkArea& rbet = *plat::table::CurrentTableContext().Find("RBET_X");
    ASSERT_TRUE(rbet.Goto(1).ok());  // 1000001 K moves to another work
    ASSERT_TRUE(rbet.LockRecord().ok());
    ASSERT_TRUE(rbet.Put("WERKNR", plat::Value("1999999")).ok());
    ASSERT_TRUE(rbet.Commit().ok());
    ASSERT_TRUE(rbet.Unlock().ok());
    ASSERT_TRUE(rbet.Goto(15).ok());  // 1000007 K
    ASSERT_TRUE(rbet.LockRecord().ok());
    ASSERT_TRUE(rbet.Put("ABRECHJN", plat::Value("N")).ok());
    ASSERT_TRUE(rbet.Commit().ok());
    ASSERT_TRUE(rbet.Unlock().ok());
    (void)plat::table::CurrentTableContext().Close("RBET_X");
    job.Anteile_Schreiben();
    job.Protokoll("CLOSE");
  }
  const std::vector<std::string> vgm = Vgm();
  for (const char* gone : {"1000001|K", "1000007|K"}) {
    for (const std::string& row : vgm) EXPECT_NE(row.rfind(gone, 0), 0u) << row;
  }
  const std::vector<std::string> rows = Export();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "0000000||||1000010|1000010||Anna Beispiel| 50.00|Allgemeine Tabelle");
  EXPECT_EQ(rows[1],
            "1000001|Beispiel, Anna|Lied||1000010|1000010|Komponist|Anna Beispiel|"
            "  0.00|Beteiligung nicht mehr vorhanden");
  // The other participation of the work now stands alone in the material sum.
  EXPECT_EQ(rows[2],
            "1000001|Beispiel, Anna|Lied||1000020|1000020|Originalverlag|"
            "Verlag Muster| 50.00|Berechnung nach Materialgebühren");
}

}  // namespace
}  // namespace juv
