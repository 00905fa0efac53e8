#pragma once
// A stored password hash (framework/base/password_hash.h) from a line of the
// secrets file, as the password checks take it. No file and no line mean no
// password set; so does a line that is no hash this program writes (a salt
// or hash of another length, a count outside the range written), and that
// line is named in the error log file: its name, the file and what is wrong,
// never a byte of its value.
//
// Thread safety: any thread.

#include <optional>
#include <string_view>

#include "framework/base/secrets_file.h"
#include "platform/base/secret.h"

namespace juv {

// The hash of `name` in `secrets`; nullopt when there is none that counts.
std::optional<plat::Secret> StoredPasswordHash(const SecretsFile& secrets, std::string_view name);

}  // namespace juv
