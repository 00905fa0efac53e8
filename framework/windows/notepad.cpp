#include "framework/windows/notepad.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/var_block.h"
#include "framework/dialogs/window_list.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "framework/windows/free_windows.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kDesignWidth = 300;
constexpr int kDesignHeight = 400;
constexpr int kMinDesignHeight = 200;  // room for the memo above the buttons
constexpr char kNoteFile[] = R"(InputSafe\Tonvera_Notizzettel.txt)";
// The notepad's own pictures, at this size whatever IconPlus says.
constexpr int kPictureLoad = plat::gui::kPicturePageArrowLeft + plat::gui::kPictureLargeOffset;
constexpr int kPictureDelete = plat::gui::kPictureRedCross + plat::gui::kPictureLargeOffset;

int NotepadInt(double v) { return static_cast<int>(std::trunc(v)); }

int Parameter(const char* name, int fallback) {
  Value value;
  return JUV_GETPARAMETER(name, 'N', value) ? NotepadInt(value.AsNumber()) : fallback;
}

std::string ReasonText(int code) {
  switch (code) {
    case plat::os::kPathNotFound:
      return "Ungültiges Verzeichnis!";
    case plat::os::kAccessDenied:
    case plat::os::kWriteProtected:
      return "Keine Zugriffsrechte!";
    case plat::os::kDiskFull:
      return "Der Datenträger ist voll!";
    default:
      return "Fehlercode nicht definiert!";
  }
}

// 10 pixels in from the right of the main window when it is maximised, else
// of the desktop moved by the main window's place; the top just below the
// main window's menu bar, so that the notepad hides none of its menus
// (20 down from the top without a main window).
// The main window's band between its menu bar and its status line, on the
// desktop (lower-left origin); none without a main window.
struct Band {
  int top;
  int foot;
};
std::optional<Band> BelowMenuBar() {
  JUVDialog* main = MainWindowObject();
  if (main == nullptr || !main->created()) return std::nullopt;
  // What lies above the drawing area: title bar and menu bar.
  const int bottom_frame = plat::gui::kNominalFrame.height - kTitleBarHeight;
  const int above_area = main->size().height - main->ClientSize().height - bottom_frame;
  const int top = main->position().y + main->size().height - above_area;
  return Band{top, main->position().y + bottom_frame + main->child_window_foot()};
}

Point UpperRight(Size outer) {
  const ReferenceArea area = MainReferenceArea();
  const int x = area.size.width - outer.width - 10 + area.origin.x;
  const std::optional<Band> band = BelowMenuBar();
  if (!band) return {x, area.size.height - outer.height - 20 + area.origin.y};
  return {x, std::max(0, band->top - outer.height)};
}

}  // namespace

std::string NotizSpeicher() { return oMainWindow().JUV_Local_Home + kNoteFile; }

bool SaveNote(std::string_view file, std::string_view text) {
  const std::string path(file);
  const size_t cut = path.find_last_of('\\');
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
  int code = 0;
  if (!folder.empty() && !plat::os::DirExists(folder)) {
    code = PlannedFailure(FileOp::kMakeDir, folder);
    if (code == 0) code = plat::os::MakeDirs(folder).code();
  }
  if (code == 0) code = PlannedFailure(FileOp::kCreate, path);
  // Beside the file and renamed over it: a failed write keeps the old note.
  if (code == 0) code = plat::os::WriteFileAtomic(path, text).code();
  if (code == 0) return true;
  (void)MELDUNG({.lines = {"Die Notiz konnte nicht gespeichert werden:", path,
                           "Fehler Nr.: " + std::to_string(-code), ReasonText(code)},
                 .picture = kPictureError});
  return false;
}

void NotepadWindow::SaveAndClose() {
  (void)oMLE->GetData();
  // The window stays, with its text, when the note could not be written.
  if (!SaveNote(cNotizSpeicher, cMemo.AsString())) return;
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this);
}

void NotepadWindow::DeleteNote() {
  // A failed delete has said so in its own dialog.
  if (!JUV_FILEDELETE(cNotizSpeicher)) return;
  MsgBox("Notiz gelöscht");
}

void JUV_DUMMY_MEMOLADEN(std::string_view file, JUV_MLE* memo) {
  if (!plat::os::FileExists(file)) {
    MsgBox("Es gibt keinen gespeicherten Notizzettel:\r" + std::string(file));
    return;
  }
  std::string text;
  for (const std::string& line : JUV_READFILE(file)) text += line + "\r\n";
  if (memo != nullptr) (void)memo->SetData(Value(text));
}

NotepadWindow* JUV_DUMMY_MEMOEDIT(std::optional<std::array<int, 2>> position) {
  using namespace plat::gui;
  const PublicVariables& pv = PublicVars();
  const int width = Parameter("XSIZE_SATELLIT", kDesignWidth);
  int height = Parameter("YSIZE_SATELLIT", kDesignHeight);
  // Placed by the program, the whole window fits between the menu bar and
  // the status line: lower, where the screen is low.
  const std::optional<Band> band = BelowMenuBar();
  if (band && !(position && *position != std::array<int, 2>{0, 0}) && pv.SizeFaktor > 0) {
    const int fits =
        static_cast<int>((band->top - band->foot - kNominalFrame.height) / pv.SizeFaktor);
    height = std::min(height, std::max(kMinDesignHeight, fits));
  }
  const Size client{SizeBlock(width), SizeBlock(height)};
  const Size outer{client.width + kNominalFrame.width, client.height + kNominalFrame.height};
  Point at{0, 0};
  if (position && *position != std::array<int, 2>{0, 0}) {
    at = {(*position)[0], (*position)[1]};
  } else {
    at = UpperRight(outer);
  }

  JUVDialog* main = MainWindowObject();
  Object* owner = main != nullptr ? main->drawing_area() : nullptr;
  const std::vector<bool> disabled = DISABLEWINDOWS();
  auto made = std::make_unique<NotepadWindow>(nullptr, owner, at, outer);
  NotepadWindow& w = *made;
  KeepFreeWindow(std::move(made));
  w.cNotizSpeicher = NotizSpeicher();
  if (std::optional<std::string> clip = ClipboardText()) w.cMemo = *clip;
  w.SetIcon(main != nullptr ? main->icon() : kPictureWindowIcon);
  w.SetButtons(false, false);
  w.SetBorder(kBorderNormal);
  w.SetTaskList(true);
  w.SetTitle(" Text-Fenster für Notizen/Zwischenablage");
  // Closing by the close box, Esc or Alt+F4 keeps nothing.
  w.SetSlot(Slot::kClose, [&w](const Value&, const Value&, Object*) {
    w.Destroy();
    return Value();
  });
  w.Create({.size_block = true});
  w.SetModalState(kModeless);
  Object* area = w.drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);

  w.oMLE = new JUV_MLE(area, &w, {SizeBlock(10), SizeBlock(40)},
                       {SizeBlock(width - 20), SizeBlock(height - 80)});
  w.oMLE->tab_stop = true;
  w.oMLE->Create();
  (void)w.oMLE->SetFontCompoundName(pv.JUVFont + " bold");
  w.oMLE->SetEditable(true);
  w.oMLE->data_link = VARBLOCK(w.cMemo);
  (void)w.oMLE->SetData();

  const double x0 = width / 2.0 - 107;
  const auto button = [&](double x, int button_width, const Value& caption, const char* tip,
                          bool tab_stop, std::function<void()> action) {
    auto* b = new JUVPushButton(area, nullptr, {SizeBlock(x), SizeBlock(15)},
                                {SizeBlock(button_width), SizeBlock(17)});
    b->tab_stop = tab_stop;
    b->SetCaption(caption);
    b->TipText = std::string(tip);
    b->SetSlot(Slot::kActivate, [action = std::move(action)](const Value&, const Value&, Object*) {
      action();
      return Value();
    });
    b->Create();
    return b;
  };
  w.oSave = button(x0, 80, "Speichern", "Notiz Speichern und Fenster schliessen", true,
                   [&w] { w.SaveAndClose(); });
  w.oLoad = button(x0 + 80, 17, kPictureLoad, "gespeicherten Notizzettel laden", false,
                   [&w] { JUV_DUMMY_MEMOLADEN(w.cNotizSpeicher, w.oMLE); });
  w.oClose = button(x0 + 117, 80, "~Schliessen", "Fenster schliessen", true, [&w] { PostAppEvent(kEventClose, {}, {}, &w); });
  w.oDelete = button(x0 + 197, 17, kPictureDelete, "gespeicherten Notizzettel löschen", false,
                     [&w] { w.DeleteNote(); });

  w.Show();
  w.InitShortCuts(&w);
  w.GetInit();
  ENABLEWINDOWS(disabled);
  w.ToFront();
  return &w;
}

}  // namespace juv
