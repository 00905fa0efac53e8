// The export's files are owner-only from the moment they exist.
#include "util/sqlexport/sql_dump_file.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "util/sqlexport/testing/sql_export_fixture.h"

namespace juv::sqlexport {
namespace {

class SqlDumpFileTest : public testing::SqlExportTest {};

TEST_F(SqlDumpFileTest, TheTemporaryFileIsMadeOwnerOnlyNotChangedToItAfterwards) {
  const std::filesystem::path folder = root_ / "C" / "Tonvera";
  std::filesystem::create_directories(folder);
  // Any change of the mode after the file was made is an attribute event.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_ATTRIB), 0);
  // A permissive mask: the mode must not rest on it.
  const mode_t mask = umask(0);
  {
    DumpFile file = DumpFile::Create(R"(C:\Tonvera\x.SQL)");
    umask(mask);
    EXPECT_EQ(
        std::filesystem::status(folder / "x.SQL.tmp").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    file.WriteLine("SELECT 1;");
    file.Commit();
  }
  umask(mask);
  std::vector<std::string> events;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof(buffer))) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      const std::string name = event->len > 0 ? event->name : "";
      if (event->mask & IN_CREATE) events.push_back("create " + name);
      if (event->mask & IN_ATTRIB) events.push_back("attrib " + name);
      p += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(events, (std::vector<std::string>{"create x.SQL.tmp"}));
  EXPECT_EQ(std::filesystem::status(folder / "x.SQL").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Opened by name once, by the exclusive create: a second open by name may
// meet a link that someone who can write the folder put there meanwhile.
TEST_F(SqlDumpFileTest, TheTemporaryFileIsOpenedOnlyByTheCallThatMakesIt) {
  const std::filesystem::path folder = root_ / "C" / "Tonvera";
  std::filesystem::create_directories(folder);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
  {
    DumpFile file = DumpFile::Create(R"(C:\Tonvera\x.SQL)");
    file.WriteLine("SELECT 1;");
    file.Commit();
  }
  int opens = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof(buffer))) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if ((event->mask & IN_OPEN) != 0 && event->len > 0 &&
          std::string(event->name) == "x.SQL.tmp") {
        ++opens;
      }
      p += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(Get("C/Tonvera/x.SQL"), "SELECT 1;\r\n");
}

}  // namespace
}  // namespace juv::sqlexport
