#pragma once
// Test support: certificates made with the openssl program, and the FTPS
// test server (ftps_server.py) as a child of the test, on 127.0.0.1 at a
// free port, ended by its pid when the object goes.
//
// Certificates (TestCertificates, made once per folder):
//  ca.pem          the test authority the client is given
//  server.pem      certificate and key for IP 127.0.0.1, signed by ca.pem
//  localhost.pem   certificate and key for the name "localhost" only, signed by ca.pem
//  other_ca.pem    an authority never given to the client
//  other.pem       certificate and key for 127.0.0.1, signed by other_ca.pem
//
// Test code only.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/process.h"

namespace plat::net::testing {

inline constexpr const char* kTestPython = "/usr/bin/python3";

// Runs openssl with `args`; true on exit 0.
inline bool RunOpenssl(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  os::OsResult<os::RunResult> run = os::RunAndWait(argv, {.capture_output = true});
  return run.ok() && run->exit_code == 0;
}

class TestCertificates {
 public:
  // Makes the certificates in `folder` (a host path, created when missing).
  explicit TestCertificates(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    ok_ = MakeAuthority("ca", "JUV Test CA") && MakeAuthority("other_ca", "JUV Other CA") &&
          MakeLeaf("server", "ca", "127.0.0.1", "IP:127.0.0.1") &&
          MakeLeaf("localhost", "ca", "localhost", "DNS:localhost") &&
          MakeLeaf("other", "other_ca", "127.0.0.1", "IP:127.0.0.1");
  }
  bool ok() const { return ok_; }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

 private:
  static std::vector<std::string> KeyArgs() {
    return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  }

  bool MakeAuthority(const std::string& name, const std::string& cn) {
    std::vector<std::string> args = {"req", "-x509"};
    for (const std::string& a : KeyArgs()) args.push_back(a);
    for (const std::string& a :
         {std::string("-keyout"), Path(name + ".key"), std::string("-out"), Path(name + ".pem"),
          std::string("-days"), std::string("3"), std::string("-subj"), "/CN=" + cn,
          std::string("-addext"), std::string("basicConstraints=critical,CA:TRUE"),
          std::string("-addext"), std::string("keyUsage=critical,keyCertSign,cRLSign")}) {
      args.push_back(a);
    }
    return RunOpenssl(args);
  }

  bool MakeLeaf(const std::string& name, const std::string& ca, const std::string& cn,
                const std::string& alt_name) {
    std::vector<std::string> request = {"req", "-new"};
    for (const std::string& a : KeyArgs()) request.push_back(a);
    for (const std::string& a : {std::string("-keyout"), Path(name + ".key"), std::string("-out"),
                                 Path(name + ".csr"), std::string("-subj"), "/CN=" + cn}) {
      request.push_back(a);
    }
    {
      std::ofstream ext(Path(name + ".ext"));
      ext << "subjectAltName=" << alt_name << "\nextendedKeyUsage=serverAuth\n"
          << "basicConstraints=CA:FALSE\n";
    }
    if (!RunOpenssl(request) ||
        !RunOpenssl({"x509", "-req", "-in", Path(name + ".csr"), "-CA", Path(ca + ".pem"), "-CAkey",
                     Path(ca + ".key"), "-CAcreateserial", "-out", Path(name + ".crt"), "-days",
                     "3", "-extfile", Path(name + ".ext")})) {
      return false;
    }
    // The server reads certificate and key from one file.
    std::ifstream crt(Path(name + ".crt"), std::ios::binary);
    std::ifstream key(Path(name + ".key"), std::ios::binary);
    std::ofstream pem(Path(name + ".pem"), std::ios::binary);
    pem << crt.rdbuf() << key.rdbuf();
    return static_cast<bool>(pem);
  }

  std::filesystem::path folder_;
  bool ok_ = false;
};

struct FtpsServerOptions {
  std::string user = "juvtest";
  std::string password{};
  std::string home{};         // host folder the user logs in to
  std::string certificate{};  // host path of certificate and key
  std::optional<long> cut_after_bytes{};
  bool refuse_rename = false;
  bool no_replace = false;  // RNTO never over an existing file
  bool plain = false;
  bool trickle = false;  // file data a byte at a time, a few bytes a second
  bool no_size = false;  // SIZE answered 502, no size in the 150 reply
  bool short_file = false;  // half of a file, cut at a line end, ended cleanly
  bool no_mlsd = false;     // MLSD and MLST answered 502
  bool no_listing = false;  // no listing at all
  bool mute = false;        // no answer to any command after the log-in
  std::string mute_at{};    // no answer from the first such command on ("USER")
  bool no_greeting = false;         // TLS, then silence
  std::optional<long> size_says{};  // SIZE answered with this, whatever the file holds
  bool size_in_150 = false;         // "(<n> bytes)" in the reply that opens the data
  std::optional<long> short_at{};   // only so many bytes of a file, ended cleanly
  bool silent_data = false;  // EPSV and PASV name a port that never speaks
  bool no_226 = false;       // an upload's data taken, never confirmed
  std::optional<long> cut_upload{};  // only so many bytes of an upload kept, confirmed all the same
  bool late_handshake = false;       // data connections' TLS finished late, tickets after the data
  bool hold = false;  // an upload's data connection, and from STOR on the control one, never ended
  std::string log_commands{};  // host file: the verb of every command received, one a line
};

class FtpsTestServer {
 public:
  explicit FtpsTestServer(const FtpsServerOptions& options) {
    std::vector<std::string> argv = {
        kTestPython,  std::string(JUV_SOURCE_DIR) + "/platform/net/testing/ftps_server.py",
        options.user, options.password,
        options.home, options.certificate};
    if (options.cut_after_bytes) {
      argv.push_back("--cut-after");
      argv.push_back(std::to_string(*options.cut_after_bytes));
    }
    if (options.refuse_rename) argv.push_back("--refuse-rename");
    if (options.no_replace) argv.push_back("--no-replace");
    if (options.plain) argv.push_back("--plain");
    if (options.trickle) argv.push_back("--trickle");
    if (options.no_size) argv.push_back("--no-size");
    if (options.short_file) argv.push_back("--short");
    if (options.no_mlsd) argv.push_back("--no-mlsd");
    if (options.no_listing) argv.push_back("--no-listing");
    if (options.mute) argv.push_back("--mute");
    if (!options.mute_at.empty()) {
      argv.push_back("--mute-at");
      argv.push_back(options.mute_at);
    }
    if (options.no_greeting) argv.push_back("--no-greeting");
    if (options.size_says) {
      argv.push_back("--size-says");
      argv.push_back(std::to_string(*options.size_says));
    }
    if (options.size_in_150) argv.push_back("--size-in-150");
    if (options.short_at) {
      argv.push_back("--short-at");
      argv.push_back(std::to_string(*options.short_at));
    }
    if (options.silent_data) argv.push_back("--silent-data");
    if (options.no_226) argv.push_back("--no-226");
    if (options.late_handshake) argv.push_back("--late-handshake");
    if (options.hold) argv.push_back("--hold");
    if (!options.log_commands.empty()) {
      argv.push_back("--log-commands");
      argv.push_back(options.log_commands);
    }
    if (options.cut_upload) {
      argv.push_back("--cut-upload");
      argv.push_back(std::to_string(*options.cut_upload));
    }
    os::OsResult<os::ChildProcess> child = os::ChildProcess::Start(argv, {.capture_output = true});
    if (!child.ok()) {
      error_ = child.status().message();
      return;
    }
    child_.emplace(std::move(child).value());
    const std::optional<std::string> line = child_->ReadLine(std::chrono::seconds(20));
    if (!line || line->rfind("PORT ", 0) != 0) {
      error_ = "ftps_server.py did not start";
      return;
    }
    port_ = std::stoi(line->substr(5));
  }
  ~FtpsTestServer() { Stop(); }
  FtpsTestServer(const FtpsTestServer&) = delete;
  FtpsTestServer& operator=(const FtpsTestServer&) = delete;

  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // "127.0.0.1:<port>", as the server setting gives it.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  void Stop() {
    if (child_) (void)child_->Stop();
  }

 private:
  std::optional<os::ChildProcess> child_;
  std::string error_;
  int port_ = 0;
};

}  // namespace plat::net::testing
