#include "framework/dialogs/gui_responder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/fs_dialog.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/meldung_window.h"
#include "framework/dialogs/modal_context.h"
#include "framework/dialogs/window_list.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

// A window of the responder that waits for its answer: Return chooses the
// default, Esc and the close box cancel.
class AnswerWindow : public JUVDialog {
 public:
  AnswerWindow(Size size, std::string_view title)
      : JUVDialog(nullptr, MainWindowObject(), std::nullopt, size) {
    SetPosition(plat::gui::CentredPosition(size, MainWindowObject()));
    SetTitle(std::string(title));
    SetButtons(false, false);
    // A box keeps its size: the desktop then draws no grip strip below it.
    SetMinSize(size);
    SetMaxSize(size);
  }

  void Keyboard(int key) override {
    if (key == plat::gui::kKeyReturn) {
      // Return presses the focused button, and accepts from anywhere else.
      Object* focus = plat::gui::AppFocus();
      if (focus != nullptr && focus->window() == this &&
          dynamic_cast<plat::gui::PushButton*>(focus) != nullptr) {
        focus->Activate();
      } else {
        accepted = true;
        done = true;
      }
      return;
    }
    JUVDialog::Keyboard(key);
  }

  // Runs until a button, Return, Esc or the close box ends it. The window
  // stays created, so that its fields can still be read.
  void Run(Object* focus) {
    using namespace plat::gui;
    FocusReturn focus_back;
    SetModalState(kApplicationModal);
    Show();
    ToFront();
    if (focus != nullptr) SetAppFocus(focus);
    while (!done) {
      const Event e = AppEvent();
      Dispatch(e);
      if (e.code == kEventClose && e.target == this) break;
    }
    SetModalState(kModeless);
    Hide();
  }

  Object* AddButton(Point at, std::string caption, bool accept) {
    auto* button = new JUVPushButton(drawing_area(), nullptr, at, {SizeBlock(80), SizeBlock(20)});
    button->SetCaption(std::move(caption));
    button->SetSlot(plat::gui::Slot::kActivate,
                    [this, accept](const plat::Value&, const plat::Value&, Object*) {
                      accepted = accept;
                      done = true;
                      return plat::Value();
                    });
    button->Create();
    return button;
  }

  // The program font, as in MELDUNG's window: every box reads alike.
  void UseProgramFont() { (void)drawing_area()->SetFontCompoundName(PublicVars().JUVFont); }

  void AddLine(Point at, int width, std::string_view text, int options) {
    auto* line = new STD_QpStatic(drawing_area(), nullptr, at, {width, SizeBlock(16)});
    line->options = options;
    line->Create();
    line->SetCaption(std::string(text));
  }

  bool done = false;
  bool accepted = false;
};

int TextWidth(std::string_view text) {
  return plat::gui::TextBox(text, PublicVars().JUVFont).width;
}

}  // namespace

std::vector<std::string> MsgBoxLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

void RunMsgBox(std::string_view text, std::string_view title) {
  ModalWindowContext own_tables_and_settings;
  const std::vector<std::string> lines = MsgBoxLines(text);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, TextWidth(line));
  const int width = std::clamp(widest + 60, SizeBlock(200), SizeBlock(600));
  const int count = static_cast<int>(lines.size());
  AnswerWindow window({width, SizeBlock(84 + 16 * count)}, title);
  window.Create({.size_block = false});
  window.UseProgramFont();
  const Size area = window.ClientSize();
  for (int i = 0; i < count; ++i) {
    window.AddLine({10, area.height - SizeBlock(30 + 16 * i)}, area.width - 20, lines[i],
                   plat::gui::kTextCenter);
  }
  Object* ok = window.AddButton({(area.width - SizeBlock(80)) / 2, SizeBlock(10)}, "~OK", true);
  window.InitShortCuts(window.drawing_area());
  window.Run(ok);
}

std::optional<std::string> RunInputBox(const InputBoxArgs& args) {
  using namespace plat::gui;
  ModalWindowContext own_tables_and_settings;
  int widest = 0;
  for (const std::string& line : args.lines) widest = std::max(widest, TextWidth(line));
  const int width = std::clamp(widest + 60, SizeBlock(310), SizeBlock(600));
  const int lines = static_cast<int>(args.lines.size());
  const int height = SizeBlock(110 + 16 * lines);
  AnswerWindow window({width, height}, args.title);
  window.Create({.size_block = false});
  window.UseProgramFont();
  const Size area = window.ClientSize();
  for (int i = 0; i < lines; ++i) {
    window.AddLine({10, area.height - SizeBlock(24 + 16 * i)}, area.width - 20, args.lines[i],
                   kTextCenter);
  }
  const int field_y = SizeBlock(42);
  int field_x = 10;
  if (args.masked) {
    window.AddLine({10, field_y}, SizeBlock(70), "~Passwort: ", 0);
    field_x += SizeBlock(75);
  }
  const int field_width = args.length > 0
                              ? std::min(area.width - field_x - 10, SizeBlock(12 + 8 * args.length))
                              : area.width - field_x - 10;
  auto* field = new LineEdit(window.drawing_area(), nullptr, {field_x, field_y},
                             {field_width, SizeBlock(20)});
  field->unreadable = args.masked;
  field->buffer_length = args.length;
  field->Create();
  // A masked field starts empty: its initial text would only be blanks to delete.
  if (!args.masked) {
    field->SetText(args.initial);
    // Typing goes on after the given text.
    const int end = static_cast<int>(args.initial.size()) + 1;
    field->SetMarked({end, end});
  }
  const int buttons_x = (area.width - SizeBlock(args.masked ? 80 : 170)) / 2;
  window.AddButton({buttons_x, SizeBlock(10)}, "~OK", true);
  if (!args.masked) window.AddButton({buttons_x + SizeBlock(90), SizeBlock(10)}, "~Abbruch", false);
  window.InitShortCuts(window.drawing_area());
  window.Run(field);
  std::string answer = field->text();
  window.Destroy();
  if (!window.accepted) {
    // The password prompt answers "" when closed: a refusal, never a cancel
    // that a caller might take for something else.
    if (args.masked) return std::string();
    return std::nullopt;
  }
  if (args.masked) {
    const size_t first = answer.find_first_not_of(' ');
    answer = first == std::string::npos
                 ? std::string()
                 : answer.substr(first, answer.find_last_not_of(' ') - first + 1);
  }
  return answer;
}

namespace {

CdInputWindow& TheCdInputWindow() {
  static CdInputWindow window;  // UI thread only
  return window;
}

}  // namespace

CdInputWindow SetCdInputWindow(CdInputWindow window) {
  std::swap(TheCdInputWindow(), window);
  return window;
}

GuiResponder::GuiResponder() = default;
GuiResponder::~GuiResponder() = default;

int GuiResponder::Meldung(const MeldungArgs& args) {
  return plat::gui::CallOnUiThread([&args] { return RunMeldungWindow(args); });
}

void GuiResponder::MsgBox(std::string_view text, std::string_view title) {
  plat::gui::CallOnUiThread([text, title] {
    DisabledApplication disabled;
    RunMsgBox(text, title.empty() ? std::string_view(" JUV Meldung") : title);
  });
}

std::optional<std::string> GuiResponder::InputBox(const InputBoxArgs& args) {
  return plat::gui::CallOnUiThread([&args] {
    DisabledApplication disabled;
    return RunInputBox(args);
  });
}

CdInputAnswer GuiResponder::CdInput(const CdInputArgs& args) {
  return plat::gui::CallOnUiThread([&args]() -> CdInputAnswer {
    if (TheCdInputWindow()) return TheCdInputWindow()(args);
    if (!args.xInputVar.IsChar()) return {0, args.xInputVar};
    DisabledApplication disabled;
    const std::optional<std::string> text = RunInputBox({.lines = args.lines,
                                                         .title = args.title.value_or(""),
                                                         .initial = args.xInputVar.AsString(),
                                                         .masked = args.hidden.value_or(false)});
    if (!text) return {0, args.xInputVar};
    return {args.aButtons && !args.aButtons->empty() ? args.aButtons->front().key : kKeyReturn,
            plat::Value(*text)};
  });
}

std::optional<std::string> GuiResponder::FileDialog(const FileDialogArgs& args) {
  return plat::gui::CallOnUiThread([&args]() -> std::optional<std::string> {
    plat::gui::FileDialogOptions options;
    options.title = args.title;
    options.folder = args.folder.empty()
                         ? std::string()
                         : plat::text::Utf8ToCp1252(plat::os::HostPath(args.folder).string());
    options.file_name = args.file_name;
    for (const FileFilter& f : args.filters) {
      options.filters.push_back(f.description + " (" + f.mask + ")");
    }
    options.save = args.save;
    options.allow_new = args.allow_new;
    options.confirm_overwrite = args.confirm_overwrite;
    std::optional<std::string> chosen = plat::gui::FileDialog(MainWindowObject(), options);
    if (!chosen) return std::nullopt;
    return plat::os::SystemPath(std::filesystem::path(plat::text::Cp1252ToUtf8(*chosen)));
  });
}

void GuiResponder::Progress(const ProgressState& state) {
  plat::gui::CallOnUiThread([this, &state] { ProgressOnUi(state); });
}

void GuiResponder::ProgressOnUi(const ProgressState& state) {
  if (!state.open) {
    progress_.reset();
    return;
  }
  const bool bar = state.total > 0;
  if (progress_ == nullptr || progress_bar_ != bar) {
    progress_.reset();
    JUVDialog* main = MainWindowObject();
    progress_ = FSDialog::New(main, main, main, {}, state.line1, bar ? "PROZENT" : "TEXT");
    progress_bar_ = bar;
  } else {
    progress_->oStatic1->SetCaption(state.line1);
  }
  if (bar) {
    progress_->Update(plat::ValueArray{state.done, state.total});
  } else {
    progress_->Update(state.line2);
  }
}

void GuiResponder::StatusLine(std::string_view text) { PostStatusLine(text); }

void GuiResponder::BusyLight(bool busy, std::string_view hint) { PostBusyLight(busy, hint); }

void GuiResponder::AppQuit(int exit_code) { throw ProgramEnd(exit_code); }

}  // namespace juv
