#include "framework/base/thread_setup.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/base/main_window_config.h"
#include "platform/base/thread_settings.h"

namespace juv {
namespace {

TEST(ThreadSetupTest, DateFormatAndCharacterSetFollowTheConfiguration) {
  struct Case {
    bool century;
    bool ansi;
    const char* date_format;
    bool german = false;
  };
  const Case cases[] = {
      {true, true, "dd.mm.yyyy"},
      {false, false, "dd.mm.yy"},
      {true, false, "dd.mm.yyyy", true},
      {true, true, "dd.mm.yyyy", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date_format + std::string(c.ansi ? " ANSI" : " OEM"));
    MainWindowConfigScope config;
    oMainWindow().lCharset_ANSI = c.ansi;
    oMainWindow().lSortfolge_Deutsch = c.german;
    plat::ThreadSettings seen;
    // A fresh thread, so the test's own settings stay as they are.
    std::thread worker([&] {
      plat::CurrentSettings().century = c.century;
      plat::CurrentSettings().collation = 0;
      ApplyThreadSetup();
      seen = plat::CurrentSettings();
    });
    worker.join();
    EXPECT_EQ(seen.date_format, c.date_format);
    EXPECT_EQ(seen.charset_ansi, c.ansi);
    EXPECT_EQ(seen.german_sequence, c.german);
    EXPECT_EQ(seen.collation, 1);
  }
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

TEST(ThreadSetupTest, NewThreadStartsFromTheMainThreadsSettings) {
  MainWindowConfigScope config;
  oMainWindow().lCharset_ANSI = true;
  plat::SetMainThread();
  const plat::ThreadSettings saved = plat::CurrentSettings();
  plat::CurrentSettings().century = false;
  plat::CurrentSettings().soft_seek = true;
  plat::CurrentSettings().deleted_hidden = true;
  plat::CurrentSettings().epoch = 1980;
  plat::ThreadSettings seen;
  std::thread worker([&] {
    BeginThread();
    seen = plat::CurrentSettings();
  });
  worker.join();
  plat::CurrentSettings() = saved;
  EXPECT_TRUE(seen.soft_seek);
  EXPECT_TRUE(seen.deleted_hidden);
  EXPECT_EQ(seen.epoch, 1980);
  EXPECT_EQ(seen.date_format, "dd.mm.yy");
  EXPECT_TRUE(seen.charset_ansi);
}

}  // namespace
}  // namespace juv
