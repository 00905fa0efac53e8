#include "framework/windows/juv_clipboard.h"

#include "framework/access/parameter_files.h"
#include "framework/base/meldung.h"
#include "platform/gui/runtime.h"
#include "platform/xbase/text_functions.h"

namespace juv {

std::string ClipboardForm(std::string_view text, bool unchanged) {
  if (unchanged) return std::string(text);
  plat::Value hard_return = false;
  (void)JUV_GETPARAMETER("lClipBoardHardReturn", 'L', hard_return);
  if (hard_return.AsLogical()) return plat::xbase::StrTran(text, "\x0B", "\r\n");
  return plat::xbase::StrTran(text, "\r\n", "\x0B");
}

void JUV_CLIPBOARD(std::string_view text, bool unchanged) {
  if (!plat::gui::SetClipboardText(ClipboardForm(text, unchanged))) {
    (void)MELDUNG({.lines = {"Das Schreiben in die Zwischenablage ist gescheitert!"},
                   .picture = kPictureError});
  }
}

}  // namespace juv
