#include "framework/util/stored_password.h"

#include <string>
#include <vector>

#include "framework/base/password_hash.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"

namespace juv {

std::optional<plat::Secret> StoredPasswordHash(const SecretsFile& secrets, std::string_view name) {
  plat::Result<plat::Secret> stored = secrets.Get(name);
  if (!stored.ok()) return std::nullopt;
  const std::string problem = PasswordHashProblem(stored->Reveal());
  if (problem.empty()) return std::move(stored).value();
  JUV_SYSLOG(std::vector<std::string>{"Passwort " + std::string(name) + " in " + secrets.path() +
                                      " unbrauchbar (" + problem + "): kein Passwort eingerichtet"},
             kErrorLogFile);
  return std::nullopt;
}

}  // namespace juv
