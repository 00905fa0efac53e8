#pragma once
// A server on 127.0.0.1 at a free port for tests: a plain SMTP server that
// offers AUTH PLAIN and accepts any account (no TLS), or an HTTP server that
// answers every request with 200. It records the commands the client sent
// and the last message's data. One connection at a time, on its own thread.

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

class LoopbackServer {
 public:
  enum class Kind { kSmtp, kHttp };

  explicit LoopbackServer(Kind kind = Kind::kSmtp) : kind_(kind) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback();
    socklen_t len = sizeof addr;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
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

  int port() const { return port_; }  // 0 when it could not listen
  std::vector<std::string> commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  // The data of the last message received.
  std::string data() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_;
  }

  // A port on 127.0.0.1 where nobody listens.
  static int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback();
    socklen_t len = sizeof addr;
    (void)::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  static sockaddr_in Loopback() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
  }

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
  static std::optional<std::string> ReadLine(int fd, std::string& buffer) {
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
      } else if (line->rfind("HELO", 0) == 0) {
        Send(fd, "250 loopback\r\n");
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

}  // namespace plat::net::testing
