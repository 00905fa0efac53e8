#include "framework/business/accounts/konto_info.h"

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/business/accounts/address_form.h"
#include "framework/business/cards/card_masks.h"
#include "framework/business/cards/card_number_star.h"
#include "framework/business/record_fields.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/login/access_rights.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::SubStr;

constexpr int kRowHeight = 14;
constexpr const char* kCrLf = "\r\n";

std::string CustomerKind(const std::string& stexte, const std::string& kart) {
  if (LESEN(stexte, 1, plat::Value("KDA" + kart))) return AllTrim(fields::Text(stexte, "BEZ"));
  if (kart == "   ") return "(Kein Eintrag)";
  return kart + " unbekannt STEXTE/KDA!";
}

// A ledger account stored as text: its number, rounded, without blanks.
std::string Ledger(const std::string& alias, const char* field) {
  return AllTrim(plat::xbase::Str(plat::xbase::Round(fields::Number(alias, field), 0), 12, 0));
}

std::string CardBlock(const KontoInfoArgs& args) {
  const std::string& a = args.konto_alias;
  for (const char* f : {"KK_FIRMA", "KK_NR", "KK_PZ", "KK_INH", "KK_JJMM"}) {
    if (!fields::Has(a, f)) return std::string();
  }
  const std::string firma = AllTrim(fields::Text(a, "KK_FIRMA"));
  if (firma.empty()) return std::string();
  const auto recht = args.recht ? args.recht : [](std::string_view right) {
    return Zugangsberechtigung(right, plat::Value(false));
  };
  const std::string number = StoredCardNumber(a);
  std::string shown = recht(kKreditkartenRecht) ? number : MaskCardNumber(number);
  // Deciphered blanks keep their width, as the stored number would.
  if (!oMainWindow().lCryptCreditCard) shown = AllTrim(shown);
  const std::string jjmm = fields::Text(a, "KK_JJMM");
  return "Kreditkarte: " + firma + " " + shown + " (" + AllTrim(fields::Text(a, "KK_PZ")) + ")" +
         kCrLf + "Inhaber: " + AllTrim(fields::Text(a, "KK_INH")) + kCrLf +
         "Gültig bis: " + SubStr(jjmm, 3, 2) + "/" + SubStr(jjmm, 1, 2) + kCrLf +
         std::string(47, '-') + kCrLf;
}

}  // namespace

KontoInfoInhalt KontoInfoLesen(const KontoInfoArgs& args) {
  const std::string& a = args.konto_alias;
  fields::SelectAndGoto(a, args.recno);
  KontoInfoInhalt inhalt;
  const std::string konto = fields::Text(a, "KONTO");
  inhalt.titel = " Übersicht Konto Nr.: " + konto;
  const std::string kurz = fields::Text(a, "KURZ");
  const std::string kart = fields::Text(a, "KART");
  const bool ledgers = fields::Has(a, "BUCHKTO_V") && fields::Has(a, "BUCHKTO_L");
  std::string ustid = "(kein Datenfeld)";
  if (fields::Has(a, "USTID")) ustid = AllTrim(fields::Text(a, "USTID"));
  const std::string telefon = AllTrim(fields::Text(a, "TELEFON"));
  const std::string fax = AllTrim(fields::Text(a, "FAX"));
  const std::string email = AllTrim(fields::Text(a, "EMAIL"));
  const std::string homepage = AllTrim(fields::Text(a, "HOMEPAGE"));
  std::string datev;
  if (ledgers) datev = Ledger(a, "BUCHKTO_L") + "/" + Ledger(a, "BUCHKTO_V");
  std::string info = CardBlock(args) + fields::Text(a, "INFO");
  if (fields::Has(a, "FIBU_INFO")) {
    const std::string fibu = AllTrim(fields::Text(a, "FIBU_INFO"));
    if (!fibu.empty()) {
      info = plat::xbase::Empty(info) ? fibu
                                      : fibu + kCrLf + kCrLf + "Allgemeine Info:" + kCrLf + info;
    }
  }
  inhalt.info = info;

  // The address look-up seeks the account again by its number.
  const std::vector<std::string> address = ADRESSFORM(a, args.land_alias, konto);
  const std::string kind = CustomerKind(args.stexte_alias, kart);
  auto entry = [&address](size_t i) { return i < address.size() ? address[i] : std::string(); };
  inhalt.zeilen = {{"Suchbegriff:", kurz}, {"Anschrift:", entry(0)}};
  for (size_t i = 1; i < 7; ++i) inhalt.zeilen.push_back({"", entry(i)});
  inhalt.zeilen.push_back({"Art:", kind});
  inhalt.zeilen.push_back({"USt-ID:", ustid});
  inhalt.zeilen.push_back({"Telefon:", telefon});
  inhalt.zeilen.push_back({"FAX:", fax});
  inhalt.zeilen.push_back({"eMail:", email});
  inhalt.zeilen.push_back({"Homepage:", homepage});
  if (ledgers) inhalt.zeilen.push_back({"DATEV-Konten:", datev});
  return inhalt;
}

int KONTO_INFO(const KontoInfoArgs& args) {
  using namespace plat::gui;
  Object* focus_before = AppFocus();
  const KontoInfoInhalt inhalt = KontoInfoLesen(args);
  const bool fifteen = inhalt.zeilen.size() == 15;
  const PublicVariables& pv = PublicVars();

  const int extra = fifteen ? kRowHeight : 0;
  // The design size is the drawing area's, as with the other standard
  // windows: the rows from 306 (320) upwards must fit inside the frame.
  const Size client{SizeBlock(400), SizeBlock(346 + extra + FensterPlus().value_or(0))};
  const Size outer{client.width + kNominalFrame.width, client.height + kNominalFrame.height};
  JUVDialog* main = MainWindowObject();
  Object* owner = main != nullptr ? main->drawing_area() : nullptr;
  JUVDialog window(nullptr, owner, CentredInReferenceArea(outer), outer, {}, false);
  window.SetIcon(kPictureWindowIcon);
  window.SetButtons(false, false);
  window.SetBorder(kBorderNormal);
  window.SetTaskList(true);
  window.SetTitle(inhalt.titel);
  window.Create({.size_block = false});
  window.SetModalState(kApplicationModal);
  Object* area = window.drawing_area();
  (void)area->SetFontCompoundName(pv.JUVFont);

  int y = 306 + extra;
  for (const auto& [label, value] : inhalt.zeilen) {
    auto* l = new STD_QpStatic(area, nullptr, {SizeBlock(5), SizeBlock(y)},
                               {SizeBlock(70), SizeBlock(kRowHeight)});
    l->options = kTextRight | kTextVCenter;
    l->Create();
    l->SetCaption(label);
    auto* v = new STD_QpStatic(area, nullptr, {SizeBlock(80), SizeBlock(y)},
                               {SizeBlock(300), SizeBlock(kRowHeight)});
    v->options = kTextVCenter;
    v->Create();
    (void)v->SetFontCompoundName(pv.JUVFont + " bold");
    v->SetCaption(value);
    y -= kRowHeight;
  }

  auto* box = new MultiLineEdit(area, nullptr, {SizeBlock(10), SizeBlock(40)},
                                {SizeBlock(380), SizeBlock(6 * kRowHeight)});
  box->tab_stop = false;
  box->word_wrap = true;
  box->Create();
  box->SetEditable(false);
  (void)box->SetFontCompoundName(pv.JUVFont + " bold");
  // Soft line breaks of the stored memo show as blanks.
  box->SetText(plat::xbase::StrTran(inhalt.info, "\x8D\n", " "));

  int result = 0;
  auto button = [&](int x, const char* caption, std::function<void()> action) {
    auto* b = new JUVPushButton(area, nullptr, {SizeBlock(x), SizeBlock(10)},
                                {SizeBlock(80), SizeBlock(20)});
    b->tab_stop = true;
    b->SetCaption(std::string(caption));
    b->SetSlot(Slot::kActivate,
               [action = std::move(action)](const plat::Value&, const plat::Value&, Object*) {
                 action();
                 return plat::Value();
               });
    b->Create();
    return b;
  };
  JUVPushButton* choose = nullptr;
  if (!args.nur_ansicht) choose = button(75, "~Auswählen", [&result] { result = 2; });
  JUVPushButton* back = button(165, "~Zurück", [&result] { result = 1; });
  if (!args.nur_ansicht) {
    (void)button(255, "Abbruch", [&window] { PostAppEvent(kEventClose, {}, {}, &window); });
  }

  bool closed = false;
  window.SetSlot(Slot::kClose, [&closed](const plat::Value&, const plat::Value&, Object*) {
    closed = true;
    return plat::Value();
  });
  window.Show();
  window.InitShortCuts(&window);
  window.ToFront();
  (void)SetAppFocus(&window);
  (void)SetAppFocus(choose != nullptr ? static_cast<Object*>(choose) : back);

  while (result == 0 && !closed) {
    Event e = AppEvent();
    // Enter presses the focused button, as Space does.
    if (e.code == kEventKeyboard && e.mp1.IsNumeric() && e.mp1.AsNumber() == kKeyReturn) {
      e.mp1 = kKeySpace;
    }
    Dispatch(e);
    if (e.code == kEventClose) break;
  }
  window.SetModalState(kModeless);
  window.Hide();
  window.Destroy();
  if (owner != nullptr) JUV_THISTOTOP(owner->window());
  if (focus_before != nullptr) (void)SetAppFocus(focus_before);
  fields::SelectAndGoto(args.konto_alias, args.recno);
  return result;
}

}  // namespace juv
