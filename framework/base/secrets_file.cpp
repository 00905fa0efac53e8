#include "framework/base/secrets_file.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/text/case_1252.h"

namespace juv {
namespace {

std::string SecretsUpperAscii(std::string_view s) { return plat::text::Upper1252(s); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Holds the raw file bytes and wipes them however the parse ends.
struct WipedBuffer {
  std::string bytes;
  ~WipedBuffer() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

plat::Result<SecretsFile> SecretsFile::Load(const std::string& host_path) {
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return plat::Status::NotFound("no secrets file " + host_path);
    return plat::Status::FromErrno(err, "secrets file " + host_path);
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};

  // Checked on the open file, so the file read is the file checked.
  struct stat st;
  if (::fstat(fd, &st) != 0) return plat::Status::FromErrno(errno, "secrets file " + host_path);
  if (!S_ISREG(st.st_mode)) {
    return plat::Status::InvalidArgument("secrets file " + host_path + " is no regular file");
  }
  if ((st.st_mode & (S_IROTH | S_IWOTH)) != 0) {
    return plat::Status::AccessDenied("secrets file " + host_path +
                                      " is open to others; allow only owner and group");
  }

  WipedBuffer content;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      OPENSSL_cleanse(chunk, sizeof chunk);
      return plat::Status::FromErrno(err, "secrets file " + host_path);
    }
    if (n == 0) break;
    content.bytes.append(chunk, static_cast<size_t>(n));
  }
  OPENSSL_cleanse(chunk, sizeof chunk);

  SecretsFile file;
  file.path_ = host_path;
  std::string_view rest = content.bytes;
  int line_number = 0;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++line_number;
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') {
      continue;
    }
    const size_t eq = line.find('=');
    const std::string where = "secrets file " + host_path + " line " + std::to_string(line_number);
    if (eq == std::string_view::npos || Trim(line.substr(0, eq)).empty()) {
      return plat::Status::Corruption(where + ": no NAME=value");
    }
    std::string name = SecretsUpperAscii(Trim(line.substr(0, eq)));
    if (file.Has(name)) return plat::Status::Corruption(where + ": " + name + " given twice");
    file.entries_.emplace_back(std::move(name),
                               plat::Secret(std::string(Trim(line.substr(eq + 1)))));
  }
  return file;
}

std::vector<std::string> SecretsFile::CandidatePaths() {
  std::vector<std::string> paths;
  std::string config_home = GetEnv("XDG_CONFIG_HOME");
  // A relative XDG path is to be ignored, as the base-directory rules say.
  if (config_home.empty() || config_home.front() != '/') {
    const std::string home = GetEnv("HOME");
    config_home = home.empty() ? std::string() : home + "/.config";
  }
  if (!config_home.empty()) paths.push_back(config_home + "/tonvera/secrets.ini");
  paths.push_back("/etc/tonvera/secrets.ini");
  return paths;
}

plat::Result<SecretsFile> SecretsFile::LoadDefault() {
  std::string looked;
  for (const std::string& path : CandidatePaths()) {
    plat::Result<SecretsFile> file = Load(path);
    if (file.ok() || file.status().kind() != plat::Status::Kind::kNotFound) return file;
    looked += (looked.empty() ? "" : ", ") + path;
  }
  return plat::Status::NotFound("no secrets file (" + looked + ")");
}

plat::Result<plat::Secret> SecretsFile::Get(std::string_view name) const {
  const std::string upper = SecretsUpperAscii(name);
  for (const auto& [entry_name, secret] : entries_) {
    if (entry_name == upper) return secret;
  }
  return plat::Status::NotFound("secret " + std::string(name) + " missing in " + path_);
}

bool SecretsFile::Has(std::string_view name) const {
  const std::string upper = SecretsUpperAscii(name);
  for (const auto& entry : entries_) {
    if (entry.first == upper) return true;
  }
  return false;
}

}  // namespace juv
