#include "framework/base/left_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace juv {
namespace {

// The report keeps the first reasons only, but counts every item; a new
// run starts from nothing.
TEST(LeftOutTest, ReportCountsEveryItemAndKeepsTheFirstReasons) {
  ForgetLeftOut();
  NoteLeftOut("nichts", 0);
  EXPECT_EQ(LeftOutSoFar().count, 0);
  for (int i = 1; i <= 7; ++i) NoteLeftOut("Tabelle T" + std::to_string(i), i == 7 ? 3 : 1);
  const LeftOutNote note = LeftOutSoFar();
  EXPECT_EQ(note.count, 9);
  EXPECT_EQ(LeftOutLines(note),
            (std::vector<std::string>{"Daten ausgelassen: 9", "  Tabelle T1", "  Tabelle T2",
                                      "  Tabelle T3", "  Tabelle T4", "  Tabelle T5",
                                      "  ... und 2 weitere"}));
  ForgetLeftOut();
  EXPECT_EQ(LeftOutSoFar().count, 0);
  NoteLeftOut("Tabelle X");
  EXPECT_EQ(LeftOutLines(LeftOutSoFar()),
            (std::vector<std::string>{"Daten ausgelassen: 1", "  Tabelle X"}));
  ForgetLeftOut();
  // A reason reads as a message does: host paths with "/" only.
  NoteLeftOut(R"(Datei nicht lesbar: /srv/root\TEMP\x.txt, F:\TEMP\y.txt)");
  EXPECT_EQ(LeftOutSoFar().reasons,
            std::vector<std::string>{R"(Datei nicht lesbar: /srv/root/TEMP/x.txt, F:\TEMP\y.txt)"});
  ForgetLeftOut();
}

}  // namespace
}  // namespace juv
