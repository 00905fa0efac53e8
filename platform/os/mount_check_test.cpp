#include "platform/os/mount_check.h"

#include <gtest/gtest.h>

namespace plat::os {
namespace {

// A mount table as /proc/self/mounts gives it, with blanks escaped.
constexpr std::string_view kTable =
    "/dev/sda1 / ext4 rw,relatime 0 0\n"
    "proc /proc proc rw,nosuid 0 0\n"
    "srv:/export/tonvera /mnt/tonvera nfs4 rw,vers=4.2,hard,proto=tcp,sec=sys 0 0\n"
    "srv:/export/ok /mnt/ok nfs rw,vers=3,local_lock=flock,addr=10.0.0.1 0 0\n"
    "srv:/export/all /mnt/all nfs4 rw,vers=4.1,local_lock=all 0 0\n"
    "srv:/export/posix /mnt/posix nfs rw,local_lock=posix 0 0\n"
    "srv:/export/none /mnt/none nfs rw,local_lock=none 0 0\n"
    "/dev/sdb1 /mnt/tonvera/lokal ext4 rw 0 0\n"
    "srv:/export/b /mnt/mit\\040blank nfs4 rw 0 0\n"
    "//nas/daten /mnt/smb cifs rw,vers=3.0 0 0\n";

TEST(MountCheckTest, FindsTheMountThatHoldsAPath) {
  struct Case {
    const char* path;
    const char* mount_point;
  };
  const Case kCases[] = {
      {"/srv/tonvera", "/"},
      {"/mnt/tonvera", "/mnt/tonvera"},
      {"/mnt/tonvera/ALLGEM/DATEN", "/mnt/tonvera"},
      {"/mnt/tonvera/lokal/x", "/mnt/tonvera/lokal"},  // the deeper mount wins
      {"/mnt/tonveraX/y", "/"},                         // whole components only
      {"/mnt/mit blank/daten", "/mnt/mit blank"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const std::optional<MountEntry> m = MountOf(kTable, c.path);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->mount_point, c.mount_point);
  }
  EXPECT_FALSE(MountOf("", "/srv").has_value());
}

TEST(MountCheckTest, ReportsNfsMountsWhoseLocksBreakSharing) {
  struct Case {
    const char* data_root;
    bool problem;
    const char* mentions;
  };
  const Case kCases[] = {
      {"/srv/tonvera", false, ""},
      {"/mnt/tonvera", true, "without local_lock=flock"},
      {"/mnt/ok/tonvera", false, ""},
      {"/mnt/all", true, "local_lock=all"},
      {"/mnt/posix", true, "local_lock=posix"},
      {"/mnt/none", true, "without local_lock=flock"},
      {"/mnt/tonvera/lokal", false, ""},
      {"/mnt/smb", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.data_root);
    const std::optional<std::string> line = SharingProblem(kTable, c.data_root);
    ASSERT_EQ(line.has_value(), c.problem);
    if (!line) continue;
    EXPECT_NE(line->find(c.mentions), std::string::npos) << *line;
    EXPECT_NE(line->find(c.data_root), std::string::npos) << *line;
    EXPECT_EQ(line->find('\n'), std::string::npos);  // one line
  }
}

}  // namespace
}  // namespace plat::os
