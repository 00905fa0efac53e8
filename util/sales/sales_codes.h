#pragma once
// The keyword decoders of the sales side: order kinds ("VAA"), position kinds
// ("VAB") and article status codes ("VSK") of the code list STEXTE carry
// keyword parameters in BEZ2; the three _Init methods turn the text of one
// code into a positional parameter row that the sales rules read by element
// number (element 1 = the code the row describes).
//
// Invariants:
//  (1) the source lists are read once by JUV_Init and change only when it
//      runs again;
//  (2) each row is a one-entry cache: asking again for the code it holds
//      (same length, same bytes) parses nothing;
//  (3) "XXX" in element 1 marks a row not parsed yet.
// A reference to another kind that is not in its list is a configuration
// error: the message is shown and the program ends with a failing status.
//
// Thread safety: the thread that owns the work areas STEXTE and VARTIK.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv {

// One code of a source list; BEZ only for status codes. Stored as read.
struct SalesCodeRow {
  std::string KZ;
  std::string BEZ2;
  std::string BEZ;
};

// Element numbers of the order-kind row.
inline constexpr int kAuftArtFakt = 2;
inline constexpr int kAuftArtVorzeichen = 4;
inline constexpr int kAuftArtPositionen = 6;
inline constexpr int kAuftArtReise = 9;
inline constexpr int kAuftArtNova = 10;
inline constexpr int kAuftArtAuto = 11;
inline constexpr int kAuftArtZahlart = 12;
// Element numbers of the position-kind row: the signs *L, *V, *F, *W, *S.
inline constexpr int kPosArtLager = 3;
inline constexpr int kPosArtVerkauf = 4;
inline constexpr int kPosArtFreiEx = 5;
inline constexpr int kPosArtWerbung = 6;
inline constexpr int kPosArtSchwund = 7;
// Element numbers of the status row.
inline constexpr int kStatusSperre = 4;
inline constexpr int kStatusText = 7;
inline constexpr int kStatusTextE = 8;

// Elements 7 and 8 of a status code that is not in the list.
inline constexpr const char* kStatusUnbekannt = "UNBEKANNT!!!!";

class SalesCodes {
 public:
  // Reads the three source lists from STEXTE (order 1) and sets each row to
  // its placeholder. REQUIRES: STEXTE open.
  void JUV_Init();

  // Fill the rows for one code; nothing when the row already holds it.
  // AuftragsArt_Init may seek "ZAZ" in STEXTE and leaves it selected then.
  void AuftragsArt_Init(std::string_view code);
  void PositionsArt_Init(std::string_view code);
  void ArtikelStatus_Init(std::string_view code);

  // True when the article may not be sold: not in VARTIK, SPERRKZ "1", or a
  // status that is unknown or carries "SPERRE". Leaves VARTIK selected.
  [[nodiscard]] bool ArtikelGesperrt(std::string_view artikelnr);
  // The first status code whose keywords hold "LAGERBUCHUNG"; empty if none.
  std::string GetStatusLieferbar() const;

  // Element `n` (from 1) of a row.
  const plat::Value& AuftArt(int n) const { return aAuftArtParameter.at(n - 1); }
  const plat::Value& PosArt(int n) const { return aPosArtParameter.at(n - 1); }
  const plat::Value& Status(int n) const { return aStatusParameter.at(n - 1); }

  // How many codes were parsed since construction (the cache's witness).
  int parse_count() const { return parse_count_; }

  std::vector<SalesCodeRow> aAuftragsArten;
  std::vector<plat::Value> aAuftArtParameter;
  std::vector<SalesCodeRow> aStatusKz;
  std::vector<SalesCodeRow> aPositionsArten;
  std::vector<plat::Value> aPosArtParameter;
  std::vector<plat::Value> aStatusParameter;

 private:
  int parse_count_ = 0;
};

// The codes of the vertical-bar list in `text`: the segments between bars
// after the first "|", blanks around each ignored, while each holds exactly
// three characters; a last segment without its closing bar is not taken.
std::vector<std::string> PositionsListe(std::string_view text);

// Ends the program through APPQUIT with a failing status (exit code 1).
[[noreturn]] void QuitFailing();

}  // namespace juv
