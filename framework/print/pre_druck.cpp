// JUV_PRE_DRUCK and its dialog PreDruck_JUVGetDialog.

#include "framework/print/pre_druck.h"

#include <algorithm>
#include <memory>
#include <string>

#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "framework/input/linked_controls.h"
#include "framework/input/qp_get.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/pictures.h"
#include "platform/gui/static_control.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::gui::Object;

constexpr int kWidth = 400;
constexpr int kHeight = 185;
constexpr int kStartY = 111;
constexpr int kRow = 17;
constexpr int kPictureCountUp = plat::gui::kPictureArrowUp;
constexpr int kPictureCountDown = plat::gui::kPictureArrowDown;

// The dialog: its rows are the count, copies and the three boxes; the
// choice lands in `result` only through the buttons.
class PreDruck_JUVGetDialog : public JUVGetDialog {
 public:
  PreDruck_JUVGetDialog(const PreDruckArgs& args, std::vector<std::string> files,
                        std::vector<std::string> shown, Object* owner)
      : JUVGetDialog(nullptr, owner, std::nullopt,
                     plat::gui::Size{SizeBlock(kWidth) + plat::gui::kNominalFrame.width,
                                     SizeBlock(kHeight) + plat::gui::kNominalFrame.height},
                     {}, false),
        args_(args),
        FrmNamen(std::move(files)),
        aFrmShowAr(std::move(shown)) {}

  void Build() {
    Create({.size_block = true});
    SetModalState(plat::gui::kApplicationModal);
    (void)drawing_area()->SetFontCompoundName(PublicVars().JUVFont);
    lPreviewVorschlag = ReadWrite_Preview_Vorschlag("READ", args_.lPreviewVorschlag,
                                                    args_.cFrmPfad, args_.cFrmMaske);
    Def_Eingabe();
    JUV_MASKE(this, &rows_);
    Def_Buttons();
    Def_Statics();
    InitShortCuts(this);
    JUV_FRAME_DRAW(drawing_area(), 3, 40, kWidth - 10, kStartY - 2 * kRow - 3, 1);
    JUV_FRAME_DRAW(drawing_area(), 3, 15, kWidth - 10, kStartY + 41, 1);
  }

  // The control that gets the focus first: the letterhead box when it can
  // change, else the preview box.
  Object* StartControl() const {
    return rows_[args_.lBriefkopf_Druck ? 4 : 3].control;
  }
  // The form opens on its first field that takes input: the form list,
  // else the first of the rows.
  Object* FirstField() const {
    if (choice_ != nullptr && choice_->enabled()) return choice_;
    for (const MaskRow& row : rows_) {
      if (row.control != nullptr && row.control->enabled()) return row.control;
    }
    return StartControl();
  }

  PreDruckErgebnis result;

 private:
  void Def_Eingabe() {
    Object* area = drawing_area();
    auto* label = new STD_QpStatic(area, nullptr, {SizeBlock(15), SizeBlock(132)},
                                   {SizeBlock(70), SizeBlock(16)});
    label->options = plat::gui::kTextRight | plat::gui::kTextVCenter;
    label->Create();
    label->SetCaption(std::string("Formular:"));
    // The drop-down list opens below the box by itself; the box is one row,
    // its list shows up to ten forms.
    choice_ = new JUV_ComboBox(area, nullptr, {SizeBlock(90), SizeBlock(132)},
                               {SizeBlock(300), SizeBlock(kRow)});
    choice_->tab_stop = true;
    choice_->SetItems(aFrmShowAr);
    choice_->Create();
    if (!args_.lFrmAenderbar) choice_->Disable();
    nAkt_Frm = 1;
    const std::string wanted = plat::xbase::Upper(args_.cAktivFrm);
    for (size_t i = 0; i < FrmNamen.size(); ++i) {
      if (plat::xbase::Upper(FrmNamen[i]) == wanted) {
        nAkt_Frm = static_cast<int>(i) + 1;
        break;
      }
    }
    choice_->SetCurrent(nAkt_Frm);
    choice_->SetSlot(plat::gui::Slot::kItemSelected,
                     [this](const Value& item, const Value&, Object*) {
                       CheckComboBox(item.IsNumeric() ? static_cast<int>(item.AsNumber()) : 0);
                       return Value();
                     });

    const int copies = args_.nKopieAnzahl.value_or(0);
    const bool copies_changeable =
        args_.nKopieAnzahl && args_.nKopieAnzahlAenderbar.value_or(true);
    const bool letterhead = args_.lBriefkopf_Druck.value_or(false);
    auto row = [&](Value value, int x, int y, int length, const char* picture, const char* text,
                   int label_width, bool enabled, bool fixed) {
      MaskRow r;
      r.value = std::move(value);
      r.x = x;
      r.y = y;
      r.length = length;
      r.picture = picture;
      r.label = text;
      r.label_width = label_width;
      r.enabled = enabled;
      if (fixed) r.fixed_pitch = true;
      rows_.push_back(std::move(r));
    };
    row(Value(static_cast<double>(args_.nAnzahl)), 90, kStartY, 2, "@ 99", "An~zahl:", 80,
        args_.lAnzAenderbar, true);
    row(Value(static_cast<double>(copies)), 90, kStartY - kRow, 2, "@ 99", "Anzahl Kopien:", 80,
        copies_changeable, true);
    row(Value(false), 240, kStartY, 0, "", "Drucker aus~wählen", 0, args_.lChangePrinter, false);
    row(Value(lPreviewVorschlag), 240, kStartY - kRow, 0, "", "Druck mit ~Voransicht", 0,
        args_.lWithPreview, false);
    row(Value(letterhead), 240, kStartY - 2 * kRow, 0, "", "Brief~kopf drucken", 0,
        args_.lBriefkopf_Druck.has_value(), false);
    for (size_t i = 0; i < rows_.size(); ++i) {
      rows_[i].action = [this, i] { return Check_Input(static_cast<int>(i) + 1); };
    }
    step_rows_ = {args_.lAnzAenderbar, copies_changeable};
  }

  void Def_Buttons() {
    const int w = static_cast<int>(2 * PublicVars().FixFontPoints) + 7;
    const int plus = static_cast<int>(PublicVars().IconPlus);
    for (int r = 1; r <= 2; ++r) {
      if (!step_rows_[r - 1]) continue;
      const int y = r == 1 ? kStartY : kStartY - kRow;
      MakeButton(90 + w, y, 17, 8, Value(kPictureCountDown + plus), "Anzahl vermindern", false,
                 [this, r] { SetAnzahl(r, -1); });
      MakeButton(90 + w, y + 8, 17, 8, Value(kPictureCountUp + plus), "Anzahl erhöhen", false,
                 [this, r] { SetAnzahl(r, +1); });
    }
    int x = args_.lTestDruckButton ? kWidth / 2 - 80 * 3 / 2 - 10 : kWidth / 2 - 80 - 5;
    auto button = [&](const char* caption, const char* tip, const char* action) {
      MakeButton(x, 18, 80, 20, Value(caption), tip, true, [this, action = std::string(action)] {
        JUV_Pre_Start(action);
        plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this);
      });
      x += 90;
    };
    if (args_.lTestDruckButton) {
      button("~Testdruck", "Testdruck des ausgewählten Formulars starten", "TESTDRUCK");
    }
    button("~Druck Start", "Druck des ausgewählten Formulars starten", "START");
    button("~Abbruch", "", "ABBRUCH");
  }

  void Def_Statics() {
    const int y5 = kStartY - 2 * kRow;
    auto pair = [&](int y, const char* label, const char* initial) {
      auto* left = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(25), SizeBlock(y)},
                                    {SizeBlock(60), SizeBlock(14)});
      left->options = plat::gui::kTextRight | plat::gui::kTextVCenter;
      left->Create();
      left->SetCaption(std::string(label));
      auto* value = new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(90), SizeBlock(y)},
                                     {SizeBlock(200), SizeBlock(14)});
      value->options = plat::gui::kTextVCenter;
      value->Create();
      value->SetCaption(std::string(initial));
      return value;
    };
    JUV_Statics[0] = pair(y5 - 19, "Drucker:", "[Ausgewählter Drucker]");
    JUV_Statics[1] = pair(y5 - 33, "Port:", "[Ausgewählter Druckerport]");
    ShowStatics();
  }

  void ShowStatics() {
    const std::optional<DruckerAnzeige> shown =
        PreDruckDrucker(args_.cFrmPfad, FrmNamen[nAkt_Frm - 1], args_.cPrinterPfad,
                        args_.bLL_Block);
    if (!shown) return;
    JUV_Statics[0]->SetCaption(shown->printer);
    JUV_Statics[1]->SetCaption(shown->port);
  }

  void CheckComboBox(int item) {
    nAkt_Frm = item >= 1 && item <= static_cast<int>(FrmNamen.size()) ? item : 1;
    if (item != nAkt_Frm) choice_->SetCurrent(nAkt_Frm);
    ShowStatics();
    std::string folder = args_.cFrmPfad;
    if (folder.empty() || folder.back() != '\\') folder.push_back('\\');
    if (MeldeZeile != nullptr) MeldeZeile->SetCaption(folder + FrmNamen[nAkt_Frm - 1]);
  }

  bool Check_Input(int n) {
    if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
    ReadRow(n);
    return true;
  }

  void ReadRow(int n) {
    MaskRow& row = rows_[n - 1];
    if (auto* field = dynamic_cast<QpGet*>(row.control)) {
      row.value = field->GetData();
    } else if (auto* data = dynamic_cast<plat::gui::DataRef*>(row.control)) {
      (void)data->GetData();
    }
  }

  void SetAnzahl(int r, int step) {
    MaskRow& row = rows_[r - 1];
    ReadRow(r);
    const int value = row.value.IsNumeric() ? static_cast<int>(row.value.AsNumber()) : 0;
    const int lowest = r == 2 ? 0 : 1;
    if (value + step < lowest || value + step > 99) return;
    row.value = Value(static_cast<double>(value + step));
    if (auto* field = dynamic_cast<QpGet*>(row.control)) (void)field->SetData(row.value);
  }

  void JUV_Pre_Start(const std::string& action) {
    for (int n = 1; n <= 5; ++n) ReadRow(n);
    auto number = [&](int n) {
      const Value& v = rows_[n - 1].value;
      return v.IsNumeric() ? static_cast<int>(v.AsNumber()) : 0;
    };
    auto flag = [&](int n) {
      const Value& v = rows_[n - 1].value;
      return v.IsLogical() && v.AsLogical();
    };
    if (action != "ABBRUCH") {
      (void)ReadWrite_Preview_Vorschlag("WRITE", flag(4), args_.cFrmPfad, args_.cFrmMaske);
    }
    result = {.cFormular = action == "ABBRUCH" ? std::string() : FrmNamen[nAkt_Frm - 1],
              .nAnzahl = number(1),
              .lDruckerwahl = flag(3),
              .lPreview = flag(4),
              .lEchtDruck = action != "TESTDRUCK",
              .lBriefkopf = flag(5),
              .nKopien = number(2)};
  }

  void MakeButton(int x, int y, int width, int height, const Value& caption, const char* tip,
                  bool tab_stop, std::function<void()> action) {
    auto* button = new JUVPushButton(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(y)},
                                     {SizeBlock(width), SizeBlock(height)});
    button->tab_stop = tab_stop;
    button->SetCaption(caption);
    button->TipText = std::string(tip);
    button->SetSlot(plat::gui::Slot::kActivate,
                    [action = std::move(action)](const Value&, const Value&, Object*) {
                      action();
                      return Value();
                    });
    button->Create();
    button->Show();
  }

  const PreDruckArgs& args_;
  std::vector<std::string> FrmNamen;
  std::vector<std::string> aFrmShowAr;
  int nAkt_Frm = 1;
  bool lPreviewVorschlag = false;
  MaskRows rows_;                        // the controls link into them
  std::array<bool, 2> step_rows_{};      // count and copies have step buttons
  JUV_ComboBox* choice_ = nullptr;
  std::array<STD_QpStatic*, 2> JUV_Statics{};  // printer, port
};

}  // namespace

PreDruckErgebnis JUV_PRE_DRUCK(const PreDruckArgs& args) {
  PreDruckErgebnis initial;
  Ampel("ROT", "Erzeuge Druckumgebung...");
  const std::vector<std::string> files = PreDruckFormulare(args.cFrmPfad, args.cFrmMaske);
  if (files.empty()) {
    MELDUNG({.lines = {"Keine gültigen Formulare gefunden!", "Pfad: " + args.cFrmPfad,
                       "Maske: " + args.cFrmMaske, "Funktion bricht ab..."},
             .picture = kPictureError});
    Ampel("GRÜN");
    return initial;
  }
  if (PreDruckProjektTyp(args.cFrmMaske) == 0) {
    MELDUNG({.lines = {"Ungültiger Formulartyp List&Label:", args.cFrmMaske,
                       "Service anfordern!!!!"},
             .picture = kPictureError});
    APPQUIT();
  }
  DisabledApplication disabled;
  const std::vector<Object*> buttons = Disable_SchnellstartButtons();
  JUVDialog* main = MainWindowObject();
  PreDruck_JUVGetDialog dialog(args, files, PreDruckAnzeigeNamen(files, args.cAlias, args.cArt),
                               main);
  dialog.SetIcon(main != nullptr ? main->icon() : plat::gui::kPictureWindowIcon);
  dialog.SetButtons(false, false);
  dialog.SetBorder(plat::gui::kBorderNormal);
  dialog.SetTaskList(true);
  dialog.SetTitle(" JUV_Pre_Druck 2.01 - " + args.cTitel + " [" + args.cArt + "]");
  dialog.result = initial;
  dialog.Build();
  bool closed = false;
  dialog.SetSlot(plat::gui::Slot::kClose, [&closed](const Value&, const Value&, Object*) {
    closed = true;
    return Value();
  });
  dialog.GetInit(1, false);
  dialog.Show();
  dialog.ToFront();
  // The form opens on its first field, the form list. The controller counts
  // the list among its data controls, so a start by the rows' numbers (4 or
  // 5) and a Tab after it left the focus on the preview box.
  if (Object* first = dialog.FirstField()) (void)plat::gui::SetAppFocus(first);
  Ampel("GRÜN");
  while (!closed) {
    const plat::gui::Event e = plat::gui::AppEvent();
    plat::gui::Dispatch(e);
    if (e.code == plat::gui::kEventClose) break;
  }
  const PreDruckErgebnis chosen = dialog.result;
  dialog.SetModalState(plat::gui::kModeless);
  dialog.Hide();
  Enable_SchnellstartButtons(buttons);
  dialog.Destroy();
  if (main != nullptr && main->created()) JUV_THISTOTOP(main);
  return chosen;
}

}  // namespace juv
