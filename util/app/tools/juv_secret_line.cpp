// juv_secret_line NAME: asks for a password twice without echo and prints
// the line for the secrets file, "NAME=pbkdf2-sha256$...", holding only a
// salted hash of it (framework/base/password_hash.h). For the manual
// table editor's DBMANU_ZAP_HASH and DBMANU_PFLEGE_HASH, the message box's
// SONDERFUNKTIONEN_HASH and the tournaments' KICKERTURNIER_HASH and
// KICKERTURNIER2_HASH. Names that begin with "BREL_" get the stored
// form of an employee's log-in instead ("p600$...", framework/login/
// employees.h): the transaction-data deletion writes it into the log-in row
// as it stands (BREL_Service_Passwort_HASH, BREL_Test_Passwort_HASH).
#include <openssl/crypto.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "framework/base/password_hash.h"
#include "framework/login/employees.h"
#include "platform/os/core_dump.h"
#include "platform/xbase/text_functions.h"

namespace {

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// One line from standard input, with the terminal's echo off when it is one.
std::string ReadHidden(const char* prompt) {
  std::cerr << prompt << std::flush;
  termios old_mode{};
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old_mode) == 0;
  if (terminal) {
    termios quiet = old_mode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    (void)tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (terminal) {
    (void)tcsetattr(STDIN_FILENO, TCSANOW, &old_mode);
    std::cerr << "\n";
  }
  return line;
}

void Wipe(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

}  // namespace

int main(int argc, char** argv) {
  // The password typed lies in memory until it is wiped: no core file.
  if (const plat::os::OsStatus s = plat::os::ForbidCoreDumps(); !s.ok()) {
    std::cerr << "Speicherabbilder nicht abgeschaltet: " << s.message() << "\n";
  }
  if (argc != 2 || !ValidName(argv[1])) {
    std::cerr << "Aufruf: juv_secret_line NAME   (NAME aus A-Z, a-z, 0-9, _)\n";
    return 2;
  }
  std::string first = ReadHidden("Passwort: ");
  std::string second = ReadHidden("Passwort wiederholen: ");
  const bool same = first == second;
  // The table editor's answers are exactly six characters, the tournaments'
  // at most ten, trimmed; another password could never be typed.
  const std::string name = argv[1];
  const bool editor = name.rfind("DBMANU_", 0) == 0;
  const bool login = name.rfind("BREL_", 0) == 0;
  const bool tournament = name.rfind("KICKERTURNIER", 0) == 0;
  const bool trimmed = first.empty() || (first.front() != ' ' && first.back() != ' ');
  // The log-in ignores blanks around a password and needs at least three
  // characters of it.
  const bool fits = editor       ? first.size() == 6
                    : login      ? plat::xbase::AllTrim(first).size() >=
                                  static_cast<size_t>(juv::kMinPasswordLength)
                    : tournament ? first.size() <= 10 && trimmed
                                 : true;
  std::string hash;
  if (same && fits) {
    hash = login ? juv::Passwort_Verschluesseln(first) : juv::MakePasswordHash(first);
  }
  Wipe(first);
  Wipe(second);
  if (!same) {
    std::cerr << "Die beiden Eingaben sind verschieden.\n";
    return 1;
  }
  if (!fits) {
    std::cerr << (editor ? "Das Passwort muss genau 6 Zeichen lang sein.\n"
                         : login ? "Das Passwort muss mindestens 3 Zeichen lang sein.\n"
                                 : "Das Passwort darf nicht mehr als 10 Zeichen haben und nicht "
                                   "mit Leerzeichen beginnen oder enden.\n");
    return 1;
  }
  if (hash.empty()) {
    std::cerr << "Kein Passwort eingegeben.\n";
    return 1;
  }
  std::cout << argv[1] << "=" << hash << "\n";
  return 0;
}
