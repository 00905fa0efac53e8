#pragma once
// Test fixture of the error handler, the crash log and its mail: a temporary
// folder that serves as drives C: and F: (the data root), a fixed clock, fresh
// configuration and PUBLICs, a test responder, and loopback servers that
// stand in for the mail server and the internet-check host.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "platform/base/runtime_error.h"
#include "platform/os/clock.h"
#include "platform/os/testing/host_sandbox.h"

namespace juv {

// One test server on 127.0.0.1 at a free port: a plain SMTP server that
// accepts any account, or an HTTP server that answers every request with 200.
// It records what the client sent. Connections are served one at a time.
class LoopbackServer {
 public:
  enum class Kind { kSmtp, kHttp };

  explicit LoopbackServer(Kind kind) : kind_(kind) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "loopback server could not listen";
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_fd_);
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::vector<std::string> commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  std::string data() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_;
  }

  // A port on 127.0.0.1 where nobody listens.
  static int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    (void)::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (kind_ == Kind::kSmtp) {
        ServeSmtp(fd);
      } else {
        ServeHttp(fd);
      }
      ::close(fd);
    }
  }

  // The next line without its CR LF; nullopt when the client is gone.
  std::optional<std::string> ReadLine(int fd, std::string& buffer) {
    while (true) {
      const size_t end = buffer.find("\r\n");
      if (end != std::string::npos) {
        std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        return line;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  static void Send(int fd, const std::string& text) {
    (void)!::write(fd, text.data(), text.size());
  }

  void Record(const std::string& command) {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(command);
  }

  void ServeSmtp(int fd) {
    std::string buffer;
    Send(fd, "220 loopback ESMTP\r\n");
    while (std::optional<std::string> line = ReadLine(fd, buffer)) {
      Record(*line);
      if (line->rfind("EHLO", 0) == 0) {
        Send(fd, "250-loopback\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
      } else if (*line == "AUTH PLAIN") {
        Send(fd, "334 \r\n");
        if (std::optional<std::string> credentials = ReadLine(fd, buffer)) {
          Record("AUTH PLAIN " + *credentials);
        }
        Send(fd, "235 ok\r\n");
      } else if (line->rfind("AUTH PLAIN ", 0) == 0) {
        Send(fd, "235 ok\r\n");
      } else if (*line == "DATA") {
        Send(fd, "354 go on\r\n");
        std::string data;
        while (std::optional<std::string> d = ReadLine(fd, buffer)) {
          if (*d == ".") break;
          data += *d + "\r\n";
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          data_ = data;
        }
        Send(fd, "250 queued\r\n");
      } else if (*line == "QUIT") {
        Send(fd, "221 bye\r\n");
        return;
      } else {
        Send(fd, "250 ok\r\n");
      }
    }
  }

  void ServeHttp(int fd) {
    std::string buffer;
    std::optional<std::string> request = ReadLine(fd, buffer);
    if (!request) return;
    Record(*request);
    while (std::optional<std::string> header = ReadLine(fd, buffer)) {
      if (header->empty()) break;
    }
    Send(fd, "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
  }

  const Kind kind_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> commands_;  // guarded by mutex_
  std::string data_;                   // guarded by mutex_
};

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("util_app_crash");
    root_ = sandbox_->root();
    std::filesystem::create_directories(root_ / "C" / "Tonvera");
    std::filesystem::create_directories(root_ / "F");
    std::filesystem::create_directories(root_ / "work");
    SetHostEnv("JUV_DRIVE_C", (root_ / "C").string());
    SetHostEnv("JUV_DRIVE_F", (root_ / "F").string());
    SetHostEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    SetHostEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    SetHostEnv("HOME", (root_ / "home").string());
    SetHostEnv("USERNAME", "Ruzi Rorev");
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
    oMainWindow().PORT_ID = "WS07";
    oMainWindow().User_Name = "Zidodod";
    plat::os::SetTestClock(FixedNow());
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "work");
  }

  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    plat::os::ClearTestClock();
    sandbox_.reset();
    EXPECT_TRUE(responder_.failures().empty()) << responder_.failures().front();
    EXPECT_EQ(responder_.pending(), 0u) << "scripted answers left over";
  }

  void SetHostEnv(const std::string& name, std::optional<std::string> value) {
    sandbox_->SetEnv(name, std::move(value));
  }

  std::filesystem::path Put(const std::string& relative, const std::string& bytes) {
    return sandbox_->Put(relative, bytes);
  }

  std::optional<std::string> Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static plat::os::LocalTime FixedNow() {
    return {plat::Date::FromYmd(2024, 3, 15), 10, 15, 42, 0};
  }

  std::filesystem::path root_;
  std::filesystem::path old_cwd_;
  MainWindowConfigScope config_scope_;
  PublicVarsScope public_scope_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};
  std::optional<plat::os::testing::HostSandbox> sandbox_;
};

}  // namespace juv
