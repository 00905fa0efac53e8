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
  if (const std::string problem = PasswordHashProblem(stored->Reveal()); !problem.empty()) {
    SetSpecialFunctionsCheck({});
    return plat::Status::Corruption(std::string(kSpecialFunctionsSecret) + " in " + secrets.path() +
                                    " cannot be read (" + problem + "): no password set");
  }
  SetSpecialFunctionsCheck([hash = std::move(stored).value()](std::string_view answer) {
    return VerifyPasswordHash(hash.Reveal(), answer);
  });
  return plat::Status::Ok();
}

}  // namespace juv
