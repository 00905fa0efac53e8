#pragma once
// For tests: another program that moves the keys of a table's records while
// an export walks the table. A forked process holds the table SHARED with its
// NTX order, as another workstation would, and on each Move() changes the key
// field of every seventh record (shifted by the round) under its record
// lock: half of them to keys before every key the table held ("A..."), half
// to keys after them ("Z..."). A walk in key order meets the first kind
// never and the second twice. Keys stay unique, and the field `ID` of each
// record never changes, so that a test can count each record in the output.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/table/work_area.h"

namespace juv::convert::testing {

class KeyMover {
 public:
  KeyMover(const std::filesystem::path& dbf, const std::vector<std::filesystem::path>& ntx,
           std::string key_field)
      : key_field_(std::move(key_field)) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      Serve(dbf, ntx, down[0], up[1]);
      ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }
  ~KeyMover() {
    if (pid_ <= 0) return;
    ::close(to_);
    ::close(from_);
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  KeyMover(const KeyMover&) = delete;
  KeyMover& operator=(const KeyMover&) = delete;

  // Moves the keys of one round and waits until they are written: "moved <n>"
  // or what went wrong.
  std::string Move() {
    const char command = 'M';
    if (::write(to_, &command, 1) != 1) return "no pipe";
    std::string answer;
    char c = 0;
    while (::read(from_, &c, 1) == 1 && c != '\n') answer += c;
    ++rounds_;
    return answer;
  }
  int rounds() const { return rounds_; }

 private:
  void Serve(const std::filesystem::path& dbf, const std::vector<std::filesystem::path>& ntx,
             int in, int out) {
    plat::table::OpenOptions options;
    options.path = dbf;
    options.alias = "MOVER";
    options.mode = plat::table::ShareMode::kShared;
    options.indexes = ntx;
    auto area = plat::table::WorkArea::Open(options);
    const auto say = [out](std::string text) {
      text += '\n';
      (void)!::write(out, text.data(), text.size());
    };
    char command = 0;
    int round = 0;
    while (::read(in, &command, 1) == 1) {
      if (!area.ok()) {
        say("not open: " + area.status().message());
        continue;
      }
      plat::table::WorkArea& a = **area;
      ++round;
      const plat::Result<uint32_t> count = a.RecordCount();
      int moved = 0;
      std::string failed;
      for (uint32_t r = 1; count.ok() && r <= *count && failed.empty(); ++r) {
        if ((r + static_cast<uint32_t>(round)) % 7 != 0) continue;
        char key[16];
        std::snprintf(key, sizeof key, "%c%02d%07u", r % 2 ? 'A' : 'Z', round % 100, r);
        plat::Status s = a.Goto(r);
        plat::Result<bool> locked = s.ok() ? a.LockRecord() : plat::Result<bool>(s);
        if (!locked.ok() || !*locked) {
          failed = "not locked: " + std::to_string(r);
          break;
        }
        s = a.Put(key_field_, plat::Value(std::string(key)));
        if (s.ok()) s = a.Commit();
        (void)a.Unlock();
        if (!s.ok()) failed = s.message();
        ++moved;
      }
      say(failed.empty() ? "moved " + std::to_string(moved) : failed);
    }
  }

  std::string key_field_;
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  int rounds_ = 0;
};

}  // namespace juv::convert::testing
