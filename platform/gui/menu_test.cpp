#include "platform/gui/menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "platform/gui/keys.h"
#include "platform/gui/test_window.h"

namespace plat::gui {
namespace {

using MenuTest = WindowTest;

TEST_F(MenuTest, ChosenItemRunsItsActionWhenTheEventIsRead) {
  auto* menu = new Menu(area());
  std::vector<int> ran;
  menu->AddItem("~Kopieren", [&](int n) { ran.push_back(n); });
  menu->AddSeparator();
  menu->AddItem("~Einfügen", [&](int n) { ran.push_back(n); });
  menu->SetItemEnabled(1, false);
  menu->Create();
  // The user presses Down and Return in the open menu: the first item is
  // disabled and the separator is skipped, so the third is chosen.
  QTimer::singleShot(0, [] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    for (int key : {int(Qt::Key_Down), int(Qt::Key_Return)}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(popup, &press);
    }
  });
  EXPECT_EQ(menu->Popup(area(), {20, 200}), 3);
  EXPECT_TRUE(ran.empty());
  Drain(true);
  EXPECT_EQ(ran, (std::vector<int>{3}));
  // A disabled item does nothing even when its event is posted.
  PostAppEvent(kEventItemSelected, 1, {}, menu);
  Drain(true);
  EXPECT_EQ(ran, (std::vector<int>{3}));
}

TEST_F(MenuTest, MenuBarPushesTheDrawingAreaDown) {
  auto* bar = new MenuBar(window_.get());
  auto* file = new Menu(bar);
  file->SetCaption("~Datei");
  file->AddItem("~Beenden");
  bar->AddMenu(file);
  bar->Create();
  const int bar_height = bar->widget()->height();
  ASSERT_GT(bar_height, 0);
  EXPECT_EQ(area()->widget()->y(), bar_height);
  EXPECT_EQ(window_->ClientSize().height, kArea.height - bar_height);
  auto* qmenu = static_cast<QMenu*>(file->widget());
  EXPECT_EQ(qmenu->menuAction()->text(), QStringLiteral("&Datei"));
  file->Disable();
  EXPECT_FALSE(qmenu->menuAction()->isEnabled());
}

TEST_F(MenuTest, ModalWindowKeepsTheMenuBarBehindItShut) {
  auto* bar = new MenuBar(window_.get());
  auto* file = new Menu(bar);
  file->SetCaption("~Datei");
  file->AddItem("~Beenden");
  bar->AddMenu(file);
  bar->Create();
  Dialog box(nullptr, nullptr, {100, 100}, {300, 150});
  box.Create();
  box.SetModalState(kApplicationModal);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 5), QPointF(10, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(QCoreApplication::sendEvent(bar->widget(), &press));  // taken, not delivered
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  box.SetModalState(kModeless);
}

// The main menu's shape: two menus share the letter H.
class MenuKeysTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    bar_ = new MenuBar(window_.get());
    for (const char* caption : {"~Datei", "Daten~pflege", "~Hilfsprogramme", "~Hilfe"}) {
      auto* menu = new Menu(bar_);
      menu->SetCaption(std::string(caption));
      menu->AddItem("~1 Erster Eintrag", [this](int) { ++chosen_; });
      menu->AddItem("~Handbuch benutzen", [this](int) { ++chosen_; });
      bar_->AddMenu(menu);
      menus_.push_back(menu);
    }
    bar_->Create();
    window_->Show();
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    MenuTest::TearDown();
  }
  std::string OpenCaption() const {
    Menu* open = bar_->open_menu();
    return open != nullptr ? open->caption().AsString() : std::string();
  }
  // Alt+letter typed into the open menu as the keyboard would, shortcut
  // handling included.
  static void AltInPopup(Qt::Key key) {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, key, Qt::AltModifier);
  }

  MenuBar* bar_ = nullptr;
  std::vector<Menu*> menus_;
  int chosen_ = 0;
};

TEST_F(MenuKeysTest, AltLetterAndF10OpenTheMenus) {
  struct Case {
    int key;
    const char* opens;  // "" for none
  };
  const Case cases[] = {
      {AltKey('D'), "~Datei"},
      {AltKey('P'), "Daten~pflege"},
      {FunctionKey(10), "~Datei"},
      {AltKey('X'), ""},
      {kKeyReturn, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opens);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    EXPECT_EQ(bar_->HandleKey(c.key), *c.opens != '\0');
    EXPECT_EQ(OpenCaption(), c.opens);
  }
  // A disabled menu (a modal window runs) does not open.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  menus_[0]->Disable();
  EXPECT_FALSE(bar_->HandleKey(AltKey('D')));
}

TEST_F(MenuKeysTest, RepeatedLetterMovesBetweenItsMenus) {
  ASSERT_TRUE(bar_->HandleKey(AltKey('H')));
  EXPECT_EQ(OpenCaption(), "~Hilfsprogramme");
  // The open menu has the keyboard now: the same letter goes on to the next
  // menu with it, and round again.
  AltInPopup(Qt::Key_H);
  EXPECT_EQ(OpenCaption(), "~Hilfe");
  AltInPopup(Qt::Key_H);
  EXPECT_EQ(OpenCaption(), "~Hilfsprogramme");
  // Another menu's letter moves there; an entry's letter picks the entry.
  AltInPopup(Qt::Key_D);
  EXPECT_EQ(OpenCaption(), "~Datei");
  AltInPopup(Qt::Key_1);
  EXPECT_EQ(OpenCaption(), "");
  Drain(true);
  EXPECT_EQ(chosen_, 1);
}

}  // namespace
}  // namespace plat::gui
