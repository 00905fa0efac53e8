#include "util/jobs/standard/bewdat_window.h"

#include <string>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/base/busy_light.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/gui/static_control.h"
#include "util/jobs/standard/bewdat_loeschen.h"

namespace juv {

namespace gui = plat::gui;

BREL_BEWDAT__Loeschen_Class::BREL_BEWDAT__Loeschen_Class(gui::Object* parent, gui::Point position,
                                                         gui::Size size)
    : JUVGetDialog(parent, nullptr, position, size, {}, false) {}

BREL_BEWDAT__Loeschen_Class::~BREL_BEWDAT__Loeschen_Class() { FensterSchliessen(); }

void BREL_BEWDAT__Loeschen_Class::FensterSchliessen() {
  std::function<void()> enable = std::move(bEnable_Other);
  bEnable_Other = nullptr;
  if (enable) enable();
}

void BREL_BEWDAT__Loeschen_Class::Def_Buttons() {
  auto* button = new JUVPushButton(drawing_area(), nullptr,
                                   {SizeBlock((nFensterBreite - 120) / 2), SizeBlock(yStartPos)},
                                   {SizeBlock(120), SizeBlock(17)});
  button->tab_stop = true;
  button->SetCaption(std::string("Bewegungsdaten löschen"));
  button->SetSlot(gui::Slot::kActivate,
                  [this](const plat::Value&, const plat::Value&, gui::Object*) {
                    Daten_Loeschen();
                    return plat::Value();
                  });
  button->Create();
  button->Show();
  JUV_PushButtons.push_back(button);
}

void BREL_BEWDAT__Loeschen_Class::Def_Statics() {
  auto* label = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(5), SizeBlock(17)},
                                 {SizeBlock(50), SizeBlock(17)});
  label->type = gui::kStaticText;
  label->options = gui::kTextRight | gui::kTextVCenter;
  label->Create();
  label->Show();
  label->SetCaption(std::string("Aktion:"));
  auto* status = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(60), SizeBlock(17)},
                                  {SizeBlock(nFensterBreite - 80), SizeBlock(17)});
  status->type = gui::kStaticText;
  status->options = gui::kTextVCenter;
  status->Create();
  (void)status->SetFontCompoundName(PublicVars().JUVFont);
  status->Show();
  status->SetCaption(std::string());
  JUV_Statics.push_back(status);
}

void BREL_BEWDAT__Loeschen_Class::Daten_Loeschen() {
  (void)BREL_Daten_Loeschen([this](const std::string& text) {
    if (!JUV_Statics.empty()) JUV_Statics.front()->SetCaption(text);
  });
}

BREL_BEWDAT__Loeschen_Class* MakeBewdatForm() {
  const PublicVariables& pv = PublicVars();
  std::vector<bool> menu = DISABLEMENU();
  std::vector<bool> windows = DISABLEWINDOWS();
  int height = static_cast<int>(pv.SizeFaktor * 100);
  plat::Value plus;
  if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) height += static_cast<int>(plus.AsNumber());
  const gui::Size size{static_cast<int>(pv.SizeFaktor * 500), height};
  JUVDialog* main = MainWindowObject();
  gui::Point position{0, 0};
  if (main != nullptr && main->created()) {
    const gui::Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  auto* form = new BREL_BEWDAT__Loeschen_Class(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, position, size);
  form->bEnable_Other = [menu, windows] {
    ENABLEMENU(menu);
    ENABLEWINDOWS(windows);
  };
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetButtons(false, false);
  form->SetTitle(std::string(" BREL-Version Tonvera - Bewegungsdaten komplett löschen"));
  form->Create({.size_block = true});
  form->Hide();
  gui::Object* area = form->drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);
  form->SetModalState(gui::kApplicationModal);
  form->Def_Buttons();
  form->Def_Statics();
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 10, form->yStartPos + 19, 1);
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 10, form->yStartPos - 2, 1);
  form->Show();
  if (!form->JUV_PushButtons.empty()) (void)gui::SetAppFocus(form->JUV_PushButtons.front());
  Ampel("GRÜN");
  return form;
}

}  // namespace juv
