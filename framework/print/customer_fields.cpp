// The customer-master report fields of DruckStandard.

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/business/accounts/address_form.h"
#include "framework/business/record_fields.h"
#include "framework/print/druck_standard.h"
#include "platform/base/value.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/text_functions.h"

namespace juv {

void DruckStandard::Define_Felder_Allgemein_Kundenstamm(long nRecno, std::optional<int> job,
                                                        bool lDurchreichen, bool lFeld) {
  using plat::xbase::AllTrim;
  const long saved = fields::Recno("PKUND");
  auto define = [&](std::string_view name, const std::string& content) {
    XDefData(lFeld, job, name, content, plat::report::kLlText, lDurchreichen);
  };
  auto trimmed = [](std::string_view field) { return AllTrim(fields::Text("PKUND", field)); };

  fields::SelectAndGoto("PKUND", nRecno);
  const std::string konto = fields::Text("PKUND", "KONTO");
  define("KUNDE_Konto", konto);
  define("KUNDE_Suchbegriff", trimmed("KURZ"));
  define("KUNDE_Anschrift", ADRESSFORM_Text("PKUND", "SLAND", konto));
  // The address seeks the account in order 1. For a record outside the table
  // that soft seek lands on some other customer: read the rest from the
  // record asked for, blank at the end of the table.
  fields::SelectAndGoto("PKUND", nRecno);
  define("KUNDE_Info", trimmed("INFO"));
  const std::string kart = fields::Text("PKUND", "KART");
  define("KUNDE_KundenArt_Kz", AllTrim(kart));
  define("KUNDE_KundenArt_Bez", LESEN("STEXTE", 1, plat::Value("KDA" + kart))
                                    ? AllTrim(fields::Text("STEXTE", "BEZ"))
                                    : std::string());
  define("KUNDE_Sperre_JN", trimmed("SPERRKZ") == "1" ? "J" : "N");
  define("KUNDE_Telefon", trimmed("TELEFON"));
  define("KUNDE_Telefax", trimmed("FAX"));
  define("KUNDE_eMail", trimmed("EMAIL"));
  define("KUNDE_Homepage", trimmed("HOMEPAGE"));
  define("KUNDE_Anrede", trimmed("ANREDE"));
  fields::SelectAndGoto("PKUND", saved);
}

}  // namespace juv
