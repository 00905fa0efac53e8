#pragma once
// Test fixture for the business rules: the table fixture with soft seek on
// and deleted records hidden (as the main thread runs), and one call that
// creates a table of the data folder with its NTX files and opens it under
// its name.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "platform/base/thread_settings.h"

namespace juv {

// Runs `body` in a child process and returns the character it gives, or 0
// when it is still running after `seconds` (the child is then killed): a
// walk that never ends shows as a failure, not as a hung test.
inline char OutcomeOrHang(const std::function<char()>& body, int seconds = 20) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return 0;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    char outcome = 'e';
    try {
      outcome = body();
    } catch (...) {
    }
    (void)!::write(pipe_fds[1], &outcome, 1);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  pollfd fd{pipe_fds[0], POLLIN, 0};
  char outcome = 0;
  if (::poll(&fd, 1, seconds * 1000) == 1) (void)!::read(pipe_fds[0], &outcome, 1);
  if (outcome == 0) ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(pipe_fds[0]);
  return outcome;
}

class BusinessTest : public TableAccessTest {
 protected:
  static constexpr const char* kData = R"(F:\ALLGEM\DATEN\)";

  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    plat::CurrentSettings().deleted_hidden = true;
  }

  void TearDown() override {
    (void)Tables().CloseAll();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  // Creates the table `name` with its index files (key expressions in
  // order) and opens it SHARED under its name.
  void Make(const std::string& name, std::vector<plat::table::FieldDescriptor> fields,
            const std::vector<std::vector<plat::Value>>& rows,
            const std::vector<std::string>& keys = {"KONTO"}) {
    const std::string table = std::string(kData) + name + ".DBF";
    MakeTable(table, std::move(fields), rows);
    std::vector<std::string> index_names;
    for (size_t k = 0; k < keys.size(); ++k) {
      const std::string index = name + "K" + std::to_string(k + 1);
      MakeNtx(table, kData + index + ".NTX", keys[k]);
      index_names.push_back(index);
    }
    ASSERT_TRUE(JUV_USE(name, name, index_names, "SHARED", kData)) << name;
  }

  // The code list with the given rows {ART, KZ, BEZ, BEZ2}.
  void MakeStexte(const std::vector<std::vector<plat::Value>>& rows) {
    Make("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 40}}, rows,
         {"ART+KZ"});
  }

  plat::table::WorkArea& Area(const std::string& alias) { return *Tables().Find(alias); }
  std::string Field(const std::string& alias, const std::string& field) {
    plat::Result<plat::Value> value = Area(alias).Get(field);
    return value.ok() && value->IsChar() ? value->AsString() : std::string();
  }
  long Recno(const std::string& alias) { return static_cast<long>(Area(alias).recno()); }
  std::string Selected() {
    return Tables().Current() != nullptr ? Tables().Current()->alias() : std::string();
  }

  plat::ThreadSettings saved_settings_;
};

}  // namespace juv
