// The demo preparation on fixture roots: the question and the choice, the
// four variants' accounts, settings and passes, the refusals that change
// nothing, and the clamping of distorted statistics.

#include "util/jobs/service/demo_preparation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "util/jobs/service/demo_test_fixture.h"

namespace juv {
namespace {

using plat::Value;

// A record `values` of `table`, through an exclusive open of the test's own.
class DemoPreparationTest : public DemoTest {
 protected:
  using Record = std::vector<std::pair<std::string, Value>>;
  void Seed(const std::string& table, const std::vector<Record>& records) {
    ASSERT_TRUE(Use(table));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(table);
    for (const Record& record : records) {
      ASSERT_TRUE(area->AppendBlank().ok());
      for (const auto& [field, value] : record) {
        const plat::Status s = area->Put(field, value);
        ASSERT_TRUE(s.ok()) << field << ": " << s.message();
      }
    }
    ASSERT_TRUE(area->Commit().ok());
    CloseAlias(table);
  }

  // Every table with the records each variant needs.
  void SeedAll() {
    MakeTables();
    Seed("RKUND", {{{"KONTO", "5020827"}, {"KURZ", "ALT"}, {"AB_NAME_1", "Alt"}},
                   {{"KONTO", "5020138"}, {"KURZ", "ALT"}, {"USTID", "DE1"}},
                   {{"KONTO", "5000152"}},
                   {{"KONTO", "5000001"}},
                   {{"KONTO", "7071608"}, {"KTO_INH", "Alter Inhaber"}}});
    Seed("SKUND", {{{"KONTO", "1000105"}, {"INFO", "alt"}},
                   {{"KONTO", "1001247"}, {"INFO", "alt"}},
                   {{"KONTO", "1006288"}},
                   {{"KONTO", "1002111"}}});
    Seed("ASBET", {{{"ZENR", "5020827"}, {"SAL_TXT_5", "alt"}},
                   {{"ZENR", "5020827"}, {"ZAHLART", "XX "}},
                   {{"ZENR", "5000001"}},
                   {{"ZENR", "7071608"}, {"ZAHLART", "BAR"}, {"SAL_TXT_0", "bleibt"}}});
    Seed("VARTAS", {{{"ZENR", "5020138"}}, {{"ZENR", "5000152"}, {"ABRTEXT_1", "alt"}}});
    Seed("RBET01", {{{"WERKNR", "0000001"}}, {{"WERKNR", "0000002"}}, {{"WERKNR", "0000003"}}});
    Seed("RBET", {{{"WERKNR", "0000001"}, {"ABRECHJN", "N"}},
                  {{"WERKNR", "0000002"}, {"ABRECHJN", "J"}},
                  {{"WERKNR", "0000003"}}});
    Seed("VARTAU", {{{"ARTIKELNR", "A1"}, {"BETART", "1"}, {"BET_2", 5}},
                    {{"ARTIKELNR", "A2"}, {"BETART", "2"}, {"BET_1", 3}, {"BET_4", 1}},
                    {{"ARTIKELNR", "A3"}, {"BETART", "3"}, {"BET_1", 7}}});
    std::vector<Record> stat;
    for (int i = 1; i <= 7; ++i) {
      stat.push_back({{"ARTIKELNR", "S" + std::to_string(i)},
                      {"I_WVK_ANZ", 100},
                      {"I_WVK_DM", 10},
                      {"PR_PRI_DM", -20}});
    }
    Seed("VSTATM", stat);
  }

  // The question answered with the service key, row `row` chosen, the
  // boxes after it answered with the return key.
  void Run(int row, int boxes_after = 1) {
    Service();
    for (int i = 0; i < boxes_after; ++i) responder_.AnswerKey(kKeyReturn);
    JUV_UTIL_DEMO([row](FensterChoiceArgs&) { return row; });
  }

  // Every record of `table` in order 1: C and D fields as stored, N fields
  // trimmed, memos as text, joined by "|".
  std::vector<std::string> Open(const std::string& table, const std::vector<std::string>& fields) {
    EXPECT_TRUE(Use(table, "READONLY"));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(table);
    std::vector<std::string> rows;
    EXPECT_TRUE(area->SetOrder(1).ok());
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
      std::string row;
      for (const std::string& f : fields) {
        const int pos = area->FieldPosition(f).value_or(0);
        if (!row.empty()) row += "|";
        if (pos == 0) {
          row += "<" + f + ">";
        } else if (area->header().fields[pos - 1].type == 'M') {
          row += area->Get(pos)->AsString();
        } else if (area->header().fields[pos - 1].type == 'N') {
          row += plat::xbase::AllTrim(area->FieldBytes(pos));
        } else {
          row += std::string(area->FieldBytes(pos));
        }
      }
      rows.push_back(row);
    }
    CloseAlias(table);
    return rows;
  }
};

TEST_F(DemoPreparationTest, QuestionAndChoiceDecideWhatRuns) {
  SeedAll();
  const std::string before = AllBytes();
  // "~OK" ends it before the choice; so does a choice of none.
  responder_.AnswerKey(kKeyReturn);
  bool chosen = false;
  JUV_UTIL_DEMO([&](FensterChoiceArgs&) {
    chosen = true;
    return 1;
  });
  EXPECT_FALSE(chosen);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDeclined);
  Service();
  FensterChoiceArgs seen;
  JUV_UTIL_DEMO([&](FensterChoiceArgs& args) {
    seen = args;
    return 0;
  });
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDeclined);
  EXPECT_EQ(AllBytes(), before);
  TestResponder::Shown question{BoxKind::kMeldung};
  for (const TestResponder::Shown& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kMeldung) {
      question = shown;
      break;
    }
  }
  EXPECT_EQ(question.lines, (std::vector<std::string>{"Datenschreddern für DEMO?",
                                                      "Tonvera=F:", "Service-Start!"}));
  EXPECT_EQ(question.title, "DEMO-Vorbereitung");
  EXPECT_EQ(question.picture, kPictureQuestion);
  EXPECT_EQ(seen.cTitle, "DEMO-Vorbereitung:");
  ASSERT_EQ(seen.aChoiceAr.size(), 4u);
  const char* names[] = {"Brelvan", "Zelmora", "Quistar", "Zorquist"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen.aChoiceAr[i].at(0).AsString(), names[i]);
  EXPECT_EQ(seen.aUeberschrift, std::vector<std::string>{"Datenbestand"});
  ASSERT_EQ(seen.aColumns.size(), 1u);
  EXPECT_EQ(seen.aColumns[0].n, 50);
  EXPECT_EQ(seen.nZeilen, 5);
  EXPECT_EQ(seen.nStart, 1);
}

TEST_F(DemoPreparationTest, BrelWritesAccountsSettingsAndDistortsTheFigures) {
  SeedAll();
  Run(1);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Daten verstümmelt!!"});
  EXPECT_EQ(responder_.shown().back().kind, BoxKind::kMeldung);
  EXPECT_EQ(responder_.shown().back().picture, kPictureInfo);
  // The factors cycle 0.5, 0.9, 1.62, 2.916, 5.2488 from the first record.
  EXPECT_EQ(Open("VSTATM", {"ARTIKELNR", "I_WVK_ANZ", "I_WVK_DM", "I_GRO_DM", "PR_PRI_DM"}),
            (std::vector<std::string>{
                "S1        |50|5.00|0.00|-10.00", "S2        |90|9.00|0.00|-18.00",
                "S3        |162|16.20|0.00|-32.40", "S4        |292|29.16|0.00|-58.32",
                "S5        |525|52.49|0.00|-104.98", "S6        |50|5.00|0.00|-10.00",
                "S7        |90|9.00|0.00|-18.00"}));
  EXPECT_EQ(Open("RBET01", {"ANTEIL", "NETMIND"}),
            (std::vector<std::string>{"10.00|100.00", "10.00|100.00", "10.00|100.00"}));
  EXPECT_EQ(Open("RBET", {"ABRECHJN", "ANTAUF", "ANTVERV", "HK_PROZ", "AK_PROZ"}),
            (std::vector<std::string>{"N|2.00|10.00||", "J|2.00|10.00|30.00|50.00",
                                      " |2.00|10.00|30.00|50.00"}));
  EXPECT_EQ(Open("VARTAU", {"BETART", "BET_1", "BET_2", "BET_3", "BET_4"}),
            (std::vector<std::string>{"1||12.00||", "2|1.60|||2.30", "3|7.00|||"}));
  // The previous calendar year, twelve months, in both settings records;
  // only the first ASBET record of the account.
  EXPECT_EQ(
      Open("ASBET", {"ZENR", "ANZMON", "ABDATVON", "ABDATBIS", "VERLAG", "ZAHLART", "SAL_TXT_1",
                     "SAL_TXT_5", "SAL_SUM_1"}),
      (std::vector<std::string>{
          "5000001||        |        |       |   |" + std::string(40, ' ') + "|" +
              std::string(40, ' ') + "|",
          "5020827|12|20260101|20261231|DEM    |UE |Kurzhinweis (Saldoerläuterung/brutto)   |" +
              std::string(40, ' ') + "|100.00",
          "5020827||        |        |       |XX |" + std::string(40, ' ') + "|" +
              std::string(40, ' ') + "|",
          "7071608||        |        |       |BAR|" + std::string(40, ' ') + "|" +
              std::string(40, ' ') + "|"}));
  EXPECT_EQ(Open("VARTAS", {"ZENR", "ANZMON", "ABDATVON", "ABDATBIS", "EINKOST", "ABRTEXT_2"}),
            (std::vector<std::string>{
                "5000152||        |        ||",
                "5020138|12|20260101|20261231|15.00|Manueller Erläuterungstext (2) zur "
                "Abrechnung, der auf dem Endblatt der Abrechnung erscheint."}));
  const std::vector<std::string> rkund =
      Open("RKUND", {"KONTO", "KURZ", "NAME2", "KART", "BANKBLZ", "GEBOREN", "INFO", "AB_NAME_1",
                     "USTID", "KTO_INH"});
  EXPECT_EQ(rkund[3],
            "5020827|ROT, EVA (LIZENZEN) |Musikverlag Rot (Demo)                  |KOM|"
            "00000001|        |DEMO-Daten!|                                        |"
            "                    |Eva Rot                                 ");
  EXPECT_EQ(rkund[2],
            "5020138|ROT, EVA (VERTRIEB) |Autorenkonto                            |91 |"
            "00000000|19700401||                                        |"
            "                    |Eva Rot                                 ");
  EXPECT_EQ(Open("SKUND", {"KONTO", "KURZ", "INFO", "KART", "KDGR", "EMAIL"})[0],
            "1000105|ROT, EVA            |Allgemeine Info zum Konto|11 |11 |info@example.org" +
                std::string(44, ' '));
  // The other customers' accounts are untouched.
  EXPECT_EQ(Open("SKUND", {"KONTO", "INFO"})[1], "1001247|alt");
}

TEST_F(DemoPreparationTest, ZorquistCyclesTheSharesAndKeepsUnlistedSettings) {
  SeedAll();
  ASSERT_TRUE(Use("RBET01"));
  for (int i = 4; i <= 8; ++i) Add("RBET01", {{"WERKNR", "000000" + std::to_string(i)}});
  CloseAlias("RBET01");
  Run(4);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Daten verstümmelt!!"});
  EXPECT_EQ(Open("RBET01", {"NETMIND"}),
            (std::vector<std::string>{"50.00", "60.00", "70.00", "80.00", "90.00", "100.00",
                                      "50.00", "60.00"}));
  const std::vector<std::string> asbet =
      Open("ASBET", {"ZENR", "ABRTEXT", "ZAHLART", "SAL_TXT_0", "NEGSALDO", "VERLAG"});
  EXPECT_EQ(asbet[3],
            "7071608|Wir überweisen den Auszahlungsbetrag auf Ihr Konto:\r\nKonto-Nr.: "
            "<KONTO>\r\nbei <BANKNAME/TRIM> BLZ: <BLZ>|BAR|bleibt" +
                std::string(34, ' ') + "|1000.00|       ");
  EXPECT_EQ(Open("RKUND", {"KONTO", "KURZ", "NAME2", "BANKBLZ", "KTO_INH"})[4],
            "7071608|ROT, EVA            |Musikverlag Rot (Demo)                  |00000000|"
            "Alter Inhaber                           ");
}

TEST_F(DemoPreparationTest, QuistarWritesItsAccountsAndLeavesTheStatisticsAlone) {
  SeedAll();
  const std::string vstatm = TableBytes("VSTATM");
  const std::string vartau = TableBytes("VARTAU");
  Run(3);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Daten verstümmelt!!"});
  EXPECT_EQ(TableBytes("VSTATM"), vstatm);
  EXPECT_EQ(TableBytes("VARTAU"), vartau);
  EXPECT_EQ(Open("RKUND", {"KONTO", "KURZ", "BANKBLZ"})[0],
            "5000001|ROT, EVA LIZENZ     |00000001");
  EXPECT_EQ(Open("RBET01", {"NETMIND"}), (std::vector<std::string>{"50.00", "60.00", "70.00"}));
  EXPECT_EQ(Open("SKUND", {"KONTO", "KURZ", "KART"})[2], "1002111|ROT, EVA VERTRIEB   |MH ");
  EXPECT_EQ(Open("VARTAS", {"ZENR", "ABRTEXT_1", "SALDO_NET"})[0], "5000152||100.00");
}

// Every refusal leaves every table byte as it was and ends the program
// after its line.
TEST_F(DemoPreparationTest, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    int row;
    std::function<void()> arrange;
    std::vector<std::string> last_lines;
  };
  const std::vector<Case> cases = {
      {"Zelmora without 1006288",
       2,
       [this] {
         ASSERT_TRUE(Use("SKUND"));
         ASSERT_TRUE(LESEN("SKUND", 1, Value("1006288")));
         ASSERT_TRUE(plat::table::CurrentTableContext().Find("SKUND")->Delete().ok());
         ASSERT_TRUE(plat::table::CurrentTableContext().Find("SKUND")->Pack().ok());
         CloseAlias("SKUND");
       },
       {"Konto 1006288 nicht vorhanden - Abbruch!"}},
      {"Quistar without ASBET 5000001",
       3,
       [this] {
         ASSERT_TRUE(Use("ASBET"));
         ASSERT_TRUE(LESEN("ASBET", 1, Value("5000001")));
         ASSERT_TRUE(
             plat::table::CurrentTableContext().Find("ASBET")->Put("ZENR", Value("5000009")).ok());
         CloseAlias("ASBET");
       },
       {"Konto 5000001 / ASBET nicht vorhanden - Abbruch!"}},
      {"Brel with a VSTATM without PR_GRO_DM",
       1,
       [this] {
         MakeTable("VSTATM", {"PR_GRO_DM"});
         Seed("VSTATM", {{{"ARTIKELNR", "S1"}, {"I_WVK_ANZ", 8}}});
       },
       {"Feld VSTATM->PR_GRO_DM nicht vorhanden - Abbruch!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeedAll();
    c.arrange();
    const std::string before = AllBytes();
    EXPECT_NE(Ending([&] { Run(c.row); }), -1);
    EXPECT_EQ(LastMeldung(), c.last_lines);
    EXPECT_EQ(responder_.shown().back().kind, BoxKind::kAppQuit);
    EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
    EXPECT_EQ(AllBytes(), before);
  }
}

TEST_F(DemoPreparationTest, MissingContactDataStopBeforeAnyTableOpens) {
  SeedAll();
  const std::string before = AllBytes();
  std::filesystem::create_directories(root_ / "leer");
  SetEnv("JUV_DEMO_DIR", (root_ / "leer").string());
  Run(1);
  const std::vector<std::string> lines = LastMeldung();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Demo-Kontaktdaten fehlerhaft - Abbruch!");
  EXPECT_TRUE(lines[1].ends_with("demo_kontakt.ini")) << lines[1];
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("RBET01"), nullptr);
  EXPECT_EQ(AllBytes(), before);
}

TEST_F(DemoPreparationTest, TableOpenElsewhereStopsBeforeAnyChange) {
  SeedAll();
  const std::string before = AllBytes();
  // Another workstation holds VSTATM.
  ASSERT_TRUE(Use("VSTATM", "SHARED", "ANDERER"));
  // The open's own message, then the variant's line.
  EXPECT_NE(Ending([&] { Run(3, 2); }), -1);
  EXPECT_EQ(LastMeldung(),
            std::vector<std::string>{"Exclusives Open VSTATM fehlgeschlagen - Abbruch!"});
  CloseAlias("ANDERER");
  EXPECT_EQ(AllBytes(), before);
}

// Another program on the same files holds VSTATM open as xBase programs do
// for a shared open: a shared flock on the DBF, from its own process.
TEST_F(DemoPreparationTest, TableHeldByAnotherProgramStopsBeforeAnyChange) {
  SeedAll();
  const std::string before = AllBytes();
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const std::string dbf = (root_ / "F" / "ALLGEM" / "DATEN" / "VSTATM.DBF").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(dbf.c_str(), O_RDONLY);
    const char ok = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0 ? '1' : '0';
    (void)!write(ready[1], &ok, 1);
    char done;
    (void)!read(release[0], &done, 1);
    _exit(0);
  }
  char ok = '0';
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  const int ended = Ending([&] { Run(1, 2); });
  (void)!write(release[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  EXPECT_NE(ended, -1);
  EXPECT_EQ(LastMeldung(),
            std::vector<std::string>{"Exclusives Open VSTATM fehlgeschlagen - Abbruch!"});
  EXPECT_EQ(AllBytes(), before);
}

TEST_F(DemoPreparationTest, OverflowingStatisticsAreClampedAndCounted) {
  // I_WVK_DM and I_GRO_DM hold at most 999.99, and -99.99 below zero.
  MakeTables({{"I_WVK_DM", 6}, {"I_GRO_DM", 6}});
  Seed("SKUND", {{{"KONTO", "1001247"}}, {{"KONTO", "1006288"}}});
  std::vector<Record> stat;
  for (double dm : {100, 100, 100, 100, 900, 10}) {
    stat.push_back(Record{{"I_WVK_DM", Value(dm)},
                          {"I_GRO_DM", Value(dm == 900 ? -50 : 0)},
                          {"I_WVK_ANZ", Value(3)}});
  }
  Seed("VSTATM", stat);
  Run(2);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Daten verstümmelt!!",
                                      "VSTATM: 2 Werte zu groß, auf Höchstwert gesetzt"}));
  EXPECT_EQ(Open("VSTATM", {"I_WVK_DM", "I_GRO_DM", "I_WVK_ANZ"}),
            (std::vector<std::string>{"50.00|0.00|2", "90.00|0.00|3", "162.00|0.00|5",
                                      "291.60|0.00|9", "999.99|-99.99|16", "5.00|0.00|2"}));
}

// Each run starts its factor and share value afresh: a second run halves
// the first record again and starts the shares at 50 again.
TEST_F(DemoPreparationTest, SecondRunDistortsAgainFromTheStart) {
  SeedAll();
  Run(1);
  Run(1);
  EXPECT_EQ(Open("VSTATM", {"I_WVK_DM"})[0], "2.50");
  EXPECT_EQ(Open("VSTATM", {"I_WVK_DM"})[1], "8.10");
  Run(4);
  Run(4);
  EXPECT_EQ(Open("RBET01", {"NETMIND"}), (std::vector<std::string>{"50.00", "60.00", "70.00"}));
}

struct GrenzeCase {
  double value;
  int width;
  int decimals;
  double expected;
};

TEST(DemoFeldGrenzeTest, LargestValueWithTheSignKept) {
  const GrenzeCase cases[] = {
      {123.45, 6, 2, 123.45},   {1000.0, 6, 2, 999.99}, {-1000.0, 6, 2, -99.99},
      {999.996, 6, 2, 999.99},  {-99.99, 6, 2, -99.99}, {12345678, 5, 0, 99999},
      {-12345678, 5, 0, -9999}, {5.0, 4, 2, 5.0},       {15.0, 4, 2, 9.99},
  };
  for (const GrenzeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " N(" + std::to_string(c.width) + "," +
                 std::to_string(c.decimals) + ")");
    EXPECT_DOUBLE_EQ(FeldGrenze(c.value, c.width, c.decimals), c.expected);
  }
}

}  // namespace
}  // namespace juv
