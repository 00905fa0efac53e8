#include "framework/base/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <vector>

namespace juv {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";

std::string Hex(const std::vector<unsigned char>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::optional<std::vector<unsigned char>> FromHex(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned value = 0;
    const char* first = hex.data() + 2 * i;
    auto [end, ec] = std::from_chars(first, first + 2, value, 16);
    if (ec != std::errc() || end != first + 2) return std::nullopt;
    out[i] = static_cast<unsigned char>(value);
  }
  return out;
}

std::optional<std::vector<unsigned char>> Derive(std::string_view password,
                                                 const std::vector<unsigned char>& salt,
                                                 int iterations, size_t length) {
  std::vector<unsigned char> out(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1) {
    return std::nullopt;
  }
  return out;
}

struct StoredHash {
  int iterations = 0;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> hash;
};

struct Parsed {
  std::optional<StoredHash> hash;
  std::string problem;  // why there is none
};

Parsed Parse(std::string_view stored) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t cut = stored.find('$', start);
    parts.push_back(stored.substr(start, cut == std::string_view::npos ? cut : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  if (parts.size() != 4 || parts[0] != kScheme) {
    return {std::nullopt, "not of the form " + std::string(kScheme) + "$count$salt$hash"};
  }
  StoredHash h;
  auto [end, ec] =
      std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), h.iterations);
  if (ec != std::errc() || end != parts[1].data() + parts[1].size()) {
    return {std::nullopt, "iteration count is no number"};
  }
  if (h.iterations < kMinHashIterations || h.iterations > kMaxHashIterations) {
    return {std::nullopt, "iteration count " + std::to_string(h.iterations) + " outside " +
                              std::to_string(kMinHashIterations) + ".." +
                              std::to_string(kMaxHashIterations)};
  }
  std::optional<std::vector<unsigned char>> salt = FromHex(parts[2]);
  std::optional<std::vector<unsigned char>> hash = FromHex(parts[3]);
  if (!salt || !hash) return {std::nullopt, "salt or hash is no hexadecimal text"};
  if (salt->size() != kPasswordSaltBytes || hash->size() != kPasswordHashBytes) {
    return {std::nullopt, "salt of " + std::to_string(salt->size()) + " and hash of " +
                              std::to_string(hash->size()) + " bytes, not " +
                              std::to_string(kPasswordSaltBytes) + " and " +
                              std::to_string(kPasswordHashBytes)};
  }
  h.salt = std::move(*salt);
  h.hash = std::move(*hash);
  return {std::move(h), {}};
}

}  // namespace

std::string MakePasswordHash(std::string_view password, int iterations) {
  if (password.empty() || iterations < kMinHashIterations || iterations > kMaxHashIterations) {
    return {};
  }
  std::vector<unsigned char> salt(kPasswordSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
  std::optional<std::vector<unsigned char>> hash =
      Derive(password, salt, iterations, kPasswordHashBytes);
  if (!hash) return {};
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + Hex(salt) + "$" +
         Hex(*hash);
}

bool VerifyPasswordHash(std::string_view stored, std::string_view answer) {
  if (answer.empty()) return false;
  const std::optional<StoredHash> h = Parse(stored).hash;
  if (!h) return false;
  std::optional<std::vector<unsigned char>> derived =
      Derive(answer, h->salt, h->iterations, h->hash.size());
  if (!derived) return false;
  const bool same = CRYPTO_memcmp(derived->data(), h->hash.data(), h->hash.size()) == 0;
  OPENSSL_cleanse(derived->data(), derived->size());
  return same;
}

bool IsPasswordHash(std::string_view stored) { return Parse(stored).hash.has_value(); }

std::string PasswordHashProblem(std::string_view stored) { return Parse(stored).problem; }

}  // namespace juv
