#pragma once
// SQL_PREFENSTER, the criteria window of a full-text SQL search: one input
// per standard criterion, one per code-list criterion (with a picture
// button and F3 for the code list, and the code's text beside it), and the
// maximum number of hits; a hint text from the data root's folder
// Allgem\Hinweistexte may stand in a box at the top. The window only
// collects the values: the caller builds the statement (sql_statement.h),
// runs it and shows the hits.
//
// Leaving a text input drops quotes and cleans the text for the full-text
// search (upper case, operator words quoted); an input of "*" only, or a
// code the code list does not know, is blanked with the signal tone.
//
// Result: one value per input in input order (text, the typed code, a number
// for an "N" row, "" for a row of another type), the maximum number of hits
// last; empty when the window was closed without "~Start Suche".
//
// The window is modal over the application and runs its own event loop on
// the UI thread. Thread safety: UI thread only.

#include <string>
#include <utility>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "framework/input/linked_controls.h"
#include "framework/lookup/sql_statement.h"
#include "platform/base/value.h"

namespace juv {

inline constexpr char kSqlHintFile[] = "Info_SQL_Abfrage.txt";

// `title`: a text, anything else gives "SQL-Abfrage"; the window's title is
// " " + title + " (Auto-Wildcard)". `hint_file`: "" gives kSqlHintFile.
std::vector<plat::Value> SQL_PREFENSTER(const plat::Value& title,
                                        const std::vector<SqlCriterion>& rows,
                                        const std::vector<SqlCodeCriterion>& code_rows,
                                        int max_hits, const std::string& hint_file = "");

// A text criterion as it stands after leaving its input: quotes become
// blanks; "*" alone becomes blanks of `length` (tone: true); anything else
// is cleaned for the full-text search and padded with blanks to `length`
// again, so that the input still takes as many characters as before.
struct CriterionInput {
  std::string value;
  bool tone = false;
};
CriterionInput CheckCriterionText(std::string_view value, int length);

// The part of a KZ a code-list input of a kind of 3, 4 or 5 characters
// holds: the whole code, its 2nd and 3rd, or its 3rd character.
std::string CodeOfKind(std::string_view kz, size_t kind_length);

class JUV_SQL_PreDialog : public JUVGetDialog {
 public:
  // The window's size and the layout's numbers come from the rows; Create
  // and then Def_Eingabe, JUV_MASKE and Def_Buttons build it (Build).
  JUV_SQL_PreDialog(plat::gui::Object* owner, std::vector<SqlCriterion> rows,
                    std::vector<SqlCodeCriterion> code_rows, int max_hits, std::string info);

  void Build();
  void Def_Eingabe();
  void Def_Buttons();
  // The STEXTE record chosen for code-list input `input` (1-based), or 0.
  int STEXTE_Auswahl(int input);
  bool Check_Input(int input);
  void FeldShow(int input);
  void StartSuche();
  void Keyboard(int key) override;

  // The unscaled size of the window's drawing area.
  static plat::gui::Size DesignSize(const std::vector<SqlCriterion>& rows, size_t code_rows,
                                    bool hint);

  std::vector<SqlCriterion> aSQL_Def_Std_Inputs;
  std::vector<SqlCodeCriterion> aSQL_Def_STEXTE_Inputs;
  int nMaxtreffer = 0;
  std::string cInfoText;
  std::vector<plat::Value> aRet;
  bool started = false;  // "~Start Suche" took the values
  int yStartPos = 0;
  int nFensterBreite = 0;
  std::vector<std::pair<int, std::string>> aSTEXTE_Kz;  // {input, kind}
  std::vector<int> ayPosTrennlinien;
  MaskRows cargo;  // one row per input; the controls link into it
  JUV_MLE* oHinweis = nullptr;
  JUVPushButton* oStart = nullptr;
  JUVPushButton* oCancel = nullptr;

 private:
  const std::string* KindOf(int input) const;
  bool IsTextInput(int input) const;
  void ShowInput(int input);
};

}  // namespace juv
