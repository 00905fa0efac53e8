#include "framework/windows/memo/memo_clipboard.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/windows/memo/smemo_auskunft.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"

namespace juv {
namespace {

using plat::Value;

// SMEMO with three letters (kind "BRF") and one of another kind, the
// caller's work area open on it.
class SmemoTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().FixFontPoints = 8;
    PublicVars().StdFontPoints = 7;
    MakeTable(R"(F:\ALLGEM\DATEN\SMEMO.DBF)",
              {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZMEMO", 'M', 10}},
              {{"BRF", "001", "Brief an Autoren", std::string("Sehr geehrte\x8D\nDamen")},
               {"BRF", "002", "Mahnung", "Zweite\r\nZeile"},
               {"BRF", "003", "Dank", "Danke"},
               {"VL ", "001", "Versand", "Versand"}});
    MakeNtx(R"(F:\ALLGEM\DATEN\SMEMO.DBF)", R"(F:\ALLGEM\DATEN\SMEMOK1.NTX)", "ART+KZ");
    MakeNtx(R"(F:\ALLGEM\DATEN\SMEMO.DBF)", R"(F:\ALLGEM\DATEN\SMEMOK2.NTX)",
            "ART+UPPER(LEFT(BEZ,10))");
    SetTableRegistry({{"SMEMO", 2, R"(F:\ALLGEM\DATEN\)"}});
    ASSERT_TRUE(RegisterWindow("Memos", {{"SMEMO ALIAS SMEMO", "READONLY"}}).ok());
    ASSERT_TRUE(JUV_USE("SMEMO", "SMEMO", {"SMEMOK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
  }
  void TearDown() override {
    timer_.Stop();
    TableAccessTest::TearDown();
  }

  // Runs `act` once on the first modal window of type T that has the focus.
  template <typename T>
  void WhenOpen(std::function<void(T*)> act) {
    acted_ = false;
    timer_.Start(1, [this, act = std::move(act)] {
      plat::gui::Object* focus = plat::gui::AppFocus();
      T* w = focus != nullptr ? dynamic_cast<T*>(focus->window()) : nullptr;
      if (w == nullptr || acted_) return;
      acted_ = true;
      act(w);
    });
  }

  plat::gui::PeriodicTimer timer_;
  bool acted_ = false;
};

TEST_F(SmemoTest, MemoClipboardPutsTheChosenMemoThere) {
  ASSERT_TRUE(plat::gui::SetClipboardText("vorher"));
  ASSERT_TRUE(Tables().Select("SMEMO").ok());
  ASSERT_TRUE(JUV_USE("SMEMO", "ANDERE", {}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
  WhenOpen<JUV_DBINFO_Dialog>([](JUV_DBINFO_Dialog* w) {
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyReturn, {}, w->oPb_Focus);
  });
  EXPECT_EQ(MEMO_CLIPBOARD("BRF"), 1);
  EXPECT_TRUE(acted_);
  // The soft line break as one blank, the rest unchanged.
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "Sehr geehrte Damen");
  EXPECT_EQ(Tables().Current()->alias(), "SMEMO");
  EXPECT_EQ(Tables().Current()->recno(), 1u);

  // Down once: the second letter, its hard line break kept.
  WhenOpen<JUV_DBINFO_Dialog>([](JUV_DBINFO_Dialog* w) {
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyDown, {}, w->oPb_Focus);
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyReturn, {}, w->oPb_Focus);
  });
  EXPECT_EQ(MEMO_CLIPBOARD("BRF"), 2);
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "Zweite\r\nZeile");
  EXPECT_EQ(Tables().Current()->recno(), 2u);
}

TEST_F(SmemoTest, NothingChosenLeavesTheClipboard) {
  ASSERT_TRUE(plat::gui::SetClipboardText("vorher"));
  WhenOpen<JUV_DBINFO_Dialog>([](JUV_DBINFO_Dialog* w) {
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyEsc, {}, w->oPb_Focus);
  });
  EXPECT_EQ(MEMO_CLIPBOARD("BRF"), 0);
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "vorher");
}

TEST_F(SmemoTest, PreSearchRowsAndTheStartTheyGive) {
  std::vector<DbPreSortRow> rows = SmemoSortRows("BRF", "XYZ");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].caption, "Kennzeichen");
  EXPECT_EQ(rows[0].label1, "Kennzeichen:");
  EXPECT_EQ(rows[0].value1.AsString(), "XYZ");
  EXPECT_EQ(rows[1].caption, "Bezeichnung");
  EXPECT_EQ(rows[1].value1.AsString(), std::string(10, ' '));  // unknown code
  EXPECT_EQ(Tables().Current()->alias(), "SMEMO");
  EXPECT_EQ(SmemoSortRows("BRF", "001")[1].value1.AsString(), "Brief an A");

  struct Case {
    const char* name;
    DbPreResult answer;
    std::optional<int> order;
    std::string key;
  };
  const Case cases[] = {
      {"by description", {.choice = 2, .first = "BRIEF"}, 2, "BRFBRIEF     "},
      {"by code", {.choice = 1, .first = "1"}, 1, "BRF1  "},
      {"cancelled", {.choice = 0}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SmemoStart> start = SmemoStartFrom(c.answer, "BRF", rows);
    ASSERT_EQ(start.has_value(), c.order.has_value());
    if (!start) continue;
    EXPECT_EQ(start->order, *c.order);
    EXPECT_EQ(start->key, c.key);
  }

  const JuvDbInfoArgs args = SmemoPickerArgs("BRF", {2, "BRFBRIEF     "}, nullptr);
  EXPECT_EQ(args.Datei, "SMEMO");
  EXPECT_EQ(args.KeyNr, 2);
  EXPECT_EQ(args.SKey.AsString(), "BRFBRIEF     ");
  EXPECT_EQ(args.MinKey.AsString(), "BRF   ");
  EXPECT_EQ(args.MaxKey.AsString(), "BRF\xFF\xFF");
  EXPECT_EQ(args.nZeilen, 15);
  EXPECT_EQ(args.cKopfzeile, "Kz: BRF");
  ASSERT_EQ(args.aFelder.size(), 3u);
  EXPECT_TRUE(args.aFelder[0].picture.has_value());
  EXPECT_EQ(args.aFelder[2].heading, "MEMO-Inhalt");
}

TEST_F(SmemoTest, ACancelledPreSearchOpensNoPicker) {
  bool picker = false;
  // Esc once the pre-search's first field has the focus.
  timer_.Start(1, [this] {
    plat::gui::Object* focus = plat::gui::AppFocus();
    if (acted_ || dynamic_cast<QpGet*>(focus) == nullptr ||
        dynamic_cast<JUV_DB_PreDialog*>(focus->window()) == nullptr) {
      return;
    }
    acted_ = true;
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyEsc, {}, focus);
  });
  plat::gui::PeriodicTimer watch;
  watch.Start(1, [&picker] {
    plat::gui::Object* focus = plat::gui::AppFocus();
    if (focus != nullptr && dynamic_cast<JUV_DBINFO_Dialog*>(focus->window()) != nullptr) {
      picker = true;
      plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyEsc, {}, focus);
    }
  });
  EXPECT_EQ(SMEMO_AUSKUNFT("BRF", true, "001"), 0);
  EXPECT_TRUE(acted_);
  EXPECT_FALSE(picker);
}

TEST_F(SmemoTest, PreSearchByDescriptionBrowsesTheSecondOrder) {
  // The pre-search: the second row (Alt+2), "Brief", start; then the picker: one
  // down and Enter. In the order of descriptions "Dank" follows "Brief an
  // Autoren" (in the order of codes it would be "Mahnung").
  int phase = 0;
  timer_.Start(1, [&phase] {
    plat::gui::Object* focus = plat::gui::AppFocus();
    if (focus == nullptr) return;
    auto* pre = dynamic_cast<JUV_DB_PreDialog*>(focus->window());
    auto* picker = dynamic_cast<JUV_DBINFO_Dialog*>(focus->window());
    if (phase == 0 && pre != nullptr && dynamic_cast<QpGet*>(focus) != nullptr) {
      phase = 1;
      plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::AltKey('2'), {}, focus);
    } else if (phase == 1 && pre != nullptr && dynamic_cast<QpGet*>(focus) != nullptr &&
               pre->nRadioAktiv.AsNumber() == 2) {
      phase = 2;
      for (char c : std::string("Brief")) {
        plat::gui::PostAppEvent(plat::gui::kEventKeyboard, static_cast<unsigned char>(c), {},
                                focus);
      }
      plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, pre->oStart);
    } else if (phase == 2 && picker != nullptr) {
      phase = 3;
      plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyDown, {},
                              picker->oPb_Focus);
      plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyReturn, {},
                              picker->oPb_Focus);
    }
  });
  EXPECT_EQ(SMEMO_AUSKUNFT("BRF", true, "XYZ"), 3);
  EXPECT_EQ(phase, 3);
}

TEST_F(SmemoTest, SpecialTexts) {
  responder_.AnswerKey(kKeyReturn);
  EXPECT_EQ(MEMO_SPECIAL_CLIPBOARD({}), 0);
  EXPECT_EQ(responder_.MessageLines(), std::vector<std::string>{"Die Vorschlagsliste ist leer!"});

  std::string title;
  WhenOpen<plat::gui::Dialog>([&title](plat::gui::Dialog* w) {
    title = w->title();
    plat::gui::Object* focus = plat::gui::AppFocus();
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyDown, {}, focus);
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyReturn, {}, focus);
  });
  EXPECT_EQ(MEMO_SPECIAL_CLIPBOARD({{"Vertrag", "eins"},
                                    {"Brief", std::string("zwei\x8D\nzeilig\r\nhart")}}),
            2);
  EXPECT_EQ(title, " Bitte wählen Sie:");
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "zwei zeilig\r\nhart");
}

}  // namespace
}  // namespace juv
