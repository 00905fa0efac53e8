#pragma once
// The help window for the royalty-statement e-mail: how the mail is made,
// the four texts stored for it in SMEMO (open under its plain alias, order 1
// = ART + KZ) and the placeholders replaced in them.
//
// Thread safety: the UI thread (the window); the text itself reads the
// calling thread's SMEMO.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/windows/memo/memo_show.h"

namespace juv {

inline constexpr std::string_view kMailTextKind = "MTT";

// The text the window shows, lines joined by CR LF. SMEMO ends selected in
// order 1 on the last record sought.
std::string TantiemeMailInfoText(std::string_view kind = kMailTextKind);

// Shows the text read-only, 15 rows, 400 wide, titled
// "Informationen zum E-Mail-Versand"; returns when the window is closed.
// No kind means "MTT". `show` is the memo window (a test may pass its own).
void Tantieme_STD_Info_Mailtext(
    std::optional<std::string_view> kind = std::nullopt, plat::gui::Object* parent = nullptr,
    const std::function<std::string(const MemoShowArgs&)>& show = JUV_MEMOSHOW);

}  // namespace juv
