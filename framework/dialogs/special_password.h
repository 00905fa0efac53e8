#pragma once
// The special-functions password of the message box. The installation keeps
// only a salted PBKDF2-HMAC-SHA256 hash of it, as one line of the secrets
// file:
//   SONDERFUNKTIONEN_HASH=pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>
// An answer is hashed with the stored salt and count and compared in constant
// time. Without that line every answer is wrong: no password is built in.
//
// Thread safety: pure functions; the installed check may run on any thread.

#include <string>
#include <string_view>

#include "framework/base/password_hash.h"
#include "framework/base/secrets_file.h"
#include "platform/base/status.h"

namespace juv {

inline constexpr std::string_view kSpecialFunctionsSecret = "SONDERFUNKTIONEN_HASH";
// The whole line for the secrets file ("SONDERFUNKTIONEN_HASH=pbkdf2-...").
std::string MakeSpecialFunctionsSecretLine(std::string_view password,
                                           int iterations = kDefaultHashIterations);

// Sets the message box's special-functions check from the secrets file.
// kNotFound when the file has no hash line (the check then refuses every
// answer), kCorruption when the line cannot be read.
plat::Status InstallSpecialFunctionsPassword(const SecretsFile& secrets);

}  // namespace juv
