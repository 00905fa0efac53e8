#include "framework/login/login_statics.h"

#include <string>

#include "framework/base/public_vars.h"
#include "framework/login/employees.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"

namespace juv {

Def_LoginStatics::Def_LoginStatics(JUVDialog& window) {
  const int options = plat::gui::kTextVCenter;
  auto* label = new STD_QpStatic(window.drawing_area(), nullptr, {SizeBlock(10), SizeBlock(40)},
                                 {SizeBlock(60), SizeBlock(14)});
  label->options = options;
  label->Create();
  (void)label->SetFontCompoundName(PublicVars().JUVFont);
  label->SetCaption("angemeldet:");
  Static_Benutzername = new STD_QpStatic(
      window.drawing_area(), nullptr, {SizeBlock(75), SizeBlock(40)},
      {SizeBlock(static_cast<int>(30 * PublicVars().StdFontPoints)), SizeBlock(14)});
  Static_Benutzername->options = options;
  Static_Benutzername->Create();
  (void)Static_Benutzername->SetFontCompoundName(PublicVars().JUVFont + ".Bold");
  Static_Benutzername->SetColorFG(plat::gui::kColorDarkBlue);
  Static_Benutzername->SetCaption("");
  SetLoginDisplay([name = Static_Benutzername](std::string_view user_name) {
    name->SetCaption(std::string(user_name));
  });
}

Def_LoginStatics::~Def_LoginStatics() { SetLoginDisplay(nullptr); }

}  // namespace juv
