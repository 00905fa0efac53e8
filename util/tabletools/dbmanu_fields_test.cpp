#include "util/tabletools/dbmanu_fields.h"

#include <string>
#include <vector>

#include "platform/xbase/transform.h"
#include "util/tabletools/dbmanu_test_fixture.h"

namespace juv::dbmanu {
namespace {

using plat::Value;

std::vector<Feld> Fields(int n) {
  std::vector<Feld> fields;
  for (int i = 1; i <= n; ++i) fields.push_back({"F" + std::to_string(i), 'C', 5, 0});
  return fields;
}

TEST_F(DbManuTest, PagingMovesTheFirstFieldOrSignals) {
  struct Case {
    int fields;
    int first;
    const char* action;
    int expected;
    bool signal;
  };
  const Case cases[] = {
      {11, 1, "VOR", 2, false},
      {11, 2, "VOR", 2, true},
      {11, 1, "SEITEVOR", 11, false},
      {11, 2, "SEITEVOR", 2, true},
      {11, 1, "ENDE", 2, false},
      {10, 1, "ENDE", 1, true},
      {10, 1, "VOR", 1, true},
      {10, 1, "SEITEVOR", 1, true},
      {20, 5, "SEITEZURÜCK", 1, false},
      {20, 1, "SEITEZURÜCK", 1, true},
      {20, 15, "SEITEZURÜCK", 5, false},
      {20, 3, "ZURÜCK", 2, false},
      {20, 1, "ZURÜCK", 1, true},
      {0, 7, "ANFANG", 1, false},
      {20, 7, "", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fields) + " " + c.action + " from " + std::to_string(c.first));
    DbManuState s;
    s.aFelder = Fields(c.fields);
    s.nAktFirstFeld = c.first;
    tones_.clear();
    Feld_Anzeige(s, c.action);
    EXPECT_EQ(s.nAktFirstFeld, c.expected);
    EXPECT_EQ(Warnings(), c.signal ? 1 : 0);
  }
}

TEST_F(DbManuTest, GridHidesRowsBeyondTheLastField) {
  DbManuState s;
  s.aFelder = Fields(11);
  s.nAktFirstFeld = 1;
  Feld_Anzeige(s, "SEITEVOR");
  EXPECT_TRUE(s.view.grid[0].visible);
  EXPECT_EQ(s.view.grid[0].nr, "11");
  EXPECT_EQ(s.view.grid[0].name, "F11");
  EXPECT_EQ(s.view.grid[0].length, "5");
  for (int i = 1; i < kGridRows; ++i) EXPECT_FALSE(s.view.grid[i].visible) << i;
}

TEST_F(DbManuTest, ContentTextFollowsTheFieldType) {
  struct Case {
    Value value;
    Feld feld;
    std::string text;
  };
  const Case cases[] = {
      {Value(1000000.5), {"B", 'N', 10, 2}, "1.000.000,50"},
      {Value(42.0), {"B", 'N', 5, 0}, "42"},
      {Value("abc  "), {"C", 'C', 5, 0}, "abc  "},
      {Value(plat::Value::Memo{"a\r\nb"}), {"M", 'M', 10, 0}, "a b" + std::string(77, ' ')},
      {Value(true), {"L", 'L', 1, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feld.name);
    EXPECT_EQ(ContentText(c.value, c.feld), c.text);
  }
}

class FieldEditTest : public DbManuTest {
 protected:
  void SetUp() override {
    DbManuTest::SetUp();
    MakeAufsta(2);
    SetTableRegistry({{"AUFSTA", 2, kDaten}});
  }
  // Row of the field `name` in the grid's first page.
  int Row(const std::string& name) {
    for (size_t i = 0; i < s_.aFelder.size(); ++i) {
      if (s_.aFelder[i].name == name) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  Value Stored(const std::string& name) {
    auto other = OpenTable(Path("AUFSTA.DBF"));
    EXPECT_TRUE(other->Goto(1).ok());
    return *other->Get(name);
  }
};

TEST_F(FieldEditTest, EditsWriteEachTypeAndReleaseTheLockShared) {
  OpenEditor(Path("AUFSTA.DBF"));
  SatzZeiger_Move(s_, "ANFANG");
  responder_.AnswerText("NEU");
  Feld_Manipulation(s_, Row("NAME"));
  responder_.AnswerText("1234.5");
  Feld_Manipulation(s_, Row("BETRAG"));
  responder_.AnswerText("24.12.2025");
  Feld_Manipulation(s_, Row("DATUM"));
  memo_answer_ = "Zeile 1\r\nZeile 2";
  Feld_Manipulation(s_, Row("NOTIZ"));

  EXPECT_EQ(plat::xbase::Trim(Stored("NAME").AsString()), "NEU");
  EXPECT_EQ(Stored("BETRAG").AsNumber(), 1234.5);
  EXPECT_EQ(plat::xbase::Transform(Stored("DATUM"), "@D"), "24.12.2025");
  EXPECT_EQ(Stored("NOTIZ").AsString(), "Zeile 1\r\nZeile 2");
  EXPECT_EQ(memo_titles_, (std::vector<std::string>{"NOTIZ ändern"}));
  EXPECT_EQ(s_.view.grid[Row("BETRAG") - 1].content, "1.234,50");
  auto other = OpenTable(Path("AUFSTA.DBF"));
  EXPECT_TRUE(*other->LockRecord(1));
  const std::vector<TestResponder::Shown> shown = responder_.shown();
  bool numeric_picture_seen = false;
  for (const auto& box : shown) {
    if (box.kind == BoxKind::kCdInput && box.title == "Änderung BETRAG")
      numeric_picture_seen = true;
  }
  EXPECT_TRUE(numeric_picture_seen);
}

TEST_F(FieldEditTest, MemoLeftUnchangedIsNotWritten) {
  OpenEditor(Path("AUFSTA.DBF"), "EXCLUSIVE");
  SatzZeiger_Move(s_, "ANFANG");
  memo_answer_ = "Text\r\n";
  Feld_Manipulation(s_, Row("NOTIZ"));
  const std::string stored = Area(s_)->Get("NOTIZ")->AsString();
  memo_answer_ = "Text";  // "~Zurück": the stored memo without its final line break
  Feld_Manipulation(s_, Row("NOTIZ"));
  EXPECT_EQ(Area(s_)->Get("NOTIZ")->AsString(), stored);
}

TEST_F(FieldEditTest, LockedRecordIsNotEdited) {
  OpenEditor(Path("AUFSTA.DBF"));
  SatzZeiger_Move(s_, "ANFANG");
  auto other = OpenTable(Path("AUFSTA.DBF"));
  ASSERT_TRUE(*other->LockRecord(1));
  responder_.AnswerKey(13);
  Feld_Manipulation(s_, Row("NAME"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Datensatz ist gesperrt!"}));
  ASSERT_TRUE(other->Unlock().ok());
  EXPECT_EQ(plat::xbase::Trim(Stored("NAME").AsString()), "name 1");
}

TEST_F(FieldEditTest, CancelledInputWritesNothingAndUnlocks) {
  OpenEditor(Path("AUFSTA.DBF"));
  SatzZeiger_Move(s_, "ANFANG");
  responder_.AnswerKey(27);
  Feld_Manipulation(s_, Row("NAME"));
  EXPECT_EQ(plat::xbase::Trim(Stored("NAME").AsString()), "name 1");
  auto other = OpenTable(Path("AUFSTA.DBF"));
  EXPECT_TRUE(*other->LockRecord(1));
}

TEST_F(FieldEditTest, DescriptionListsFieldsAndIndexesWithCrLf) {
  MakeTable(Path("KUNDEN.DBF"), {{"KONTO", 'C', 7, 0}, {"BETRAG", 'N', 12, 2}, {"AM", 'D', 8, 0}});
  MakeNtx(Path("KUNDEN.DBF"), Path("KUNDENK1.NTX"), "KONTO");
  MakeNtx(Path("KUNDEN.DBF"), Path("KUNDENK2.NTX"), "DTOS(AM)+KONTO");
  SetTableRegistry({{"KUNDEN", 2, kDaten}});
  OpenEditor(Path("KUNDEN.DBF"));
  responder_.AnswerKey(13);
  Dateibeschreibung(s_);
  const std::string dashes(60, '-');
  EXPECT_EQ(clipboard_,
            Path("KUNDEN.DBF") + "\r\n" + dashes + "\r\n" + "KONTO          C   7 0\r\n" +
                "BETRAG         N  12 2\r\n" + "AM             D   8 0\r\n" + dashes + "\r\n" +
                "KUNDENK1    KONTO\r\n" + "KUNDENK2    DTOS(AM)+KONTO\r\n" + dashes + "\r\n");
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"Dateibeschreibung in die Zwischenablage übergeben!"}));
}

// A table without records shows no record: no number, no status, no key.
TEST_F(DbManuTest, EmptyTableShowsNoRecord) {
  MakeAufsta(0);
  responder_.AnswerKey(13);  // the key-count notice
  OpenEditor(Path("AUFSTA.DBF"));
  ShowStatics(s_, "SATZ");
  EXPECT_EQ(s_.view.statics[4], "");
  EXPECT_EQ(s_.view.statics[5], "");
  EXPECT_EQ(s_.nSatzNr, 0);
  EXPECT_FALSE(s_.view.status_deleted);
}

TEST_F(FieldEditTest, SizeCountsTheTablesOwnFilesOnly) {
  WriteFile(Path("AUFSTA2.DBF"), std::string(1000, 'x'));
  OpenEditor(Path("AUFSTA.DBF"));
  double expected = 0;
  for (const char* name : {"AUFSTA.DBF", "AUFSTA.DBT", "AUFSTAK1.NTX", "AUFSTAK3.NTX"}) {
    expected += static_cast<double>(std::filesystem::file_size(plat::os::HostPath(Path(name))));
  }
  EXPECT_EQ(TableFilesSize(s_), expected);
}

}  // namespace
}  // namespace juv::dbmanu
