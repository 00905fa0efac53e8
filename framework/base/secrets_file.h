#pragma once
// The secrets file: the passwords, accounts and keys of the installation,
// kept outside the data root in
//   ${XDG_CONFIG_HOME:-$HOME/.config}/tonvera/secrets.ini, else
//   /etc/tonvera/secrets.ini
// Format: lines "NAME=value"; blanks around name and value are dropped (a
// secret cannot begin or end with a blank); empty lines and lines starting
// with ';' or '#' are comments; "[section]" lines are ignored. Names match
// without regard to case; values keep their case.
//
// Rules that keep the secrets secret:
//  - a file that grants others read or write access is refused, whatever it
//    holds; so is anything but a regular file;
//  - a name asked for and not in the file is an error, never a default;
//  - a name given twice makes the file invalid: which one counts would be a
//    guess;
//  - values exist only as plat::Secret; no message names a value.
//
// Thread safety: a loaded SecretsFile is read-only and may be shared.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/secret.h"

namespace juv {

class SecretsFile {
 public:
  // Reads the file at the host path `host_path`. kNotFound when it does not
  // exist, kAccessDenied when others may read or write it, kCorruption for a
  // line that is no "NAME=value" or a name given twice.
  static plat::Result<SecretsFile> Load(const std::string& host_path);
  // The places looked at, in order, from the environment.
  static std::vector<std::string> CandidatePaths();
  // The first candidate that exists; one that exists but is refused is an
  // error, not a reason to look further.
  static plat::Result<SecretsFile> LoadDefault();

  // The secret of `name`; kNotFound when the file has none.
  plat::Result<plat::Secret> Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::pair<std::string, plat::Secret>> entries_;  // names upper-cased
};

}  // namespace juv
