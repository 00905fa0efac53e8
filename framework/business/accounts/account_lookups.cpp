#include "framework/business/accounts/account_lookups.h"

#include "framework/access/record_primitives.h"
#include "framework/business/record_fields.h"
#include "platform/base/value.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Left;
using plat::xbase::PadR;

}  // namespace

std::string KontoTabelle(std::string_view konto) {
  return konto < std::string_view("5000000") ? "SKUND" : "RKUND";
}

std::string JUV_KONTOKURZ(std::string_view alias, std::string_view konto, int width) {
  std::string text = std::string(konto) + " Konto unbekannt!";
  if (LESEN(alias, 1, plat::Value(konto))) {
    text = AllTrim(fields::Text(alias, "KURZ")) + ", ";
    const std::string kfz = fields::Text(alias, "KFZ");
    if (kfz != "   ") text += AllTrim(kfz) + " - ";
    text += AllTrim(fields::Text(alias, "PLZ")) + " " + AllTrim(fields::Text(alias, "ORT"));
  }
  if (width > 0) text = PadR(text, width);
  return text;
}

std::string JUV_GETSPRACHE(std::string_view konto) {
  const std::string table = KontoTabelle(konto);
  const long saved = fields::Recno(table);
  std::string kfz = "   ";
  if (LESEN(table, 1, plat::Value(konto))) kfz = fields::Text(table, "KFZ");
  fields::SelectAndGoto(table, saved);
  if (kfz == "F  ") return "F";
  if (std::string_view("*   *A  *CH *").find(kfz) != std::string_view::npos) return "D";
  return "E";
}

std::string GETVERLAGSKONTO(std::string_view verlag, std::string_view kontoart) {
  std::string konto(kNoAccount);
  if (LESEN("STEXTE", 1, plat::Value("VLN" + std::string(verlag)))) {
    const bool kreditor = Left(kontoart, 8) == "KREDITOR";
    konto = Left(fields::Text("STEXTE", kreditor ? "BEZ2" : "BEZ"), 7);
  }
  return konto;
}

std::string GETSENDERKONTO(std::string_view sender) {
  std::string konto(kNoAccount);
  if (LESEN("STEXTE", 1, plat::Value("SEN" + std::string(sender)))) {
    konto = Left(fields::Text("STEXTE", "BEZ"), 7);
  }
  return konto;
}

VerlagNameCae GETVERLAGSNAME_CAE(std::string_view verlag) {
  const std::string unknown = "NAME UNBEKANNT: " + std::string(verlag);
  VerlagNameCae result{unknown, unknown};
  const std::string konto = GETVERLAGSKONTO(verlag, "KREDITOR");
  if (LESEN("RKUND", 1, plat::Value(konto))) {
    result.name = AllTrim(fields::Text("RKUND", "FRMNAME"));
    if (result.name.empty()) result.name = AllTrim(fields::Text("RKUND", "KURZ"));
    result.cae_nr = AllTrim(fields::Text("RKUND", "CAE_NR"));
  }
  return result;
}

}  // namespace juv
