#pragma once
// Stored passwords: a salted PBKDF2-HMAC-SHA256 hash, one line of the
// secrets file,
//   NAME=pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>
// made by juv_secret_line. An answer is hashed with the stored salt and count
// and compared in constant time; no password is ever kept in clear.
//
// Thread safety: pure functions.

#include <string>
#include <string_view>

namespace juv {

inline constexpr int kDefaultHashIterations = 210000;

// The stored form of `password` with a fresh random salt. An empty password
// gives an empty result: it could never be typed as an answer anyway.
std::string MakePasswordHash(std::string_view password, int iterations = kDefaultHashIterations);

// Whether `answer` is the password of the stored form; false for a stored
// form that cannot be read and for an empty answer.
[[nodiscard]] bool VerifyPasswordHash(std::string_view stored, std::string_view answer);

// Whether `stored` is a stored form that VerifyPasswordHash can read (a
// password in clear is not).
[[nodiscard]] bool IsPasswordHash(std::string_view stored);

}  // namespace juv
