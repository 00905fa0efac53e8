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
// The iteration counts this program writes (tests write the least), and so
// the only ones it reads: a stored count beyond them would be run on every
// try, a smaller one makes guessing cheap.
inline constexpr int kMinHashIterations = 1000;
inline constexpr int kMaxHashIterations = kDefaultHashIterations;
// Salt and hash lengths of the stored form, in bytes.
inline constexpr int kPasswordSaltBytes = 16;
inline constexpr int kPasswordHashBytes = 32;

// The stored form of `password` with a fresh random salt. An empty password
// gives an empty result: it could never be typed as an answer anyway; so
// does a count outside kMinHashIterations..kMaxHashIterations.
std::string MakePasswordHash(std::string_view password, int iterations = kDefaultHashIterations);

// Whether `answer` is the password of the stored form; false for a stored
// form that cannot be read and for an empty answer.
[[nodiscard]] bool VerifyPasswordHash(std::string_view stored, std::string_view answer);

// Whether `stored` is a stored form as MakePasswordHash writes it, which
// VerifyPasswordHash can check: the scheme, a count in the range written,
// a salt and a hash of their lengths. Anything else (a password in clear,
// a damaged line) is no password set.
[[nodiscard]] bool IsPasswordHash(std::string_view stored);

// What is wrong with `stored` as a stored form, for a log: empty when
// IsPasswordHash holds. Names lengths and counts, never a byte of the line.
std::string PasswordHashProblem(std::string_view stored);

}  // namespace juv
