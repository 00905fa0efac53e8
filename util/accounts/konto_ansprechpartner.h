#pragma once
// The contact-persons window of one account: up to ten contacts (name,
// function, telephone, e-mail) of the account record's tagged memo APARTNER
// in 40 fields, edited under the record's lock and written back with the
// change stamps; beside each telephone a dial button, beside each e-mail a
// mail button.
//
// KONTO_ANSPRECHPARTNER is called by an account window of another program
// (KontoCallWindow) with the alias under which that window has the account
// table open, positioned on the account. The contact window opens no table,
// disables the caller while it is open and takes over the caller's edit mode:
// a mode counts as "READ" or "WRITE" when it begins with that word.
//
// Writes happen only under a lock: the caller's (its mode counts as "WRITE"),
// the one "~Bearbeiten" took, or one the save takes itself; a lock this
// window took is released when it closes. Contacts another workstation
// saved since the fields were filled are loaded again when "~Bearbeiten"
// gets the lock, and a save that takes its own lock asks before it
// overwrites them.
//
// REQUIRES: the registry row "WinSKUND_Ansprechpartner" (the caller's
// program adds it); the account alias stays open and on its record while
// the window is open.
// Thread safety: UI thread only.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/accounts/konto_call_window.h"

namespace juv {

inline constexpr std::string_view kContactWindowRow = "WinSKUND_Ansprechpartner";

class KUNDE_Ansprechpartner_JUVGetDialog : public JUVGetDialog {
 public:
  KUNDE_Ansprechpartner_JUVGetDialog(plat::gui::Object* parent, plat::gui::Object* owner,
                                     std::optional<plat::gui::Point> position,
                                     std::optional<plat::gui::Size> size);

  void Create() override;
  void before_JUV_Close() override;

  void Fill_Cargo();
  void JUV_Enable();
  bool Check_Input(int row);
  [[nodiscard]] bool Geaendert();
  void Datensatz_Bearbeiten();
  // False when nothing was written (lock refused, or the user kept the form
  // to keep what the memo holds beyond the fields).
  bool Datensatz_Speichern();
  void SendMail(int contact);
  void Dial(int contact);

  MaskRows cargo;                                // the 40 field rows
  std::vector<JUVPushButton*> JUV_PushButtons;   // 3 push, 10 mail, 10 dial buttons
  std::vector<std::array<int, 2>> button_pairs;  // beside each button: "READ", other
  int yStartPos = 212;
  int nFensterBreite = 650;
  int nLEN_Name = 40;
  int nLEN_Funktion = 40;
  int nLEN_Telefon = 40;
  int nLEN_EMail = 100;
  // Shown width of each column in characters: the form's own, or more where
  // a stored value would not show whole in the screen's font.
  std::array<int, 4> display_lengths = {20, 15, 18, 30};
  KontoCallWindow* oCallWindow = nullptr;
  std::string cXKUND_Alias;
  std::function<void()> bUpdateAfterChange;

 private:
  void Def_Eingabe();
  void Def_Statics();
  void Def_Buttons();
  std::vector<std::string> FieldValues();
  std::string StoredMemo() const;
  bool OnRecord() const;
  // Whether this window, not its caller, holds the record's lock.
  bool lock_taken_ = false;
  std::string loaded_memo_;  // the memo the fields were filled from
  bool closing_ = false;     // the save runs from the close question
};

// The window function; `after_close` may be empty.
void KONTO_ANSPRECHPARTNER(KontoCallWindow* call_window, std::string_view alias,
                           std::function<void()> after_close);

// The open contact window, or null.
KUNDE_Ansprechpartner_JUVGetDialog* OpenContactWindow();

}  // namespace juv
