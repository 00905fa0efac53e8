#pragma once
// Tonvera_SC_Standards: the root of the print class chain. The e-invoice
// class derives from it and every print job from that, so each print object
// can pack files into a zip archive and build link texts.
//
// Packing runs in this process (platform/office): there is no outside zip
// program to install and no console window whose outcome the method cannot
// see, so JUV_Zipper returns the real outcome and deletes the packed files
// only after the finished archive was checked.
//
// Thread safety: an object belongs to the thread that uses it; messages block
// that thread until answered.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv {

class Tonvera_SC_Standards {
 public:
  Tonvera_SC_Standards() = default;
  Tonvera_SC_Standards(const Tonvera_SC_Standards&) = delete;
  Tonvera_SC_Standards& operator=(const Tonvera_SC_Standards&) = delete;
  virtual ~Tonvera_SC_Standards() = default;

  plat::Value xDummy;  // not used by the class

  // The link "[LinkText]: [RegExLink]:[LinkParameter]" built from the
  // configured cHtmlLinkRegParam, the link parameters (texts or nil, joined
  // by "_X_") and the link text; put on the clipboard ("CLIPBOARD") or into
  // a new mail ("MAIL", subject "Tonvera-Link" unless `cBetreff` is a text
  // of at least one character), or only returned ("DUMMY"). A failure shows
  // its message and returns "Fehler #1 (Create_JUV_Hyperlink)" to "#4".
  std::string Create_JUV_Hyperlink(const plat::Value& cAction, const plat::Value& aLinkParameter,
                                   const plat::Value& cLinkText,
                                   const plat::Value& cBetreff = {});

  // Packs the files (system paths) into the zip archive `cZipDatei`
  // (created, or extended with same-named entries replaced), each stored
  // under its file name. Two listed files of one name are refused before
  // anything is written. With `lLoeschen` logical true the files are deleted
  // once the archive was opened again and every entry checked. Shows
  // "*** Daten Erfolgreich gepackt ***" or "Fehler beim Packen: " with the
  // reason; true when the archive was written (and checked).
  bool JUV_Zipper(const std::vector<std::string>& aDateien, std::string_view cZipDatei,
                  const plat::Value& lLoeschen = {});

  // Packing needs no outside program: always true, nothing is copied.
  bool JUV_7za_Installiert();

  // The XML component is built in: always true, nothing is copied or
  // started, `cFehler` is left as it is.
  bool JUV_Chilkat_Install(std::string& cFehler);
};

}  // namespace juv
