#include "framework/login/employees.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/util/conversions.h"
#include "platform/os/environment.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::PadR;
using plat::xbase::Upper;

constexpr int kSaltBytes = 10;  // 20 hex digits: with the rest the text fits BEZ2
constexpr int kHashBytes = 32;
constexpr int kMaxIterationsThousands = 10000;  // a damaged count must not hang the log-in

// User keys and check values: the same everywhere, or stored rights lists
// and check values become unreadable.
constexpr std::array<int, kEmployeeCodeLength> kKeyAddend = {11, 23, 37};
constexpr long long kMultiplierAll = 7;
constexpr long long kMultiplierListed = 13;

std::mutex display_mutex;
LoginDisplay& Display() {
  static LoginDisplay display;  // guarded by display_mutex
  return display;
}

std::string Base64NoPad(const unsigned char* bytes, int length) {
  std::string out(4 * ((length + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, length);
  out.resize(static_cast<size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

std::string Hex(const unsigned char* bytes, int length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < length; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return out;
}

bool FromHex(std::string_view hex, unsigned char* out, int length) {
  if (static_cast<int>(hex.size()) != 2 * length) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (int i = 0; i < length; ++i) {
    const int hi = digit(hex[2 * i]);
    const int lo = digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

// The hash part of the stored form; empty when PBKDF2 fails.
std::string HashPart(std::string_view password, const unsigned char* salt, int iterations) {
  std::string upper = Upper(AllTrim(password));
  std::array<unsigned char, kHashBytes> hash{};
  const bool ok = PKCS5_PBKDF2_HMAC(upper.data(), static_cast<int>(upper.size()), salt, kSaltBytes,
                                    iterations, EVP_sha256(), kHashBytes, hash.data()) == 1;
  OPENSSL_cleanse(upper.data(), upper.size());
  std::string out = ok ? Base64NoPad(hash.data(), kHashBytes) : std::string();
  OPENSSL_cleanse(hash.data(), hash.size());
  return out;
}

plat::table::WorkArea* EmployeeArea(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

std::string CurrentField(std::string_view field) {
  plat::table::WorkArea* stexte = EmployeeArea("STEXTE");
  if (stexte == nullptr || stexte->eof()) return "";
  plat::Result<plat::Value> value = stexte->Get(field);
  return value.ok() && value->IsChar() ? AllTrim(value->AsString()) : std::string();
}

}  // namespace

std::string Passwort_Verschluesseln(std::string_view password, int iterations) {
  std::array<unsigned char, kSaltBytes> salt{};
  if (RAND_bytes(salt.data(), kSaltBytes) != 1) return "";
  return "p" + std::to_string(iterations / 1000) + "$" + Hex(salt.data(), kSaltBytes) + "$" +
         HashPart(password, salt.data(), iterations);
}

namespace {

// The parts of a stored form "p<thousands>$<salt>$<hash>"; none when the
// text is no such form.
struct StoredForm {
  int thousands = 0;
  std::array<unsigned char, kSaltBytes> salt{};
  std::string hash;
};
std::optional<StoredForm> ParseStoredForm(const std::string& text) {
  const size_t first = text.find('$');
  const size_t second = first == std::string::npos ? first : text.find('$', first + 1);
  if (text.empty() || text[0] != 'p' || second == std::string::npos || first < 2 || first > 6) {
    return std::nullopt;
  }
  StoredForm form;
  for (size_t i = 1; i < first; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    form.thousands = form.thousands * 10 + (text[i] - '0');
  }
  if (form.thousands < 1 || form.thousands > kMaxIterationsThousands ||
      !FromHex(std::string_view(text).substr(first + 1, second - first - 1), form.salt.data(),
               kSaltBytes)) {
    return std::nullopt;
  }
  form.hash = text.substr(second + 1);
  return form;
}

}  // namespace

PasswordCheck CheckPassword(std::string_view stored, std::string_view typed) {
  const std::string text = AllTrim(stored);
  if (text.empty()) return PasswordCheck::kNoneSet;
  const std::optional<StoredForm> form = ParseStoredForm(text);
  if (!form) return PasswordCheck::kWrong;
  const std::string actual = HashPart(typed, form->salt.data(), form->thousands * 1000);
  if (actual.empty() || actual.size() != form->hash.size()) return PasswordCheck::kWrong;
  return CRYPTO_memcmp(actual.data(), form->hash.data(), actual.size()) == 0
             ? PasswordCheck::kRight
             : PasswordCheck::kWrong;
}

bool IsStoredPasswordForm(std::string_view stored) {
  const std::string text(stored);
  const std::optional<StoredForm> form = ParseStoredForm(text);
  if (!form || text.size() > static_cast<size_t>(kStoredPasswordLength)) return false;
  // As HashPart writes it: the base64 of the hash without padding.
  if (form->hash.size() != (kHashBytes * 4 + 2) / 3) return false;
  for (const char c : form->hash) {
    const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!base64) return false;
  }
  return true;
}

std::string EmployeeKey(std::string_view code) {
  return std::string(kEmployeeKind) + PadR(code, kEmployeeCodeLength);
}

bool SeekEmployee(std::string_view code) { return LESEN("STEXTE", 1, EmployeeKey(code)); }

std::string CurrentEmployeeName() { return CurrentField("BEZ"); }
std::string CurrentStoredPassword() { return CurrentField("BEZ2"); }

std::string FillerText(int length) {
  std::string out;
  out.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    uint16_t r = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1) r = 0;
    out.push_back(static_cast<char>(46 + static_cast<int>(r / 65535.0 * 81)));
  }
  return out;
}

std::string Zugang_GetUserKey(std::string_view code) {
  const std::string padded = PadR(code, kEmployeeCodeLength);
  if (!SeekEmployee(padded)) return "+++";
  std::string key;
  for (int i = 0; i < kEmployeeCodeLength; ++i) {
    int k = static_cast<unsigned char>(padded[i]) + kKeyAddend[i];
    if (k > 255) k -= 255;
    key.push_back(static_cast<char>(k));
  }
  return key;
}

long long Zugang_NumCode(std::string_view right, std::string_view mode) {
  int width = static_cast<int>(right.size());
  if (plat::table::WorkArea* srecht = EmployeeArea("SRECHT")) {
    for (const plat::table::FieldDescriptor& f : srecht->header().fields) {
      if (f.name == "PROG_ID") width = f.length;
    }
  }
  long long sum = 0;
  for (char c : PadR(right, width)) sum += static_cast<unsigned char>(c);
  return sum * (mode == "ALLE" ? kMultiplierAll : kMultiplierListed);
}

void ApplyIdentityRule() {
  MainWindowConfig& w = oMainWindow();
  if (w.cJUV_Kunde.has_value() && w.cJUV_Kunde->rfind("ZORQUIST", 0) == 0) {
    w.PORT_ID = w.User_ID;
  } else if (w.lSetPORT_ID_To_Benutzername) {
    w.PORT_ID = w.User_Name;
  }
}

void SetLoginDisplay(LoginDisplay display) {
  std::lock_guard<std::mutex> lock(display_mutex);
  Display() = std::move(display);
}

bool IsSuperUserName(std::string_view name) {
  const std::string configured = Upper(AllTrim(oMainWindow().cSuperUser_Name));
  return !configured.empty() && Upper(AllTrim(name)) == configured;
}

void AnzeigeBenutzer() {
  LoginDisplay display;
  {
    std::lock_guard<std::mutex> lock(display_mutex);
    display = Display();
  }
  if (!display) return;
  MainWindowConfig& w = oMainWindow();
  if (w.User_Name.empty() && SeekEmployee(w.User_ID)) {
    w.User_Name = CurrentEmployeeName();
    if (w.lSetPORT_ID_To_Benutzername) {
      w.PORT_ID = w.User_Name;
    } else {
      w.PORT_ID = w.User_ID;
      if (AllTrim(w.PORT_ID).empty()) {
        w.PORT_ID = CONV_BEDINGT_TOOEMCP(plat::os::GetEnv("PORT_ID"));
      }
    }
  }
  display(w.User_Name);
  if (IsSuperUserName(w.User_Name) || IsSuperUserName(w.PORT_ID)) w.lSuperUser = true;
}

}  // namespace juv
