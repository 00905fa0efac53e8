#include "framework/windows/memo/memo_show.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/linked_controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/runtime.h"

namespace juv {
namespace {

using plat::gui::Object;
using K = MemoButtonKind;

TEST(KillCrlfTest, DropsOnlyTheCrLfPairsAtTheEnd) {
  struct Case {
    const char* text;
    const char* left;
  };
  const Case cases[] = {{"abc\r\n\r\n", "abc"}, {"abc\n", "abc\n"},     {"abc\r", "abc\r"},
                        {"\r\n", ""},           {"a\r\nb", "a\r\nb"},   {"abc\n\r\n", "abc\n"},
                        {"", ""},               {"\r\r\n", "\r"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KILL_CRLF_AMMEMOENDE(c.text), c.left);
  }
  EXPECT_EQ(WithoutHardLineBreaks("a\r\nb    c"), "a b  c");
  EXPECT_EQ(WithoutHardLineBreaks("a   b\r\n\r\nc"), "a  b c");
}

std::vector<std::pair<K, int>> Places(const MemoShowLayout& l) {
  std::vector<std::pair<K, int>> places;
  for (const MemoButtonPlace& p : l.buttons) places.emplace_back(p.kind, static_cast<int>(p.x));
  return places;
}

TEST(MemoShowLayoutTest, ButtonRows) {
  const std::vector<MemoButton> one = {{"~Ja", "", "J"}};
  const std::vector<MemoButton> three = {{"a", "", "1"}, {"b", "", "2"}, {"c", "", "3"}};
  const std::vector<MemoButton> four = {{"a", "", "1"}, {"b", "", "2"}, {"c", "", "3"},
                                        {"d", "", "4"}};
  struct Case {
    const char* name;
    MemoShowArgs args;
    std::vector<std::pair<K, int>> places;
  };
  const Case cases[] = {
      {"read-only", {}, {{K::kBack, 180}, {K::kCopy, 270}}},
      {"edit", {.edit = true}, {{K::kSave, 100}, {K::kBack, 190}, {K::kLineBreaks, 280},
                                {K::kCopy, 310}}},
      {"edit with an empty kind", {.edit = true, .cSMEMO_Kz = ""},
       {{K::kSave, 100}, {K::kBack, 190}, {K::kLineBreaks, 280}, {K::kCopy, 310}}},
      {"edit, kind and special texts",
       {.edit = true, .cSMEMO_Kz = "BRF", .special_texts = true,
        .aSpecialTexte = std::vector<SpecialText>{}},
       {{K::kSave, 40}, {K::kBack, 130}, {K::kStandard, 220}, {K::kSpecial, 310},
        {K::kLineBreaks, 340}, {K::kCopy, 370}}},
      {"edit and kind", {.edit = true, .cSMEMO_Kz = "BRF"},
       {{K::kSave, 70}, {K::kBack, 160}, {K::kStandard, 250}, {K::kLineBreaks, 340},
        {K::kCopy, 370}}},
      {"edit and special texts",
       {.edit = true, .special_texts = true, .aSpecialTexte = std::vector<SpecialText>{}},
       {{K::kSave, 70}, {K::kBack, 160}, {K::kSpecial, 250}, {K::kLineBreaks, 280},
        {K::kCopy, 310}}},
      {"special texts without a list", {.edit = true, .special_texts = true},
       {{K::kSave, 100}, {K::kBack, 190}, {K::kLineBreaks, 280}, {K::kCopy, 310}}},
      {"read-only ignores kind and special texts",
       {.cSMEMO_Kz = "BRF", .special_texts = true, .aSpecialTexte = std::vector<SpecialText>{}},
       {{K::kBack, 180}, {K::kCopy, 270}}},
      {"one own button", {.aButtons = one}, {{K::kOwn, 150}, {K::kCopy, 240}}},
      {"three own buttons in edit mode", {.edit = true, .aButtons = three},
       {{K::kOwn, 40}, {K::kOwn, 130}, {K::kOwn, 220}, {K::kLineBreaks, 310}, {K::kCopy, 340}}},
      {"four rows are no own buttons", {.aButtons = four}, {{K::kBack, 180}, {K::kCopy, 270}}},
      {"nor is an empty list", {.aButtons = std::vector<MemoButton>{}},
       {{K::kBack, 180}, {K::kCopy, 270}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Places(LayoutMemoShow(c.args, std::nullopt, 1000, std::nullopt)), c.places);
  }
}

TEST(MemoShowLayoutTest, RowsAndSize) {
  struct Case {
    const char* name;
    std::optional<int> rows;
    std::optional<double> memo_zeilen;
    int application_height;
    int expected;
  };
  const Case cases[] = {
      {"default", std::nullopt, std::nullopt, 900, 10},
      {"MEMO_ZEILEN 10 is ignored", std::nullopt, 10, 1000, 10},
      {"MEMO_ZEILEN 50 is ignored", 12, 50, 1000, 12},
      {"MEMO_ZEILEN 11", std::nullopt, 11, 900, 11},
      {"MEMO_ZEILEN 49 on a high window", std::nullopt, 49, 1000, 49},
      {"MEMO_ZEILEN 40 on a window 900 high", std::nullopt, 40, 900, 28},
      {"MEMO_ZEILEN 40 on a window 1000 high", std::nullopt, 40, 1000, 40},
      {"MEMO_ZEILEN replaces the caller's rows", 5, 20, 900, 20},
      {"the caller's 40 rows stay", 40, std::nullopt, 600, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayoutMemoShow({.rows = c.rows}, c.memo_zeilen, c.application_height, std::nullopt)
                  .rows,
              c.expected);
  }
  const MemoShowLayout l = LayoutMemoShow(
      {.info_lines = {{"a"}, {"b", "c"}}, .width = 300}, std::nullopt, 1000, 30.0);
  EXPECT_EQ(l.design_width, 320);
  EXPECT_EQ(l.design_height, 90 + 120 + 28 + 30);
}

// The memo window, offscreen, driven through the event queue.
class MemoShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().DeskTopSize = {1000, 1000};
  }
  void TearDown() override {
    timer_.Stop();
    EXPECT_TRUE(responder_.failures().empty());
  }

  // Runs `act` once on the memo window, as soon as it has the focus.
  void WhenOpen(std::function<void(plat::gui::Dialog*)> act) {
    acted_ = false;
    timer_.Start(1, [this, act = std::move(act)] {
      Object* focus = plat::gui::AppFocus();
      plat::gui::Dialog* w = focus != nullptr ? focus->window() : nullptr;
      if (w == nullptr || acted_ || w->modal_state() != plat::gui::kApplicationModal) return;
      acted_ = true;
      act(w);
    });
  }

  template <typename T>
  static std::vector<T*> All(plat::gui::Dialog* w) {
    std::vector<T*> found;
    for (Object* child : w->drawing_area()->children()) {
      if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    }
    return found;
  }
  static JUVPushButton* Button(plat::gui::Dialog* w, K kind) {
    for (JUVPushButton* b : All<JUVPushButton>(w)) {
      if (b->cargo.IsNumeric() && b->cargo.AsNumber() == static_cast<int>(kind)) return b;
    }
    return nullptr;
  }
  static JUV_MLE* Memo(plat::gui::Dialog* w) { return All<JUV_MLE>(w).front(); }
  static void Press(plat::gui::Dialog* w, K kind) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, Button(w, kind));
  }

  plat::gui::PeriodicTimer timer_;
  bool acted_ = false;
  MainWindowConfigScope config_;
  PublicVarsScope publics_;
  TestResponder responder_;
  ResponderScope scope_{responder_};
};

TEST_F(MemoShowTest, ReadOnlyWithTheDefaults) {
  const std::string text = "Zeile 1\r\nZeile 2\r\n\r\n";
  std::string title;
  bool editable = true;
  plat::gui::Size memo_size;
  int back_x = 0, back_width = 0, copy_x = 0;
  WhenOpen([&](plat::gui::Dialog* w) {
    title = w->title();
    editable = Memo(w)->editable();
    memo_size = Memo(w)->size();
    back_x = Button(w, K::kBack)->position().x;
    back_width = Button(w, K::kBack)->size().width;
    copy_x = Button(w, K::kCopy)->position().x;
    EXPECT_EQ(Button(w, K::kBack)->caption().AsString(), "~Zurück");
    EXPECT_EQ(Button(w, K::kSave), nullptr);
    Press(w, K::kBack);
  });
  EXPECT_EQ(JUV_MEMOSHOW({.title = "Anzeige", .cMemo = text}), text);
  EXPECT_TRUE(acted_);
  EXPECT_EQ(title, " Anzeige");
  EXPECT_FALSE(editable);
  EXPECT_EQ(memo_size, (plat::gui::Size{400, 120}));
  EXPECT_EQ(back_x, 180);
  EXPECT_EQ(back_x + back_width, 260);
  EXPECT_EQ(copy_x, 270);
}

TEST_F(MemoShowTest, EditModeSavesOrGoesBack) {
  struct Case {
    const char* name;
    K pressed;
    const char* result;
  };
  const Case cases[] = {{"save", K::kSave, "neu"}, {"back", K::kBack, "alt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> xs;
    std::string title;
    WhenOpen([&](plat::gui::Dialog* w) {
      title = w->title();
      for (K kind : {K::kSave, K::kBack, K::kLineBreaks, K::kCopy}) {
        xs.push_back(Button(w, kind)->position().x);
      }
      Memo(w)->SetText("neu\r\n\r\n");
      Press(w, c.pressed);
    });
    EXPECT_EQ(JUV_MEMOSHOW({.cMemo = "alt\r\n", .edit = true, .cSMEMO_Kz = ""}), c.result);
    EXPECT_EQ(xs, (std::vector<int>{100, 190, 280, 310}));
    EXPECT_EQ(title, " JUV Memo Anzeige []");
  }
}

TEST_F(MemoShowTest, LineBreakButtonAndOwnButtons) {
  // The field shows the text without its hard line breaks; saving takes
  // what the field shows.
  WhenOpen([&](plat::gui::Dialog* w) {
    Memo(w)->SetText("a\r\nb    c");
    Press(w, K::kLineBreaks);
    Press(w, K::kSave);
  });
  EXPECT_EQ(JUV_MEMOSHOW({.cMemo = "x", .edit = true}), "a b  c");

  WhenOpen([&](plat::gui::Dialog* w) { Press(w, K::kOwn); });
  EXPECT_EQ(JUV_MEMOSHOW({.cMemo = "x",
                          .edit = true,
                          .aButtons = std::vector<MemoButton>{{"~Weiter", "Tipp", "gewählt\r\n"}}}),
            "gewählt");
}

TEST_F(MemoShowTest, ConfiguredRowsFollowTheApplicationWindow) {
  PublicVars().aLocalParameter.push_back({"MEMO_ZEILEN", 40.0});
  for (const auto& [height, rows] : {std::pair{900, 28}, std::pair{1000, 40}}) {
    SCOPED_TRACE(height);
    PublicVars().DeskTopSize = {1000, height};
    int memo_height = 0;
    WhenOpen([&](plat::gui::Dialog* w) {
      memo_height = Memo(w)->size().height;
      Press(w, K::kBack);
    });
    (void)JUV_MEMOSHOW({.cMemo = "x"});
    EXPECT_EQ(memo_height, rows * 12);
  }
}

TEST_F(MemoShowTest, InformationLinesAndAnEmptySpecialList) {
  struct Shown {
    int x;
    int y;
    std::string text;
    std::optional<int> color;
  };
  std::vector<Shown> statics;
  bool special_enabled = true;
  WhenOpen([&](plat::gui::Dialog* w) {
    for (STD_QpStatic* s : All<STD_QpStatic>(w)) {
      if (s == static_cast<Object*>(dynamic_cast<JUVDialog*>(w)->MeldeZeile)) continue;
      statics.push_back({s->position().x, s->position().y, s->caption().AsString(), s->color_fg()});
    }
    special_enabled = Button(w, K::kSpecial)->enabled();
    Press(w, K::kBack);
  });
  (void)JUV_MEMOSHOW({.info_lines = {{"Konto:", "1000001", 255}, {"Name:", "Meier"}, {"frei"}},
                      .cMemo = "x",
                      .edit = true,
                      .special_texts = true,
                      .aSpecialTexte = std::vector<SpecialText>{}});
  EXPECT_FALSE(special_enabled);
  // Three lines over the ten rows: the first at 50 + 120 + 42.
  ASSERT_EQ(statics.size(), 5u);
  EXPECT_EQ(statics[0].x, 15);
  EXPECT_EQ(statics[0].y, 212);
  EXPECT_EQ(statics[1].x, 80);
  EXPECT_EQ(statics[1].text, "1000001");
  EXPECT_EQ(statics[1].color, 255);
  EXPECT_EQ(statics[3].text, "Meier");
  EXPECT_EQ(statics[3].color, std::nullopt);
  EXPECT_EQ(statics[3].y, 198);
  EXPECT_EQ(statics[4].x, 10);
  EXPECT_EQ(statics[4].y, 184);
}

TEST_F(MemoShowTest, CopyPutsTheTextOnTheClipboard) {
  WhenOpen([&](plat::gui::Dialog* w) {
    Memo(w)->SetText("x\r\ny");
    Press(w, K::kCopy);
    Press(w, K::kBack);
  });
  (void)JUV_MEMOSHOW({.cMemo = "alt", .edit = true});
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "x\x0By");
}

}  // namespace
}  // namespace juv
