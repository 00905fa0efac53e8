#include "framework/business/hex_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <memory>

#include "framework/base/main_window_config.h"

namespace juv {
namespace {

// Separates this use of the secret from any other use of the same bytes.
constexpr std::string_view kKeyLabel = "juv-hex-field-cipher-1";

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

plat::Result<std::string> KeyedCipher(const plat::Secret& key, std::string_view bytes) {
  if (key.empty()) return plat::Status::InvalidArgument("no cipher key configured");
  std::array<unsigned char, SHA256_DIGEST_LENGTH> derived{};
  {
    std::string material(kKeyLabel);
    material.push_back('\0');
    material.append(key.Reveal());
    SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(),
           derived.data());
    OPENSSL_cleanse(material.data(), material.size());
  }
  const std::array<unsigned char, 16> counter{};  // fixed: one text, one result
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  std::string out(bytes.size(), '\0');
  int written = 0;
  bool ok = ctx != nullptr && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
                                                 derived.data(), counter.data()) == 1;
  if (ok && !bytes.empty()) {
    ok = EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                           reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size())) == 1;
  }
  OPENSSL_cleanse(derived.data(), derived.size());
  if (!ok || static_cast<size_t>(written) != bytes.size()) {
    return plat::Status::IoError("cipher failed");
  }
  return out;
}

plat::Result<std::string> JUV_Hex_EnCrypt(std::string_view text) {
  plat::Result<std::string> bytes = KeyedCipher(oMainWindow().cCryptKey, text);
  if (!bytes.ok()) return bytes.status();
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes->size() * 2);
  for (unsigned char c : *bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 0x0F]);
  }
  return hex;
}

plat::Result<std::string> JUV_Hex_DeCrypt(std::string_view hex) {
  if (hex.size() % 2 != 0) return plat::Status::InvalidArgument("odd number of hex digits");
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]);
    const int lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return plat::Status::InvalidArgument("not a hex digit");
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  return KeyedCipher(oMainWindow().cCryptKey, bytes);
}

}  // namespace juv
