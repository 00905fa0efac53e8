#include "platform/gui/menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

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

}  // namespace
}  // namespace plat::gui
