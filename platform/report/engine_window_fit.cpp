#include "platform/report/engine_window_fit.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/gui/screen_fit.h"
#include "platform/report/form_sample.h"
#include "platform/report/qt_engine_windows.h"
#include "platform/report/report_codes.h"

namespace plat::report {
namespace {

std::string Rect(const QRect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
         std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

void Look(QWidget* window, std::vector<std::string>& problems) {
  const std::string name = window->windowTitle().toStdString();
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const std::string on =
      " on a screen of " + std::to_string(free.width()) + "x" + std::to_string(free.height());
  if (window->width() + gui::kFrameAllowance > free.width() ||
      window->height() + gui::kFrameAllowance > free.height()) {
    problems.push_back("[" + name + "] " + Rect(window->geometry()) +
                       " leaves no room for its frame" + on);
  }
  if (!free.contains(window->frameGeometry())) {
    problems.push_back("[" + name + "] " + Rect(window->frameGeometry()) + " lies across the edge" +
                       on);
  }
  const QRect inside = window->rect();
  for (const QPushButton* button : window->findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
    if (!inside.contains(at)) {
      problems.push_back("[" + name + "] button \"" + button->text().toStdString() + "\" at " +
                         Rect(at) + " is out of view");
    }
  }
}

// Runs `open`, which shows a modal dialog, and looks at that dialog once it
// shows, then closes it.
void LookAtModal(const std::function<void()>& open, std::vector<std::string>& problems) {
  bool seen = false;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (!seen) {
      seen = true;
      QApplication::processEvents();
      Look(dialog, problems);
    }
    dialog->reject();
  });
  timer.start();
  open();
  timer.stop();
  if (!seen) problems.push_back("the window never showed");
}

}  // namespace

std::vector<std::string> EngineWindowFitProblems(const gui::Object* owner,
                                                 const std::string& form) {
  std::vector<std::string> problems;
  QTemporaryDir folder;
  std::ifstream in(form, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!folder.isValid() || !in || text.empty()) return {"the form " + form + " cannot be read"};
  const std::filesystem::path pdf = std::filesystem::path(folder.path().toStdString()) / "s.pdf";
  const Status drawn = RenderFormSample(text, "sample", {}, pdf);
  if (!drawn.ok()) return {"the form " + form + " does not draw: " + drawn.message()};
  QtEngineWindows windows;
  LookAtModal([&] { (void)windows.Preview(owner, "Vorschau", pdf.string(), std::string()); },
              problems);
  LookAtModal([&] { windows.EditForm(owner, "Designer", kProjectList, form, std::string(), {}); },
              problems);
  return problems;
}

}  // namespace plat::report
