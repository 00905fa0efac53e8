#include "framework/print/standard_engine.h"

#include <memory>

#include "framework/access/parameter_files.h"
#include "framework/base/meldung.h"
#include "framework/print/engine_binding.h"
#include "platform/os/path_map.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/qt_engine_windows.h"

namespace juv {
namespace {

// The engine's windows, with its messages and the form choice going through
// the responder.
class ResponderEngineWindows : public plat::report::QtEngineWindows {
 public:
  std::optional<std::string> ChooseFile(const plat::gui::Object*, const std::string& title,
                                        const std::string& folder, const std::string& mask,
                                        bool allow_new) override {
    const std::optional<std::string> chosen =
        FileDialog({.title = title,
                    .folder = plat::os::SystemPath(folder),
                    // The mask filters the forms; a new form's name is typed.
                    .filters = {{.description = "Formulare", .mask = mask}},
                    // The form chosen is opened for editing, not written
                    // over: an open dialog that takes a new name too.
                    .allow_new = allow_new});
    if (!chosen) return std::nullopt;
    return plat::os::HostPath(*chosen).string();
  }

  void ShowMessage(const std::string& title, const std::string& text) override {
    NoteEngineMessage(text);
    MsgBox(text, title);
  }
};

}  // namespace

void InstallStandardReportEngine() {
  static ResponderEngineWindows windows;
  static plat::report::PdfEngine engine(windows);
  plat::Value plain;
  engine.AllowPlainMail(JUV_GETPARAMETER("lMail_OhneTLS", 'L', plain) && plain.IsLogical() &&
                        plain.AsLogical());
  (void)InstallReportEngine(&engine);
}

}  // namespace juv
