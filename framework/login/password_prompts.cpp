#include "framework/login/password_prompts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdio>

#include "framework/base/meldung.h"
#include "framework/base/secrets_file.h"
#include "platform/os/clock.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {

std::string PASSWORT_EINGABE(const std::vector<std::string>& lines, const plat::Value& title,
                             std::string_view templ) {
  const std::optional<std::string> typed =
      InputBox({.lines = lines,
                .title = title.IsChar() ? title.AsString() : " Passwortabfrage",
                .initial = std::string(templ.size(), ' '),
                .length = static_cast<int>(templ.size()),
                .masked = true});
  return typed ? plat::xbase::AllTrim(typed->substr(0, templ.size())) : std::string();
}

std::optional<std::string> DayCode(const plat::Secret& key, plat::Date date) {
  if (key.empty()) return std::nullopt;
  const std::string day = plat::xbase::Dtos(date);
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int length = 0;
  const std::string_view k = key.Reveal();
  if (HMAC(EVP_sha256(), k.data(), static_cast<int>(k.size()),
           reinterpret_cast<const unsigned char*>(day.data()), day.size(), mac.data(),
           &length) == nullptr) {
    return std::nullopt;
  }
  const unsigned long n =
      (static_cast<unsigned long>(mac[0]) << 24 | mac[1] << 16 | mac[2] << 8 | mac[3]) % 10000;
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04lu", n);
  OPENSSL_cleanse(mac.data(), mac.size());
  return std::string(digits);
}

bool ZUGANGSCHECK(const std::vector<std::string>& lines, const plat::Value& title,
                  const std::optional<plat::Secret>& key) {
  const std::optional<std::string> typed =
      InputBox({.lines = lines,
                .title = title.IsChar() ? title.AsString() : " Prüfung der Zugangsberechtigung",
                .initial = std::string(kAccessCodeLength, ' '),
                .length = kAccessCodeLength,
                .masked = true});
  plat::Secret used;
  if (key) {
    used = *key;
  } else {
    plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
    if (secrets.ok()) {
      plat::Result<plat::Secret> entry = secrets->Get(kDayCodeSecret);
      if (entry.ok()) used = *entry;
    }
  }
  // The code of the moment the prompt closed, as the user saw the date.
  const std::optional<std::string> code = DayCode(used, plat::os::Today());
  if (!code || !typed) return false;
  const std::string entry = plat::xbase::PadR(*typed, kAccessCodeLength);
  const std::string expected = plat::xbase::PadR(*code, kAccessCodeLength);
  return CRYPTO_memcmp(entry.data(), expected.data(), kAccessCodeLength) == 0;
}

}  // namespace juv
