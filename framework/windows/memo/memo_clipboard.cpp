#include "framework/windows/memo/memo_clipboard.h"

#include <algorithm>

#include "framework/base/meldung.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/var_block.h"
#include "framework/windows/choice_window.h"
#include "framework/windows/juv_clipboard.h"
#include "framework/windows/memo/smemo_auskunft.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

plat::gui::Object* OrMainWindow(plat::gui::Object* focus) {
  if (focus != nullptr) return focus;
  return MainWindowObject();
}

void GiveFocus(plat::gui::Object* focus) {
  if (focus != nullptr && focus->created()) (void)plat::gui::SetAppFocus(focus);
}

}  // namespace

int MEMO_CLIPBOARD(const std::string& kind, plat::gui::Object* focus) {
  focus = OrMainWindow(focus);
  const int recno = SMEMO_AUSKUNFT(kind, false, "", focus);
  if (recno != 0) {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea* smemo = tables.Find("SMEMO");
    if (smemo != nullptr && tables.Select("SMEMO").ok() &&
        smemo->Goto(static_cast<plat::table::RecNo>(recno)).ok()) {
      const plat::Result<plat::Value> memo = smemo->Get("BEZMEMO");
      JUV_CLIPBOARD(SoftBreaksAsBlanks(memo.ok() ? memo->AsString() : std::string()), true);
    }
  }
  GiveFocus(focus);
  return recno;
}

int MEMO_SPECIAL_CLIPBOARD(const std::vector<SpecialText>& rows, plat::gui::Object* focus) {
  focus = OrMainWindow(focus);
  int chosen = 0;
  if (rows.empty()) {
    (void)MELDUNG({.lines = {"Die Vorschlagsliste ist leer!"}, .picture = kPictureError});
  } else {
    FensterChoiceArgs choice{.cTitle = "Bitte wählen Sie:",
                             .aUeberschrift = {"Quelle", "Text"},
                             .aColumns = {{20, false}, {40, false}},
                             .nZeilen = std::min(static_cast<int>(rows.size()) + 1, 20),
                             .nStart = 1,
                             .oParent = focus};
    for (const SpecialText& row : rows) {
      choice.aChoiceAr.push_back({plat::Value(row.source), plat::Value(MEMOSTRING(row.text))});
    }
    chosen = JUV_FENSTERCHOICE(choice);
    if (chosen >= 1 && chosen <= static_cast<int>(rows.size())) {
      JUV_CLIPBOARD(SoftBreaksAsBlanks(rows[chosen - 1].text), true);
    } else {
      chosen = 0;
    }
  }
  GiveFocus(focus);
  return chosen;
}

}  // namespace juv
