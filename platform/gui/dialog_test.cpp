#include "platform/gui/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <memory>

#include "platform/gui/controls.h"
#include "platform/gui/runtime.h"
#include "platform/gui/static_control.h"
#include "platform/gui/test_window.h"

namespace plat::gui {
namespace {

using DialogTest = WindowTest;

std::vector<std::pair<int, Object*>> FocusEvents(const std::vector<Event>& events) {
  std::vector<std::pair<int, Object*>> out;
  for (const Event& e : events) {
    if (e.code == kEventSetInputFocus || e.code == kEventKillInputFocus ||
        e.code == kEventSetDisplayFocus || e.code == kEventKillDisplayFocus) {
      out.emplace_back(e.code, e.target);
    }
  }
  return out;
}

TEST_F(DialogTest, FocusMovesAreReportedKillBeforeSet) {
  auto* first = new LineEdit(area(), nullptr, {10, 60}, {100, 17});
  auto* second = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  first->Create();
  second->Create();
  EXPECT_EQ(SetAppFocus(first), nullptr);
  Drain();  // the window's activation and the first field's focus
  EXPECT_EQ(AppFocus(), first);
  EXPECT_EQ(SetAppFocus(second), first);
  const auto events = FocusEvents(Drain());
  EXPECT_EQ(events, (std::vector<std::pair<int, Object*>>{{kEventKillInputFocus, first},
                                                          {kEventSetInputFocus, second}}));
  EXPECT_TRUE(second->HasInputFocus());
}

// A window without a title (the picker's "Keine Daten gefunden!") shows an
// empty title bar, never Qt's application name; a box held to one size
// gives the desktop no size to change.
TEST_F(DialogTest, EmptyTitleStaysEmptyAndAHeldSizeIsFixed) {
  Dialog box(nullptr, nullptr, {50, 50}, {300, 150});
  box.SetTitle("");
  box.Create();
  ASSERT_NE(box.widget(), nullptr);
  EXPECT_EQ(box.widget()->windowTitle(), QStringLiteral(" "));
  box.SetTitle(" JUV Meldung");
  EXPECT_EQ(box.widget()->windowTitle(), QStringLiteral(" JUV Meldung"));
  box.SetMinSize({300, 150});
  box.SetMaxSize({300, 150});
  EXPECT_EQ(box.widget()->minimumSize(), box.widget()->maximumSize());
  box.Destroy();
}

TEST_F(DialogTest, FormsLiveAsChildWindowsOnTheMainWindowsArea) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  ASSERT_NE(qobject_cast<QMdiArea*>(main.drawing_area()->widget()), nullptr);
  Dialog form(main.drawing_area(), &main, {120, 370}, {400, 200});
  form.SetTitle("Kunden ändern");
  form.Create();
  auto* sub = qobject_cast<QMdiSubWindow*>(form.widget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->windowTitle(), QString::fromUtf16(u"Kunden ändern"));
  const int area_height = main.ClientSize().height;
  EXPECT_EQ(sub->geometry(), QRect(120, area_height - 370 - 200, 400, 200));
  // The form's own drawing area is what its frame leaves.
  EXPECT_LT(form.ClientSize().height, 200);
  EXPECT_GT(form.ClientSize().height, 100);

  int closes = 0;
  form.SetSlot(Slot::kClose, [&](const plat::Value&, const plat::Value&, Object*) {
    ++closes;
    return plat::Value();
  });
  sub->close();
  Drain(true);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(sub->isVisible());

  form.SetFrameState(kFrameMinimized);
  EXPECT_EQ(form.frame_state(), kFrameMinimized);
  form.SetFrameState(kFrameNormal);
  EXPECT_EQ(form.frame_state(), kFrameNormal);
}

// A band kept along the top of the host (the quick-start bar) stays free:
// child windows open and maximise below it, and the band's own controls
// are never drawn over a child window's title bar.
TEST_F(DialogTest, ChildWindowsStayBelowTheHostsBand) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  main.Show();
  const int area_height = main.ClientSize().height;
  auto* bar_button =
      new PushButton(main.drawing_area(), nullptr, {20, area_height - 120}, {100, 100});
  bar_button->Create();
  main.SetChildWindowBand(130);
  EXPECT_EQ(main.child_window_band(), 130);
  auto* mdi = qobject_cast<QMdiArea*>(main.drawing_area()->widget());
  ASSERT_NE(mdi, nullptr);
  EXPECT_EQ(mdi->viewport()->geometry().top(), 130);

  struct Case {
    const char* name;
    int y;    // lower edge, lower-left origin
    int top;  // expected top in the area's pixels
  };
  const Case cases[] = {
      {"asked for the very top", area_height - 200, 130},
      {"lower down keeps its place", 100, area_height - 100 - 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog form(main.drawing_area(), &main, {120, c.y}, {400, 200});
    form.Create();
    form.Show();
    auto* sub = qobject_cast<QMdiSubWindow*>(form.widget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mapTo(mdi, QPoint(0, 0)).y(), c.top);
    EXPECT_GE(sub->mapTo(mdi, QPoint(0, 0)).y(), bar_button->widget()->geometry().bottom());
    form.SetFrameState(kFrameMaximized);
    EXPECT_GE(sub->mapTo(mdi, QPoint(0, 0)).y(), 130);
    form.SetFrameState(kFrameNormal);
  }
}

// The status line and busy light along the bottom of the host: a child
// window asked for the bottom edge opens above them, maximised as well.
TEST_F(DialogTest, ChildWindowsStayAboveTheHostsFoot) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  main.Show();
  const int area_height = main.ClientSize().height;
  main.SetChildWindowBand(100);
  main.SetChildWindowFoot(40);
  EXPECT_EQ(main.child_window_foot(), 40);
  auto* mdi = qobject_cast<QMdiArea*>(main.drawing_area()->widget());
  ASSERT_NE(mdi, nullptr);
  EXPECT_EQ(mdi->viewport()->geometry().bottom() + 1, area_height - 40);
  struct Case {
    const char* name;
    int y;       // lower edge asked for, lower-left origin
    int bottom;  // expected lower edge in the area's pixels from its top
  };
  const Case cases[] = {
      {"asked for the bottom edge", 0, area_height - 40},
      {"in the foot", 20, area_height - 40},
      {"above it keeps its place", 150, area_height - 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog form(main.drawing_area(), &main, {120, c.y}, {400, 200});
    form.Create();
    form.Show();
    auto* sub = qobject_cast<QMdiSubWindow*>(form.widget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mapTo(mdi, QPoint(0, 0)).y() + 200, c.bottom);
    form.SetFrameState(kFrameMaximized);
    EXPECT_LE(sub->mapTo(mdi, QPoint(0, sub->height())).y(), area_height - 40);
    form.SetFrameState(kFrameNormal);
  }
}

// A form too tall for the room below the host's band, but not for the band
// and that room, rises into the band as far as it must and shows whole,
// without a scroll bar, above the host's own controls there; the band is
// back once it goes. A form that fits below the band leaves the band alone.
TEST_F(DialogTest, TallChildWindowRisesIntoTheBandWhenThatBringsItWhole) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  main.Show();
  auto* bar_button = new PushButton(main.drawing_area(), nullptr, {10, 510}, {80, 80});
  bar_button->Create();
  main.SetChildWindowBand(100);
  main.SetChildWindowFoot(40);
  auto* mdi = qobject_cast<QMdiArea*>(main.drawing_area()->widget());
  ASSERT_NE(mdi, nullptr);
  {
    Dialog small(main.drawing_area(), &main, {10, 0}, {300, 200});
    small.Create();
    small.Show();
    Drain();
    EXPECT_EQ(main.child_window_top(), 100);
  }
  Dialog form(main.drawing_area(), &main, {120, 0}, {400, 520});
  form.Create();
  auto* heading = new Static(form.drawing_area(), nullptr, {10, 470}, {200, 17});
  heading->Create();
  form.Show();
  Drain();
  EXPECT_FALSE(form.scrolled());
  EXPECT_EQ(main.child_window_top(), 40);
  auto* sub = qobject_cast<QMdiSubWindow*>(form.widget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->height(), 520);
  EXPECT_EQ(sub->mapTo(mdi, QPoint(0, 0)).y(), 40);
  EXPECT_EQ(sub->mapTo(mdi, QPoint(0, sub->height())).y(), main.ClientSize().height - 40);
  EXPECT_GT(mdi->children().indexOf(mdi->viewport()), mdi->children().indexOf(bar_button->widget()))
      << "the risen form lies above the band's controls";
  form.Destroy();
  Drain();
  EXPECT_EQ(main.child_window_top(), 100);
  EXPECT_EQ(mdi->viewport()->geometry().top(), 100);
  EXPECT_LT(mdi->children().indexOf(mdi->viewport()),
            mdi->children().indexOf(bar_button->widget()));
}

// A form taller than the host's free part shows that part with a scroll
// bar, its lower part first (the buttons and hint line); it keeps its size
// and its controls their places, and the view follows the keyboard focus.
// Once the host has room the form shows whole again.
TEST_F(DialogTest, TallChildWindowScrollsWithTheFocus) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  main.Show();
  main.SetChildWindowBand(100);
  main.SetChildWindowFoot(40);
  const int free = main.ClientSize().height - 140;
  Dialog form(main.drawing_area(), &main, {120, 0}, {400, 700});
  form.Create();
  auto* heading = new Static(form.drawing_area(), nullptr, {10, 630}, {200, 17});
  auto* first = new LineEdit(form.drawing_area(), nullptr, {10, 300}, {100, 17});
  auto* last = new LineEdit(form.drawing_area(), nullptr, {10, 30}, {100, 17});
  auto* hint = new Static(form.drawing_area(), nullptr, {10, 5}, {200, 17});
  for (Object* control : std::initializer_list<Object*>{heading, first, last, hint}) {
    control->Create();
  }
  form.SetMinSize(form.size());  // a fixed form, as the program makes them
  form.SetMaxSize(form.size());
  form.Show();
  (void)SetAppFocus(first);
  Drain();
  auto* sub = qobject_cast<QMdiSubWindow*>(form.widget());
  ASSERT_NE(sub, nullptr);
  auto* mdi = qobject_cast<QMdiArea*>(main.drawing_area()->widget());
  ASSERT_TRUE(form.scrolled());
  EXPECT_EQ(form.size(), (Size{400, 700}));
  EXPECT_EQ(sub->height(), free);
  EXPECT_EQ(form.shown_rect().size.height, free);
  EXPECT_GE(sub->mapTo(mdi, QPoint(0, 0)).y(), 100);
  EXPECT_LE(sub->mapTo(mdi, QPoint(0, sub->height())).y(), main.ClientSize().height - 40);
  const int area_height = form.ClientSize().height;
  EXPECT_GT(area_height, free);
  EXPECT_EQ(last->widget()->geometry().bottom() + 1, area_height - 30);
  auto* scroller = sub->findChild<QScrollArea*>();
  ASSERT_NE(scroller, nullptr);
  QScrollBar* bar = scroller->verticalScrollBar();
  const auto seen = [&](Object* control) {
    const QRect at(control->widget()->mapTo(scroller->viewport(), QPoint(0, 0)),
                   control->widget()->size());
    return scroller->viewport()->rect().contains(at);
  };
  EXPECT_TRUE(seen(first));
  EXPECT_TRUE(seen(hint));
  EXPECT_FALSE(seen(heading));
  // Scrolled up by the user; the focus brings the view back to the field.
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_TRUE(seen(heading));
  EXPECT_FALSE(seen(last));
  (void)SetAppFocus(last);
  Drain();
  EXPECT_TRUE(seen(last));
  // Keys the field does not take do not move the view.
  const int value = bar->value();
  Type(last->widget(), Qt::Key_PageUp);
  Type(last->widget(), Qt::Key_Up);
  EXPECT_EQ(bar->value(), value);

  main.SetSize({800 + kNominalFrame.width, 900 + kNominalFrame.height});
  Drain();
  EXPECT_FALSE(form.scrolled());
  EXPECT_EQ(sub->height(), 700);
  EXPECT_EQ(form.ClientSize().height, area_height);
  for (Object* control : std::initializer_list<Object*>{heading, first, last, hint}) {
    EXPECT_TRUE(seen(control));
  }
}

TEST_F(DialogTest, EqualSizeLimitsFixTheWindow) {
  window_->SetMinSize(window_->size());
  window_->SetMaxSize(window_->size());
  EXPECT_EQ(window_->widget()->minimumSize(), window_->widget()->maximumSize());
  window_->widget()->resize(900, 900);
  Drain();
  EXPECT_EQ(window_->ClientSize(), kArea);
}

TEST_F(DialogTest, DisablingAWindowDisablesItsControlsButNotTheirOwnState) {
  auto* edit = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  edit->Create();
  window_->Disable();
  EXPECT_FALSE(edit->widget()->isEnabled());
  EXPECT_TRUE(edit->enabled());
  window_->Enable();
  EXPECT_TRUE(edit->widget()->isEnabled());
}

// On a window switch the window hears of it before its control does, so the
// controller can tell a switch from a move inside the form.
TEST_F(DialogTest, WindowSwitchReportsDisplayFocusBeforeInputFocus) {
  auto* mine = new LineEdit(area(), nullptr, {10, 60}, {100, 17});
  mine->Create();
  SetAppFocus(mine);
  Drain();
  Dialog other(nullptr, nullptr, {300, 300}, {300, 200});
  other.Create();
  auto* theirs = new LineEdit(other.drawing_area(), nullptr, {10, 20}, {100, 17});
  theirs->Create();
  SetAppFocus(theirs);
  const auto away = FocusEvents(Drain());
  EXPECT_EQ(away, (std::vector<std::pair<int, Object*>>{{kEventKillDisplayFocus, window_.get()},
                                                        {kEventKillInputFocus, mine},
                                                        {kEventSetDisplayFocus, &other},
                                                        {kEventSetInputFocus, theirs}}));
  SetAppFocus(mine);
  const auto back = FocusEvents(Drain());
  EXPECT_EQ(back, (std::vector<std::pair<int, Object*>>{{kEventKillDisplayFocus, &other},
                                                        {kEventKillInputFocus, theirs},
                                                        {kEventSetDisplayFocus, window_.get()},
                                                        {kEventSetInputFocus, mine}}));
}

TEST_F(DialogTest, SwitchBetweenChildWindowsReportsDisplayFocusFirst) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  Dialog form1(main.drawing_area(), &main, {20, 300}, {300, 200});
  Dialog form2(main.drawing_area(), &main, {350, 300}, {300, 200});
  form1.Create();
  form2.Create();
  auto* edit1 = new LineEdit(form1.drawing_area(), nullptr, {10, 20}, {100, 17});
  auto* edit2 = new LineEdit(form2.drawing_area(), nullptr, {10, 20}, {100, 17});
  edit1->Create();
  edit2->Create();
  SetAppFocus(edit1);
  Drain();
  SetAppFocus(edit2);
  const auto events = FocusEvents(Drain());
  EXPECT_EQ(events, (std::vector<std::pair<int, Object*>>{{kEventKillDisplayFocus, &form1},
                                                          {kEventKillInputFocus, edit1},
                                                          {kEventSetDisplayFocus, &form2},
                                                          {kEventSetInputFocus, edit2}}));
}

// The host window goes first and Qt deletes its child windows' frames; the
// child window objects go later and must not reach for their frames.
TEST_F(DialogTest, ChildWindowOutlivesItsHostsWidgets) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  auto form = std::make_unique<Dialog>(main.drawing_area(), &main, Point{20, 300}, Size{300, 200});
  form->Create();
  ASSERT_NE(qobject_cast<QMdiSubWindow*>(form->widget()), nullptr);
  main.Destroy();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form->created());
  form.reset();
  Drain();
}

// A list window opened on a form's area stands over that area, measured
// from the area's lower-left corner.
TEST_F(DialogTest, WindowOnAnotherWindowsAreaStandsOverIt) {
  Dialog list(area(), window_.get(), {20, 30},
              {200 + kNominalFrame.width, 100 + kNominalFrame.height});
  list.Create();
  ASSERT_TRUE(list.widget()->isWindow());
  const QPoint area_origin = area()->widget()->mapToGlobal(QPoint(0, 0));
  const QRect client = list.widget()->geometry();
  EXPECT_EQ(client.x() - area_origin.x(), 20 + kNominalFrame.width / 2);
  EXPECT_EQ(area_origin.y() + kArea.height - (client.y() + client.height()),
            30 + kNominalFrame.width / 2);
  EXPECT_EQ(list.position(), (Point{20, 30}));
}

// A box without a parent window still stands above the window that owns it
// (the desktop is told), and goes when the program destroys it, not with
// its owner.
TEST_F(DialogTest, TopLevelWindowStaysAboveItsOwner) {
  // The desktop reads the tie as the window shows: it must be there then,
  // at the first showing inside Create already.
  struct ShowWatch : QObject {
    std::vector<QWindow*> tied_to;  // per showing of a top-level widget
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
        QWindow* handle = static_cast<QWidget*>(o)->windowHandle();
        tied_to.push_back(handle != nullptr ? handle->transientParent() : nullptr);
      }
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  auto box = std::make_unique<Dialog>(nullptr, window_.get(), Point{10, 10}, Size{200, 100});
  box->Create();
  box->Hide();
  box->Show();
  qApp->removeEventFilter(&watch);
  EXPECT_EQ(watch.tied_to, (std::vector<QWindow*>(2, window_->widget()->windowHandle())));
  ASSERT_NE(box->widget()->windowHandle(), nullptr);
  EXPECT_EQ(box->widget()->windowHandle()->transientParent(), window_->widget()->windowHandle());
  // The desktop keeps only dialogs above their transient parent: a plain
  // window goes behind its owner when that is clicked.
  EXPECT_EQ(box->widget()->windowType(), Qt::Dialog);
  EXPECT_EQ(box->widget()->windowHandle()->type(), Qt::Dialog);
  Dialog alone(nullptr, nullptr, {10, 10}, {200, 100});
  alone.Create();
  EXPECT_EQ(alone.widget()->windowType(), Qt::Window);
  EXPECT_EQ(alone.widget()->windowHandle() != nullptr
                ? alone.widget()->windowHandle()->transientParent()
                : nullptr,
            nullptr);
  window_.reset();
  box->Show();  // the owner's end leaves the box whole
  box.reset();
}

// A modal box gives the focus back as it goes, to the control that had it
// when the box opened; whoever hands the focus to the window behind reaches
// that control too, not the window's frame, where Esc would close it.
TEST_F(DialogTest, ModalBoxHandsTheFocusBackToTheControlBehind) {
  auto* first = new LineEdit(area(), nullptr, {10, 60}, {100, 17});
  auto* second = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  first->Create();
  second->Create();
  (void)SetAppFocus(second);
  Drain();
  struct Case {
    const char* what;
    bool destroy;  // Destroy, or the box's end without it
    bool to_owner;  // the box's code hands the focus to its owner window after
  };
  for (const Case& c : {Case{"destroyed", true, false}, Case{"deleted", false, false},
                        Case{"focus to the owner window", true, true}}) {
    SCOPED_TRACE(c.what);
    auto box = std::make_unique<Dialog>(nullptr, window_.get(), Point{10, 10}, Size{200, 100});
    box->Create();
    auto* ok = new PushButton(box->drawing_area(), nullptr, {10, 10}, {80, 20});
    ok->Create();
    box->SetModalState(kApplicationModal);
    (void)SetAppFocus(ok);
    Drain();
    ASSERT_EQ(AppFocus(), ok);
    box->SetModalState(kModeless);
    if (c.destroy) box->Destroy();
    box.reset();
    if (c.to_owner) (void)SetAppFocus(window_.get());
    Drain();
    EXPECT_EQ(AppFocus(), second);
    EXPECT_EQ(KeyboardFocus(), second);
  }
  // A control the program moved the focus to meanwhile keeps it.
  Dialog box(nullptr, window_.get(), {10, 10}, {200, 100});
  box.Create();
  box.SetModalState(kApplicationModal);
  (void)SetAppFocus(&box);
  box.SetModalState(kModeless);
  (void)SetAppFocus(first);
  box.Destroy();
  EXPECT_EQ(AppFocus(), first);
}

// The focus handed to a window that hosts child windows goes to the field
// of its active child window that had it last.
TEST_F(DialogTest, FocusForTheMainWindowReachesItsActiveFormsField) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  main.Show();
  Dialog form(main.drawing_area(), &main, {120, 370}, {400, 200});
  form.Create();
  auto* field = new LineEdit(form.drawing_area(), nullptr, {10, 60}, {100, 17});
  auto* other = new LineEdit(form.drawing_area(), nullptr, {10, 20}, {100, 17});
  field->Create();
  other->Create();
  (void)SetAppFocus(other);
  (void)SetAppFocus(field);
  Drain();
  ASSERT_EQ(main.active_child_window(), &form);
  (void)SetAppFocus(&main);
  EXPECT_EQ(AppFocus(), field);
  EXPECT_EQ(KeyboardFocus(), field);
  // Its drawing area stands for the window; a box above, active meanwhile,
  // does not make the form lose its place.
  (void)SetAppFocus(other);
  (void)SetAppFocus(field);
  {
    Dialog box(nullptr, &main, {10, 10}, {200, 100});
    box.Create();
    box.Show();
    box.ToFront();
    Drain();
    (void)SetAppFocus(main.drawing_area());
  }
  EXPECT_EQ(AppFocus(), field);
  // A control that cannot take it any more is passed over.
  field->Disable();
  (void)SetAppFocus(&main);
  EXPECT_NE(AppFocus(), field);
  ASSERT_NE(AppFocus(), nullptr);
  EXPECT_EQ(AppFocus()->window(), &form);
  // A window none of whose controls had the focus takes it itself.
  Dialog empty(main.drawing_area(), &main, {20, 20}, {300, 150});
  empty.Create();
  (void)SetAppFocus(&empty);
  EXPECT_EQ(AppFocus(), &empty);
}

// Focus given to a field while its window was disabled (a box held the
// program) reaches the keyboard once the window is enabled again.
TEST_F(DialogTest, FocusGivenWhileDisabledArrivesWithTheEnabling) {
  auto* field = new LineEdit(area(), nullptr, {10, 60}, {100, 17});
  auto* other = new LineEdit(area(), nullptr, {10, 20}, {100, 17});
  field->Create();
  other->Create();
  (void)SetAppFocus(other);
  Drain();
  window_->Disable();
  (void)SetAppFocus(field);
  EXPECT_NE(KeyboardFocus(), field);
  window_->Enable();
  Drain();
  EXPECT_EQ(AppFocus(), field);
  EXPECT_EQ(KeyboardFocus(), field);
}

// A form that closes with the focus hands it to the form active before it
// (the tournament after its result entry), not to the main window.
TEST_F(DialogTest, ClosingFormHandsTheFocusToTheFormBefore) {
  Dialog main(nullptr, nullptr, {0, 0}, {800 + kNominalFrame.width, 600 + kNominalFrame.height});
  main.HostChildWindows();
  main.Create();
  main.Show();
  Dialog first(main.drawing_area(), &main, {20, 300}, {400, 200});
  first.Create();
  auto* button = new PushButton(first.drawing_area(), nullptr, {10, 60}, {80, 20});
  button->Create();
  (void)SetAppFocus(button);
  Drain();
  Dialog entry(main.drawing_area(), &main, {120, 200}, {300, 150});
  entry.Create();
  auto* field = new LineEdit(entry.drawing_area(), nullptr, {10, 60}, {100, 17});
  field->Create();
  (void)SetAppFocus(field);
  Drain();
  entry.Destroy();
  Drain();
  EXPECT_EQ(AppFocus(), button);
  EXPECT_EQ(KeyboardFocus(), button);
}

TEST_F(DialogTest, ControlOfAnUncreatedParentMakesNoWindow) {
  Dialog later(nullptr, nullptr, {0, 0}, {300, 200});
  auto* edit = new LineEdit(later.drawing_area(), nullptr, {10, 10}, {100, 17});
  edit->Create();
  EXPECT_FALSE(edit->created());
  later.Create();
  edit->Create();
  EXPECT_TRUE(edit->created());
  EXPECT_FALSE(edit->widget()->isWindow());
}

TEST(WindowPlaceTest, BoxesStandCentredAndInsideTheScreen) {
  const Size screen{1600, 1000};
  struct Case {
    const char* what;
    Size outer;
    std::optional<Rect> over;
    Point place;
  };
  const Case cases[] = {
      {"no owner: centred on the screen", {700, 300}, std::nullopt, {450, 350}},
      {"over a shown owner", {200, 100}, Rect{{100, 100}, {400, 300}}, {200, 200}},
      // A box wider than its owner would stand off the left edge.
      {"wide box over a small owner", {1022, 200}, Rect{{0, 540}, {640, 460}}, {0, 670}},
      {"tall box at the bottom", {400, 700}, Rect{{0, 0}, {400, 100}}, {0, 0}},
      {"box higher than the screen keeps its top on it", {400, 1200}, std::nullopt, {600, -200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Point place = CentredIn(c.outer, c.over, screen);
    EXPECT_EQ(place, c.place);
    EXPECT_GE(place.x, 0);
    EXPECT_LE(place.x + c.outer.width, screen.width);
    EXPECT_LE(place.y + c.outer.height, screen.height);  // the title bar shows
  }
  EXPECT_EQ(KeptInside({-191, 400}, {1022, 200}, screen), (Point{0, 400}));
  EXPECT_EQ(KeptInside({900, -50}, {1022, 200}, screen), (Point{578, 0}));
}

TEST_F(DialogTest, WindowGivenAPlaceOffTheScreenShowsOnIt) {
  Dialog box(nullptr, nullptr, {-300, -200}, {400, 200});
  box.Create();
  box.Show();
  const QRect frame = box.widget()->geometry();
  EXPECT_GE(frame.left(), 0);
  EXPECT_GE(frame.top(), 0);
  EXPECT_EQ(CentredPosition({400, 200}, nullptr),
            CentredIn({400, 200}, std::nullopt, DesktopSize()));
}

}  // namespace
}  // namespace plat::gui
