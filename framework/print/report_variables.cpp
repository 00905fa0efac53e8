// XDefData and the standard variables of DruckStandard.

#include <optional>
#include <string>

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "platform/os/clock.h"
#include "platform/report/report_codes.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::report::kLlNumeric;
using plat::report::kLlRtf;
using plat::report::kLlText;
using plat::xbase::AllTrim;

constexpr std::string_view kReportSoftLineBreak = "\x8D\n";  // 141 LF in memo text
constexpr std::string_view kCarDealer = "TOBRAK_AUTOMOBILE";
constexpr std::string_view kConditionalPageBreak = "{\\rtf1{\\page { }}}";

std::string Optional(const std::optional<std::string>& member) {
  return member ? AllTrim(*member) : std::string();
}

// BEZ and BEZ2 of the code-list record `key`, when the code list is open on
// this thread and holds it.
struct CodeEntry {
  std::string bez;
  std::string bez2;
};
std::optional<CodeEntry> CodeList(const std::string& key) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (tables.Number("STEXTE") == 0) return std::nullopt;
  if (!LESEN("STEXTE", 1, plat::Value(key))) return std::nullopt;
  plat::table::WorkArea* area = tables.Find("STEXTE");
  CodeEntry entry;
  if (plat::Result<plat::Value> bez = area->Get("BEZ"); bez.ok() && bez->IsChar()) {
    entry.bez = AllTrim(bez->AsString());
  }
  if (plat::Result<plat::Value> bez2 = area->Get("BEZ2"); bez2.ok() && bez2->IsChar()) {
    entry.bez2 = AllTrim(bez2->AsString());
  }
  return entry;
}

}  // namespace

void DruckStandard::XDefData(bool lFeld, std::optional<int> job, std::string_view cName,
                             std::string_view cInhalt, long nTyp, bool) {
  std::string content(cInhalt);
  if (nTyp == kLlText) {
    std::string joined;
    joined.reserve(content.size());
    size_t from = 0;
    for (size_t at = content.find(kReportSoftLineBreak); at != std::string::npos;
         at = content.find(kReportSoftLineBreak, from)) {
      joined.append(content, from, at - from);
      joined += ' ';
      from = at + kReportSoftLineBreak.size();
    }
    joined.append(content, from);
    content = std::move(joined);
    content = CONV_BEDINGT_TOANSICP(content);
  }
  const int handle = job.value_or(0);
  if (lFeld) {
    (void)LlDefineFieldExt(handle, cName, content, nTyp, 0);
  } else {
    (void)LlDefineVariableExt(handle, cName, content, nTyp, 0);
  }
}

void DruckStandard::Define_Var_Feld_Standard(std::optional<int> job, bool lDurchreichen,
                                             bool lFeld) {
  const MainWindowConfig& main = oMainWindow();
  auto define = [&](std::string_view name, const std::string& content, long type = kLlText) {
    XDefData(lFeld, job, name, content, type, lDurchreichen);
  };

  define("StandardPfad_Briefkopf", main.cPfad_Briefkoepfe
                                       ? AllTrim(*main.cPfad_Briefkoepfe)
                                       : AllTrim(PublicVars().Tonvera) + R"(\Allgem\Briefkopf\)");
  plat::Value firma;
  const bool has_firma = JUV_GETPARAMETER("FIRMA", 'C', firma) && firma.IsChar();
  define("Firma_Name", has_firma ? AllTrim(firma.AsString()) : std::string());
  define("Programm_Name", AllTrim(PublicVars().PRN));
  define("Tagesdatum", plat::xbase::Dtoc(plat::os::Today()));
  define("PORT_ID", AllTrim(main.PORT_ID));
  define("Druck_Briefkopf_JN",
         lDruck_Briefkopf.IsLogical() && lDruck_Briefkopf.AsLogical() ? "J" : "N");
  define("Mitarbeiter_ID", AllTrim(main.User_ID));
  const std::optional<CodeEntry> employee = CodeList("PMT" + main.User_ID);
  define("Mitarbeiter_Name",
         employee ? employee->bez : AllTrim(main.User_ID) + " <- unbekannter Mitarbeiter");
  define("StandardFirmenBriefkopf", Optional(main.cEigener_Briefkopf));
  define("StandardFirmenLogo", Optional(main.cEigenes_Logo));
  define("StandardAbsenderZeile_Aufkleber", Optional(main.cAbsenderZeile_Aufkleber));
  define("StandardEigeneUStId", Optional(main.cStd_UStId));
  define("SEPA_Glaebiger_ID", Optional(main.cSEPA_Glaeubiger_ID));

  const bool car_dealer = main.cJUV_Kunde && main.cJUV_Kunde->starts_with(kCarDealer);
  std::string code, short_name, long_name;
  if (main.cEigenes_Verlagskuerzel) {
    const std::string& raw = *main.cEigenes_Verlagskuerzel;
    code = AllTrim(raw);
    if (const std::optional<CodeEntry> entry = CodeList("VL " + raw)) {
      short_name = entry->bez;
      long_name = entry->bez2;
    } else {
      short_name = long_name =
          (car_dealer ? "Firmenkennzeichen >" : "Verlagskennzeichen >") + raw + "< unbekannt!";
    }
  }
  if (car_dealer) {
    define("StandardEigenesFirmenkennzeichen", code);
    define("StandardEigenerFirmenname_Kurz", short_name);
    define("StandardEigenerFirmenname_Lang", long_name);
  } else {
    define("StandardEigenesVerlagskennzeichen", code);
    define("StandardEigenerVerlagsname_Kurz", short_name);
    define("StandardEigenerVerlagsname_Lang", long_name);
  }
  define("StdDruck_Kopie_Nr",
         nDrStd_Kopie_Nr.IsNumeric() ? AllTrim(plat::xbase::Str(nDrStd_Kopie_Nr.AsNumber(), 3, 0))
                                     : std::string("0"),
         kLlNumeric);
  define("_RTF_Seitenumbruch_Bedingt", std::string(kConditionalPageBreak), kLlRtf);
  define("ZUGFeRD_Extended_JN", "N");
}

}  // namespace juv
