#include "framework/dialogs/special_password.h"

#include "framework/base/meldung.h"

namespace juv {

std::string MakeSpecialFunctionsSecretLine(std::string_view password, int iterations) {
  const std::string hash = MakePasswordHash(password, iterations);
  if (hash.empty()) return {};
  return std::string(kSpecialFunctionsSecret) + "=" + hash;
}

plat::Status InstallSpecialFunctionsPassword(const SecretsFile& secrets) {
  plat::Result<plat::Secret> stored = secrets.Get(kSpecialFunctionsSecret);
  if (!stored.ok()) {
    SetSpecialFunctionsCheck({});
    return stored.status();
  }
  if (!IsPasswordHash(stored->Reveal())) {
    SetSpecialFunctionsCheck({});
    return plat::Status::Corruption("the special-functions hash line cannot be read");
  }
  SetSpecialFunctionsCheck([hash = std::move(stored).value()](std::string_view answer) {
    return VerifyPasswordHash(hash.Reveal(), answer);
  });
  return plat::Status::Ok();
}

}  // namespace juv
