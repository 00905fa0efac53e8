#include "util/tabletools/reindex_window.h"

#include "framework/access/parameter_files.h"
#include "framework/access/table_registry.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/tabletools/tool_window_place.h"

namespace juv::reindex {
namespace {

namespace gui = plat::gui;

STD_QpStatic* ReindexWindowMakeLabel(gui::Object* area, int x, int y, int w, int h, int options) {
  auto* label =
      new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)}, {SizeBlock(w), SizeBlock(h)});
  label->type = gui::kStaticText;
  label->options = options;
  label->Create();
  return label;
}

std::string Picture(double n, const char* picture) {
  return plat::xbase::Transform(plat::Value(n), picture);
}

void Def_Statics(U_REINDEX_JUVGetDialog& form) {
  gui::Object* area = form.drawing_area();
  const std::string bold = BoldFont(PublicVars().JUVFont);
  form.oUeberschrift = ReindexWindowMakeLabel(area, 10, form.nYpos + 25, 390, 30, gui::kTextRight);
  (void)form.oUeberschrift->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 2)));
  form.oUeberschrift->SetColorFG(gui::kColorDarkRed);
  form.oUeberschrift->SetCaption(std::string("REINDEX aller TONVERA-Dateien"));
  const char* labels[] = {
      "Tonvera-Root:", "Anzahl Dateien:", "in Arbeit:", "Datei:", "Sätze:", "Keys:"};
  int y = form.nYpos;
  for (const char* text : labels) {
    ReindexWindowMakeLabel(area, 5, y, form.nXpos - 10, 17, gui::kTextRight | gui::kTextVCenter)
        ->SetCaption(std::string(text));
    STD_QpStatic* value = ReindexWindowMakeLabel(area, form.nXpos, y, 200, 17, gui::kTextVCenter);
    (void)value->SetFontCompoundName(bold);
    form.JUV_Statics.push_back(value);
    y -= 17;
  }
  STD_QpStatic* hint = ReindexWindowMakeLabel(area, 10, 20, 200 + form.nXpos, 17,
                                              gui::kTextCenter | gui::kTextVCenter);
  (void)hint->SetFontCompoundName(bold);
  hint->SetColorFG(gui::kColorDarkRed);
  form.JUV_Statics.push_back(hint);
}

void Def_Buttons(U_REINDEX_JUVGetDialog& form) {
  auto* start = new JUVPushButton(form.drawing_area(), nullptr,
                                  {SizeBlock(form.nXpos + 210), SizeBlock(form.nYpos - 34)},
                                  {SizeBlock(80), SizeBlock(51)});
  start->tab_stop = true;
  start->SetCaption(std::string("~Start"));
  start->TipText = "Dateien reindizieren";
  start->SetSlot(gui::Slot::kActivate,
                 [&form](const plat::Value&, const plat::Value&, gui::Object*) {
                   (void)Start(form);
                   return plat::Value();
                 });
  start->Create();
  (void)start->SetFontCompoundName(BoldFont(JUV_FONTRESIZE(PublicVars().JUVFont, 2)));
  start->Show();
  form.JUV_PushButtons.push_back(start);
}

}  // namespace

std::array<std::optional<std::string>, kReindexValues> ReindexValueTexts(std::string_view action,
                                                                         const ReindexState& state,
                                                                         size_t tables,
                                                                         uint32_t records) {
  std::array<std::optional<std::string>, kReindexValues> texts;
  if (action == "INIT") {
    texts = {
        PublicVars().Tonvera, Picture(static_cast<double>(tables), "@E 9999"), "", "", "", "", ""};
  } else if (action == "DATEI") {
    texts[2] = std::to_string(state.nAktuell_Index);
    texts[3] = state.cAktuell_Datei;
    texts[4] = plat::xbase::AllTrim(Picture(records, "@E 9999,999"));
    texts[5] = plat::xbase::AllTrim(Picture(static_cast<double>(state.aKeys.size()), "@E 9999"));
    texts[6] = "Abbruch mit <Esc> nach der aktuellen Datei";
  }
  return texts;
}

void ShowStatics(U_REINDEX_JUVGetDialog& form, std::string_view action) {
  uint32_t records = 0;
  if (plat::table::WorkArea* area =
          plat::table::CurrentTableContext().Find(form.state.cDateiAlias)) {
    plat::Result<uint32_t> count = area->RecordCount();
    if (count.ok()) records = *count;
  }
  const auto texts = ReindexValueTexts(action, form.state, aJUVTables().size(), records);
  for (size_t i = 0; i < texts.size() && i < form.JUV_Statics.size(); ++i) {
    if (texts[i]) form.JUV_Statics[i]->SetCaption(*texts[i]);
  }
}

void JUV_Enable(U_REINDEX_JUVGetDialog& form) {
  if (!form.JUV_PushButtons.empty()) form.JUV_PushButtons.front()->Enable();
}

int Start(U_REINDEX_JUVGetDialog& form) {
  ReindexHooks hooks;
  hooks.show_statics = [&form](std::string_view action) { ShowStatics(form, action); };
  hooks.esc_pressed = [] { return JUV_CHECK_FOR_ESC(); };
  return All_Reindex(form.state, hooks);
}

U_REINDEX_JUVGetDialog* U_REINDEX_Make() {
  const PublicVariables& pv = PublicVars();
  const ToolWindowPlace place = PlaceToolWindow(kReindexWidth, kReindexHeight);
  JUVDialog* main = MainWindowObject();
  auto* form = new U_REINDEX_JUVGetDialog(place.parent, nullptr, place.position, place.size, {}, true);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string("REINDEX aller Tonvera-Dateien"));
  form->Create({.size_block = true});
  form->Hide();
  (void)form->drawing_area()->SetFontCompoundName(pv.JUVFont);
  form->SetModalState(gui::kModeless);
  JUV_FRAME_DRAW(form->drawing_area(), 3, 15, 399, form->nYpos + 22, 1);
  Def_Statics(*form);
  Def_Buttons(*form);
  form->InitShortCuts(form);
  form->Show();
  JUV_Enable(*form);
  (void)gui::SetAppFocus(form->JUV_PushButtons.front());
  ShowStatics(*form, "INIT");
  return form;
}

}  // namespace juv::reindex
