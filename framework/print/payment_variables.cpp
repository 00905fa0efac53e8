// The payment-type report variables of DruckStandard.

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/business/cards/card_number_star.h"
#include "framework/business/record_fields.h"
#include "framework/print/druck_standard.h"
#include "framework/util/date_helpers.h"
#include "platform/base/value.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;
using plat::xbase::SubStr;

struct Tag {
  const char* text;
  int flags[2];  // indexes into the flag table; -1: none
};

// The flags in the order they are defined.
constexpr const char* kFlags[] = {"ZA_Standard_JN",    "ZA_Bankeinzug_JN",    "ZA_Kreditkarte_JN",
                                  "ZA_PayPal_JN",      "ZA_Online_Einzug_JN", "ZA_Nachnahme_JN",
                                  "ZA_Bezahlt_JN",     "ZA_BAG_JN",           "ZA_Gutschrft_JN",
                                  "ZA_ZielVariabel_JN"};
constexpr int kStandard = 0;
constexpr int kZielVariabel = 9;

constexpr Tag kTags[] = {{"ART=EINZUG", {1, -1}},
                         {"ART=KARTE", {2, -1}},
                         {"ART=PAYPAL", {3, -1}},
                         {"ART=ONLINE_EINZUG", {4, -1}},
                         {"ART=GUTSCHRIFT", {8, -1}},
                         {"ART=BEZAHLT", {6, -1}},
                         {"ART=NN", {5, -1}},
                         {"ART=BAG", {7, -1}},
                         {"ART=GUTSCHRIFT/BAG", {7, 8}},
                         {"[VARIABEL]", {kZielVariabel, -1}}};

struct Template {
  const char* with_discount;
  const char* without;
};
constexpr Template kTemplates[] = {
    {"<TAGENETTO> Tage, <SKONTOTAGE> Tage <SKONTO>% Skonto", "<TAGENETTO> Tage"},
    {"<TAGENETTO> days, <SKONTOTAGE> days <SKONTO>% discount", "<TAGENETTO> days"},
    {"<TAGENETTO> jours, <SKONTOTAGE> jours <SKONTO>% excompte", "<TAGENETTO> jours"},
};

std::string PaymentText(std::string_view alias, std::string_view field) {
  return AllTrim(fields::Text(alias, field));
}

std::string DateText(plat::Date date) {
  return date.empty() ? std::string() : plat::xbase::Dtoc(date);
}

}  // namespace

void DruckStandard::Define_Var_Feld_Zahlungsart(std::optional<int> job, bool lDurchreichen,
                                                bool lFeld, std::string_view cKonto,
                                                std::string_view cZahlArt, double nNettoTage,
                                                double nSkontoTage, double nSkontoProzent,
                                                plat::Date dZiel, plat::Date dSkontoZiel) {
  auto define = [&](std::string_view name, const std::string& content,
                    long type = plat::report::kLlText) {
    XDefData(lFeld, job, name, content, type, lDurchreichen);
  };
  const long saved = fields::Recno("SKUND");
  if (!LESEN("SKUND", 1, plat::Value(cKonto))) fields::GoPastEnd("SKUND");

  const std::string kfz = fields::Text("SKUND", "KFZ");
  const bool eu = kfz != "   " && LESEN("SLAND", 1, plat::Value(kfz)) &&
                  AllTrim(fields::Text("SLAND", "EUMITGL")) == "J";
  define("Zahler_EGMitglied_JN", eu ? "J" : "N");
  define("Zahler_Inland_JN", kfz == "   " || kfz.empty() ? "J" : "N");
  define("Zahler_UST_ID", PaymentText("SKUND", "USTID"));
  define("Zahler_BAG_Nr", PaymentText("SKUND", "BAGNR"));
  define("Zahler_Bank_Konto", PaymentText("SKUND", "BANKKTO"));
  const std::string blz = fields::Text("SKUND", "BANKBLZ");
  define("Zahler_Bank_BLZ",
         AllTrim(SubStr(blz, 1, 3) + " " + SubStr(blz, 4, 3) + " " + SubStr(blz, 7, 2)));
  define("Zahler_Bank_Name", PaymentText("SKUND", "BANKNAME"));
  define("Zahler_Bank_IBAN", PaymentText("SKUND", "BANK_IBAN"));
  define("Zahler_Bank_SWIFT", PaymentText("SKUND", "BANK_SWIFT"));
  define("Zahler_Bank_Mandatsreferenz", PaymentText("SKUND", "BE_MANDAT"));
  define("Zahler_KredKart_Firma", PaymentText("SKUND", "KK_FIRMA"));
  // Only the masked number ever reaches a report.
  const std::string masked = JUV_GET_KREDITKARTE_NR_STERN("SKUND", fields::Text("SKUND", "KONTO"));
  define("Zahler_KredKart_Nummer", masked);
  define("Zahler_KredKart_NR_Stern", masked);
  define("Zahler_KredKart_Inhaber", PaymentText("SKUND", "KK_INH"));
  const std::string jjmm = fields::Text("SKUND", "KK_JJMM");
  define("Zahler_KredKart_Ablauf", SubStr(jjmm, 3, 2) + "/" + SubStr(jjmm, 1, 2));

  bool flags[std::size(kFlags)] = {};
  flags[kStandard] = true;
  std::string texts[3];
  if (LESEN("STEXTE", 1, plat::Value("ZAZ" + std::string(cZahlArt)))) {
    const std::string options = plat::xbase::Upper(fields::Text("STEXTE", "BEZ2"));
    for (const Tag& tag : kTags) {
      if (options.find(tag.text) == std::string::npos) continue;
      for (int flag : tag.flags) {
        if (flag >= 0) flags[flag] = true;
      }
      if (tag.flags[0] != kZielVariabel) flags[kStandard] = false;
    }
    texts[0] = PaymentText("STEXTE", "BEZ");
    texts[1] = LESEN("STEXTE", 1, plat::Value("ZAY" + std::string(cZahlArt)))
                   ? PaymentText("STEXTE", "BEZ")
                   : texts[0];
    texts[2] = LESEN("STEXTE", 1, plat::Value("ZAX" + std::string(cZahlArt)))
                   ? PaymentText("STEXTE", "BEZ")
                   : texts[0];
  } else {
    for (int i = 0; i < 3; ++i) {
      std::string text = nSkontoProzent != 0 ? kTemplates[i].with_discount : kTemplates[i].without;
      text = StrTran(text, "<TAGENETTO>", AllTrim(plat::xbase::Str(nNettoTage, 3)));
      text = StrTran(text, "<SKONTOTAGE>", AllTrim(plat::xbase::Str(nSkontoTage, 3)));
      text = StrTran(text, "<SKONTO>",
                     AllTrim(plat::xbase::Transform(plat::Value(nSkontoProzent), "@E 99.99")));
      texts[i] = text;
    }
  }
  for (size_t i = 0; i < std::size(kFlags); ++i) define(kFlags[i], flags[i] ? "J" : "N");
  define("ZA_Text", texts[0]);
  define("ZA_Text_E", texts[1]);
  define("ZA_Text_F", texts[2]);
  define("ZA_ZielDatum", DateText(dZiel));
  define("ZA_ZielDatum_Englisch", GETENGLDATE(dZiel));
  define("ZA_SkontoZiel", DateText(dSkontoZiel));
  define("ZA_SkontoZiel_Englisch", GETENGLDATE(dSkontoZiel));
  define("ZA_SkontoProzent",
         nSkontoProzent != 0 ? AllTrim(plat::xbase::Str(nSkontoProzent, 12, 2)) : std::string(),
         plat::report::kLlNumeric);
  fields::SelectAndGoto("SKUND", saved);
}

}  // namespace juv
