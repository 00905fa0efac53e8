#pragma once
// An SMTP server on 127.0.0.1 for tests: answers every command with success,
// offers neither TLS nor log-in, and keeps the commands and the message data
// it received. One connection at a time, on its own thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plat::net::testing {

class SmtpTestServer {
 public:
  SmtpTestServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SmtpTestServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_fd_);
  }
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  int port() const { return port_; }  // 0 when it could not listen
  std::vector<std::string> commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  std::string data() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      Session(fd);
      ::close(fd);
    }
  }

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

  static void Say(int fd, const std::string& line) {
    const std::string out = line + "\r\n";
    (void)!::write(fd, out.data(), out.size());
  }

  void Session(int fd) {
    std::string buffer;
    Say(fd, "220 test ESMTP");
    while (std::optional<std::string> line = ReadLine(fd, buffer)) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(*line);
      }
      if (line->rfind("EHLO", 0) == 0 || line->rfind("HELO", 0) == 0) {
        Say(fd, "250 test");
      } else if (*line == "DATA") {
        Say(fd, "354 go ahead");
        std::string message;
        while (std::optional<std::string> data = ReadLine(fd, buffer)) {
          if (*data == ".") break;
          message += *data + "\r\n";
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          data_ += message;
        }
        Say(fd, "250 queued");
      } else if (*line == "QUIT") {
        Say(fd, "221 bye");
        return;
      } else {
        Say(fd, "250 ok");
      }
    }
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> commands_;  // guarded by mutex_
  std::string data_;                   // guarded by mutex_
};

}  // namespace plat::net::testing
