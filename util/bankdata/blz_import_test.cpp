// The bank-code import on small Bundesbank-style files: the rows it builds,
// the files it refuses before writing, and the old table after a write
// failure.
#include "util/bankdata/blz_import.h"

#include <algorithm>
#include <random>

#include "framework/access/table_open.h"
#include "platform/os/path_map.h"
#include "platform/table/ntx_index.h"
#include "util/bankdata/bankdata_test_fixture.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

// One record of 168 characters: code, short name, BIC, change flag.
std::string BlzImportRecord(const std::string& code, const std::string& name,
                            const std::string& bic = "", char flag = 'U') {
  std::string r(168, ' ');
  r.replace(0, 8, code.substr(0, 8));
  r[8] = '1';
  r.replace(9, 58, std::string(58, ' ').replace(0, std::min<size_t>(name.size(), 58), name));
  r.replace(67, 5, "50667");
  r.replace(107, std::min<size_t>(name.size(), 27), name.substr(0, 27));
  r.replace(139, bic.size(), bic);
  r.replace(150, 2, "09");
  r.replace(152, 6, "000001");
  r[158] = flag;
  r[159] = '0';
  r.replace(160, 8, "00000000");
  return r;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

std::vector<std::string> FixtureLines() {
  return {BlzImportRecord("37010050", "Beispielbank Köln", "BSPLDEK1XXX"),
          BlzImportRecord("37010050", "BEISPIELBANK KOELN", "BSPLDEK2XXX"),
          BlzImportRecord("37010050", "Beispielbank Bonn", "", 'D'),
          BlzImportRecord("00000000", "Nullbank", "NULLDEXXXXX"),
          BlzImportRecord("37010050", "Beispielbank Bonn")};
}

const std::vector<std::string> kExpected = {"37010050|  0|BEISPIELBANK KOELN         |BSPLDEK1XXX",
                                            "37010050|  1|BEISPIELBANK BONN          |           "};

class BlzImportTest : public BankdataTest {
 protected:
  void SetUp() override {
    BankdataTest::SetUp();
    MakeTable("SBLZ");
    ASSERT_TRUE(Use("SBLZ"));
    Add("SBLZ", {{"BLZ", "10000000"}, {"LFDNR", "  0"}, {"BANKBEZ", "ALTE BANK"}});
  }

  ImportEnd Run(const std::string& file) {
    return BlzImport(
        {.file = R"(C:\A-NEU\)" + file + "   ", .import_swift = true, .show = [this] { ++shows_; }},
        counter_);
  }

  std::vector<std::string> Table(int order = 1) {
    return Rows("SBLZ", order, {"BLZ", "LFDNR", "BANKBEZ", "SWIFT_BIC"});
  }

  ImportCounter counter_{};
  int shows_ = 0;
};

TEST_F(BlzImportTest, BuildsOneRowPerDistinctNameWithCrLfOrLf) {
  for (const std::string end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end.size());
    Put("C/A-NEU/blz.txt", Join(FixtureLines(), end));
    responder_.AnswerKey(10);  // Import starten?
    responder_.AnswerKey(13);  // Fehlerfrei
    EXPECT_EQ(Run("blz.txt"), ImportEnd::kDone);
    EXPECT_EQ(Table(1), kExpected);
    // The second order, by name, is rebuilt too.
    EXPECT_EQ(Table(2), (std::vector<std::string>{kExpected[1], kExpected[0]}));
    EXPECT_EQ(counter_, (ImportCounter{5, 2}));
    EXPECT_EQ(FirstLines().back(), "Dateiimport Fehlerfrei beendet...");
    EXPECT_FALSE(Exists("F/ALLGEM/DATEN/SBLZ.DBF.juvsich"));
  }
}

TEST_F(BlzImportTest, LastLineWithoutLineEndIsRead) {
  std::string text = Join(FixtureLines(), "\r\n");
  text.resize(text.size() - 2);
  Put("C/A-NEU/blz.txt", text);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(Run("blz.txt"), ImportEnd::kDone);
  EXPECT_EQ(Table(1), kExpected);
}

TEST_F(BlzImportTest, WithoutSwiftFieldWritesNoBic) {
  Put("C/A-NEU/blz.txt", Join(FixtureLines(), "\r\n"));
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(BlzImport({.file = R"(C:\A-NEU\blz.txt)", .import_swift = false}, counter_),
            ImportEnd::kDone);
  EXPECT_EQ(Rows("SBLZ", 1, {"LFDNR", "SWIFT_BIC"}),
            (std::vector<std::string>{"  0|           ", "  1|           "}));
}

TEST_F(BlzImportTest, BadFilesAreRefusedBeforeAnythingIsWritten) {
  std::vector<std::string> short_line = FixtureLines();
  short_line[2].pop_back();
  std::vector<std::string> many;
  for (int i = 0; i <= kMaxNamesPerBankCode; ++i) {
    many.push_back(BlzImportRecord("37010050", "Filiale " + std::to_string(i)));
  }
  const struct {
    std::string name;
    std::string bytes;
    std::vector<std::string> message;
  } cases[] = {
      {"line 3 of 167 characters",
       Join(short_line, "\r\n"),
       {"Falsche Satzlänge der Quelldatei: 167", "Erwartete Satzlänge: 168",
        R"(Datei: C:\A-NEU\bad.txt)", "Zeile: 3", "Funktion wird abgebrochen!"}},
      {"empty file", "", {"Keine Sätze in der Quelldatei!", R"(Datei: C:\A-NEU\bad.txt)"}},
      {"empty first line",
       "\r\n" + Join(FixtureLines(), "\r\n"),
       {"Keine Sätze in der Quelldatei!", R"(Datei: C:\A-NEU\bad.txt)"}},
      {"more lines than any list",
       std::string(kMaxImportLines + 1, '\n'),
       {"Quelldatei hat zu viele Zeilen (mehr als 500000)!", R"(Datei: C:\A-NEU\bad.txt)",
        "Funktion wird abgebrochen!"}},
      {"1001 names for one code",
       Join(many, "\r\n"),
       {"Zu viele Einträge für BLZ 37010050 (mehr als 1000)", R"(Datei: C:\A-NEU\bad.txt)",
        "Zeile: 1001", "Funktion wird abgebrochen!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)plat::table::CurrentTableContext().Find("SBLZ")->Commit();
    const std::string before = TableBytes("SBLZ");
    Put("C/A-NEU/bad.txt", c.bytes);
    const size_t shown = responder_.shown().size();
    responder_.AnswerKey(10);  // Import starten?
    responder_.AnswerKey(13);  // the refusal
    EXPECT_EQ(Run("bad.txt"), ImportEnd::kRefused);
    std::vector<TestResponder::Shown> all = responder_.shown();
    std::vector<std::string> lines;
    int picture = 0;
    for (size_t i = shown; i < all.size(); ++i) {
      if (all[i].kind == BoxKind::kMeldung) {
        lines = all[i].lines;
        picture = all[i].picture;
      }
    }
    EXPECT_EQ(lines, c.message);
    EXPECT_EQ(picture, 2029);
    EXPECT_EQ(TableBytes("SBLZ"), before);
  }
}

TEST_F(BlzImportTest, WriteFailureAfterTheZapPutsTheOldTableBack) {
  (void)plat::table::CurrentTableContext().Find("SBLZ")->Commit();
  const std::string before = TableBytes("SBLZ");
  Put("C/A-NEU/blz.txt", Join(FixtureLines(), "\r\n"));
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  // The zap goes through; the writes of the first new row fail.
  plat::table::TableFile::FailNthWrite(8);
  EXPECT_EQ(Run("blz.txt"), ImportEnd::kRestored);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(
      responder_.MessageLines(),
      (std::vector<std::string>{"Import starten?", "Die BLZ-Datei wird zuerst gelöscht!",
                                "Fehler beim Schreiben in SBLZ!", "Schreibfehler des Systems!",
                                "Der alte Stand der Tabelle wurde wiederhergestellt.",
                                "Funktion wird abgebrochen!"}));
  EXPECT_EQ(Table(1),
            (std::vector<std::string>{"10000000|  0|ALTE BANK                  |           "}));
  (void)plat::table::CurrentTableContext().Close("SBLZ");
  EXPECT_EQ(TableBytes("SBLZ"), before);
  EXPECT_FALSE(Exists("F/ALLGEM/DATEN/SBLZ.DBF.juvsich"));
}

// Another program's order over SBLZ, which this program cannot keep in
// step: the table takes no write, so the import is refused before it asks
// to empty the table, naming the order, and nothing is written.
TEST_F(BlzImportTest, TableThatTakesNoWriteIsRefusedBeforeTheQuestion) {
  ASSERT_TRUE(plat::table::CurrentTableContext().Find("SBLZ")->Commit().ok());
  ASSERT_TRUE(plat::table::CurrentTableContext().Close("SBLZ").ok());
  const std::filesystem::path other = root_ / "F" / "ALLGEM" / "DATEN" / "SBLZK9.NTX";
  ASSERT_TRUE(
      plat::table::CreateNtx(other, {.key_expression = "SOUNDEX(BANKBEZ)", .key_length = 4}, {})
          .ok());
  std::vector<std::string> keys = Keys("SBLZ");
  keys.push_back("SBLZK9");
  ASSERT_TRUE(JUV_USE("SBLZ", "SBLZ", keys, "EXCLUSIVE", TablePath("SBLZ")));
  ASSERT_FALSE(plat::table::CurrentTableContext().Find("SBLZ")->KeptOrders().empty());
  const std::string before = TableBytes("SBLZ") + Get("F/ALLGEM/DATEN/SBLZK9.NTX");
  Put("C/A-NEU/blz.txt", Join(FixtureLines(), "\r\n"));
  responder_.AnswerKey(13);  // the refusal
  EXPECT_EQ(Run("blz.txt"), ImportEnd::kRefused);
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Indizes unverändert behalten, hier nicht aufzubauen:");
  EXPECT_EQ(lines[1], "Datei: SBLZ");
  EXPECT_NE(plat::xbase::Upper(lines[2]).find("SBLZK9.NTX"), std::string::npos) << lines[2];
  EXPECT_EQ(lines.back(), "Funktion wird abgebrochen!");
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Import starten?"), lines.end());
  EXPECT_EQ(TableBytes("SBLZ") + Get("F/ALLGEM/DATEN/SBLZK9.NTX"), before);
}

TEST_F(BlzImportTest, MissingFileAndDeclinedQuestionChangeNothing) {
  (void)plat::table::CurrentTableContext().Find("SBLZ")->Commit();
  const std::string before = TableBytes("SBLZ");
  responder_.AnswerKey(13);
  EXPECT_EQ(Run("fehlt.txt"), ImportEnd::kRefused);
  // The file the user looks for, where it would be on disk.
  EXPECT_EQ(responder_.shown().back().lines,
            (std::vector<std::string>{"Quelldatei nicht vorhanden!",
                                      "Datei: " + plat::os::ShownPath(R"(C:\A-NEU\fehlt.txt)")}));
  EXPECT_EQ(responder_.shown().back().lines[1].find('\\'), std::string::npos);
  Put("C/A-NEU/blz.txt", Join(FixtureLines(), "\r\n"));
  responder_.AnswerKey(27);
  EXPECT_EQ(Run("blz.txt"), ImportEnd::kDeclined);
  EXPECT_EQ(FirstLines(),
            (std::vector<std::string>{"Quelldatei nicht vorhanden!", "Import starten?"}));
  EXPECT_EQ(TableBytes("SBLZ"), before);
}

// Mutated files: each run imports or leaves the table as it was.
TEST_F(BlzImportTest, MutatedFilesImportOrLeaveTheTable) {
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  std::mt19937 random(seed);
  const std::string good = Join(FixtureLines(), "\r\n");
  for (int i = 0; i < 500; ++i) {
    std::string bytes = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          bytes.erase(at, 1 + random() % 3);
          break;
        case 2:
          bytes.insert(at, 1, "\r\n\"D0 "[random() % 6]);
          break;
        default:
          bytes.resize(at);
          break;
      }
    }
    (void)plat::table::CurrentTableContext().Find("SBLZ")->Commit();
    const std::string before = TableBytes("SBLZ");
    Put("C/A-NEU/blz.txt", bytes);
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    const ImportEnd end = Run("blz.txt");
    ASSERT_TRUE(end == ImportEnd::kDone || end == ImportEnd::kRefused) << "run " << i;
    if (end == ImportEnd::kRefused) {
      ASSERT_EQ(TableBytes("SBLZ"), before) << "run " << i;
    }
    ASSERT_EQ(responder_.pending(), 0u) << "run " << i;
  }
}

}  // namespace
}  // namespace juv
