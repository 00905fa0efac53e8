#pragma once
// The document window of one account: the account's documents of the account
// document table, one at a time (number, short information, memo, date and
// employee), with paging, a search list, import of a new document, editing of
// short information and memo under the record's lock, deletion of document
// and file, and a viewing copy opened with the desktop's program.
//
// KONTO_DOCS is called by an account window of another program
// (KontoCallWindow) with the account number, the alias of its account table
// and the alias of its document table (document_records.h) and the document
// folder; the window opens no table and is modal while it is open.
//
// Modes: "READ" while browsing, "WRITE" while one document record is locked
// for editing (by "Bearbeiten" or by the import); save, undo and a completed
// delete give the lock back, and so does closing the window.
//
// REQUIRES: the registry row "WinModal_Dummy"; STEXTE open under its name for
// the employees' names.
// Thread safety: UI thread only.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "framework/lookup/picker_rows.h"
#include "framework/windows/memo/memo_show.h"
#include "util/accounts/konto_call_window.h"

namespace juv {

inline constexpr std::string_view kDocumentWindowRow = "WinModal_Dummy";

class Konto_Dokumente_JUVGetDialog : public JUVGetDialog {
 public:
  Konto_Dokumente_JUVGetDialog(plat::gui::Object* parent, plat::gui::Object* owner,
                               std::optional<plat::gui::Point> position,
                               std::optional<plat::gui::Size> size);

  void Create() override;
  void Keyboard(int key) override;
  void before_JUV_Close() override;

  void JUV_Enable();
  bool Check_Input(int row);
  // A record of the document alias, or with "CLEAR" an empty form.
  void Fill_Cargo(unsigned long recno, std::string_view mode = {});
  void ShowStatics();
  int Dokument_Suche();
  [[nodiscard]] bool Geaendert();
  void Datensatz_Neu();
  std::string Datei_Auswahl();
  void Datensatz_Aendern();
  bool Datensatz_Speichern();
  void Datensatz_Undo();
  void Datensatz_Loeschen();
  void Satzzeiger_Move(std::string_view action);
  void Dokument_Oeffnen();
  void Div_Memo(int row);

  // The current record of the document alias is the document in row 1.
  bool ValidDocument() const;
  std::string Konto() const;

  MaskRows cargo;                                // number, short information, memo
  std::vector<JUVPushButton*> JUV_PushButtons;   // the fifteen switched buttons
  std::vector<std::array<int, 2>> button_pairs;  // beside each button: "READ", "WRITE"
  JUVPushButton* oButton_Bearbeiten = nullptr;   // "Dokument öffnen"
  std::vector<STD_QpStatic*> JUV_Statics;        // date, employee
  int yStartPos = 153;
  int xLenButtons = 90;
  int nFensterBreite = 540;
  std::string cPfad_Dokumente;
  std::string cDOK_Alias;
  std::string cStamm_Alias;
  KontoCallWindow* oCallWindow = nullptr;

 private:
  void Def_Eingabe();
  void Def_Buttons();
  void Def_Statics();
  std::string Row(int n) const;
  void SetRow(int n, const std::string& value);
  void TakeControls();
  void Focus(int row);
  std::string Field(std::string_view name) const;
  void SelectDocuments() const;
};

// The window function.
void KONTO_DOCS(KontoCallWindow* call_window, std::string_view konto, std::string_view stamm_alias,
                std::string_view dok_alias, std::string_view folder);

// The open document window, or null.
Konto_Dokumente_JUVGetDialog* OpenDocumentWindow();

// Seams of the two modal windows the form opens: the record picker over the
// account's documents and the memo window. Each setter returns the one it
// replaces; an empty function restores the real window.
using DocumentPicker = std::function<int(JuvDbInfoArgs& args)>;
DocumentPicker SetDocumentPicker(DocumentPicker picker);
using DocumentMemoShower = std::function<std::string(const MemoShowArgs& args)>;
DocumentMemoShower SetDocumentMemoShower(DocumentMemoShower shower);

}  // namespace juv
