#include "framework/business/works/work_shares.h"

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::table::WorkArea;

WorkArea* SharesArea(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

std::string SharesText(std::string_view alias, std::string_view field) {
  WorkArea* area = SharesArea(alias);
  if (area == nullptr || area->eof()) return {};
  plat::Result<plat::Value> value = area->Get(field);
  return value.ok() ? value->AsString() : std::string();
}

double Number(std::string_view alias, std::string_view field) {
  WorkArea* area = SharesArea(alias);
  if (area == nullptr || area->eof()) return 0;
  plat::Result<plat::Value> value = area->Get(field);
  return value.ok() ? value->AsNumber() : 0;
}

bool AtEnd(std::string_view alias) {
  WorkArea* area = SharesArea(alias);
  return area == nullptr || area->eof();
}

// Notes the record of a table and puts it back.
struct NotedRecord {
  std::string alias;
  plat::table::RecNo recno = 0;
  explicit NotedRecord(std::string_view a) : alias(a) {
    if (WorkArea* area = SharesArea(alias)) recno = area->recno();
  }
  void Restore() const {
    if (WorkArea* area = SharesArea(alias)) {
      (void)plat::table::CurrentTableContext().Select(alias);
      (void)area->Goto(recno);
    }
  }
};

ShareTriple TripleOfRow() {
  return {Number("RBET01", "NETMIND"), Number("RBET01", "ANTEIL"),
          SharesText("RBET01", "SALDOVERR")};
}

// The RBET01 row the seek stands on belongs to the four key values.
bool RowIs(std::string_view werknr, std::string_view art, std::string_view betnr,
           std::string_view zenr) {
  return !AtEnd("RBET01") && SharesText("RBET01", "WERKNR") == werknr &&
         SharesText("RBET01", "ART") == art && SharesText("RBET01", "BETNR") == betnr &&
         SharesText("RBET01", "ZENR") == zenr;
}

}  // namespace

std::string Get_VerlagKz_zu_Werk(std::string_view werknr) {
  if (!LESEN("SMAT01", 1, plat::Value(werknr))) return "   ";
  return SharesText("SMAT01", "VERLAG");
}

std::vector<std::string> GemaRegistrations(std::string_view werknr) {
  std::vector<std::string> items;
  (void)LESEN("SMATGM", 1, plat::Value(werknr));
  WorkArea* area = SharesArea("SMATGM");
  while (area != nullptr && !area->eof() && SharesText("SMATGM", "WERKNR") == werknr) {
    items.push_back(SharesText("SMATGM", "GEMANR") + "." + SharesText("SMATGM", "FASSUNG_NR"));
    if (!plat::table::CurrentTableContext().Select("SMATGM").ok() || !area->SetOrder(1).ok() ||
        !area->Skip(1).ok()) {
      break;
    }
  }
  return items;
}

std::string JUV_GET_GEMA_DBWS(std::string_view werknr, std::string_view separator) {
  std::string text;
  for (const std::string& item : GemaRegistrations(werknr)) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

std::string GET_BETEILTABTYP(std::string_view alias) {
  const std::string werknr = SharesText(alias, "WERKNR");
  const std::string art = SharesText(alias, "ART");
  const std::string betnr = SharesText(alias, "BETNR");
  const std::string zenr = SharesText(alias, "ZENR");
  (void)LESEN("RBET01", 1, plat::Value(werknr + art + betnr + zenr));
  if (RowIs(werknr, art, betnr, zenr)) return "W";
  (void)LESEN("RBET01", 1, plat::Value("00000000" + betnr + zenr));
  if (RowIs("0000000", "0", betnr, zenr)) return "A";
  return "X";
}

std::string JUV_WERK_IST_ORI_SUB_WERK_OS(std::string_view werknr) {
  const NotedRecord smat01("SMAT01");
  const NotedRecord rkund("RKUND");
  const NotedRecord rbet("RBET");
  std::string result = "U";
  if (LESEN("SMAT01", 1, plat::Value(werknr)) &&
      LESEN("STEXTE", 1, plat::Value("VLN" + SharesText("SMAT01", "VERLAG"))) &&
      LESEN("RKUND", 1, plat::Value(plat::xbase::Left(SharesText("STEXTE", "BEZ2"), 7)))) {
    (void)LESEN("RBET", 2, plat::Value(SharesText("RKUND", "KONTO") + std::string(werknr)));
    // Only the row the seek stands on counts, found or not.
    const std::string art = SharesText("RBET", "ART");
    if (art == "v") result = "O";
    if (art == "w") result = "S";
  }
  smat01.Restore();
  rkund.Restore();
  rbet.Restore();
  return result;
}

ShareTriple BETEILLIGUNGSTABELLE_LESEN(const ShareQuery& q) {
  ShareTriple triple;
  const std::string participation = q.werknr + q.art + q.betnr + q.zenr;
  (void)LESEN("RBET01", 1, plat::Value(participation));
  if (RowIs(q.werknr, q.art, q.betnr, q.zenr)) {
    // A work share table without the income type does not fall back on the
    // general table.
    if (LESEN("RBET01", 1, plat::Value(participation + q.einart))) triple = TripleOfRow();
  } else if (LESEN("RBET01", 1, plat::Value("00000000" + q.betnr + q.zenr + q.einart))) {
    triple = TripleOfRow();
  }
  if (q.einart == kSpecialIncomeType) {
    triple.NETMIND = 0;
    triple.ANTEIL = 0;
    if (!q.quellauftrag) {
      MELDUNG({.lines = {"Programmfehler: Funktion Beteilligungstabelle_Lesen!",
                         "Der Quellauftrag für die Ermittlung der besonderen Beteiligung",
                         "ist NICHT angegeben!", "Bitte Service informieren!"}});
    } else if (LESEN("AUFBES", 1, plat::Value(*q.quellauftrag + q.art + q.betnr + q.zenr))) {
      triple.NETMIND = Number("AUFBES", "NETMIND");
      triple.ANTEIL = Number("AUFBES", "ANTEIL");
    }
  }
  if (q.netmind) triple.NETMIND = *q.netmind;
  return triple;
}

double ComputedShare(const ShareQuery& query) {
  const ShareTriple triple = BETEILLIGUNGSTABELLE_LESEN(query);
  const std::optional<bool>& four = oMainWindow().lTantGEMA_4_NK_Stellen;
  return plat::xbase::Round(triple.NETMIND * triple.ANTEIL / 100, four.value_or(false) ? 4 : 2);
}

}  // namespace juv
