#include "platform/gui/layout_check.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <string>
#include <vector>

#include "platform/gui/buttons.h"
#include "platform/gui/dialog.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/gui/test_window.h"

namespace plat::gui {
namespace {

using LayoutCheckTest = WindowTest;

constexpr int kColorGrey = 8;
constexpr int kColorPaleGrey = 15;

bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
  for (const std::string& p : problems) {
    if (p.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ContrastRatioTest, MatchesTheWcagFormula) {
  struct Case {
    unsigned a, b;
    double ratio;
  };
  constexpr Case kCases[] = {
      {0x000000, 0xFFFFFF, 21.0}, {0xFFFFFF, 0x000000, 21.0},  // order does not matter
      {0x777777, 0x777777, 1.0},  {0x777777, 0xFFFFFF, 4.48},  // the grey just below AA on white
      {0x808080, 0xFFFF00, 3.68},                              // grey text on the field highlight
      {0x0000FF, 0xFFFFFF, 8.59},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.a);
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01);
  }
}

TEST_F(LayoutCheckTest, ACleanWindowHasNoFindings) {
  auto* label = new Static(area(), nullptr, {10, 300}, {80, 20});
  label->SetCaption(std::string("Name:"));
  auto* edit = new LineEdit(area(), nullptr, {100, 300}, {150, 22});
  edit->SetText("Karin Meier");
  auto* button = new PushButton(area(), nullptr, {100, 20}, {120, 28});
  button->SetCaption(std::string("~Speichern"));
  auto* box = new CheckBox(area(), nullptr, {10, 100}, {200, 20});
  box->SetCaption(std::string("Aktiv"));
  for (Object* o : area()->children()) o->Create();
  EXPECT_TRUE(LayoutProblems(*window_).empty())
      << ::testing::PrintToString(LayoutProblems(*window_));
}

// Two controls that show and mark the same letter, in either case, clash;
// a hidden one, one of no size (a window's hidden key) and a "~" before a
// blank do not.
// Child windows on a main window of 800x600 with a bar of 100 and a status
// line of 40 pixels: one too tall scrolls (what is cut has a scroll bar, a
// button scrolled away is out of reach), one too wide is cut at the right
// edge without one; a window that fits has nothing to report.
TEST_F(LayoutCheckTest, FindsButtonsOutOfReachAndControlsCutWithoutAScrollBar) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  main.Show();
  main.SetChildWindowBand(100);
  main.SetChildWindowFoot(40);
  struct Case {
    const char* what;
    Size size;
    Point top_button;  // a second button, near the upper right corner
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"too tall", {400, 700}, {280, 600}, {"button PushButton \"Oben\"", "out of reach"}},
      {"fits", {400, 300}, {280, 200}, {}},
      {"too wide", {900, 300}, {780, 200}, {"button PushButton \"Oben\"", "cut off without"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog form(main.drawing_area(), &main, {0, 0}, c.size);
    form.Create();
    auto* bottom = new PushButton(form.drawing_area(), nullptr, {20, 20}, {100, 28});
    bottom->SetCaption(std::string("Unten"));
    auto* top = new PushButton(form.drawing_area(), nullptr, c.top_button, {100, 28});
    top->SetCaption(std::string("Oben"));
    bottom->Create();
    top->Create();
    form.SetMinSize(form.size());
    form.SetMaxSize(form.size());
    form.Show();
    (void)SetAppFocus(bottom);
    Drain();
    const std::vector<std::string> problems = ReachProblems(form);
    EXPECT_EQ(problems.empty(), c.found.empty()) << ::testing::PrintToString(problems);
    for (const std::string& part : c.found) {
      EXPECT_TRUE(Mentions(problems, part)) << part << ": " << ::testing::PrintToString(problems);
    }
    EXPECT_FALSE(Mentions(problems, "\"Unten\"")) << ::testing::PrintToString(problems);
    if (std::string(c.what) == "too tall") {
      EXPECT_FALSE(Mentions(problems, "cut off without")) << ::testing::PrintToString(problems);
    }
    form.Destroy();
  }
}

// A scroll bar cut by the window's edge shows in part only: found with its
// holder; one that shows whole, or not at all, is not.
TEST_F(LayoutCheckTest, FindsAScrollBarCutByTheWindowsEdge) {
  window_->Show();
  QWidget* host = area()->widget();
  ASSERT_NE(host, nullptr);
  struct Case {
    const char* what;
    QRect at;
    bool found;
  };
  const Case cases[] = {
      {"half below the foot", QRect(10, kArea.height - 7, 300, 14), true},
      {"across the right edge", QRect(kArea.width - 7, 10, 14, 300), true},
      {"whole", QRect(10, 10, 300, 14), false},
      {"wholly outside", QRect(10, kArea.height + 20, 300, 14), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* list = new QListWidget(host);
    list->setGeometry(c.at.x(), c.at.y() - 100, c.at.width() + 100, 100 + c.at.height());
    auto* bar = new QScrollBar(c.at.width() > c.at.height() ? Qt::Horizontal : Qt::Vertical, list);
    bar->setGeometry(0, 100, c.at.width(), c.at.height());
    if (c.at.height() > c.at.width()) {
      list->setGeometry(c.at.x() - 100, c.at.y(), 100 + c.at.width(), c.at.height());
      bar->setGeometry(100, 0, c.at.width(), c.at.height());
    }
    list->show();
    bar->show();
    Drain();
    const std::vector<std::string> problems = ReachProblems(*window_);
    EXPECT_EQ(Mentions(problems, "scroll bar of ListWidget"), c.found)
        << ::testing::PrintToString(problems);
    delete list;
  }
}

TEST_F(LayoutCheckTest, FindsAltLettersMarkedTwice) {
  struct Case {
    const char* what;
    std::string second;
    Size size;
    bool shown;
    bool clash;
  };
  const Case cases[] = {
      {"same letter", "~Schließen", {100, 24}, true, true},
      {"other case", "~schließen", {100, 24}, true, true},
      {"other letter", "Schl~ießen", {100, 24}, true, false},
      {"hidden", "~Schließen", {100, 24}, false, false},
      {"no size", "~Schließen", {0, 0}, true, false},
      {"no letter", "~ Schließen", {100, 24}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* save = new PushButton(area(), nullptr, {10, 20}, {120, 24});
    save->SetCaption(std::string("~Speichern unter…"));
    auto* other = new CheckBox(area(), nullptr, {150, 20}, c.size, {}, c.shown);
    other->SetCaption(c.second);
    save->Create();
    other->Create();
    const std::vector<std::string> clashes = ShortcutClashes(*window_);
    EXPECT_EQ(clashes.size(), c.clash ? 1u : 0u) << ::testing::PrintToString(clashes);
    if (c.clash) {
      EXPECT_TRUE(Mentions(clashes, "Alt+S:"));
    }
    delete save;
    delete other;
  }
}

TEST_F(LayoutCheckTest, FindsOverlapCutTextAndControlsPastTheEdge) {
  auto* first = new PushButton(area(), nullptr, {10, 10}, {120, 28});
  first->SetCaption(std::string("Speichern"));
  auto* second = new PushButton(area(), nullptr, {100, 20}, {120, 28});
  second->SetCaption(std::string("Abbruch"));
  auto* narrow = new PushButton(area(), nullptr, {10, 200}, {40, 20});
  narrow->SetCaption(std::string("Standard-Buttons übernehmen"));
  auto* beyond = new PushButton(area(), nullptr, {kArea.width - 10, 300}, {30, 20});
  beyond->SetCaption(std::string("..."));
  for (Object* o : area()->children()) o->Create();
  const std::vector<std::string> problems = LayoutProblems(*window_);
  EXPECT_TRUE(
      Mentions(problems, "\"Speichern\" at (10,362 120x28) overlaps PushButton \"Abbruch\""))
      << ::testing::PrintToString(problems);
  EXPECT_TRUE(Mentions(problems, "at (10,180 40x20): text needs"))
      << ::testing::PrintToString(problems);
  EXPECT_TRUE(Mentions(problems, "\"...\" at (390,80 30x20) reaches past its parent (400x400)"))
      << ::testing::PrintToString(problems);
  EXPECT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
}

// A static text counts with its text only: a label sized wider than its
// words may reach under the field beside it.
TEST_F(LayoutCheckTest, AnEmptyPartOfATextMayLieUnderAField) {
  auto* label = new Static(area(), nullptr, {10, 300}, {200, 20});
  label->SetCaption(std::string("Name:"));
  auto* edit = new LineEdit(area(), nullptr, {100, 300}, {150, 22});
  auto* over = new Static(area(), nullptr, {10, 200}, {200, 20});
  over->SetCaption(std::string("Eine Zeile Text, die unter dem Feld liegt"));
  auto* field = new LineEdit(area(), nullptr, {60, 200}, {150, 22});
  for (Object* o : {static_cast<Object*>(label), static_cast<Object*>(edit),
                    static_cast<Object*>(over), static_cast<Object*>(field)}) {
    o->Create();
  }
  const std::vector<std::string> problems = LayoutProblems(*window_);
  ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
  EXPECT_TRUE(Mentions(problems,
                       "\"Eine Zeile Text, die unter dem Feld l...\" at (10,180 200x20) "
                       "overlaps LineEdit at (60,178 150x22)"))
      << ::testing::PrintToString(problems);
}

TEST_F(LayoutCheckTest, FindsTextThatDoesNotStandOutFromItsBackground) {
  struct Case {
    int fg;
    std::optional<int> bg;
    bool readable;
  };
  const Case kCases[] = {
      {kColorGrey, kColorYellow, false},
      {kColorPaleGrey, std::nullopt, false},  // on the window's own grey
      {kColorDarkRed, std::nullopt, true},
      {kColorBlack, kColorYellow, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fg);
    auto* label = new Static(area(), nullptr, {10, 300}, {200, 20});
    label->SetCaption(std::string("Geschäftsführung"));
    label->Create();
    label->SetColorFG(c.fg);
    if (c.bg) label->SetColorBG(*c.bg);
    EXPECT_EQ(Mentions(LayoutProblems(*window_), "contrast"), !c.readable)
        << ::testing::PrintToString(LayoutProblems(*window_));
    delete label;
  }
}

// Fields and buttons that cannot be used still show what they hold: their
// text must stay readable, on white and on the yellow of the field
// highlight.
TEST_F(LayoutCheckTest, DisabledTextStaysReadable) {
  auto* edit = new LineEdit(area(), nullptr, {10, 300}, {200, 22});
  edit->SetText("Karin Meier");
  auto* lit = new LineEdit(area(), nullptr, {10, 250}, {200, 22});
  lit->SetText("Geschäftsführung");
  auto* button = new PushButton(area(), nullptr, {10, 200}, {120, 28});
  button->SetCaption(std::string("Speichern"));
  auto* label = new Static(area(), nullptr, {10, 150}, {120, 20});
  label->SetCaption(std::string("Funktion"));
  for (Object* o : area()->children()) o->Create();
  lit->SetColorBG(kColorYellow);
  for (Object* o : area()->children()) o->Disable();
  EXPECT_TRUE(LayoutProblems(*window_).empty())
      << ::testing::PrintToString(LayoutProblems(*window_));
}

// A value longer than its field shows from its start, not scrolled to its
// end (nor to the blanks that pad it to the field's length).
TEST_F(LayoutCheckTest, AFieldShowsItsValueFromTheStart) {
  auto* edit = new LineEdit(area(), nullptr, {10, 300}, {60, 22});
  edit->Create();
  edit->SetText("Karin Meier                    ");
  EXPECT_EQ(static_cast<QLineEdit*>(edit->widget())->cursorPosition(), 0);
  auto* made = new LineEdit(area(), nullptr, {10, 200}, {60, 22});
  made->SetText("Geschäftsführung    ");
  made->Create();
  EXPECT_EQ(static_cast<QLineEdit*>(made->widget())->cursorPosition(), 0);
}

}  // namespace
}  // namespace plat::gui
