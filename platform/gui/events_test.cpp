#include "platform/gui/events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDate>
#include <QFileDialog>
#include <QIcon>
#include <QPixmap>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/gui/controls.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/gui/test_window.h"

namespace plat::gui {
namespace {

using EventTest = WindowTest;

// Qt sets the C library to the user's locale; numbers must keep the point
// (under de_DE printf would write "1234,50" into keys and files).
TEST(ApplicationTest, NumbersKeepThePointWhateverTheUsersLocale) {
  setenv("LC_ALL", "C.UTF-8", 1);
  EnsureApplication();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 1234.5);
  EXPECT_STREQ(text, "1234.50");
}

std::vector<int> KeyCodes(const std::vector<Event>& events) {
  std::vector<int> codes;
  for (const Event& e : events) {
    if (e.code == kEventKeyboard) codes.push_back(static_cast<int>(e.mp1.AsNumber()));
  }
  return codes;
}

TEST_F(EventTest, TypedAndPostedKeysShareOneOrder) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  Drain();
  Type(edit->widget(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  PostAppEvent(kEventKeyboard, 'b', {}, edit);
  Type(edit->widget(), Qt::Key_F3);
  PostAppEvent(kEventKeyboard, kKeyCtrlF4, {}, edit);
  Type(edit->widget(), Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
  const std::vector<Event> events = Drain();
  EXPECT_EQ(KeyCodes(events), (std::vector<int>{'a', 'b', 65650, 589939, 'c'}));
  for (const Event& e : events) EXPECT_EQ(e.target, edit);
  // Nothing reached the widget before the program dispatched it.
  EXPECT_EQ(static_cast<QLineEdit*>(edit->widget())->text(), QString());
}

TEST_F(EventTest, DispatchedKeysTypeAndUnconsumedKeysReachTheWindow) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  std::vector<int> window_keys;
  window_->SetSlot(Slot::kKeyboard, [&](const plat::Value& key, const plat::Value&, Object*) {
    window_keys.push_back(static_cast<int>(key.AsNumber()));
    return plat::Value();
  });
  Drain();
  Type(edit->widget(), Qt::Key_A, Qt::ShiftModifier, QStringLiteral("Ä"));
  Type(edit->widget(), Qt::Key_F3);
  PostAppEvent(kEventKeyboard, 'x', {}, edit);
  Type(edit->widget(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  Drain(/*dispatch=*/true);
  EXPECT_EQ(edit->text(), "Äx");
  // F3 means nothing to an edit line; Tab is the system's, not Qt's.
  EXPECT_EQ(window_keys, (std::vector<int>{65650, kKeyTab}));
}

TEST_F(EventTest, KeyboardSlotCanBeReadReplacedAndRestored) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  std::vector<std::string> seen;
  edit->SetSlot(Slot::kKeyboard, [&](const plat::Value& key, const plat::Value&, Object* self) {
    seen.push_back("own " + std::to_string(static_cast<int>(key.AsNumber())));
    EXPECT_EQ(self, edit);
    return plat::Value(false);  // not taken: the edit types it
  });
  const Callback saved = edit->slot(Slot::kKeyboard);
  edit->SetSlot(Slot::kKeyboard, [&](const plat::Value& key, const plat::Value&, Object*) {
    seen.push_back("controller " + std::to_string(static_cast<int>(key.AsNumber())));
    return plat::Value(true);  // taken
  });
  PostAppEvent(kEventKeyboard, 'q', {}, edit);
  Drain(true);
  edit->SetSlot(Slot::kKeyboard, saved);
  PostAppEvent(kEventKeyboard, 'r', {}, edit);
  Drain(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"controller 113", "own 114"}));
  EXPECT_EQ(edit->text(), "r");
}

TEST_F(EventTest, EventsOfADeletedObjectArriveWithoutTarget) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  PostAppEvent(kEventActivate, {}, {}, edit);
  delete edit;
  const std::vector<Event> events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kEventActivate);
  EXPECT_EQ(events[0].target, nullptr);
}

TEST_F(EventTest, TimeoutGivesNoEvent) {
  Drain();
  EXPECT_EQ(AppEvent(2).code, kEventNone);
  EXPECT_EQ(LastAppEvent().code, kEventNone);
}

TEST_F(EventTest, ClickingAButtonPostsActivation) {
  auto* button = new PushButton(area(), nullptr, {10, 20}, {100, 24});
  button->SetCaption("~OK");
  button->Create();
  int pressed = 0;
  button->SetSlot(Slot::kActivate, [&](const plat::Value&, const plat::Value&, Object*) {
    ++pressed;
    return plat::Value();
  });
  static_cast<QAbstractButton*>(button->widget())->click();
  EXPECT_EQ(pressed, 0);  // runs when the program reads the event
  Drain(true);
  EXPECT_EQ(pressed, 1);
  PostAppEvent(kEventKeyboard, kKeySpace, {}, button);
  Drain(true);
  EXPECT_EQ(pressed, 2);
}

TEST_F(EventTest, CloseRequestOfTheFrameBecomesACloseEvent) {
  int closes = 0;
  window_->SetSlot(Slot::kClose, [&](const plat::Value&, const plat::Value&, Object*) {
    ++closes;
    return plat::Value();
  });
  window_->widget()->close();
  EXPECT_TRUE(window_->widget()->isVisible());  // the program decides
  Drain(true);
  EXPECT_EQ(closes, 1);
}

// A nested loop as the message box and the pickers run it: it reads and
// dispatches every event, whoever the target, and ends only on the close
// event of its own window.
TEST_F(EventTest, NestedLoopEndsOnlyOnItsOwnWindowsClose) {
  std::vector<std::string> trace;
  auto* outer_button = new PushButton(area(), nullptr, {10, 20}, {100, 24});
  outer_button->Create();
  outer_button->SetSlot(Slot::kActivate, [&](const plat::Value&, const plat::Value&, Object*) {
    trace.push_back("outer button");
    return plat::Value();
  });
  window_->SetSlot(Slot::kClose, [&](const plat::Value&, const plat::Value&, Object*) {
    trace.push_back("outer close");
    return plat::Value();
  });

  Dialog inner(nullptr, window_.get(), {100, 100}, {300, 200});
  inner.Create();
  inner.SetModalState(kApplicationModal);
  // What happens while the inner window is open.
  PostAppEvent(kEventActivate, {}, {}, outer_button);
  PostAppEvent(kEventClose, {}, {}, window_.get());
  PostAppEvent(kEventClose, {}, {}, &inner);
  PostAppEvent(kEventActivate, {}, {}, outer_button);  // after the inner loop

  for (;;) {
    const Event e = AppEvent();
    Dispatch(e);
    if (e.code == kEventClose && e.target == &inner) break;
  }
  trace.push_back("inner closed");
  inner.SetModalState(kModeless);
  Drain(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"outer button", "outer close", "inner closed",
                                             "outer button"}));
}

TEST_F(EventTest, ModalWindowKeepsTypedKeysFromOtherWindows) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  Dialog inner(nullptr, window_.get(), {100, 100}, {300, 200});
  inner.Create();
  auto* inner_edit = new LineEdit(inner.drawing_area(), nullptr, {10, 20}, {100, 17});
  inner_edit->Create();
  inner.SetModalState(kApplicationModal);
  Drain();
  Type(edit->widget(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  Type(inner_edit->widget(), Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  const std::vector<Event> events = Drain();
  ASSERT_EQ(KeyCodes(events), (std::vector<int>{'b'}));
  inner.SetModalState(kModeless);
  Type(edit->widget(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_EQ(KeyCodes(Drain()), (std::vector<int>{'a'}));
}

// A click on the title bar of the window behind a box activates that window
// at the desktop; the box standing above it takes the keyboard back, so the
// next Return still answers the box.
TEST_F(EventTest, AWindowActivatedBehindAModalOneHandsTheKeyboardBack) {
  window_->Show();
  Dialog box(nullptr, window_.get(), {100, 100}, {300, 200});
  box.Create();
  auto* ok = new PushButton(box.drawing_area(), nullptr, {10, 20}, {100, 24});
  ok->Create();
  box.Show();
  box.SetModalState(kApplicationModal);
  (void)SetAppFocus(ok);
  Drain();
  QWidget* behind = window_->widget()->window();
  QWidget* above = box.widget()->window();
  behind->activateWindow();
  for (int i = 0; i < 20 && QApplication::activeWindow() != above; ++i) Drain();
  EXPECT_EQ(QApplication::activeWindow(), above);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  Type(QApplication::focusWidget(), Qt::Key_Return);
  bool answered = false;
  for (const Event& e : Drain()) {
    answered = answered || (e.code == kEventKeyboard && e.target == ok);
  }
  EXPECT_TRUE(answered) << "the Return went elsewhere";
  box.SetModalState(kModeless);
}

// Qt's own dialogs take their keys themselves: typing in a file chooser or
// pressing Esc in a box opened over our window never reaches that window.
TEST_F(EventTest, KeysInQtsOwnDialogsStayThere) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  QFileDialog chooser(window_->widget());
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.show();
  auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  Drain();
  Type(name, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  Type(name, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  EXPECT_EQ(name->text(), QStringLiteral("ab"));
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"),
                  QMessageBox::Ok | QMessageBox::Cancel, window_->widget());
  box.show();
  Type(&box, Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible());
  const std::vector<Event> events = Drain();
  EXPECT_TRUE(KeyCodes(events).empty());
  for (const Event& e : events) EXPECT_NE(e.code, kEventSetInputFocus);
  EXPECT_EQ(edit->text(), "");
}

// The program's file chooser opens wide enough that its size, type and
// date columns are readable, and hands back the file chosen in it.
TEST_F(EventTest, FileChooserShowsItsColumnsAndReturnsTheChoice) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("chooser_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "KUNDEN.DDF") << "x";
  int type_width = 0;
  int dialog_width = 0;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    dialog_width = chooser->width();
    if (auto* files = chooser->findChild<QTreeView*>())
      type_width = files->header()->sectionSize(2);
    chooser->selectFile(QStringLiteral("KUNDEN.DDF"));
    static_cast<QDialog*>(chooser)->accept();
  });
  const std::optional<std::string> chosen =
      FileDialog(window_.get(), {.title = "Datei wählen", .folder = folder.string()});
  EXPECT_GE(dialog_width, 800);
  EXPECT_GE(type_width, 200);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (folder / "KUNDEN.DDF").string());
  std::filesystem::remove_all(folder);
}

// A mask in the name box, proposed or typed, filters the list: Enter on it
// keeps the chooser open and names no file; a plain name is then taken.
TEST_F(EventTest, FileChooserTakesAMaskAsAFilterNeverAsAName) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("chooser_mask_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Plan_Std.lst") << "x";
  std::ofstream(folder / "Andere.txt") << "x";
  QStringList shown_after_mask;
  bool open_after_mask = false;
  QString accept_text;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString());  // the proposed mask is no name
    // A form is chosen to be opened, a new name too: the button says so.
    auto* buttons = chooser->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Open), nullptr);
    accept_text = buttons->button(QDialogButtonBox::Open)->text();
    name->setText(QStringLiteral("Plan_*.lst"));
    QTest::keyClick(name, Qt::Key_Return);
    open_after_mask = chooser->isVisible();
    shown_after_mask = chooser->nameFilters();
    name->setText(QStringLiteral("Plan_Neu.lst"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  const std::optional<std::string> chosen =
      FileDialog(window_.get(), {.title = "Auswahl Formular",
                                 .folder = folder.string(),
                                 .file_name = "Plan_*.lst",
                                 .filters = {"Formulare (Plan_*.lst)"},
                                 .allow_new = true});
  EXPECT_EQ(QString(accept_text).remove(u'&'), QStringLiteral("Öffnen"));
  EXPECT_TRUE(open_after_mask);
  EXPECT_EQ(shown_after_mask, QStringList{QStringLiteral("Plan_*.lst")});
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (folder / "Plan_Neu.lst").string());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Andere.txt", "Plan_Std.lst"}));
  std::filesystem::remove_all(folder);
}

TEST_F(EventTest, QtsOwnDialogsSpeakGerman) {
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  // The file dialog's sizes and dates come from the system locale.
  EXPECT_EQ(QLocale::system().formattedDataSize(158), QStringLiteral("158 Bytes"));
  EXPECT_EQ(QLocale::system().toString(QDate(2026, 12, 19), QLocale::ShortFormat),
            QStringLiteral("19.12.26"));
  EXPECT_EQ(QLocale().toString(QDate(2026, 12, 19), QLocale::LongFormat),
            QStringLiteral("Samstag, 19. Dezember 2026"));
  // The C library keeps the user's settings, and numbers their point.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// A window that sets no icon of its own (the contacts window, Qt's own
// boxes) shows the program's icon in its title bar, never Qt's logo.
TEST_F(EventTest, WindowsWithoutAnIconOfTheirOwnShowTheProgramsIcon) {
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());  // Qt's logo is what a window without any icon gets
  const std::optional<QPixmap> own = internal::PictureOf(kPictureWindowIcon, 32);
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(icon.pixmap(32).size(), own->size());
  QWidget plain;
  EXPECT_EQ(plain.windowIcon().cacheKey(), icon.cacheKey());
}

// The platform plugin's notices of what it cannot do without a display,
// and Qt's of the runtime folder it chose itself, stay off standard error
// on every platform; Qt's other warnings still reach it.
TEST_F(EventTest, PlatformNoticesStayOffStandardError) {
  char name[] = "/tmp/plat_gui_stderr_XXXXXX";
  const int file = ::mkstemp(name);
  ASSERT_GE(file, 0);
  std::fflush(stderr);
  const int saved = ::dup(2);
  ASSERT_GE(saved, 0);
  ASSERT_GE(::dup2(file, 2), 0);
  qWarning("This plugin does not support propagateSizeHints()");
  qWarning("This plugin does not support raise()");
  qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
  qWarning(
      "QStandardPaths: wrong permissions on runtime directory /run/user/0, 0755 instead of 0700");
  qWarning("Ein eigener Hinweis");
  std::fflush(stderr);
  (void)::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  std::ifstream in(name);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(name);
  EXPECT_EQ(written.find("This plugin"), std::string::npos) << written;
  EXPECT_EQ(written.find("QStandardPaths"), std::string::npos) << written;
  EXPECT_NE(written.find("Ein eigener Hinweis"), std::string::npos) << written;
}

// A worker asks the user through the UI thread, as a message from a
// background job does: the window opens on the UI thread, its nested loop
// runs there, and the worker gets the answer.
TEST_F(EventTest, WorkerThreadGetsAnAnswerFromAWindowOnTheUiThread) {
  std::atomic<int> answer{0};
  std::atomic<bool> worker_done{false};
  std::thread::id ui = std::this_thread::get_id();
  std::thread worker([&] {
    answer = CallOnUiThread([&] {
      EXPECT_EQ(std::this_thread::get_id(), ui);
      Dialog box(nullptr, nullptr, {100, 100}, {300, 150});
      box.Create();
      auto* yes = new PushButton(box.drawing_area(), nullptr, {20, 20}, {80, 24});
      yes->SetCaption("~Ja");
      yes->Create();
      int result = 0;
      yes->SetSlot(Slot::kActivate, [&](const plat::Value&, const plat::Value&, Object*) {
        result = kKeyReturn;
        return plat::Value();
      });
      box.SetModalState(kApplicationModal);
      // The user presses Space on the button.
      PostAppEvent(kEventKeyboard, kKeySpace, {}, yes);
      while (result == 0 && LastAppEvent().code != kEventClose) Dispatch(AppEvent());
      return result;
    });
    worker_done = true;
  });
  // The UI thread waits for the worker without freezing.
  WaitKeepingEventsFlowing([&] { return worker_done.load(); });
  worker.join();
  EXPECT_EQ(answer.load(), kKeyReturn);
}

TEST_F(EventTest, CallsFromWorkersRunInTheOrderPosted) {
  std::vector<int> order;
  std::atomic<int> finished{0};
  std::thread worker([&] {
    for (int i = 1; i <= 3; ++i) {
      CallOnUiThread([&order, i] { order.push_back(i); });
    }
    finished = 1;
  });
  WaitKeepingEventsFlowing([&] { return finished.load() == 1; });
  worker.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Alt+letter typed on the keyboard goes to the queue for the system's
// shortcut table; Qt's mnemonic of a button caption must not press it.
TEST_F(EventTest, AltLetterReachesTheQueueNotQtsMnemonic) {
  auto* edit = new LineEdit(area(), nullptr, {10, 60}, {100, 17});
  auto* ok = new PushButton(area(), nullptr, {10, 20}, {100, 24});
  ok->SetCaption("~OK");
  edit->Create();
  ok->Create();
  SetAppFocus(edit);
  Drain();
  QTest::keyClick(edit->widget(), Qt::Key_O, Qt::AltModifier);
  const std::vector<Event> events = Drain();
  EXPECT_EQ(KeyCodes(events), (std::vector<int>{AltKey('O')}));
  for (const Event& e : events) EXPECT_NE(e.code, kEventActivate);
}

TEST_F(EventTest, MouseReachesObjectsThatListenWithLowerLeftPositions) {
  auto* button = new PushButton(area(), nullptr, {10, 20}, {100, 24});
  auto* quiet = new PushButton(area(), nullptr, {10, 60}, {100, 24});
  button->Create();
  quiet->Create();
  std::vector<std::string> seen;
  button->SetSlot(Slot::kMotion, [&](const plat::Value& at, const plat::Value&, Object*) {
    seen.push_back("motion " + std::to_string(int(at.AsArray()[0].AsNumber())) + "," +
                   std::to_string(int(at.AsArray()[1].AsNumber())));
    return plat::Value();
  });
  button->SetSlot(Slot::kRbClick, [&](const plat::Value&, const plat::Value&, Object*) {
    seen.push_back("right click");
    return plat::Value();
  });
  Drain();
  QTest::mouseMove(quiet->widget(), QPoint(5, 5));
  QTest::mouseMove(button->widget(), QPoint(5, 4));
  QTest::mouseClick(button->widget(), Qt::RightButton, Qt::NoModifier, QPoint(5, 4));
  Drain(true);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "motion 5,20");  // 24 high: 4 from the top is 20 from the bottom
  EXPECT_EQ(seen.back(), "right click");
}

TEST_F(EventTest, WheelTurnsReachTheQueueOnceWithTheirDistance) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  Drain();
  for (int distance : {120, -240}) {
    QWheelEvent turn(QPointF(5, 5), edit->widget()->mapToGlobal(QPointF(5, 5)), QPoint(),
                     QPoint(0, distance), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(edit->widget(), &turn);
  }
  std::vector<int> distances;
  for (const Event& e : Drain(true)) {
    if (e.code != kEventWheel) continue;
    EXPECT_EQ(e.target, edit);
    EXPECT_EQ(e.mp1.AsArray()[1].AsNumber(), 12);  // 17 high: 5 from the top is 12 from the bottom
    distances.push_back(WheelDistance(e));
  }
  EXPECT_EQ(distances, (std::vector<int>{120, -240}));
}

// The UI thread joins a worker that needs the UI before it can end.
TEST_F(EventTest, JoiningAWorkerKeepsAnsweringItsCalls) {
  int answer = 0;
  std::thread worker([&] { answer = CallOnUiThread([] { return 42; }); });
  JoinKeepingEventsFlowing(worker);
  EXPECT_FALSE(worker.joinable());
  EXPECT_EQ(answer, 42);
}

TEST_F(EventTest, InputMethodTextArrivesAsCharacterKeys) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  Drain();
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf16(u"ä€b"));
  QCoreApplication::sendEvent(edit->widget(), &composed);
  EXPECT_EQ(KeyCodes(Drain(true)), (std::vector<int>{0xE4, 0x80, 'b'}));
  EXPECT_EQ(edit->text(), "ä€b");
}

// The key table through the whole way a key press takes: Qt's key event,
// the bridge, the queue.
TEST_F(EventTest, KeyPressesReachTheQueueWithTheSystemsCodes) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  SetAppFocus(edit);
  Drain();
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int code;
  };
  const Press presses[] = {
      {Qt::Key_F3, Qt::NoModifier, 65650},       {Qt::Key_Tab, Qt::ShiftModifier, 131081},
      {Qt::Key_F4, Qt::ControlModifier, 589939}, {Qt::Key_Down, Qt::AltModifier, 327720},
      {Qt::Key_Y, Qt::AltModifier, 327769},      {Qt::Key_Return, Qt::NoModifier, 13},
      {Qt::Key_Escape, Qt::NoModifier, 27},      {Qt::Key_D, Qt::ControlModifier, 4},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.code);
    QTest::keyClick(edit->widget(), p.key, p.mods);
    EXPECT_EQ(KeyCodes(Drain()), (std::vector<int>{p.code}));
  }
}

// Focus and activation news of a window that is deleted meanwhile, in every
// order Qt may tell it, must never reach the gone objects.
TEST_F(EventTest, NewsOfDeletedChildWindowsNeverReachThem) {
  auto main = std::make_unique<Dialog>(nullptr, nullptr, Point{20, 20}, Size{600, 500});
  main->HostChildWindows();
  main->Create();
  Drain(true);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto* first = new Dialog(main->drawing_area(), nullptr, Point{10, 10}, Size{200, 150});
    first->Create();
    auto* first_edit = new LineEdit(first->drawing_area(), nullptr, {10, 20}, {100, 17});
    first_edit->Create();
    auto* second = new Dialog(main->drawing_area(), nullptr, Point{250, 10}, Size{200, 150});
    second->Create();
    auto* second_edit = new LineEdit(second->drawing_area(), nullptr, {10, 20}, {100, 17});
    second_edit->Create();
    SetAppFocus(first_edit);
    QCoreApplication::processEvents();
    SetAppFocus(second_edit);
    QCoreApplication::processEvents();
    PostAppEvent(kEventKeyboard, 'a', {}, second_edit);
    PostAppEvent(kEventActivate, {}, {}, second);
    SetAppFocus(first_edit);
    if (round == 1) {
      delete first;
      delete second;
    } else {
      delete second;
      QCoreApplication::processEvents();
      delete first;
    }
    // Only the main window and its area are left to hear of anything.
    const std::vector<Object*> left{nullptr, main.get(), main->drawing_area()};
    for (const Event& e : Drain(true)) {
      EXPECT_NE(std::find(left.begin(), left.end(), e.target), left.end()) << e.code;
    }
    EXPECT_NE(std::find(left.begin(), left.end(), AppFocus()), left.end());
  }
  main.reset();
  Drain(true);
}

TEST_F(EventTest, KeptCopyOfAnEventDoesNotReachItsDeletedTarget) {
  auto* button = new PushButton(area(), nullptr, {10, 20}, {100, 24});
  button->Create();
  int pressed = 0;
  button->SetSlot(Slot::kActivate, [&](const plat::Value&, const plat::Value&, Object*) {
    ++pressed;
    return plat::Value();
  });
  Drain();
  PostAppEvent(kEventActivate, {}, {}, button);
  const Event kept = AppEvent(1);
  ASSERT_EQ(kept.target, button);
  Dispatch(kept);
  EXPECT_EQ(pressed, 1);
  delete button;
  Dispatch(kept);
  EXPECT_EQ(LastAppEvent().target, nullptr);
  // Posting to a target already gone queues nothing.
  PostAppEvent(kEventActivate, {}, {}, kept.target);
  EXPECT_TRUE(Drain().empty());
}

}  // namespace
}  // namespace plat::gui
