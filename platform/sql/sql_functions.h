#pragma once
// The functions and the collation the session gives SQLite:
//  - UPPER(text): upper case by code page 1252 (ä -> Ä, š -> Š), where
//    SQLite's own knows only ASCII;
//  - CONTAINS(text, search): the full-text test of the server's dialect;
//  - xb_concat(a, b, ...): a || b || ..., NULL when any is NULL;
//  - xb_plus(a, b): "+" whose operand types show only at run time: numbers
//    are added, anything else is joined as text, NULL stays NULL;
//  - collation XBASE for character fields: byte order of code page 1252,
//    trailing blanks ignored, as the tables' own comparisons go.
// Pure functions; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

struct sqlite3;

namespace plat::sql {

// A search condition of CONTAINS (code page 1252):
//   search  := either ("OR" either)*
//   either  := negated (["AND"] negated)*   terms side by side must all hold
//   negated := "NOT" negated | "(" search ")" | term
//   term    := a word, or several words in double quotes; "*" at its start
//              lets the first word end with the term's first word, "*" at
//              its end lets the last word begin with the term's last word.
// The operator words count in any case; in double quotes they are words.
// Words are runs of letters and digits (1252); everything else separates
// them. Matching ignores case.
class ContainsPattern {
 public:
  // Refuses an empty search, an operator without operand, unbalanced
  // brackets or quotes.
  static Result<ContainsPattern> Parse(std::string_view search);

  bool Matches(std::string_view text_1252) const;
  // The same for text already in upper case (Upper1252).
  bool MatchesUpper(std::string_view upper_1252) const;

 private:
  struct Term {
    std::vector<std::string> words;  // upper case
    bool open_start = false;         // "*" in front
    bool open_end = false;           // "*" behind
  };
  struct Node {
    enum Kind { kTerm, kAnd, kOr, kNot } kind = kTerm;
    int term = -1;
    std::vector<int> children;
  };
  friend class ContainsParser;

  bool Eval(int node, std::string_view upper_text) const;
  bool TermMatches(const Term& term, std::string_view upper_text) const;

  std::vector<Term> terms_;
  std::vector<Node> nodes_;
  int root_ = -1;
};

// Registers UPPER, CONTAINS, xb_concat, xb_plus and XBASE on `db`.
Status RegisterFunctions(sqlite3* db);

}  // namespace plat::sql
