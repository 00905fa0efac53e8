#pragma once
// The demo contact data: the fixed, fictional values the demo preparation
// writes into the demo accounts, and the publisher code of the Brelvan
// statement settings. They are a file of the deliverable,
// resources/demo/demo_kontakt.ini (section "[DEMO_KONTAKT]", lines
// Key=Value, ";" starts a comment, text in code page 1252), read once per
// run and never written.
//
// Thread safety: any thread; no shared state.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace juv {

struct DemoBank {
  std::string blz;  // eight digits
  std::string name;
  std::string konto;
};

struct DemoKontakt {
  std::string kurz;  // "SURNAME, FIRST NAME"
  std::string name;
  std::string firma;
  std::string strasse;
  std::string plz;
  std::string ort;
  std::string telefon;
  std::string fax;
  std::string email;
  std::string homepage;
  std::string steuernr;
  plat::Date geboren;
  DemoBank bank1;
  DemoBank bank2;
  std::string verlag;  // three characters
};

// The contact data of an INI text, or the reason there are none (in the
// system's words, naming the key).
struct DemoKontaktRead {
  std::optional<DemoKontakt> kontakt;
  std::string error;
};
DemoKontaktRead ParseDemoKontakt(std::string_view ini_text);

// The file's system path: $JUV_DEMO_DIR/demo_kontakt.ini when that variable
// is set, else the project's resources/demo folder.
std::string DemoKontaktPath();

// Reads and parses the file at `path`.
DemoKontaktRead ReadDemoKontakt(std::string_view path);

}  // namespace juv
