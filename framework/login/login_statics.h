#pragma once
// The log-in display of a window that shows the logged-in employee:
// "angemeldet:" and the name beside it, which AnzeigeBenutzer fills. The
// window keeps this object as long as its controls live; while it exists it
// is the display AnzeigeBenutzer writes to.
//
// Thread safety: UI thread only.

#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/std_qp_static.h"

namespace juv {

class Def_LoginStatics {
 public:
  // Creates both statics on the window's drawing area.
  // REQUIRES: `window` created and outliving this object.
  explicit Def_LoginStatics(JUVDialog& window);
  ~Def_LoginStatics();
  Def_LoginStatics(const Def_LoginStatics&) = delete;
  Def_LoginStatics& operator=(const Def_LoginStatics&) = delete;

  STD_QpStatic* Static_Benutzername = nullptr;  // owned by the drawing area
};

}  // namespace juv
