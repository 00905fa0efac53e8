#include "util/sales/order_archive_window.h"

#include <cmath>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/input/qp_get.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/buttons.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_outcome.h"

namespace juv {
namespace {

namespace gui = plat::gui;
namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr int kNummerLaenge = 7;
constexpr int kZeilenHoehe = 14;

WorkArea* Find(std::string_view alias) { return plat::table::CurrentTableContext().Find(alias); }

// Digits and blanks only: anything else is no order number, never one to be
// read as the lowest.
bool IsAuftragsnummer(std::string_view text) {
  return text.find_first_not_of("0123456789 ") == std::string_view::npos;
}

std::string OrderArchiveWindowText(WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

plat::Date Datum(WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() && v->IsDate() ? v->AsDate() : plat::Date();
}

std::string Zahl(double n) { return xb::Transform(plat::Value(n), "@E 99,999,999"); }

// Record count with deleted records, as the table header has it.
std::string Saetze(std::string_view alias) {
  WorkArea* area = Find(alias);
  if (area == nullptr) return std::string();
  plat::Result<uint32_t> n = area->RecordCount();
  return n.ok() ? Zahl(*n) : std::string();
}

// The default of the order field: blanks, or with more than 100 headers the
// order of the record in the middle of the table.
std::string StartNummer() {
  WorkArea* kopf = Find("VAUFT0");
  std::string nummer(kNummerLaenge, ' ');
  if (kopf == nullptr) return nummer;
  plat::Result<uint32_t> n = kopf->RecordCount();
  if (!n.ok() || *n <= 100) return nummer;
  const plat::table::RecNo before = kopf->recno();
  if (kopf->Goto(*n / 2).ok())
    nummer = xb::PadR(OrderArchiveWindowText(*kopf, "AUFTRAG"), kNummerLaenge);
  (void)kopf->Goto(before);
  return nummer;
}

STD_QpStatic* Label(gui::Object* area, int x, int y, int width, int height,
                    const std::string& text) {
  auto* label = new STD_QpStatic(area, nullptr, {SizeBlock(x), SizeBlock(y)},
                                 {SizeBlock(width), SizeBlock(height)});
  label->type = gui::kStaticText;
  label->options = gui::kTextRight | gui::kTextVCenter;
  label->Create();
  label->Show();
  label->SetCaption(text);
  return label;
}

}  // namespace

bool ArchivGate() {
  return MELDUNG({.lines = {"Archivierung alter Aufträge starten:",
                            "Kein anderer Mitarbeiter darf zu dieser Zeit dieses",
                            "Programm benutzen.", "Bitte Bestätigen Sie den Service-Code!"},
                  .picture = kPictureInfo}) == kKeySpecialFunctions;
}

Auftragsarchivierung_JUVGetDialog::Auftragsarchivierung_JUVGetDialog(gui::Object* parent,
                                                                     gui::Point position,
                                                                     gui::Size size)
    : JUVGetDialog(parent, nullptr, position, size, {}, false, {.lAutoDisable_All = true}) {
  SetWin_Y_Size_Auto = true;
}

void Auftragsarchivierung_JUVGetDialog::Def_Eingabe() {
  const PublicVariables& pv = PublicVars();
  cargo.clear();
  MaskRow nummer;
  nummer.value = plat::Value(StartNummer());
  nummer.x = 120;
  nummer.y = yStartPos;
  nummer.length = kNummerLaenge;
  // Digits only: a letter is no order number, never one to be read as 0.
  nummer.picture = std::string("@K 9999999");
  nummer.label = std::string("bis Auftrag:");
  nummer.label_width = 110;
  nummer.enabled = true;
  nummer.side_label = JUV_STATIC(this, {.field = {120, yStartPos},
                                        .length = kNummerLaenge,
                                        .text = std::string(20, ' '),
                                        .fixed_pitch = true});
  if (nummer.side_label != nullptr) {
    nummer.side_label->SetSize(
        {SizeBlock(20 * pv.StdFontPoints), nummer.side_label->size().height});
  }
  nummer.action = [this] { return Check_Input(1); };
  nummer.fixed_pitch = true;
  nummer.tip = std::string("letzter zu archivierender Auftrag");
  cargo.push_back(std::move(nummer));

  MaskRow vormerker;
  vormerker.value = plat::Value(true);
  vormerker.x = 120;
  vormerker.y = yStartPos - 17;
  vormerker.length = 0;
  vormerker.picture = std::string();
  vormerker.label = std::string("löschen  ");
  vormerker.label_width = 0;
  vormerker.enabled = true;
  vormerker.action = [this] { return Check_Input(2); };
  cargo.push_back(std::move(vormerker));
}

void Auftragsarchivierung_JUVGetDialog::Def_Buttons() {
  const std::string font = JUV_FONTRESIZE(PublicVars().JUVFont, 1.5);
  start_button = new JUVPushButton(drawing_area(), nullptr,
                                   {SizeBlock(nFensterBreite - 90 - 15), SizeBlock(yStartPos - 17)},
                                   {SizeBlock(90), SizeBlock(34)});
  start_button->tab_stop = false;
  start_button->SetCaption(std::string("~Start"));
  start_button->TipText = plat::Value(std::string("Startet die Archivierung"));
  start_button->SetSlot(gui::Slot::kActivate,
                        [this](const plat::Value&, const plat::Value&, gui::Object*) {
                          (void)Start_Archivierung();
                          return plat::Value();
                        });
  start_button->Create();
  start_button->Show();
  (void)start_button->SetFontCompoundName(BoldFont(font));
}

void Auftragsarchivierung_JUVGetDialog::Def_Statics() {
  const PublicVariables& pv = PublicVars();
  gui::Object* area = drawing_area();
  const int x = 120;
  const int label_width = 110;
  const int label_x = x - label_width - 5;
  const int value_width = static_cast<int>(10 * pv.FixFontPoints + 5);
  const std::string value_font = BoldFont(pv.JUV_Font_Fix);
  (void)Label(area, label_x, yStartPos - 17, label_width, 17, "Vormerker:");

  auto value = [&](int vx, int vy, int width) {
    auto* v = new STD_QpStatic(area, nullptr, {SizeBlock(vx), SizeBlock(vy)},
                               {SizeBlock(width), SizeBlock(kZeilenHoehe)});
    v->type = gui::kStaticText;
    v->options = gui::kTextVCenter;
    v->Create();
    (void)v->SetFontCompoundName(value_font);
    v->Show();
    v->SetCaption(std::string());
    JUV_Statics.push_back(v);
  };
  // Pairs 1 to 3 (live counts) and, beside them, 4 to 6 (the twins).
  const int y_counts = yStartPos - 17 - 19;
  const char* const live[] = {"Aufträge:", "Positionen:", "Einzelstatistik:"};
  for (int i = 0; i < 3; ++i) {
    const int y = y_counts - i * kZeilenHoehe;
    (void)Label(area, label_x, y, label_width, kZeilenHoehe, live[i]);
    value(x, y, value_width);
  }
  const int x2 = x + value_width + 80;
  for (int i = 0; i < 3; ++i) {
    const int y = y_counts - i * kZeilenHoehe;
    (void)Label(area, x2 - 75 - 5, y, 75, kZeilenHoehe, "archiviert:");
    value(x2, y, value_width);
  }
  // The heading separates the counts from the progress of a run.
  const int y_heading = y_counts - 3 * kZeilenHoehe - 4;
  auto* heading = new STD_QpStatic(area, nullptr, {SizeBlock(10), SizeBlock(y_heading)},
                                   {SizeBlock(nFensterBreite - 20), SizeBlock(kZeilenHoehe)});
  heading->type = gui::kStaticText;
  heading->options = gui::kTextVCenter;
  heading->Create();
  (void)heading->SetFontCompoundName(BoldFont(pv.JUVFont));
  heading->SetColorBG(gui::kColorDarkBlue);
  heading->SetColorFG(gui::kColorWhite);
  heading->Show();
  heading->SetCaption(std::string(" Fortschritt der Archivierung:"));

  const char* const progress[] = {"in Arbeit:", "Aufträge VAUFT0:", "Positionen VAUFT1:",
                                  "Einzelstatistik VSTATE:", "Vormerker VORMER:"};
  const int progress_label_width = 150;
  const int px = 10 + progress_label_width + 5;
  for (int i = 0; i < 5; ++i) {
    const int y = y_heading - (i + 1) * kZeilenHoehe - 2;
    (void)Label(area, 10, y, progress_label_width, kZeilenHoehe, progress[i]);
    value(px, y, i == 0 ? value_width + 100 : value_width);
  }
  // Around the whole content, and around the block of record counts.
  JUV_FRAME_DRAW(area, 3, 15, nFensterBreite - 10, yStartPos + 19, 1);
  JUV_FRAME_DRAW(area, 3, y_counts - 2 * kZeilenHoehe - 3, nFensterBreite - 10,
                 y_counts + kZeilenHoehe + 3, 1);
}

Auftragsarchivierung_JUVGetDialog& Auftragsarchivierung_JUVGetDialog::ShowStatics(
    std::string_view mode) {
  if (JUV_Statics.size() < 11) return *this;
  if (mode == "START") {
    const char* const tables[] = {"VAUFT0", "VAUFT1", "VSTATE", "XAUFT0", "XAUFT1", "XSTATE"};
    for (int i = 0; i < 6; ++i) JUV_Statics[i]->SetCaption(Saetze(tables[i]));
  } else if (mode == "FORTSCHRITT") {
    std::string in_arbeit;
    if (WorkArea* kopf = Find("VAUFT0"); kopf != nullptr && !kopf->eof()) {
      in_arbeit =
          OrderArchiveWindowText(*kopf, "AUFTRAG") + " vom " + xb::Dtoc(Datum(*kopf, "AUFTRDAT"));
    }
    JUV_Statics[6]->SetCaption(in_arbeit);
    for (int i = 0; i < 4; ++i) JUV_Statics[7 + i]->SetCaption(Zahl(stand.ARC_Counter[i]));
  }
  return *this;
}

void Auftragsarchivierung_JUVGetDialog::FeldShow(int first, int last) {
  if (first > 1 || last < 1 || cargo.empty() || cargo.front().side_label == nullptr) return;
  std::string text = "???";
  WorkArea* kopf = Find("VAUFT0");
  if (kopf != nullptr && LESEN("VAUFT0", 1, cargo.front().value.AsString())) {
    text = "vom " + xb::Dtoc(Datum(*kopf, "AUFTRDAT"));
  }
  cargo.front().side_label->SetCaption(text);
}

void Auftragsarchivierung_JUVGetDialog::TakeFieldText() {
  if (cargo.empty()) return;
  if (auto* field = dynamic_cast<QpGet*>(cargo.front().control)) {
    (void)field->GetData(false);
    cargo.front().value = plat::Value(xb::PadR(field->text(), kNummerLaenge));
  }
}

bool Auftragsarchivierung_JUVGetDialog::Check_Input(int row) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  if (gui::LastAppEvent().code == gui::kEventClose) return true;
  if (row == 1 && !cargo.empty()) {
    TakeFieldText();
    MaskRow& nummer = cargo.front();
    if (!IsAuftragsnummer(nummer.value.AsString())) {
      // What was typed stays, to be mended.
      MELDUNG({.lines = {"Auftragsnummer ungültig!"}, .picture = kPictureWarning});
      return false;
    }
    const double n = xb::Val(nummer.value.AsString());
    std::string text = xb::StrTran(xb::Str(n, kNummerLaenge, 0), " ", "0");
    auto* field = dynamic_cast<QpGet*>(nummer.control);
    nummer.value = plat::Value(text);
    if (field != nullptr) field->SetData();
    WorkArea* kopf = Find("VAUFT0");
    if (kopf != nullptr && !LESEN("VAUFT0", 1, text)) {
      if (kopf->eof() && n != 0) {
        // No order from this number on: the number stays for the user to
        // correct, and says why it does not go on.
        FeldShow(1, 1);
        MELDUNG({.lines = {"Auftragsnummer ungültig!"}, .picture = kPictureWarning});
        return false;
      }
      const std::string typed = text;
      text =
          kopf->eof() ? std::string(kNummerLaenge, ' ') : OrderArchiveWindowText(*kopf, "AUFTRAG");
      nummer.value = plat::Value(text);
      if (field != nullptr) field->SetData();
      if (!kopf->eof() && n != 0 && MeldeZeile != nullptr) {
        MeldeZeile->SetCaption("Auftrag " + typed + " nicht vorhanden, nächster: " + text);
      }
    }
    FeldShow(1, 1);
  } else if (row == 2 && cargo.size() > 1) {
    if (auto* box = dynamic_cast<gui::CheckBox*>(cargo[1].control)) {
      cargo[1].value = plat::Value(box->value() != 0);
    }
  }
  return true;
}

bool Auftragsarchivierung_JUVGetDialog::Start_Archivierung() {
  TakeFieldText();
  if (cargo.size() > 1) {
    if (auto* box = dynamic_cast<gui::CheckBox*>(cargo[1].control)) {
      cargo[1].value = plat::Value(box->value() != 0);
    }
  }
  const bool vormerker =
      cargo.size() > 1 && cargo[1].value.IsLogical() && cargo[1].value.AsLogical();
  const std::string bis = cargo.front().value.AsString();
  if (!IsAuftragsnummer(bis)) {
    MELDUNG({.lines = {"Auftragsnummer ungültig!"}, .picture = kPictureWarning});
    NoteJobOutcome(JobOutcome::kFailed);
    return false;
  }
  const bool ran =
      juv::Start_Archivierung(bis, vormerker, stand, [this] { (void)ShowStatics("FORTSCHRITT"); });
  if (ran) {
    (void)ShowStatics("START");
    NoteJobOutcome(JobOutcome::kDoneReal);
  } else {
    // The run does not start for a number that is no order (refused) or
    // when the question was answered no (declined).
    NoteJobOutcome(LESEN("VAUFT0", 1, bis) ? JobOutcome::kDeclined : JobOutcome::kFailed);
  }
  return ran;
}

Auftragsarchivierung_JUVGetDialog* MakeArchivForm() {
  const PublicVariables& pv = PublicVars();
  const gui::Size size{static_cast<int>(pv.SizeFaktor * 500),
                       static_cast<int>(pv.SizeFaktor * 230)};
  JUVDialog* main = MainWindowObject();
  gui::Point position{0, 0};
  if (main != nullptr && main->created()) {
    const gui::Size area = main->size();
    position = {(area.width - size.width) / 2, (area.height - size.height) / 2 - 20};
  }
  auto* form = new Auftragsarchivierung_JUVGetDialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, position, size);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(" Archivierung Vertriebs-Aufträge"));
  form->SetButtons(false, false);
  form->Create({.size_block = true});
  form->Hide();
  form->Def_Eingabe();
  JUV_MASKE(form, &form->cargo);
  form->Def_Buttons();
  form->Def_Statics();
  form->InitShortCuts(form);
  (void)form->ShowStatics("START");
  form->FeldShow(1, 2);
  form->SetModalState(gui::kModeless);
  form->Show();
  form->GetInit(1, false);
  form->Show();
  return form;
}

}  // namespace juv
