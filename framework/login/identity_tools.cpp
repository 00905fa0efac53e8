#include "framework/login/identity_tools.h"

#include <optional>
#include <string>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/business/hex_cipher.h"
#include "platform/gui/runtime.h"
#include "platform/xbase/text_functions.h"

namespace juv {

using plat::xbase::AllTrim;
using plat::xbase::PadR;

void EncryptTextAndShow(std::string_view text, const ClipboardWriter& clipboard) {
  const std::string trimmed = AllTrim(text);
  if (trimmed.empty()) return;
  plat::Result<std::string> hex = JUV_Hex_EnCrypt(trimmed);
  if (!hex.ok()) {
    MELDUNG(
        {.lines = {"Die Verschlüsselung ist nicht eingerichtet:",
                   "Kein Schlüssel (cCryptKey) in der Geheimnisdatei!", "Bitte Service anfordern!"},
         .picture = kPictureError});
    return;
  }
  if (clipboard) clipboard(*hex);
  MELDUNG({.lines = {"Das verschlüsselte Passwort lautet:", *hex,
                     "...und wurde in die Zwischenablage kopiert!"},
           .picture = kPictureInfo});
}

void ENCRYPT_TEXT(const ClipboardWriter& clipboard) {
  const std::optional<std::string> text =
      InputBox({.lines = {"Diese Funktion verschlüsselt den eingegebenen Text und kopiert",
                          "das verschlüsselte Ergebnis in die Windows Zwischenablage.",
                          "Max. 50 Zeichen, Leerzeichen am Anfang und Ende sind unzulässig!"},
                .title = "Passwort-Verschlüsselung",
                .initial = std::string(kEncryptTextLength, ' '),
                .length = kEncryptTextLength});
  if (!text) return;
  EncryptTextAndShow(
      PadR(*text, kEncryptTextLength),
      clipboard ? clipboard : [](std::string_view hex) { (void)plat::gui::SetClipboardText(hex); });
}

void CHANGE_PORT_ID() {
  MainWindowConfig& w = oMainWindow();
  const plat::Value text =
      JUV_CD_INPUT({.lines = {"Sie können die Identität für diese Sitzung ändern.",
                              "Die 'PORT_ID' wird automatisch mit dem Kürzel oder Namen",
                              "des angemeldeten Benutzers belegt."},
                    .label = "PORT_ID:",
                    .xInputVar = PadR(w.PORT_ID, kPortIdLength),
                    .title = "Identität wechseln"});
  if (!text.IsChar()) return;
  const std::string trimmed = AllTrim(PadR(text.AsString(), kPortIdLength));
  if (trimmed.empty()) {
    MELDUNG({.lines = {"Ungültige Eingabe; PORT_ID bleibt bestehen:", w.PORT_ID},
             .picture = kPictureError});
    return;
  }
  w.PORT_ID = trimmed;
}

void JUV_INFO_KEINAENDERUNGSRECHT() {
  MELDUNG({.lines = {"Bitte wenden Sie sich an eine/n Administrator/in",
                     "um das Änderungsrecht für dieses Modul zu erhalten.",
                     "Aktuell haben Sie lediglich das Leserecht."},
           .title = " Kein Zugriffsrecht!",
           .picture = kPictureError});
}

}  // namespace juv
