#pragma once
// Main_JUVDialog, the main window of JUV_UTIL, and the window layer through
// which the start builds it: construction (display values), creation (status
// line, busy light, workstation home), the start picture, the menu, the
// event loop and the orderly close of the registered windows.
//
// Thread safety: UI thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/standard_windows.h"
#include "util/app/app_start.h"
#include "util/app/crash_mail.h"

namespace juv {

class Main_JUVDialog : public JUVDialog {
 public:
  Main_JUVDialog(plat::gui::Object* parent, plat::gui::Object* owner, plat::gui::Point position,
                 plat::gui::Size size, plat::gui::Presentation presentation = {},
                 bool visible = true);

  // The start picture in the middle of the drawing area, while loading.
  void ShowStartPicture();
  void RemoveStartPicture();

  // A second start asked this instance to come to the front.
  void HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) override;

  STD_QpStatic* oProgStart_Static = nullptr;  // owned by the drawing area
};

// From its construction to its end the layer also serves the framework's
// window seams: the window functions of framework/access/winapi.h (the
// program's own windows only), the log-in window, and the clipboard of the
// crash-log offer.
class GuiLayer : public StartWindowLayer {
 public:
  GuiLayer();
  ~GuiLayer() override;

  void Construct(std::string_view title) override;
  void Create() override;
  LoaderHooks loader_hooks() override;
  void ShowAndFocus() override;
  void SetTitle(std::string_view title) override;
  void SetHelp(std::string_view help_file) override;
  void BuildMenu() override;
  void InitShortCuts() override;
  void RemoveStartPicture() override;
  void CreateQuickStartButtons() override;
  void RunEventLoop() override;
  void CloseWindows() override;
  std::string RuntimeVersion() override;

  Main_JUVDialog* window() const { return window_.get(); }

 private:
  std::unique_ptr<Main_JUVDialog> window_;
  StandardWindows standard_windows_;
  bool help_ = false;
  std::optional<CrashMailHooks> crash_mail_hooks_before_;  // set by Construct
};

// Closes every registered window but `keep`, the later rows first, as the
// program ends: each may still ask to save, but closes whatever the answer,
// and stops its threads before the program's statics go.
void CloseRegisteredWindows(const JUVDialog* keep = nullptr);

}  // namespace juv
