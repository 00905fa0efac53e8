#include "framework/business/accounts/contact_persons.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/business/accounts/contact_memo.h"
#include "framework/business/cards/choice_list.h"
#include "framework/business/record_fields.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

constexpr std::string_view kTitle = " Fehler ::Auswahl_MailAdresse_aus_Konto";

}  // namespace

std::string Get_TelefonNr(std::string_view telefon) {
  const std::string result = AllTrim(telefon);
  std::string copy = plat::xbase::StrTran(plat::xbase::StrTran(result, "+", ""), "(0)", "");
  return AllTrim(copy).empty() ? std::string() : result;
}

std::vector<AnsprechpartnerRow> Get_Ansprechpartner_Array_Fuer_Konto(std::string_view konto,
                                                                     std::string_view form) {
  const std::string table = plat::xbase::Val(konto) > 4999999 ? "RKUNAP" : "SKUNAP";
  const bool email_form = form == "EMAIL";
  std::vector<AnsprechpartnerRow> rows;
  (void)LESEN(table, 1, plat::Value(konto));
  while (!fields::AtEnd(table) && fields::Text(table, "KONTO") == konto) {
    std::string name;
    for (const char* part : {"ANREDE", "AKADTITEL", "VORNAME", "NAME"}) {
      const std::string text = AllTrim(fields::Text(table, part));
      if (!text.empty()) name += text + " ";
    }
    name = AllTrim(name);
    const std::string funktion = AllTrim(fields::Text(table, "FUNKTION"));
    const std::string telefon = Get_TelefonNr(fields::Text(table, "TELEFON"));
    const std::string email1 = AllTrim(fields::Text(table, "EMAIL1"));
    if (email_form) {
      for (const std::string& email : {email1, AllTrim(fields::Text(table, "EMAIL2"))}) {
        if (!email.empty()) rows.push_back({name, funktion, "", email});
      }
    } else if (!(name + funktion + telefon + email1).empty()) {
      rows.push_back({name, funktion, telefon, email1});
    }
    fields::SkipNext(table);
  }
  return rows;
}

void Auswahl_MailAdresse_aus_Konto(const plat::Value& konten, std::string& adresse,
                                   const std::function<void()>& fertig, plat::gui::Object* parent) {
  const long saved = fields::Recno("SKUND");
  if (!FIELD_EXIST_IN_TABLE("APARTNER", "SKUND")) {
    MELDUNG({.lines = {"Funktion kann nicht ausgeführt werden:",
                       "Modul Anprechpartner im Kundenstamm nicht integriert!"},
             .title = std::string(kTitle),
             .picture = kPictureError});
    return;
  }
  std::vector<std::string> accounts;
  if (konten.IsChar()) {
    accounts.push_back(konten.AsString());
  } else if (konten.IsArray()) {
    for (const plat::Value& konto : konten.AsArray()) {
      const std::string text = konto.IsChar() ? konto.AsString() : std::string();
      if (std::find(accounts.begin(), accounts.end(), text) == accounts.end()) {
        accounts.push_back(text);
      }
    }
  } else {
    MELDUNG(
        {.lines = {"Ungültiger Aufruf mit Parameter-Typ xKonto: " + std::string(1, konten.type())},
         .title = std::string(kTitle),
         .picture = kPictureError});
    return;
  }

  std::vector<ChoiceEntry> rows;
  for (const std::string& konto : accounts) {
    if (!LESEN("SKUND", 1, plat::Value(konto))) continue;
    const std::string kurz = fields::Text("SKUND", "KURZ");
    const std::string email = AllTrim(fields::Text("SKUND", "EMAIL"));
    if (!email.empty()) rows.push_back({konto, kurz, email, "(Standard Mail-Adresse)", ""});
    for (const ContactRow& contact :
         Get_Ansprechpartner_Array_aus_MEMO(fields::Text("SKUND", "APARTNER"))) {
      if (AllTrim(contact.email).empty()) continue;
      rows.push_back(
          {konto, kurz, AllTrim(contact.email), AllTrim(contact.name), AllTrim(contact.funktion)});
    }
  }
  if (rows.empty()) {
    MELDUNG({.lines = {"Keine Mail-Adressen gefunden!"}});
  } else {
    FensterChoiceArgs args;
    args.cTitle = "Bitte wählen Sie eine Adresse:";
    args.aUeberschrift = {"Konto", "Suchbegriff", "E-Mail", "Name", "Funktion"};
    args.aColumns = {{7, true}, {22}, {30}, {22}, {20}};
    args.nZeilen = std::min<int>(20, static_cast<int>(rows.size()));
    args.nStart = 1;
    args.oParent = parent;
    const size_t count = rows.size();
    args.aChoiceAr = std::move(rows);
    const int chosen = BusinessChoiceList(args);
    if (chosen > 0 && static_cast<size_t>(chosen) <= count) {
      adresse = args.aChoiceAr[static_cast<size_t>(chosen) - 1][2].AsString();
    }
  }
  fields::SelectAndGoto("SKUND", saved);
  if (fertig) fertig();
}

}  // namespace juv
