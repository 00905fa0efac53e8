#pragma once
// JUV_DB_PRE, the pre-search dialog: before a look-up opens the record
// picker, the user chooses the sort order (one radio button per sort row),
// types the start values of that order (one or two fields, each perhaps
// with a look-up on F3 and its binoculars button), ticks options, and
// starts the search, asks for the SQL search, or cancels. A hint text from
// <data root>\Allgem\Hinweistexte\ may stand in a box at the bottom.
//
// Result {choice, first value, second value, options}:
//   "~Start Suche":  {row, value 1, value 2 or "", options}
//   "S~QL-Abfrage":  {999, "   ", "   " or "", options}
//   cancel, Esc:     {0, "", "", nil}
// Options: the one option row's logical, else an array of all rows' values.
//
// The dialog runs modally in a nested event loop on the UI thread; it
// disables the menu and the registered windows while it is open.
// Thread safety: UI thread only.

#include <optional>
#include <string>
#include <vector>

#include "framework/input/juv_get_dialog.h"
#include "framework/input/linked_controls.h"
#include "framework/input/qp_get.h"
#include "framework/input/radio_group.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/lookup/lookup_registry.h"
#include "platform/base/value.h"
#include "platform/gui/raster_picture.h"

namespace juv {

inline constexpr int kDbPreSql = 999;
inline constexpr int kDbPreMaxRows = 21;

// One way of searching (a sort row).
struct DbPreSortRow {
  std::string caption;  // of the radio button: "PLZ", "Ortsname"
  std::string label1;   // "PLZ:"
  plat::Value value1{};  // start value; its type decides picture, font and width
  std::string label2{};
  plat::Value value2{};  // nil: the row has one field
  std::optional<std::string> lookup1 = std::nullopt;  // a look-up expression
  std::optional<std::string> lookup2 = std::nullopt;
  bool case_sensitive = false;  // "CASE SENSITIVE": text keeps its letter case
};

// An option check box {caption, value}; an empty caption gives no box.
struct DbPreOption {
  std::string caption;
  plat::Value value{};
};

struct JuvDbPreArgs {
  std::vector<DbPreSortRow> SortAr;  // 1 to 21 rows
  int nRadioAktiv = 1;
  std::string title = " Datenbankauskunft";
  std::optional<std::vector<DbPreOption>> aOption{};  // none: one invisible row
  plat::gui::Object* oCallWindow = nullptr;           // none: the main window
  std::string cHinweisDatei{};                        // hint file name; "" none
  bool lSQL_Button = false;
};

struct DbPreResult {
  int choice = 0;
  plat::Value first = std::string();
  plat::Value second = std::string();
  plat::Value options{};
};

DbPreResult JUV_DB_PRE(const JuvDbPreArgs& args);

// The text of a hint file in <data root>\Allgem\Hinweistexte\, lines joined
// by CR LF; "" for no file name, or after the warning that it is missing.
std::string ReadHintText(const std::string& file);

class JUV_DB_PreDialog : public JUVGetDialog {
 public:
  JUV_DB_PreDialog(plat::gui::Object* owner, const JuvDbPreArgs& args, std::string info);

  void Def_Pre_Maske();
  void JUV_SLE_create(int row);
  void Sek_Auskunft(const LookupBlock& block, int field);
  void StartSuche();
  void SQLSuche();
  void Keyboard(int key) override;

  JUVPushButton* oSButton1 = nullptr;
  JUVPushButton* oSButton2 = nullptr;
  std::optional<LookupBlock> bBlock1;
  std::optional<LookupBlock> bBlock2;
  QpGet* oInput1 = nullptr;
  QpGet* oInput2 = nullptr;
  STD_QpStatic* oStatic1 = nullptr;
  STD_QpStatic* oStatic2 = nullptr;
  JUVRadioGroup* oRadioGrp = nullptr;
  JUV_MLE* oHinweis = nullptr;
  plat::gui::PictureView* oLogo = nullptr;  // the firm's logo, when shown
  JUVPushButton* oStart = nullptr;
  JUVPushButton* oSql = nullptr;
  JUVPushButton* oCancel = nullptr;
  DbPreResult aRetAr;
  int nPosRechterTeil = 0;
  std::vector<DbPreSortRow> SortAr;
  std::vector<DbPreOption> aOption;
  plat::Value nRadioAktiv;
  plat::Value InputAr[2];  // the fields' values
  bool lTFOption = false;
  std::string cInfoText;
  int yStart_Plus = 0;
  bool lSQL_Button = false;
  bool done = false;

 private:
  QpGet* MakeField(int field, int y, const plat::Value& start, bool case_sensitive);
  JUVPushButton* MakeButton(int x, int y, int width, int height, const plat::Value& caption,
                            const char* tip, bool tab_stop, std::function<void()> action,
                            bool pre_select = false);
  void ShowLogo(int next_y, int window_height);
  plat::Value OptionsResult() const;
  void TakeFields();
  std::vector<plat::Value> option_values_;  // linked to the first three check boxes
  int built_row_ = 0;                        // the sort row whose fields stand
};

}  // namespace juv
