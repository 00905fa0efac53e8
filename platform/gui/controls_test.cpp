#include "platform/gui/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <utility>

#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "platform/gui/test_window.h"

namespace plat::gui {
namespace {

using ControlTest = WindowTest;

TEST_F(ControlTest, ListBoxMarksSeveralItemsAndTellsOfChanges) {
  auto* list = new ListBox(area(), nullptr, {10, 100}, {200, 120});
  list->multi_select = true;
  list->SetItems({"Partitur", "Stimmen", "Klavierauszug"});
  list->Create();
  int marked = 0;
  list->SetSlot(Slot::kItemMarked, [&](const plat::Value&, const plat::Value&, Object*) {
    ++marked;
    return plat::Value();
  });
  list->SetData(plat::Value(plat::ValueArray{1, 3}));
  EXPECT_EQ(list->Marked(), (std::vector<int>{1, 3}));
  plat::Value linked;
  list->data_link = [&](const plat::Value* v) {
    if (v != nullptr) linked = *v;
    return linked;
  };
  static_cast<QListWidget*>(list->widget())->item(1)->setSelected(true);
  Drain(true);
  EXPECT_GT(marked, 0);
  list->GetData();
  ASSERT_TRUE(linked.IsArray());
  ASSERT_EQ(linked.AsArray().size(), 3u);
  EXPECT_EQ(linked.AsArray()[1].AsNumber(), 2);
}

TEST_F(ControlTest, ComboBoxShowsAndReturnsCodePage1252Text) {
  auto* combo = new ComboBox(area(), nullptr, {10, 100}, {200, 22});
  combo->editable = true;
  combo->SetItems({"Köln", "Düsseldorf"});
  combo->Create();
  combo->SetData(plat::Value("Düsseldorf"));
  EXPECT_EQ(combo->current(), 2);
  EXPECT_EQ(combo->text(), "Düsseldorf");
  // Typed keys go to the combo box's edit line.
  combo->SetData(plat::Value(""));
  for (int key : {int('G'), int('r'), 0xFC, int('n')}) PostAppEvent(kEventKeyboard, key, {}, combo);
  Drain(true);
  EXPECT_EQ(combo->GetData().AsString(), "Grün");
}

TEST_F(ControlTest, MultiLineEditKeepsCrLfAndMarksAcrossLines) {
  auto* memo = new MultiLineEdit(area(), nullptr, {10, 100}, {200, 120});
  memo->Create();
  memo->SetData(plat::Value("erste Zeile\r\nzweite"));
  EXPECT_EQ(static_cast<QPlainTextEdit*>(memo->widget())->blockCount(), 2);
  EXPECT_EQ(memo->GetData().AsString(), "erste Zeile\r\nzweite");
  memo->SetMarked({7, 14});
  EXPECT_EQ(memo->QueryMarked(), (Marked{7, 14}));
  memo->SetEditable(false);
  EXPECT_FALSE(memo->editable());
  EXPECT_TRUE(static_cast<QPlainTextEdit*>(memo->widget())->isReadOnly());
}

TEST_F(ControlTest, CheckBoxSpaceTogglesAndReportsTheNewValue) {
  auto* box = new CheckBox(area(), nullptr, {10, 100}, {200, 20});
  box->SetCaption("~Aktiv");
  box->Create();
  std::vector<bool> selected;
  box->SetSlot(Slot::kSelected, [&](const plat::Value& v, const plat::Value&, Object*) {
    selected.push_back(v.AsLogical());
    return plat::Value();
  });
  PostAppEvent(kEventKeyboard, kKeySpace, {}, box);
  PostAppEvent(kEventKeyboard, kKeySpace, {}, box);
  Drain(true);
  EXPECT_EQ(selected, (std::vector<bool>{true, false}));
  EXPECT_FALSE(box->GetData().AsLogical());
}

// Return and Space press the focused button once each, the default button
// as well as a plain one, and nothing reaches the window; other keys do.
TEST_F(ControlTest, ReturnAndSpacePressTheFocusedButtonOnce) {
  std::vector<int> window_keys;
  window_->SetSlot(Slot::kKeyboard, [&](const plat::Value& key, const plat::Value&, Object*) {
    window_keys.push_back(static_cast<int>(key.AsNumber()));
    return plat::Value(true);
  });
  for (bool pre_select : {false, true}) {
    SCOPED_TRACE(pre_select ? "default button" : "plain button");
    auto* button = new PushButton(area(), nullptr, {10, 10}, {80, 20});
    button->pre_select = pre_select;
    button->Create();
    int pressed = 0;
    button->SetSlot(Slot::kActivate, [&](const plat::Value&, const plat::Value&, Object*) {
      ++pressed;
      return plat::Value();
    });
    (void)SetAppFocus(button);
    Drain();
    window_keys.clear();
    for (int key : {kKeyReturn, kKeySpace, FunctionKey(5)}) {
      PostAppEvent(kEventKeyboard, key, {}, button);
    }
    Drain(true);
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(window_keys, (std::vector<int>{FunctionKey(5)}));
    delete button;
  }
}

// A tool tip, set before or after the widget is made, is what Qt shows when
// the mouse rests on the control; code page 1252 comes through whole.
TEST_F(ControlTest, ToolTipShowsWhenTheMouseRests) {
  window_->Show();
  auto* before = new PushButton(area(), nullptr, {10, 10}, {20, 20});
  before->SetToolTip("Zum Dateianfang");
  before->Create();
  auto* after = new PushButton(area(), nullptr, {40, 10}, {20, 20});
  after->Create();
  after->SetToolTip("Änderungen rückgängig machen");
  for (auto [button, text] : {std::pair{before, QStringLiteral("Zum Dateianfang")},
                              std::pair{after, QStringLiteral("Änderungen rückgängig machen")}}) {
    QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), button->widget()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button->widget(), &rest);
    EXPECT_EQ(QToolTip::text(), text);
    QToolTip::hideText();
  }
  after->SetToolTip("");
  EXPECT_EQ(after->widget()->toolTip(), QString());
}

TEST_F(ControlTest, OnlyThePreselectedButtonIsDrawnAsTheDefault) {
  auto* plain = new PushButton(area(), nullptr, {10, 10}, {80, 20});
  auto* chosen = new PushButton(area(), nullptr, {100, 10}, {80, 20});
  chosen->pre_select = true;
  plain->Create();
  chosen->Create();
  EXPECT_FALSE(static_cast<QPushButton*>(plain->widget())->isDefault());
  EXPECT_TRUE(static_cast<QPushButton*>(chosen->widget())->isDefault());
  // The default frame alone: Enter in another control does not press it.
  EXPECT_FALSE(static_cast<QPushButton*>(chosen->widget())->autoDefault());
}

TEST_F(ControlTest, TabPagesShareTheirPlaceAndKeepTheirTabs) {
  auto* first = new TabPage(area(), nullptr, {10, 10}, {300, 200});
  first->SetCaption("~Adresse");
  auto* second = new TabPage(area(), nullptr, {10, 10}, {300, 200});
  second->SetCaption("~Konto");
  auto* field = new LineEdit(second, nullptr, {10, 10}, {100, 17});
  first->Create();
  second->Create();
  field->Create();
  first->Maximize();
  EXPECT_FALSE(IsShowing(field));
  // The page's own height less its tab: the field's Qt y counts from there.
  EXPECT_EQ(field->widget()->y(), 200 - first->tab_height - 10 - 17);
  // Showing a page that lies behind another leaves it behind.
  second->Show();
  EXPECT_TRUE(second->widget()->isHidden());
  PostAppEvent(kEventTabActivate, {}, {}, second);
  Drain(true);
  EXPECT_TRUE(first->minimized());
  EXPECT_TRUE(IsShowing(field));
  EXPECT_FALSE(second->widget()->isHidden());
  EXPECT_TRUE(first->widget()->isHidden());
}

TEST_F(ControlTest, TabPagesSurviveTheirWindowsDestroyAndCreate) {
  auto* first = new TabPage(area(), nullptr, {10, 10}, {300, 200});
  first->SetCaption("~Adresse");
  auto* second = new TabPage(area(), nullptr, {10, 10}, {300, 200});
  second->SetCaption("~Konto");
  first->Create();
  second->Create();
  // The window goes, and Qt deletes its widgets, the tabs among them.
  window_->Destroy();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  // Made again, the pages place their tabs beside each other once more.
  window_->Create();
  first->Create();
  second->Create();
  EXPECT_TRUE(first->created());
  EXPECT_TRUE(second->created());
  // A page deleted after its window went once: its tab is Qt's to delete.
  window_->Destroy();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete second;
  delete first;
  Drain();
}

TEST_F(ControlTest, WindowFollowsItsMovesInLowerLeftCoordinates) {
  const Point before = window_->position();
  window_->widget()->move(window_->widget()->x() + 30, window_->widget()->y() - 40);
  Drain();
  EXPECT_EQ(window_->position(), (Point{before.x + 30, before.y + 40}));
}

TEST_F(ControlTest, LineEditCopiesMarkedTextAndTracksChanges) {
  auto* edit = new LineEdit(area(), nullptr, {10, 100}, {200, 20});
  auto* secret = new LineEdit(area(), nullptr, {10, 60}, {200, 20});
  secret->unreadable = true;
  edit->Create();
  secret->Create();
  edit->SetText("Müller & Co");
  secret->SetText("geheim");
  EXPECT_FALSE(edit->changed());
  edit->SetMarked({12, 12});  // a shown value has the cursor at its start
  PostAppEvent(kEventKeyboard, '!', {}, edit);
  Drain(true);
  EXPECT_TRUE(edit->changed());
  EXPECT_EQ(edit->text(), "Müller & Co!");

  edit->SetMarked({1, 7});
  edit->CopyMarked();
  EXPECT_EQ(ClipboardText(), std::optional<std::string>("Müller"));
  secret->SetMarked({1, 7});
  secret->CopyMarked();  // a password never reaches the clipboard
  EXPECT_EQ(ClipboardText(), std::optional<std::string>("Müller"));

  edit->SetEditable(false);
  PostAppEvent(kEventKeyboard, 'x', {}, edit);
  Drain(true);
  EXPECT_EQ(edit->text(), "Müller & Co!");
  edit->Clear();
  EXPECT_EQ(edit->text(), "");
}

}  // namespace
}  // namespace plat::gui
