#include "platform/base/secret.h"

#include <openssl/crypto.h>

namespace plat {

Secret& Secret::operator=(const Secret& other) {
  if (this != &other) {
    Wipe();
    bytes_ = other.bytes_;
  }
  return *this;
}

Secret::Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_)) { other.Wipe(); }

Secret& Secret::operator=(Secret&& other) noexcept {
  if (this != &other) {
    Wipe();
    bytes_ = std::move(other.bytes_);
    other.Wipe();
  }
  return *this;
}

Secret::~Secret() { Wipe(); }

void Secret::Wipe() {
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

bool Secret::Matches(std::string_view candidate) const {
  if (candidate.size() != bytes_.size()) return false;
  return CRYPTO_memcmp(candidate.data(), bytes_.data(), bytes_.size()) == 0;
}

}  // namespace plat
