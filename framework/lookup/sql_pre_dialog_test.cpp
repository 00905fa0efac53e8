#include "framework/lookup/sql_pre_dialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/input/qp_get.h"
#include "framework/lookup/lookup_test_fixture.h"
#include "platform/gui/data_ref.h"

namespace juv {
namespace {

using plat::Value;

TEST(CriterionInputTest, CleansTextForTheFullTextSearch) {
  struct Case {
    const char* typed;
    const char* shown;
    bool tone;
  };
  const Case cases[] = {
      {"o'neil", "O NEIL    ", false},
      {"x and y", "X \"AND\" Y ", false},
      {"say \"hi\"", "SAY  HI   ", false},
      {"  ** ", "          ", true},  // blanks of the input's length
      {"*abc", "*ABC      ", false},
      {"   ", "          ", false},
      {"a and b or c", "A \"AND\" B \"OR\" C", false},  // longer by the quotes: kept whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const CriterionInput input = CheckCriterionText(c.typed, 10);
    EXPECT_EQ(input.value, c.shown);
    EXPECT_EQ(input.tone, c.tone);
  }
  EXPECT_EQ(CodeOfKind("K01", 3), "K01");
  EXPECT_EQ(CodeOfKind("K01", 4), "01");
  EXPECT_EQ(CodeOfKind("K01", 5), "1");
}

// The window over the fixture's code list, driven once it has the focus.
class CriteriaWindowTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    Open({"STEXTE"});
    std::filesystem::create_directories(root_ / "F/Allgem/Hinweistexte");
    std::ofstream(root_ / "F/Allgem/Hinweistexte/Info_SQL_Abfrage.txt")
        << "Suche mit Platzhaltern\r\nan beiden Enden\r\n";
    previous_sink_ = plat::gui::SetToneSink([this](int hz, int) { tones_.push_back(hz); });
  }
  void TearDown() override {
    window_timer_.Stop();
    plat::gui::SetToneSink(previous_sink_);
    LookupTest::TearDown();
  }

  void WhenWindowOpen(std::function<void(JUV_SQL_PreDialog*)> act) {
    done_ = false;
    window_timer_.Start(1, [this, act = std::move(act)] {
      plat::gui::Object* focus = plat::gui::AppFocus();
      auto* dialog = focus != nullptr ? dynamic_cast<JUV_SQL_PreDialog*>(focus->window()) : nullptr;
      if (dialog == nullptr || done_) return;
      done_ = true;
      act(dialog);
    });
  }

  static void Set(JUV_SQL_PreDialog* d, int input, Value value) {
    d->cargo[static_cast<size_t>(input - 1)].value = std::move(value);
    if (auto* f =
            dynamic_cast<plat::gui::DataRef*>(d->cargo[static_cast<size_t>(input - 1)].control)) {
      (void)f->SetData();
    }
  }
  static std::string Text(JUV_SQL_PreDialog* d, int input) {
    const Value& v = d->cargo[static_cast<size_t>(input - 1)].value;
    return v.IsChar() ? v.AsString() : std::string("?");
  }
  static std::string CodeText(JUV_SQL_PreDialog* d, int input) {
    const plat::gui::Object* label = d->cargo[static_cast<size_t>(input - 1)].side_label;
    return label != nullptr && label->caption().IsChar() ? label->caption().AsString() : "?";
  }

  const std::vector<SqlCriterion> rows_ = {{"Suchbegriff:", "C", 40, 0, "PKUND", "KURZ"},
                                           {"Anzahl:", "N", 5, 2, "PKUND", "ANZAHL"},
                                           {"Datum:", "D", 8, 0, "PKUND", "DATUM"}};
  const std::vector<SqlCodeCriterion> codes_ = {{"Kunden-Art:", "KDA", "KART"},
                                                {"Art Ziffer:", "KDAK0", "KART"}};
  plat::gui::PeriodicTimer window_timer_;
  plat::gui::ToneSink previous_sink_;
  std::vector<int> tones_;
  bool done_ = false;
};

TEST_F(CriteriaWindowTest, TitleHintAndTheWaysOut) {
  std::string title;
  std::string hint;
  WhenWindowOpen([&](JUV_SQL_PreDialog* d) {
    title = d->title();
    hint = d->oHinweis != nullptr ? d->oHinweis->text() : "none";
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, d);
  });
  EXPECT_TRUE(SQL_PREFENSTER(Value(), rows_, codes_, 100).empty());
  EXPECT_TRUE(done_);
  EXPECT_EQ(title, " SQL-Abfrage (Auto-Wildcard)");
  EXPECT_EQ(hint, "Suche mit Platzhaltern\r\nan beiden Enden");

  WhenWindowOpen([](JUV_SQL_PreDialog* d) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, d->oCancel);
  });
  EXPECT_TRUE(SQL_PREFENSTER("Kunden", rows_, codes_, 100).empty());

  // Start with nothing typed: one value per input, the maximum last.
  WhenWindowOpen([](JUV_SQL_PreDialog* d) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, d->oStart);
  });
  const std::vector<Value> values = SQL_PREFENSTER("Kunden", rows_, codes_, 250);
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0].AsString(), std::string(40, ' '));
  EXPECT_TRUE(values[1].IsNumeric());
  EXPECT_EQ(values[2].AsString(), "");  // a row of another type has no input
  EXPECT_EQ(values[3].AsString(), "   ");
  EXPECT_EQ(values[4].AsString(), " ");  // six minus the kind's five characters
  ASSERT_TRUE(values[5].IsNumeric());
  EXPECT_EQ(values[5].AsNumber(), 250);
  EXPECT_TRUE(responder_.failures().empty());
}

TEST_F(CriteriaWindowTest, LeavingInputsCleansAndChecksThem) {
  std::vector<std::string> seen;
  WhenWindowOpen([&](JUV_SQL_PreDialog* d) {
    Set(d, 1, std::string("o'neil"));
    (void)d->Check_Input(1);
    seen.push_back(Text(d, 1));
    Set(d, 1, std::string("x and y"));
    (void)d->Check_Input(1);
    seen.push_back(Text(d, 1));
    Set(d, 1, std::string("*"));
    (void)d->Check_Input(1);
    seen.push_back(Text(d, 1) + "|" + std::to_string(tones_.size()));

    Set(d, 4, std::string("ZZZ"));  // a code the list does not hold
    (void)d->Check_Input(4);
    seen.push_back(Text(d, 4) + "|" + CodeText(d, 4) + "|" + std::to_string(tones_.size()));
    Set(d, 4, std::string("K02"));
    (void)d->Check_Input(4);
    seen.push_back(Text(d, 4) + "|" + CodeText(d, 4));
    Set(d, 4, std::string("   "));
    (void)d->Check_Input(4);
    seen.push_back(Text(d, 4) + "|" + CodeText(d, 4) + "|" + std::to_string(tones_.size()));
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, d);
  });
  EXPECT_TRUE(SQL_PREFENSTER(Value(), rows_, codes_, 100).empty());
  const size_t tone = tones_.empty() ? 0 : 3;  // the default signal has three tones
  const auto padded = [](std::string text) {
    text.resize(40, ' ');
    return text;
  };
  EXPECT_EQ(seen, (std::vector<std::string>{padded("O NEIL"), padded("X \"AND\" Y"),
                                            std::string(40, ' ') + "|" + std::to_string(tone),
                                            "   ||" + std::to_string(2 * tone), "K02|Kunde B",
                                            "   ||" + std::to_string(2 * tone)}));
  EXPECT_FALSE(tones_.empty());
}

TEST_F(CriteriaWindowTest, TypedTextLeavesItsInputCleanedAndOpenForMore) {
  std::vector<std::string> shown;
  std::vector<int> taken;
  WhenWindowOpen([&](JUV_SQL_PreDialog* d) {
    auto* field = dynamic_cast<QpGet*>(d->cargo[0].control);
    ASSERT_NE(field, nullptr);
    // Left once with nothing typed, once with a short word: the input shows
    // the cleaned text and its whole length stays open for typing.
    for (const char* typed : {"", "o'neil"}) {
      plat::gui::SetAppFocus(field);
      field->setFocus();
      field->home();
      for (const char* c = typed; *c != '\0'; ++c) field->Keyboard(static_cast<unsigned char>(*c));
      field->KillInputFocus();
      shown.push_back(field->text() + "|" + Text(d, 1));
      field->Get->SetFocus();
      int n = 0;
      for (char c : std::string(40, 'X')) {
        n += field->Get->Overstrike(c) == InvisibleGet::Typed::kTaken ? 1 : 0;
      }
      field->Get->KillFocus();
      taken.push_back(n);
    }
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, d);
  });
  EXPECT_TRUE(SQL_PREFENSTER(Value(), rows_, codes_, 100).empty());
  const std::string o_neil = "O NEIL" + std::string(34, ' ');
  const std::string blank(40, ' ');
  EXPECT_EQ(shown, (std::vector<std::string>{blank + "|" + blank, o_neil + "|" + o_neil}));
  EXPECT_EQ(taken, (std::vector<int>{40, 40}));
}

TEST_F(CriteriaWindowTest, ChosenCodeOfAFiveCharacterKindIsItsThirdCharacter) {
  Script(std::nullopt, [](JuvDbInfoArgs&) { return 2; });  // KDA K02
  std::string value;
  std::string text;
  int chosen = -1;
  WhenWindowOpen([&](JUV_SQL_PreDialog* d) {
    chosen = d->STEXTE_Auswahl(5);
    value = Text(d, 5);
    text = CodeText(d, 5);
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, d);
  });
  EXPECT_TRUE(SQL_PREFENSTER(Value(), rows_, codes_, 100).empty());
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(value, "2");
  EXPECT_EQ(text, "Kunde B");
  ASSERT_EQ(pickers_.size(), 1u);
  EXPECT_EQ(pickers_[0].SKey.AsString(), "KDAK0   ");
  EXPECT_EQ(pickers_[0].MinKey.AsString(), "KDAK0   ");
}

TEST_F(CriteriaWindowTest, MissingHintFileIsReportedAndLeavesNoBox) {
  responder_.AnswerKey(kKeyReturn);
  bool has_hint = true;
  WhenWindowOpen([&](JUV_SQL_PreDialog* d) {
    has_hint = d->oHinweis != nullptr;
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, d);
  });
  EXPECT_TRUE(SQL_PREFENSTER(Value(), rows_, {}, 100, "Fehlt.txt").empty());
  EXPECT_FALSE(has_hint);
  ASSERT_GE(responder_.MessageLines().size(), 1u);
  EXPECT_EQ(responder_.MessageLines()[0], "Achtung: Hinweisdatei existiert nicht:");
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

// Not a test: the criteria window scripts/screenshot.sh pictures for the
// documentation.
//   JUV_WINDOW_TITLE=" SQL-Abfrage Kundenstamm [juv] (Auto-Wildcard)" scripts/screenshot.sh
//     docs/screens/sql-criteria.png build/framework/lookup/fw_lookup_test
//     --gtest_also_run_disabled_tests --gtest_filter=CriteriaWindowTest.DISABLED_Show
TEST_F(CriteriaWindowTest, DISABLED_Show) {
  const std::vector<SqlCriterion> rows = {
      {"Suchbegriff:", "C", 40, 0, "PKUND", "KURZ"},
      {"Name (1-4):", "C", 40, 0, "PKUND", "NAME1 + NAME2 + NAME3 + NAME4 "},
      {"Strasse:", "C", 40, 0, "PKUND", "STR"},
      {"PLZ/Ort:", "C", 40, 0, "PKUND", "PLZ + ORT"},
      {"Ansprechpartner:", "C", 40, 0, "PKUND", "APARTNER"},
      {"Info (MEMO):", "C", 40, 0, "PKUND", "INFO"}};
  for (;;)
    (void)SQL_PREFENSTER("SQL-Abfrage Kundenstamm [juv]", rows, {{"Kunden-Art:", "KDA", "KART"}},
                         100);
}

}  // namespace
}  // namespace juv
