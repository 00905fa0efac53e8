#include "util/sales/sales_codes.h"

#include <optional>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

constexpr int kAuftArtElements = 16;
constexpr int kPosArtElements = 10;
constexpr int kStatusElements = 8;

std::string FieldText(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> value = area.Get(name);
  return value.ok() && value->IsChar() ? value->AsString() : std::string();
}

// Rows of one kind in table order, the head record "000" included.
std::vector<SalesCodeRow> ReadKind(std::string_view kind) {
  std::vector<SalesCodeRow> rows;
  (void)LESEN("STEXTE", 1, std::string(kind));
  plat::table::WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
  if (stexte == nullptr) return rows;
  while (!stexte->eof() && FieldText(*stexte, "ART") == kind) {
    rows.push_back(
        {FieldText(*stexte, "KZ"), FieldText(*stexte, "BEZ2"), FieldText(*stexte, "BEZ")});
    if (!stexte->Skip(1).ok()) break;
  }
  return rows;
}

std::vector<plat::Value> Placeholder(int elements) {
  std::vector<plat::Value> row(elements, plat::Value(std::string()));
  row[0] = plat::Value("XXX");
  return row;
}

bool Has(std::string_view text, std::string_view keyword) {
  return text.find(keyword) != std::string_view::npos;
}

// The three characters right after `keyword` (fewer at the end of the text);
// nullopt when the keyword is absent.
std::optional<std::string> CodeAfter(std::string_view text, std::string_view keyword) {
  const size_t at = text.find(keyword);
  if (at == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(at + keyword.size(), 3));
}

const SalesCodeRow* FindRow(const std::vector<SalesCodeRow>& rows, std::string_view code) {
  for (const SalesCodeRow& row : rows) {
    if (row.KZ == code) return &row;
  }
  return nullptr;
}

bool CachedIn(const std::vector<plat::Value>& row, std::string_view code) {
  return !row.empty() && row[0].IsChar() && row[0].AsString() == code;
}

[[noreturn]] void Fatal(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  QuitFailing();
}

// Sign of a "+"/"-" pair: the "+" form wins when both occur.
double Sign(std::string_view text, std::string_view stem) {
  if (Has(text, std::string(stem) + "+")) return 1;
  if (Has(text, std::string(stem) + "-")) return -1;
  return 0;
}

std::string SalesCodesTrim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

[[noreturn]] void QuitFailing() {
  try {
    APPQUIT();
  } catch (const ProgramEnd&) {
    throw ProgramEnd(1);
  }
}

std::vector<std::string> PositionsListe(std::string_view text) {
  std::vector<std::string> codes;
  size_t at = text.find('|');
  if (at == std::string_view::npos) return codes;
  ++at;
  for (;;) {
    const size_t bar = text.find('|', at);
    if (bar == std::string_view::npos) break;
    std::string code = SalesCodesTrim(text.substr(at, bar - at));
    if (code.size() != 3) break;
    codes.push_back(std::move(code));
    at = bar + 1;
  }
  return codes;
}

void SalesCodes::JUV_Init() {
  aAuftragsArten = ReadKind("VAA");
  aPositionsArten = ReadKind("VAB");
  aStatusKz = ReadKind("VSK");
  aAuftArtParameter = Placeholder(kAuftArtElements);
  aPosArtParameter = Placeholder(kPosArtElements);
  aStatusParameter = Placeholder(kStatusElements);
}

void SalesCodes::AuftragsArt_Init(std::string_view code) {
  if (CachedIn(aAuftArtParameter, code)) return;
  ++parse_count_;
  std::vector<plat::Value>& p = aAuftArtParameter;
  p.assign(kAuftArtElements, plat::Value(false));
  p[0] = std::string(code);
  p[3] = 1.0;
  p[4] = std::string();
  p[5] = plat::ValueArray{};
  p[11] = std::string();
  p[13] = std::string();
  p[14] = std::string();
  const SalesCodeRow* row = FindRow(aAuftragsArten, code);
  if (row == nullptr) return;
  const std::string_view text = row->BEZ2;
  const std::string kind(code);

  p[1] = Has(text, "FAKT!");
  p[2] = Has(text, "FIBU");
  if (Has(text, "VORZ-")) p[3] = -1.0;
  if (std::optional<std::string> storno = CodeAfter(text, "STORNO=")) {
    if (FindRow(aAuftragsArten, *storno) == nullptr) {
      Fatal({"Fehlerhafte Verschlüsselung Auftragsart/Storno!", "Art: " + kind,
             "in STEXTE/PAR/VAA - Abbruch!"});
    }
    p[4] = *storno;
  }
  plat::ValueArray positions;
  for (const std::string& listed : PositionsListe(text)) {
    if (FindRow(aPositionsArten, listed) == nullptr) {
      Fatal({"Fehlerhafte Verschlüsselung Auftragsart!", "Art: " + kind,
             "Positionsart ungültig: " + listed, "in STEXTE/PAR/VAA - Abbruch!"});
    }
    positions.push_back(plat::Value(listed));
  }
  p[5] = std::move(positions);
  p[6] = Has(text, "VORMERKER");
  p[7] = Has(text, "VERTR");
  p[8] = Has(text, "REISE");
  p[9] = Has(text, "NOVA");
  p[10] = Has(text, "AUTO");
  if (std::optional<std::string> zahlart = CodeAfter(text, "ZAHLART=")) {
    // A blank (or a keyword at the very end) means no payment type.
    if (zahlart->empty() || (*zahlart)[0] == ' ') {
      p[11] = std::string("   ");
    } else if (LESEN("STEXTE", 1, "ZAZ" + *zahlart)) {
      p[11] = *zahlart;
    } else {
      MELDUNG({.lines = {"Fehler in den Parametern für die Auftragsart: " + kind,
                         "Zahlungsart unbekannt: " + *zahlart, "Bitte fordern Sie den Service an!",
                         "Auftragsart: " + kind, "Parameter:", std::string(text)}});
    }
  }
  p[12] = Has(text, "BUCH-");
  if (std::optional<std::string> echt = CodeAfter(text, "ECHT=")) {
    if (FindRow(aAuftragsArten, *echt) == nullptr) {
      Fatal({"Fehlerhafte Verschlüsselung Auftragsart/Echt!", "Art: " + kind,
             "in STEXTE/PAR/VAA - Abbruch!"});
    }
    p[13] = *echt;
  }
  if (std::optional<std::string> quelle = CodeAfter(text, "GQ=")) {
    if (FindRow(aAuftragsArten, *quelle) == nullptr) {
      Fatal({"Fehlerhafte Verschlüsselung Auftragsart/Quelle!", "Art: " + kind,
             "in STEXTE/PAR/VAA - Abbruch!"});
    }
    p[14] = *quelle;
  }
  p[15] = Has(text, "PROFORMA");
}

void SalesCodes::PositionsArt_Init(std::string_view code) {
  if (CachedIn(aPosArtParameter, code)) return;
  ++parse_count_;
  std::vector<plat::Value>& p = aPosArtParameter;
  p.assign(kPosArtElements, plat::Value(0.0));
  p[0] = std::string(code);
  p[1] = false;
  p[7] = false;
  p[8] = std::string();
  p[9] = std::string();
  const SalesCodeRow* row = FindRow(aPositionsArten, code);
  if (row == nullptr) return;
  const std::string_view text = row->BEZ2;
  const std::string kind(code);

  p[1] = Has(text, "FAKT!");
  p[2] = Sign(text, "*L");
  p[3] = Sign(text, "*V");
  p[4] = Sign(text, "*F");
  p[5] = Sign(text, "*W");
  p[6] = Sign(text, "*S");
  p[7] = Has(text, "PARTIE");
  if (std::optional<std::string> storno = CodeAfter(text, "STORNO=")) {
    if (FindRow(aPositionsArten, *storno) == nullptr) {
      Fatal({"Fehlerhafte Verschlüsselung Positionsart/Storno!", "Art: " + kind,
             "in STEXTE/PAR/VAB - Abbruch!"});
    }
    p[8] = *storno;
  }
  if (std::optional<std::string> echt = CodeAfter(text, "ECHT=")) {
    if (FindRow(aPositionsArten, *echt) == nullptr) {
      Fatal({"Fehlerhafte Verschlüsselung Positionsart/Echt!", "Art: " + kind,
             "in STEXTE/PAR/VAB - Abbruch!"});
    }
    p[9] = *echt;
  }
}

void SalesCodes::ArtikelStatus_Init(std::string_view code) {
  if (CachedIn(aStatusParameter, code)) return;
  ++parse_count_;
  std::vector<plat::Value>& p = aStatusParameter;
  p.assign(kStatusElements, plat::Value(false));
  p[0] = std::string(code);
  p[3] = true;  // an unknown status blocks
  p[6] = std::string(kStatusUnbekannt);
  p[7] = std::string(kStatusUnbekannt);
  const SalesCodeRow* row = FindRow(aStatusKz, code);
  if (row == nullptr) return;
  const std::string_view text = row->BEZ2;
  p[6] = row->BEZ;
  p[1] = Has(text, "LAGERBUCHUNG");
  p[2] = Has(text, "AUSGELAUFEN");
  p[3] = Has(text, "SPERRE");
  p[4] = Has(text, "VORMERKER");
  p[5] = Has(text, "BESTART");
  const size_t e = text.find("E=");
  if (e == std::string_view::npos) {
    p[7] = row->BEZ;
  } else {
    const std::string_view rest = text.substr(e + 2);
    p[7] = std::string(rest.substr(0, rest.find('<')));
  }
}

bool SalesCodes::ArtikelGesperrt(std::string_view artikelnr) {
  if (!LESEN("VARTIK", 1, std::string(artikelnr))) return true;
  plat::table::WorkArea* vartik = plat::table::CurrentTableContext().Find("VARTIK");
  if (vartik == nullptr || FieldText(*vartik, "SPERRKZ") == "1") return true;
  ArtikelStatus_Init(FieldText(*vartik, "STATUS"));
  return Status(kStatusSperre).AsLogical();
}

std::string SalesCodes::GetStatusLieferbar() const {
  for (const SalesCodeRow& row : aStatusKz) {
    if (Has(row.BEZ2, "LAGERBUCHUNG")) return row.KZ;
  }
  return std::string();
}

}  // namespace juv
