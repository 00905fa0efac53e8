#include "framework/lookup/pkund_auskunft.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/lookup/lookup_test_fixture.h"
#include "framework/lookup/sql_pre_dialog.h"
#include "framework/lookup/standard_lookups.h"
#include "platform/gui/data_ref.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::kKeyReturn;

struct Hit {
  std::string konto;
  std::string kurz;
  bool operator==(const Hit&) const = default;
};

DbPreResult Answer(int choice, std::string first, std::string second = std::string()) {
  return DbPreResult{choice, std::move(first), std::move(second), {}};
}

// PKUND with five customers (one blocked, contacts and notes in memos) and
// eleven branch customers in Rastatt, registered for the picker; the
// dictionary session over the data root.
class CustomerLookupTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    std::vector<std::vector<Value>> rows = {
        Customer("1000001", "MEIER", "Hans Meier", "", "", "", ""),
        Customer("1000002", "ZANDER", "Zander KG", "", "", "Frau Meier, Einkauf", ""),
        Customer("1000003", "SCHULZE", "Erika Schulze", "", "1", "", "Kundin von Meierhof"),
        Customer("1000004", "LANGE", "Lange", "", "", "", ""),
        Customer("1000005", "ABEL", "Abel", "Meiers Erben", "", "", ""),
    };
    for (int i = 0; i < 11; ++i) {
      rows.push_back(Customer("20000" + std::to_string(10 + i), "FILIALE" + std::to_string(i),
                              "Filiale", "", "", "", "", "Rastatt"));
    }
    Make("PKUND",
         {{"KONTO", 'C', 7},  {"KURZ", 'C', 20},    {"NAME1", 'C', 40},   {"NAME2", 'C', 40},
          {"NAME3", 'C', 40}, {"NAME4", 'C', 40},   {"STR", 'C', 40},     {"PLZ", 'C', 10},
          {"ORT", 'C', 30},   {"KFZ", 'C', 3},      {"KART", 'C', 3},     {"SPERRKZ", 'C', 1},
          {"USTID", 'C', 20}, {"TELEFON", 'C', 20}, {"FAX", 'C', 20},     {"EMAIL", 'C', 40},
          {"HOMEPAGE", 'C', 40}, {"APARTNER", 'M', 10}, {"INFO", 'M', 10}},
         rows,
         {"KONTO", "UPPER(KURZ)", "KFZ+PLZ", "KFZ+UPPER(LEFT(ORT,10))",
          "KART+UPPER(LEFT(KURZ,10))"});
    ASSERT_TRUE(RegisterWindow("Kunden", {{"PKUND  ALIAS PKUND", "READONLY"}}).ok());
    Open({"STEXTE", "PKUND"});
    std::filesystem::create_directories(root_ / "F/Allgem/Hinweistexte");
    std::ofstream(root_ / "F/ALLGEM/DATEN/TONVERA.ADD") << "";
  }

  static std::vector<Value> Customer(std::string konto, std::string kurz, const char* name1,
                                     const char* name2, const char* sperr, const char* apartner,
                                     const char* info, const char* ort = "Baden-Baden") {
    return {konto, kurz, name1, name2, "", "", "Hauptstr. 1", "76530", ort, "D", "K01", sperr,
            "", "", "", "", "", Value::MakeMemo(apartner), Value::MakeMemo(info)};
  }

  void ConnectDictionary() {
    oMainWindow().cADS_DataDict_Server = R"(F:\ALLGEM\DATEN\TONVERA.ADD)";
    SetMainSessionSet(Connect_To_Server());
  }

  // The result table as the picker gets it, in its order.
  std::vector<Hit> ResultRows() {
    std::vector<Hit> hits;
    plat::table::WorkArea* area = Tables().Find(oMainWindow().cSQL_Sort_Kundenstamm);
    if (area == nullptr) return hits;
    EXPECT_EQ(area->mode(), plat::table::ShareMode::kReadOnly);
    EXPECT_EQ(area->order(), 1);
    EXPECT_TRUE(area->GoTop().ok());
    while (!area->eof()) {
      hits.push_back({area->Get("KONTO")->AsString(), plat::xbase::Trim(area->Get("KURZ")->AsString())});
      EXPECT_TRUE(area->Skip(1).ok());
    }
    return hits;
  }

  // A picker that records the result table and chooses nothing.
  std::function<int(JuvDbInfoArgs&)> Recorder() {
    return [this](JuvDbInfoArgs&) {
      hits_ = ResultRows();
      return 0;
    };
  }

  std::vector<Hit> hits_;
};

TEST_F(CustomerLookupTest, FullTextFillsTheResultTableInNameOrder) {
  ConnectDictionary();
  Script(std::nullopt, Recorder());
  std::string konto = "unchanged";
  EXPECT_EQ(PKUND_AUSKUNFT(konto, std::nullopt, kPkundFullText, "meier"), 0);
  EXPECT_EQ(konto, "unchanged");
  EXPECT_EQ(hits_, (std::vector<Hit>{{"1000005", "ABEL"},
                                     {"1000001", "MEIER"},
                                     {"1000003", "SCHULZE"},
                                     {"1000002", "ZANDER"}}));
  ASSERT_EQ(pickers_.size(), 1u);
  const JuvDbInfoArgs& args = pickers_[0];
  EXPECT_EQ(args.Datei, "JUVSRT");
  EXPECT_EQ(args.KeyNr, 1);
  EXPECT_EQ(args.SKey.AsString(), "");
  EXPECT_EQ(args.cKopfzeile, "4 Treffer");
  ASSERT_EQ(args.QDatAr.size(), 1u);
  EXPECT_EQ(args.QDatAr[0].key, "JUVSRT->KONTO");
  ASSERT_TRUE(args.aSpecialColor.has_value());
  EXPECT_EQ(args.aSpecialColor->at(0).expression, "PKUND->SPERRKZ");
  // The caller keeps no result table, and the light is green again.
  EXPECT_EQ(Tables().Find("JUVSRT"), nullptr);
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(CustomerLookupTest, EnterInThePickerGivesTheChosenCustomer) {
  ConnectDictionary();
  Script(std::nullopt);
  std::string konto;
  int blocked_color = 0;
  int other_color = 0;
  WhenPickerOpen([&](JUV_DBINFO_Dialog* w) {
    for (int line = 1; line <= 20; ++line) {
      plat::gui::LineEdit* cell = w->Cell(line, 1);
      if (cell == nullptr) continue;
      if (cell->text() == "1000003") blocked_color = cell->color_bg().value_or(-1);
      if (cell->text() == "1000002") other_color = cell->color_bg().value_or(-1);
    }
    Key(w, kKeyReturn);
  });
  EXPECT_EQ(PKUND_AUSKUNFT(konto, std::nullopt, kPkundFullText, "meier"), 5);
  EXPECT_TRUE(acted_);
  EXPECT_EQ(konto, "1000005");
  EXPECT_EQ(CurrentAlias(), "PKUND");
  EXPECT_EQ(Recno("PKUND"), 5);
  EXPECT_EQ(blocked_color, kPkundBlockedColor);
  EXPECT_NE(other_color, kPkundBlockedColor);
}

TEST_F(CustomerLookupTest, RefusedTermsChangeNothing) {
  ConnectDictionary();
  Script(std::nullopt, Recorder());
  for (const char* term : {"o'neil", "(meier", "meier\"", "   "}) {
    SCOPED_TRACE(term);
    responder_.AnswerKey(kKeyReturn);
    std::string konto = "1000004";
    EXPECT_EQ(PKUND_AUSKUNFT(konto, std::nullopt, kPkundFullText, term), 0);
    EXPECT_EQ(konto, "1000004");
    EXPECT_EQ(responder_.MessageLines().back(), "Ungültiger Suchbegriff!");
  }
  EXPECT_TRUE(pickers_.empty());
  EXPECT_EQ(CustomerFullTextTerm("x and y"), "*X AND Y*");  // operators keep their meaning
}

// Another workstation renumbers the chosen customer while the list is shown.
TEST_F(CustomerLookupTest, AChoiceWhoseCustomerWentMeanwhileIsReported) {
  ConnectDictionary();
  long chosen = 0;
  Script(std::nullopt, [&](JuvDbInfoArgs& args) {
    plat::table::WorkArea* result = Tables().Find(args.Datei);
    EXPECT_TRUE(result->GoTop().ok());
    while (!result->eof() && result->Get("KONTO")->AsString() != "1000001") {
      EXPECT_TRUE(result->Skip(1).ok());
    }
    chosen = static_cast<long>(result->recno());
    EXPECT_TRUE(JUV_USE("PKUND", "PKUND_W", {"PKUNDK1", "PKUNDK2", "PKUNDK3", "PKUNDK4", "PKUNDK5"},
                        "SHARED", kData));
    plat::table::WorkArea* other = Tables().Find("PKUND_W");
    EXPECT_TRUE(other->Goto(1).ok());
    EXPECT_TRUE(*other->LockRecord());
    EXPECT_TRUE(other->Put("KONTO", Value("1999991")).ok());
    EXPECT_TRUE(other->Commit().ok());
    CloseAlias("PKUND_W");
    return static_cast<int>(chosen);
  });
  std::string konto = "unchanged";
  EXPECT_EQ(PKUND_AUSKUNFT(konto, std::nullopt, kPkundFullText, "meier"), 0);
  EXPECT_EQ(konto, "unchanged");
  ASSERT_GT(chosen, 0);
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Auskunft-Fehler ret = " + std::to_string(chosen) +
                                      " Bitte Service informieren!"}));
}

// A direct full-text call needs the dictionary, which the caller makes sure
// of: without it the look-up ends with nothing open and nothing shown.
TEST_F(CustomerLookupTest, FullTextWithoutTheDictionaryEndsQuietly) {
  Script(std::nullopt, Recorder());
  std::string konto = "1000004";
  EXPECT_EQ(PKUND_AUSKUNFT(konto, std::nullopt, kPkundFullText, "meier"), 0);
  EXPECT_EQ(konto, "1000004");
  EXPECT_TRUE(pickers_.empty());
  EXPECT_EQ(Tables().Find(oMainWindow().cSQL_Sort_Kundenstamm), nullptr);
  EXPECT_FALSE(oMainWindow().lBusy);
  EXPECT_TRUE(responder_.MessageLines().empty());
}

// The server refuses the statement (here: its table is gone): the session's
// error box speaks, and "~Ignorieren" ends the look-up with nothing open.
TEST_F(CustomerLookupTest, AStatementTheServerRefusesEndsTheLookUp) {
  ConnectDictionary();
  Script(std::nullopt, Recorder());
  const std::filesystem::path table = root_ / "F/ALLGEM/DATEN/PKUND.DBF";
  std::filesystem::rename(table, root_ / "F/ALLGEM/DATEN/PKUND.BAK");
  responder_.AnswerKey(kKeyReturn);
  std::string konto = "1000004";
  const int result = PKUND_AUSKUNFT(konto, std::nullopt, kPkundFullText, "meier");
  std::filesystem::rename(root_ / "F/ALLGEM/DATEN/PKUND.BAK", table);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(konto, "1000004");
  EXPECT_TRUE(pickers_.empty());
  ASSERT_FALSE(responder_.MessageLines().empty());
  EXPECT_EQ(responder_.MessageLines().front(), "Fehler ADS-Datadictionary!");
  EXPECT_EQ(Tables().Find(oMainWindow().cSQL_Sort_Kundenstamm), nullptr);
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(CustomerLookupTest, MaximumBelowTenCopiesTen) {
  ConnectDictionary();
  Script(Answer(kPkundFullText, "rastatt", "   5"), Recorder());
  std::string konto;
  EXPECT_EQ(PKUND_AUSKUNFT(konto, 0), 0);
  EXPECT_EQ(hits_.size(), 10u);
  EXPECT_EQ(pickers_.at(0).cKopfzeile, "10 Treffer");
}

TEST_F(CustomerLookupTest, AnAccountPkundLacksIsCopiedWithoutName) {
  std::vector<SqlRow> rows(3);
  rows[0].columns = {{"KONTO", Value("1000001")}};
  rows[1].columns = {{"KONTO", Value("1999999")}};
  rows[2].columns = {{"KONTO", Value("1000002")}};
  EXPECT_EQ(FillCustomerResultTable(rows, 2), 2);
  EXPECT_EQ(ResultRows(), (std::vector<Hit>{{"1999999", ""}, {"1000001", "MEIER"}}));
}

TEST_F(CustomerLookupTest, CriteriaWindowRunsItsStatement) {
  ConnectDictionary();
  Script(Answer(kDbPreSql, "   ", "   "), Recorder());
  plat::gui::PeriodicTimer window_timer;
  bool typed = false;
  std::string title;
  window_timer.Start(1, [&] {
    plat::gui::Object* focus = plat::gui::AppFocus();
    auto* dialog = focus != nullptr ? dynamic_cast<JUV_SQL_PreDialog*>(focus->window()) : nullptr;
    if (dialog == nullptr || typed) return;
    typed = true;
    title = dialog->title();
    const auto set = [dialog](size_t input, Value value) {
      dialog->cargo[input].value = std::move(value);
      if (auto* field = dynamic_cast<plat::gui::DataRef*>(dialog->cargo[input].control)) {
        (void)field->SetData();
      }
    };
    set(1, std::string("meier"));  // "Name (1-4):"
    set(6, std::string("K01"));    // "Kunden-Art:"
    set(7, 3);                     // max. Treffer
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, dialog->oStart);
  });
  responder_.AnswerKey(kKeyReturn);  // no hint file
  std::string konto;
  EXPECT_EQ(PKUND_AUSKUNFT(konto, 0), 0);
  window_timer.Stop();
  EXPECT_TRUE(typed);
  EXPECT_EQ(title, " SQL-Abfrage Kundenstamm [juv] (Auto-Wildcard)");
  // Only customers 1 and 5 hold "Meier" in NAME1 to NAME4.
  EXPECT_EQ(hits_, (std::vector<Hit>{{"1000005", "ABEL"}, {"1000001", "MEIER"}}));
  EXPECT_EQ(pickers_.at(0).cKopfzeile, "2 Treffer");
}

TEST_F(CustomerLookupTest, PreSearchOffersTheFullTextOnlyWithTheDictionary) {
  Script(Answer(0, ""));
  std::string konto;
  EXPECT_EQ(PKUND_AUSKUNFT(konto, 1), 0);
  ASSERT_EQ(pre_searches_.size(), 1u);
  EXPECT_EQ(pre_searches_[0].SortAr.size(), 5u);
  EXPECT_EQ(pre_searches_[0].nRadioAktiv, 2);  // 6 is not there
  EXPECT_FALSE(pre_searches_[0].lSQL_Button);
  EXPECT_EQ(pre_searches_[0].cHinweisDatei, "");
  EXPECT_EQ(pre_searches_[0].SortAr[1].value1.AsString(), "MEIER" + std::string(15, ' '));

  ConnectDictionary();
  EXPECT_EQ(PKUND_AUSKUNFT(konto, 0), 0);
  const JuvDbPreArgs& pre = pre_searches_.at(1);
  ASSERT_EQ(pre.SortAr.size(), 6u);
  EXPECT_EQ(pre.nRadioAktiv, kPkundFullText);
  EXPECT_TRUE(pre.lSQL_Button);
  EXPECT_EQ(pre.cHinweisDatei, "Info_Volltextrecherche.txt");
  EXPECT_EQ(pre.SortAr[5].value1.AsString(), std::string(20, ' '));
  EXPECT_EQ(pre.SortAr[5].value2.AsString(), " 100");
  EXPECT_EQ(pre.SortAr[0].value1.AsString(), std::string(7, ' '));  // past the end
  EXPECT_EQ(pre.SortAr[2].lookup1, std::string(kCountryLookupExpression));
  EXPECT_EQ(pre.SortAr[4].lookup1, std::string(kCustomerKindLookupExpression));
}

TEST_F(CustomerLookupTest, OrderSearchesBrowsePkund) {
  struct Case {
    std::optional<DbPreResult> answer;
    int direct;
    const char* key;
    int order;
    const char* expected_key;
  };
  const Case cases[] = {
      {Answer(1, "1234   "), 0, "", 1, "1001234"},
      {Answer(4, "D", "baden"), 0, "", 4, "D  baden     "},
      {std::nullopt, 1, "1234", 1, "1234"},  // a direct call keeps its key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_key);
    pickers_.clear();
    Script(c.answer, [](JuvDbInfoArgs&) { return 3; });
    std::string konto;
    EXPECT_EQ(PKUND_AUSKUNFT(konto, std::nullopt, c.direct, c.key), 3);
    EXPECT_EQ(konto, "1000003");
    ASSERT_EQ(pickers_.size(), 1u);
    EXPECT_EQ(pickers_[0].Datei, "PKUND");
    EXPECT_EQ(pickers_[0].KeyNr, c.order);
    EXPECT_EQ(pickers_[0].SKey.AsString(), c.expected_key);
    EXPECT_EQ(pickers_[0].cKopfzeile, "");
    EXPECT_EQ(pickers_[0].aFelder.at(1).value.index(), 0u);
    EXPECT_EQ(std::get<std::string>(pickers_[0].aFelder.at(1).value), "KURZ");
  }
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

// Not a test: the customer picker with a blocked customer, for the
// documentation.
//   JUV_WINDOW_TITLE=" Datenbankauskunft 3.06 [JUVSRT/4] 4 Treffer" scripts/screenshot.sh
//     docs/screens/customer-picker.png build/framework/lookup/fw_lookup_test
//     --gtest_also_run_disabled_tests --gtest_filter=CustomerLookupTest.DISABLED_Show
TEST_F(CustomerLookupTest, DISABLED_Show) {
  ConnectDictionary();
  for (;;) {
    std::string konto;
    (void)PKUND_AUSKUNFT(konto, std::nullopt, kPkundFullText, "meier");
  }
}

}  // namespace
}  // namespace juv
