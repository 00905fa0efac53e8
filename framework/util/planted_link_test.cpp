// Whoever may write a shared folder can plant a link at the name of a file
// the program is about to write: a protocol, a log, a file made with
// FCreate. The link's target (a file of the user running the program, or a
// name it does not have yet) is never written; the step that meets the link
// fails with the system's message, or the link alone goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/util/file_test_fixture.h"
#include "framework/util/logs.h"
#include "framework/util/low_level_file.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

enum class Step { kFCreate, kProtocol, kLog };

struct LinkCase {
  const char* what;
  Step step;
  const char* path;  // the system path the link stands at
  const char* host;  // the same below the root
};

const LinkCase kCases[] = {
    {"FCreate", Step::kFCreate, R"(F:\EXPORT\LISTE.TXT)", "F/EXPORT/LISTE.TXT"},
    {"JUV_PROTOKOLL", Step::kProtocol, R"(F:\TURNIER\PROT.TXT)", "F/TURNIER/PROT.TXT"},
    {"JUV_SYSLOG", Step::kLog, R"(F:\ALLGEM\PROT\JUV_QPSYSLOG.TXT)",
     "F/ALLGEM/PROT/JUV_QPSYSLOG.TXT"},
};

class PlantedLinkTest : public FileTest {
 protected:
  // The lines of the MELDUNGs and message boxes shown since the `from`th.
  Lines ShownSince(size_t from) const {
    const auto shown = responder_.shown();
    Lines lines;
    for (size_t i = from; i < shown.size(); ++i) {
      if (shown[i].kind == BoxKind::kMeldung || shown[i].kind == BoxKind::kMsgBox) {
        lines.insert(lines.end(), shown[i].lines.begin(), shown[i].lines.end());
      }
    }
    return lines;
  }

  // Runs the case's step and writes a line if it got a file.
  void Run(const LinkCase& c, bool dangling) {
    const size_t before = responder_.shown().size();
    switch (c.step) {
      case Step::kFCreate: {
        const int handle = FCreate(c.path);
        EXPECT_LT(handle, 0);
        if (handle >= 0) {
          (void)FWrite(handle, "overwritten");
          (void)FClose(handle);
        }
        break;
      }
      case Step::kProtocol: {
        // A link to a file counts as a file there and is deleted first; a
        // dangling one is met by the making.
        if (dangling) responder_.AnswerKey(13);
        const int handle = JUV_PROTOKOLL(kProtokollOpen, "Turnier", 0, c.path);
        if (dangling) {
          EXPECT_EQ(handle, 0);
          EXPECT_EQ(ShownSince(before), (Lines{"Fehler beim Anlegen der Datei:", c.path}));
        } else {
          EXPECT_GT(handle, 0);
          EXPECT_TRUE(ShownSince(before).empty());
          EXPECT_EQ(JUV_PROTOKOLL(kProtokollClose, "", handle, c.path), 0);
          EXPECT_FALSE(fs::is_symlink(root_ / c.host));
        }
        break;
      }
      case Step::kLog:
        fs::remove(root_ / "C/Tonvera/_JUV_Error_Log.TXT");
        JUV_SYSLOG("Eintrag");
        EXPECT_EQ(ShownSince(before),
                  Lines{"Fehler Open JUV_QPSYSLOG.TXT - Bitte Service informieren!"});
        // Not lost: the entry went to the workstation's error log.
        EXPECT_NE(Get("C/Tonvera/_JUV_Error_Log.TXT").find("|Eintrag"), std::string::npos);
        break;
    }
  }
};

TEST_F(PlantedLinkTest, NoWrittenFileFollowsALink) {
  const std::string precious = "years of business data\n";
  for (const LinkCase& c : kCases) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (dangling ? ", dangling link" : ", link to a file"));
      const fs::path victim = root_ / "C" / (dangling ? "not_there.txt" : "victim.txt");
      if (!dangling) Put("C/victim.txt", precious);
      const fs::path link = root_ / c.host;
      fs::create_directories(link.parent_path());
      fs::remove(link);
      fs::create_symlink(victim, link);

      Run(c, dangling);
      if (dangling) {
        EXPECT_FALSE(fs::exists(victim));
      } else {
        EXPECT_EQ(Get("C/victim.txt"), precious);
      }
      EXPECT_EQ(responder_.pending(), 0u);
    }
  }
}

}  // namespace
}  // namespace juv
