#include "framework/lookup/picker_page.h"

#include <gtest/gtest.h>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/keys.h"
#include "platform/table/table_context.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

using plat::Value;

// STEXTE with 30 records: kind "KDA" with KZ 001 to 020 (records 1 to 20),
// kind "VL " with KZ 001 to 008 and two more 008 (records 21 to 30).
class PickerPageTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    std::vector<std::vector<Value>> rows;
    for (int k = 1; k <= 20; ++k) rows.push_back({"KDA", Kz(k), "Text " + Kz(k)});
    for (int k = 1; k <= 10; ++k) rows.push_back({"VL ", Kz(std::min(k, 8)), "Versand " + Kz(k)});
    MakeTable(R"(F:\ALLGEM\DATEN\STEXTE.DBF)",
              {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}}, rows);
    MakeNtx(R"(F:\ALLGEM\DATEN\STEXTE.DBF)", R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
  }

  static std::string Kz(int k) { return plat::xbase::StrZero(k, 3); }

  static JuvDbInfoArgs Args(std::string kind, std::string start, int lines) {
    JuvDbInfoArgs args;
    args.Datei = "STEXTE";
    args.aFelder = {{.value = "KZ", .start = 1, .length = 3, .heading = "Kz"},
                    {.value = "BEZ", .start = 1, .length = 40, .heading = "Bezeichnung"}};
    args.KeyNr = 1;
    args.SKey = kind + start;
    args.MinKey = kind;
    args.MaxKey = kind + "\xFF\xFF";
    args.nZeilen = lines;
    return args;
  }

  std::unique_ptr<PickerPage> Page(const JuvDbInfoArgs& args) {
    plat::Result<std::unique_ptr<PickerPage>> page = PickerPage::Make(args);
    EXPECT_TRUE(page.ok()) << page.status().message();
    return page.ok() ? std::move(*page) : nullptr;
  }

  // The page from the top line down: record numbers, markers or " ".
  static std::vector<std::string> Pattern(const PickerPage& page) {
    std::vector<std::string> lines;
    for (int line = page.nZeilen(); line >= 1; --line) {
      const uint32_t recno = page.aRecNo(line);
      lines.push_back(recno != 0 ? std::to_string(recno) : page.ShowAr(line)[0]);
    }
    return lines;
  }
};

using Lines = std::vector<std::string>;

TEST_F(PickerPageTest, MovesGiveThePagesOfTheRange) {
  auto page = Page(Args("KDA", "006", 5));
  ASSERT_TRUE(page->Start());
  EXPECT_EQ(Pattern(*page), (Lines{"6", "7", "8", "9", "10"}));
  EXPECT_EQ(page->nAktuell(), 5);
  EXPECT_EQ(page->ShowAr(5), (PickerLine{"006", "Text 006" + std::string(32, ' ')}));

  for (int i = 0; i < 4; ++i) page->JUV_Pb_Dn();
  EXPECT_EQ(page->nAktuell(), 1);
  page->JUV_Pb_Dn();  // "+1": scrolls by one record
  EXPECT_EQ(Pattern(*page), (Lines{"7", "8", "9", "10", "11"}));
  EXPECT_EQ(page->nAktuell(), 1);

  page->JUV_Pb_PgDn();  // the old bottom record becomes the marked top line
  EXPECT_EQ(Pattern(*page), (Lines{"11", "12", "13", "14", "15"}));
  EXPECT_EQ(page->nAktuell(), 5);

  page->JUV_Pb_PgUp();  // the old top record ends on the bottom line, marked
  EXPECT_EQ(Pattern(*page), (Lines{"7", "8", "9", "10", "11"}));
  EXPECT_EQ(page->nAktuell(), 1);

  for (int i = 0; i < 4; ++i) page->JUV_Pb_Up();
  page->JUV_Pb_Up();  // "-1"
  EXPECT_EQ(Pattern(*page), (Lines{"6", "7", "8", "9", "10"}));
  EXPECT_EQ(page->nAktuell(), 5);

  page->JUV_Pb_Top();
  EXPECT_EQ(Pattern(*page), (Lines{"1", "2", "3", "4", "5"}));
  page->JUV_Pb_Bottom();  // a whole page, the range's last record marked at its foot
  EXPECT_EQ(Pattern(*page), (Lines{"16", "17", "18", "19", "20"}));
  EXPECT_EQ(page->nAktuell(), 1);
}

// The start record is marked where it shows: on the range's first page when
// it fits there, so the records before it are not scrolled away, else on
// the top line of its own page.
TEST_F(PickerPageTest, StartRecordOpensInView) {
  struct Case {
    std::string kind;
    std::string start;
    int lines;
    Lines pattern;
    int marked;  // the marked line, 1 = bottom
  };
  const Case cases[] = {
      {"KDA", "001", 5, {"1", "2", "3", "4", "5"}, 5},
      {"KDA", "003", 5, {"1", "2", "3", "4", "5"}, 3},
      {"KDA", "005", 5, {"1", "2", "3", "4", "5"}, 1},
      {"KDA", "006", 5, {"6", "7", "8", "9", "10"}, 5},
      {"KDA", "017", 5, {"17", "18", "19", "20", "[EOF]"}, 5},
      // A range that does not begin at the table's first record.
      {"VL ", "003", 5, {"21", "22", "23", "24", "25"}, 3},
      {"VL ", "006", 5, {"26", "27", "28", "29", "30"}, 5},
      // Equal keys: the first record of the key is the start.
      {"VL ", "008", 12, {"21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "[EOF]", " "},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + c.start);
    auto page = Page(Args(c.kind, c.start, c.lines));
    ASSERT_TRUE(page->Start());
    EXPECT_EQ(Pattern(*page), c.pattern);
    EXPECT_EQ(page->nAktuell(), c.marked);
  }
}

TEST_F(PickerPageTest, EndOfTheRange) {
  auto page = Page(Args("KDA", "016", 5));
  ASSERT_TRUE(page->Start());
  // The last record on line 1: no "[EOF]" until Down scrolls.
  EXPECT_EQ(Pattern(*page), (Lines{"16", "17", "18", "19", "20"}));
  for (int i = 0; i < 5; ++i) page->JUV_Pb_Dn();
  EXPECT_EQ(Pattern(*page), (Lines{"17", "18", "19", "20", "[EOF]"}));
  EXPECT_EQ(page->nAktuell(), 1);
  page->JUV_Pb_Dn();  // nothing beyond the marker
  EXPECT_EQ(page->nAktuell(), 1);
  page->JUV_Pb_Enter();  // a marker line chooses nothing
  EXPECT_EQ(page->nRecNoReturn(), 0);
  page->JUV_Pb_Up();
  page->JUV_Pb_Up();
  EXPECT_EQ(page->nAktuell(), 3);
  const Lines before = Pattern(*page);
  page->JUV_Pb_PgDn();  // the bottom line holds no record: the last record is marked
  EXPECT_EQ(Pattern(*page), before);
  EXPECT_EQ(page->nAktuell(), 2);
  EXPECT_EQ(page->aRecNo(page->nAktuell()), 20u);
}

// End and Home go to the range's ends, with Ctrl as well, like Ctrl+PgDn and
// Ctrl+PgUp.
TEST_F(PickerPageTest, EndAndHomeKeys) {
  using namespace plat::gui;
  const struct {
    const char* name;
    int key;
    Lines pattern;
    int marked;  // 1 = bottom line
  } cases[] = {
      {"End", kKeyEnd, {"16", "17", "18", "19", "20"}, 1},
      {"Ctrl+End", kKeyCtrl + kKeyEnd, {"16", "17", "18", "19", "20"}, 1},
      {"Ctrl+PgDn", kKeyCtrl + kKeyPageDown, {"16", "17", "18", "19", "20"}, 1},
      {"Home", kKeyHome, {"1", "2", "3", "4", "5"}, 5},
      {"Ctrl+Home", kKeyCtrl + kKeyHome, {"1", "2", "3", "4", "5"}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = Page(Args("KDA", "008", 5));
    ASSERT_TRUE(page->Start());
    EXPECT_TRUE(page->Keyboard(c.key));
    EXPECT_EQ(Pattern(*page), c.pattern);
    EXPECT_EQ(page->nAktuell(), c.marked);
  }
}

TEST_F(PickerPageTest, StartOfTheRange) {
  auto page = Page(Args("KDA", "001", 5));
  ASSERT_TRUE(page->Start());
  page->JUV_Pb_PgUp();  // the first page already
  EXPECT_EQ(Pattern(*page), (Lines{"1", "2", "3", "4", "5"}));
  page->JUV_Pb_Up();
  EXPECT_EQ(Pattern(*page), (Lines{"[BOF]", "1", "2", "3", "4"}));
  EXPECT_EQ(page->nAktuell(), 5);
  page->JUV_Pb_Up();
  page->JUV_Pb_PgUp();  // the top line holds no record
  EXPECT_EQ(Pattern(*page), (Lines{"[BOF]", "1", "2", "3", "4"}));
}

TEST_F(PickerPageTest, PageBackReachesMinKey) {
  // Three records after the first of the range: PgUp cannot go back four and
  // seeks MinKey; "VL " sorts after "KDA", so the records before are KDA ones.
  auto page = Page(Args("VL ", "", 5));
  ASSERT_TRUE(page->Start());
  for (int i = 0; i < 6; ++i) page->JUV_Pb_Dn();
  EXPECT_EQ(Pattern(*page), (Lines{"23", "24", "25", "26", "27"}));
  page->JUV_Pb_PgUp();
  EXPECT_EQ(Pattern(*page), (Lines{"21", "22", "23", "24", "25"}));
  EXPECT_EQ(page->nAktuell(), 1);
}

TEST_F(PickerPageTest, FewerRecordsThanLinesAndEqualKeys) {
  auto page = Page(Args("VL ", "", 12));
  ASSERT_TRUE(page->Start());
  EXPECT_EQ(Pattern(*page), (Lines{"21", "22", "23", "24", "25", "26", "27", "28", "29", "30",
                                   "[EOF]", " "}));
  // A range shorter than the page shows whole from its first record, the
  // last of three equal keys marked.
  page->JUV_Pb_Bottom();
  EXPECT_EQ(Pattern(*page), (Lines{"21", "22", "23", "24", "25", "26", "27", "28", "29", "30",
                                   "[EOF]", " "}));
  EXPECT_EQ(page->aRecNo(page->nAktuell()), 30u);
}

// Bottom in a range longer than the page: a whole page that ends with the
// range's last record, with a filter as well, and with equal keys before
// the page's first line, whose seek would start the page earlier.
TEST_F(PickerPageTest, BottomShowsAWholePageEndingWithTheLastRecord) {
  struct Case {
    const char* name;
    std::string kind;
    int lines;
    std::vector<PickerFilterRow> filters;
    Lines pattern;
  };
  const Case cases[] = {
      {"plain", "KDA", 7, {}, {"14", "15", "16", "17", "18", "19", "20"}},
      {"filtered", "KDA", 3, {{"KZ", "001", "010"}}, {"8", "9", "10"}},
      {"equal keys", "VL ", 3, {}, {"28", "29", "30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JuvDbInfoArgs args = Args(c.kind, "", c.lines);
    args.FilterAr = c.filters;
    auto page = Page(args);
    ASSERT_TRUE(page->Start());
    page->JUV_Pb_Bottom();
    EXPECT_EQ(Pattern(*page), c.pattern);
    EXPECT_EQ(page->nAktuell(), 1);
  }
}

TEST_F(PickerPageTest, CursorMovesAfterTheFirstPage) {
  JuvDbInfoArgs args = Args("KDA", "008", 5);
  args.aCursorUpDown = {2, 2};
  auto page = Page(args);
  ASSERT_TRUE(page->Start());
  EXPECT_EQ(Pattern(*page), (Lines{"6", "7", "8", "9", "10"}));
  EXPECT_EQ(page->nAktuell(), 3);
  EXPECT_EQ(page->aRecNo(page->nAktuell()), 8u);
}

TEST_F(PickerPageTest, EmptyRangeAndEmptyPage) {
  EXPECT_TRUE(Page(Args("KDB", "", 5))->RangeEmpty());
  EXPECT_FALSE(Page(Args("KDA", "", 5))->RangeEmpty());
  // Past the kind's last code the next record belongs to the next kind.
  EXPECT_TRUE(Page(Args("KDA", "999", 5))->RangeEmpty());
  EXPECT_TRUE(Page(Args("VL ", "999", 5))->RangeEmpty());
  EXPECT_FALSE(Page(Args("KDA", "020", 5))->RangeEmpty());
  // A filter that no record passes gives a blank first page, also with one line.
  for (int lines : {5, 1}) {
    JuvDbInfoArgs args = Args("KDA", "", lines);
    args.FilterAr = {{"KZ", "900", "999"}};
    EXPECT_FALSE(Page(args)->Start()) << lines;
  }
}

// Another workstation gives records keys outside the range while the page
// shows them: no record from outside the range comes onto the page.
TEST_F(PickerPageTest, KeysChangedElsewhereKeepThePageInTheRange) {
  ASSERT_TRUE(JUV_USE("STEXTE", "OTHER", {"STEXTEK1"}, "SHARED", R"(F:\ALLGEM\DATEN\)"));
  plat::table::WorkArea* other = plat::table::CurrentTableContext().Find("OTHER");
  ASSERT_NE(other, nullptr);
  const auto set_kind = [&](uint32_t first, uint32_t last, const std::string& kind) {
    for (uint32_t recno = first; recno <= last; ++recno) {
      ASSERT_TRUE(other->Goto(recno).ok());
      ASSERT_TRUE(*other->LockRecord());
      ASSERT_TRUE(other->Put("ART", Value(kind)).ok());
      ASSERT_TRUE(other->Unlock().ok());
    }
    ASSERT_TRUE(other->Commit().ok());
  };

  auto page = Page(Args("KDA", "001", 5));
  ASSERT_TRUE(page->Start());
  for (int i = 0; i < 4; ++i) page->JUV_Pb_Dn();
  set_kind(5, 6, "AAA");  // the bottom line's record and the next one
  page->JUV_Pb_Dn();      // scrolls on from where record 5 now stands
  EXPECT_EQ(Pattern(*page), (Lines{"2", "3", "4", "5", "[EOF]"}));

  auto emptied = Page(Args("VL ", "", 5));
  ASSERT_TRUE(emptied->Start());
  set_kind(21, 30, "ZZZ");  // the whole range leaves it
  emptied->JUV_Pb_Top();
  EXPECT_EQ(Pattern(*emptied), (Lines{" ", " ", " ", " ", " "}));
  emptied->JUV_Pb_Bottom();
  EXPECT_EQ(Pattern(*emptied), (Lines{" ", " ", " ", " ", " "}));
  emptied->JUV_Pb_Enter();
  EXPECT_EQ(emptied->nRecNoReturn(), 0);
}

// A start key below MinKey starts the page at the range's first record.
TEST_F(PickerPageTest, StartBelowTheRange) {
  JuvDbInfoArgs args = Args("VL ", "", 5);
  args.SKey = "KDA010";
  auto page = Page(args);
  ASSERT_FALSE(page->RangeEmpty());
  ASSERT_TRUE(page->Start());
  EXPECT_EQ(Pattern(*page), (Lines{"21", "22", "23", "24", "25"}));
}

TEST_F(PickerPageTest, ChoosingRecords) {
  JuvDbInfoArgs args = Args("KDA", "017", 5);
  auto page = Page(args);
  ASSERT_TRUE(page->Start());
  EXPECT_TRUE(page->Keyboard(plat::gui::kKeyCtrlReturn));  // no extra button: acts as Enter
  EXPECT_EQ(page->nRecNoReturn(), 17);

  args.cExtraButton = "~Extra";
  page = Page(args);
  ASSERT_TRUE(page->Start());
  EXPECT_TRUE(page->Keyboard(plat::gui::kKeyCtrlReturn));
  EXPECT_EQ(page->nRecNoReturn(), -17);

  page = Page(args);
  ASSERT_TRUE(page->Start());
  page->SLE_Clicked(6);  // beyond the page: the mark stays
  EXPECT_EQ(page->nAktuell(), 5);
  page->SLE_DblClicked(3);
  EXPECT_EQ(page->nRecNoReturn(), 19);
  page->JUV_Pb_Excel();
  EXPECT_EQ(page->nRecNoReturn(), kPickerExcelExport);
  EXPECT_FALSE(page->Keyboard('x'));
}

TEST_F(PickerPageTest, ServerLastKeyAndBottom) {
  JuvDbInfoArgs args = Args("KDA", "", 5);
  args.MaxKey = "KDA\xFE";
  {
    auto plain = Page(args);
    EXPECT_EQ(plain->args().MaxKey.AsString(), "KDA\xFE");  // without a server as passed
    plain->JUV_Pb_Bottom();
    EXPECT_EQ(Pattern(*plain), (Lines{"16", "17", "18", "19", "20"}));
  }
  oMainWindow().lADS_Datenbank = true;
  auto server = Page(args);
  EXPECT_EQ(server->args().MaxKey.AsString(), "KDA" + std::string(10, '\xFF'));
  server->JUV_Pb_Bottom();  // from the last record of the order, back to MaxKey
  EXPECT_EQ(Pattern(*server), (Lines{"16", "17", "18", "19", "20"}));
  oMainWindow().lADS_Datenbank = false;
  oMainWindow().cADS_Local_Server = "LOKAL";
  args.MaxKey = std::string("KDA\xFF");
  EXPECT_EQ(Page(args)->args().MaxKey.AsString(), "KDA" + std::string(10, '\xFF'));
}

// A bound of CHR(255) alone closes nothing while EXACT is off; with EXACT
// on, a key that goes on past it lies beyond it.
TEST_F(PickerPageTest, HighBoundsFollowExact) {
  MakeTable(R"(F:\ALLGEM\DATEN\SNAMEN.DBF)", {{"NAME", 'C', 10}},
            {{"Abc"}, {"\xFF"}, {"\xFF\xFFX"}, {"\xFF\xFF"}});
  MakeNtx(R"(F:\ALLGEM\DATEN\SNAMEN.DBF)", R"(F:\ALLGEM\DATEN\SNAMENK1.NTX)", "NAME");
  ASSERT_TRUE(JUV_USE("SNAMEN", "SNAMEN", {"SNAMENK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
  struct Case {
    bool exact;
    const char* max_key;
    Lines pattern;
    uint32_t last;  // the record Bottom marks, which seeks MaxKey
  };
  const Case kCases[] = {
      {false, "\xFF", {"1", "2", "4", "3", "[EOF]"}, 2},
      {false, "\xFF\xFF\xFF", {"1", "2", "4", "3", "[EOF]"}, 3},
      {true, "\xFF", {"1", "2", "[EOF]", " ", " "}, 2},
      {true, "\xFF\xFF", {"1", "2", "4", "[EOF]", " "}, 4},
      {false, "\xFE", {"1", "[EOF]", " ", " ", " "}, 1},
  };
  const bool exact = plat::CurrentSettings().exact;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.exact << " " << std::string(c.max_key).size());
    plat::CurrentSettings().exact = c.exact;
    JuvDbInfoArgs args;
    args.Datei = "SNAMEN";
    args.aFelder = {{.value = "NAME", .start = 1, .length = 10, .heading = "Name"}};
    args.SKey = args.MinKey = "";
    args.MaxKey = c.max_key;
    args.nZeilen = 5;
    auto page = Page(args);
    ASSERT_TRUE(page->Start());
    EXPECT_EQ(Pattern(*page), c.pattern);
    page->JUV_Pb_Bottom();
    EXPECT_EQ(page->aRecNo(page->nAktuell()), c.last);
  }
  plat::CurrentSettings().exact = exact;
}

TEST_F(PickerPageTest, RefusedExpressionNamesIt) {
  JuvDbInfoArgs args = Args("KDA", "", 5);
  args.aFelder[1].value = std::string("NICHTDA");
  plat::Result<std::unique_ptr<PickerPage>> page = PickerPage::Make(args);
  ASSERT_FALSE(page.ok());
  EXPECT_NE(page.status().message().find("NICHTDA"), std::string::npos);
}

// Fields for lines, filters and colours, and a related table RKUND.
class PickerLineTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    MakeTable(R"(F:\ALLGEM\DATEN\ADRESSEN.DBF)",
              {{"NAME", 'C', 20},
               {"PLZ", 'C', 5},
               {"ORT", 'C', 20},
               {"KART", 'N', 1},
               {"MENGE", 'N', 7, 0},
               {"KNR", 'C', 6},
               {"DATUM", 'D', 8}},
              {{"MEIER", "52000", "Aachen", 1, -5, "K1", plat::Date::FromYmd(2024, 12, 24)},
               {"Meierhof", "61000", "Xanten", 1, 3, "K9"},
               {"Maier", "52100", "Xanten", 2, 0, "K2"},
               {"AXB", "10000", "Mainz", 1, 1234567, "K1"},
               {"ABCDEF", "10000", "Mainz", 1, 0, "K2"}});
    MakeNtx(R"(F:\ALLGEM\DATEN\ADRESSEN.DBF)", R"(F:\ALLGEM\DATEN\ADRESSENK1.NTX)", "PLZ");
    MakeTable(R"(F:\ALLGEM\DATEN\RKUND.DBF)", {{"NR", 'C', 6}, {"KURZ", 'C', 10}},
              {{"K1", "Eins"}, {"K2", "Zwei"}});
    MakeNtx(R"(F:\ALLGEM\DATEN\RKUND.DBF)", R"(F:\ALLGEM\DATEN\RKUNDK1.NTX)", "NR");
    ASSERT_TRUE(
        JUV_USE("ADRESSEN", "ADRESSEN", {"ADRESSENK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
    ASSERT_TRUE(JUV_USE("RKUND", "RKUND", {"RKUNDK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
  }

  JuvDbInfoArgs Args() {
    JuvDbInfoArgs args;
    args.Datei = "ADRESSEN";
    args.aFelder = {{.value = "NAME", .start = 1, .length = 20, .heading = "Name"}};
    args.KeyNr = 1;
    args.SKey = args.MinKey = "";
    args.MaxKey = "\xFF";
    return args;
  }

  std::unique_ptr<PickerPage> Page(const JuvDbInfoArgs& args) {
    plat::Result<std::unique_ptr<PickerPage>> page = PickerPage::Make(args);
    EXPECT_TRUE(page.ok()) << page.status().message();
    return page.ok() ? std::move(*page) : nullptr;
  }

  void Go(int recno) {
    ASSERT_TRUE(Tables().Find("ADRESSEN")->Goto(static_cast<plat::table::RecNo>(recno)).ok());
  }

  // Which of the records 1 to 5 pass the filter rows.
  std::vector<int> Passing(const std::vector<PickerFilterRow>& rows) {
    JuvDbInfoArgs args = Args();
    args.FilterAr = rows;
    args.QDatAr = {{"RKUND", 1, "ADRESSEN->KNR"}};
    auto page = Page(args);
    std::vector<int> passing;
    for (int recno = 1; recno <= 5; ++recno) {
      Go(recno);
      if (page->Filter_Chk()) passing.push_back(recno);
    }
    return passing;
  }
};

TEST_F(PickerLineTest, FilterRows) {
  EXPECT_EQ(Passing({{"PLZ", "50000", "59999"}}), (std::vector<int>{1, 3}));
  EXPECT_EQ(Passing({{"ODER"}, {"ORT", "A", "B"}, {"ORT", "X", "Z"}, {"UND"}, {"KART", 1, 1}}),
            (std::vector<int>{1, 2}));  // Aachen and Xanten with KART 1; not Mainz
  EXPECT_EQ(Passing({{"NAME", "eier", "STRTRAN"}}), (std::vector<int>{1, 2}));
  // A later range row in the same filter stays a range row.
  EXPECT_EQ(Passing({{"NAME", "eier", "STRTRAN"}, {"PLZ", "50000", "59999"}}),
            (std::vector<int>{1}));
  EXPECT_EQ(Passing({{"RKUND->KURZ", "Eins", "Eins"}}), (std::vector<int>{1, 4}));
  EXPECT_EQ(Passing({}), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(PickerLineTest, ColourRules) {
  JuvDbInfoArgs args = Args();
  args.aSpecialColor = std::vector<PickerColorRule>{
      {"MENGE", 0, 2, "<"},
      {"MENGE", 0, 4},  // no comparison: equality
      {"NAME", "X", 4, "ENTH\xC4LT", 3}};
  auto page = Page(args);
  Go(1);
  EXPECT_EQ(page->Get_Color(), (std::vector<ColorPair>{{1, 2}, {1, 999}, {3, 999}}));
  Go(2);
  EXPECT_EQ(page->Get_Color(), (std::vector<ColorPair>{{1, 999}, {1, 999}, {3, 999}}));
  Go(3);
  EXPECT_EQ(page->Get_Color(), (std::vector<ColorPair>{{1, 999}, {1, 4}, {3, 999}}));
  Go(4);
  EXPECT_EQ(page->Get_Color(), (std::vector<ColorPair>{{1, 999}, {1, 999}, {3, 4}}));
  EXPECT_EQ(page->Get_Color(false), (std::vector<ColorPair>{{1, 999}}));
  EXPECT_EQ(Page(Args())->Get_Color(), (std::vector<ColorPair>{{1, 999}}));
}

TEST_F(PickerLineTest, LineTexts) {
  JuvDbInfoArgs args = Args();
  args.aFelder = {
      {.value = "NAME", .start = 3, .length = 2, .heading = "Teil"},
      {.value = "MENGE", .start = 1, .length = 9, .heading = "Menge", .picture = "@E 9999,999"},
      {.value = "MENGE", .start = 1, .length = 9, .heading = "M", .picture = "9999999",
       .options = "nichtnull"},
      {.value = "MENGE", .start = 1, .length = 9, .heading = "M", .picture = "9999999",
       .options = "NICHTNULL FETT"},
      {.value = "DATUM", .start = 1, .length = 10, .heading = "Datum"},
      {.value = "RKUND->KURZ", .start = 1, .length = 10, .heading = "Kunde"},
      {.value = std::function<Value()>([] { return Value("fest"); }), .start = 1, .length = 4,
       .heading = "Block"}};
  args.QDatAr = {{"RKUND", 1, "ADRESSEN->KNR"}};
  auto page = Page(args);
  const std::string no_date = plat::xbase::Transform(Value(plat::Date()), "@D");
  Go(4);
  EXPECT_EQ(page->JUV_DB_Ln(),
            (PickerLine{"B ", plat::xbase::Transform(Value(1234567), "@E 9999,999"), "1234567",
                        "1234567", no_date, "Eins      ", "fest"}));
  Go(5);  // only "NICHTNULL" alone blanks the 0
  EXPECT_EQ(page->JUV_DB_Ln(),
            (PickerLine{"CD", plat::xbase::Transform(Value(0), "@E 9999,999"), "", "      0",
                        no_date, "Zwei      ", "fest"}));
  Go(2);  // no RKUND record for K9: blanks
  EXPECT_EQ(page->JUV_DB_Ln()[5], std::string(10, ' '));
  Go(1);  // the next record with a match shows it again
  const PickerLine line = page->JUV_DB_Ln();
  EXPECT_EQ(line[5], "Eins      ");
  EXPECT_EQ(line[4], "24.12.2024");
  EXPECT_EQ(Tables().Current()->alias(), "ADRESSEN");
}

TEST_F(PickerLineTest, MarkedLineKeepsItsRuleColour) {
  JuvDbInfoArgs args = Args();
  args.aFelder.push_back({.value = "ORT", .start = 1, .length = 20, .heading = "Ort"});
  args.aSpecialColor = std::vector<PickerColorRule>{{"MENGE", 0, 2, "<", 2}};
  args.nZeilen = 3;
  auto page = Page(args);
  ASSERT_TRUE(page->Start());  // PLZ order: 10000 AXB, 10000 ABCDEF, 52000 MEIER
  page->JUV_Pb_Dn();
  page->JUV_Pb_Dn();
  ASSERT_EQ(page->aRecNo(1), 1u);
  EXPECT_EQ(page->MarkColors(), (std::vector<std::vector<int>>{{7, 2}, {-47, -47}, {-47, -47}}));
  page->JUV_Pb_Bottom();  // Meierhof, the last by PLZ, on the bottom line
  page->JUV_Pb_Dn();        // scrolls the end marker in, marked
  EXPECT_EQ(page->MarkColors(), (std::vector<std::vector<int>>{{3, 3}, {-47, -47}, {-47, -47}}));
}

}  // namespace
}  // namespace juv
