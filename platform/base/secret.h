#pragma once
// A secret from the secrets file (a password, an account, a key). It has no
// conversion to text, prints as "***", and wipes its bytes when destroyed.
// Reveal() is called only at the one place that hands the secret on.

#include <ostream>
#include <string>
#include <string_view>

namespace plat {

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string bytes) : bytes_(std::move(bytes)) {}
  Secret(const Secret& other) : bytes_(other.bytes_) {}
  Secret& operator=(const Secret& other);
  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  ~Secret();

  bool empty() const { return bytes_.empty(); }
  std::string_view Reveal() const { return bytes_; }
  // Constant-time comparison.
  bool Matches(std::string_view candidate) const;

 private:
  void Wipe();
  std::string bytes_;
};

inline std::ostream& operator<<(std::ostream& out, const Secret&) { return out << "***"; }

}  // namespace plat
