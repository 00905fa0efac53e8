#include "platform/gui/object.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <thread>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/test_window.h"

namespace plat::gui {
namespace {

using ObjectTest = WindowTest;

TEST_F(ObjectTest, LowerLeftOriginIsTurnedIntoQtTopLeft) {
  ASSERT_EQ(window_->ClientSize().height, 400);
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  EXPECT_EQ(edit->widget()->geometry(), QRect(10, 363, 100, 17));

  edit->SetPosition({0, 0});
  EXPECT_EQ(edit->widget()->y(), 383);
  EXPECT_EQ(edit->position(), (Point{0, 0}));
}

TEST_F(ObjectTest, ChildrenKeepTheirDistanceToTheBottomWhenTheWindowGrows) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  window_->widget()->resize(kArea.width, kArea.height + 100);
  Drain();
  EXPECT_EQ(window_->ClientSize().height, 500);
  EXPECT_EQ(edit->widget()->y(), 463);
  EXPECT_EQ(window_->size().height, 500 + kNominalFrame.height);
}

TEST_F(ObjectTest, TreeKeepsCreationOrderAndOwners) {
  auto* label = new Static(area(), nullptr, {10, 50}, {80, 16});
  auto* edit = new LineEdit(area(), window_.get(), {100, 50}, {80, 16});
  auto* button = new PushButton(area(), nullptr, {200, 50}, {80, 20});
  ASSERT_EQ(window_->children().size(), 1u);
  EXPECT_EQ(window_->children()[0], area());
  EXPECT_EQ(area()->children(), (std::vector<Object*>{label, edit, button}));
  EXPECT_EQ(label->owner(), area());  // the owner defaults to the parent
  EXPECT_EQ(edit->owner(), window_.get());
  EXPECT_EQ(button->window(), window_.get());

  delete edit;
  EXPECT_EQ(area()->children(), (std::vector<Object*>{label, button}));
}

TEST_F(ObjectTest, DestroyRemovesWidgetsButKeepsObjectsForANewCreate) {
  auto* label = new Static(area(), nullptr, {10, 50}, {80, 16});
  label->SetCaption("Kunde");
  label->Create();
  window_->Destroy();
  EXPECT_FALSE(window_->created());
  EXPECT_FALSE(label->created());
  EXPECT_EQ(area()->children().size(), 1u);

  window_->Create();
  label->Create();
  ASSERT_TRUE(label->created());
  EXPECT_EQ(static_cast<QLabel*>(label->widget())->text(), QStringLiteral("Kunde"));
}

TEST_F(ObjectTest, CaptionsCrossToQtAsCodePage1252) {
  auto* label = new Static(area(), nullptr, {10, 50}, {200, 16});
  label->Create();
  label->SetCaption("Größe & Maß && Preis €");
  EXPECT_EQ(static_cast<QLabel*>(label->widget())->text(),
            QString::fromUtf16(u"Größe  Maß & Preis €"));
  auto* button = new PushButton(area(), nullptr, {10, 80}, {100, 20});
  button->SetCaption("~Öffnen & Drucken");
  button->Create();
  // The marked letter is underlined; the "&" stays an "&".
  EXPECT_EQ(static_cast<QPushButton*>(button->widget())->text(),
            QString::fromUtf16(u"&Öffnen && Drucken"));
  EXPECT_EQ(FromQt(ToQt("Ä€\x8d")), "Ä€\x8d");
}

TEST_F(ObjectTest, LabelsUnderlineTheirShortcutLetterInsteadOfShowingTheMark) {
  struct Case { const char* caption; const char16_t* shown; const char16_t* qt; };
  const Case kCases[] = {
      {"~Name:", u"Name:", u"<span style=\"white-space:pre-wrap\"><u>N</u>ame:</span>"},
      {"Spiel ~<Plan>  &&", u"Spiel <Plan>  &",
       u"<span style=\"white-space:pre-wrap\">Spiel <u>&lt;</u>Plan&gt;  &amp;</span>"},
      {"Ende~", u"Ende~", u"Ende~"},  // a mark with no letter after it is shown
      {"Kunde", u"Kunde", u"Kunde"},
  };
  auto* label = new Static(area(), nullptr, {10, 50}, {200, 16});
  label->Create();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caption);
    label->SetCaption(c.caption);
    EXPECT_EQ(ToQt(label->ShownText()), QString::fromUtf16(c.shown));
    EXPECT_EQ(static_cast<QLabel*>(label->widget())->text(), QString::fromUtf16(c.qt));
  }
}

TEST_F(ObjectTest, ShowHideEnableAndPresentation) {
  auto* edit =
      new LineEdit(area(), nullptr, {10, 20}, {100, 17},
                   Presentation{.fg_color = 10, .bg_color = std::nullopt, .font = "13.Arial bold"});
  edit->Create();
  QWidget* w = edit->widget();
  EXPECT_EQ(w->palette().color(QPalette::Text), QColor(0x80, 0, 0));
  EXPECT_EQ(w->font().family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(w->font().pixelSize(), 17);
  EXPECT_TRUE(w->font().bold());
  EXPECT_FALSE(edit->SetFontCompoundName("Arial"));

  edit->Disable();
  EXPECT_FALSE(w->isEnabled());
  edit->Enable();
  EXPECT_TRUE(w->isEnabled());
  edit->Hide();
  EXPECT_TRUE(w->isHidden());
  EXPECT_FALSE(IsShowing(edit));
  edit->Show();
  EXPECT_TRUE(IsShowing(edit));
}

TEST_F(ObjectTest, RadioButtonsSwitchOffOnlyTheirOwnGroup) {
  auto make = [&](int group) {
    auto* r = new RadioButton(area(), nullptr, {10, 10}, {80, 16});
    r->group = group;
    r->Create();
    return r;
  };
  RadioButton* a1 = make(kGroupStart);
  RadioButton* a2 = make(kGroupEnd);
  RadioButton* b1 = make(kGroupStart);
  RadioButton* b2 = make(kGroupMember);
  RadioButton* b3 = make(kGroupEnd);
  a1->SetChecked(true);
  b2->SetChecked(true);
  b3->SetChecked(true);
  EXPECT_TRUE(a1->checked());
  EXPECT_FALSE(b2->checked());
  a2->SetChecked(true);
  EXPECT_FALSE(a1->checked());
  EXPECT_TRUE(b3->checked());
  EXPECT_FALSE(b1->checked());
}

TEST_F(ObjectTest, DataLinkMovesValuesBothWays) {
  plat::Value variable = std::string("Müller");
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->data_link = [&](const plat::Value* assign) {
    if (assign != nullptr) variable = *assign;
    return variable;
  };
  edit->Create();
  edit->SetData();
  EXPECT_EQ(edit->text(), "Müller");
  static_cast<QLineEdit*>(edit->widget())->setText(QString::fromUtf16(u"Maß"));
  EXPECT_EQ(edit->GetData().AsString(), "Maß");
  EXPECT_EQ(variable.AsString(), "Maß");

  edit->SetMarked({2, 4});
  EXPECT_EQ(edit->QueryMarked(), (Marked{2, 4}));
  edit->SetMarked({4, 2});  // marked from right to left
  EXPECT_EQ(edit->QueryMarked(), (Marked{4, 2}));
  edit->SetMarked({3, 3});
  EXPECT_EQ(edit->QueryMarked(), (Marked{3, 3}));
}

// A thread other than the UI thread that creates or changes a widget ends
// the program at once, naming the call: any test finds such a stray call,
// whatever the build.
TEST_F(ObjectTest, WidgetCallsOffTheUiThreadAbortNamingTheCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  struct Case {
    const char* call;
    std::function<void()> touch;
  };
  const Case cases[] = {
      {"Object::Object", [this] { (void)new Static(area(), nullptr, {0, 0}, {10, 10}); }},
      {"Object::SetCaption", [edit] { edit->SetCaption(plat::Value("x")); }},
      {"Object::Disable", [edit] { edit->Disable(); }},
      {"Object::SetColorFG", [edit] { edit->SetColorFG(1); }},
      {"Dialog::SetTitle", [this] { window_->SetTitle("x"); }},
      {"SetAppFocus", [edit] { (void)SetAppFocus(edit); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_DEATH(
        {
          std::thread worker(c.touch);
          worker.join();
        },
        std::string(c.call) + " called outside the UI thread");
  }
  // On the UI thread the same calls go through.
  for (const Case& c : cases) c.touch();
  EXPECT_EQ(edit->caption().AsString(), "x");
}

}  // namespace
}  // namespace plat::gui
