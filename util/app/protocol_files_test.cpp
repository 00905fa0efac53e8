#include "util/app/protocol_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/runtime.h"
#include "util/app/start_test_fixture.h"

namespace juv {
namespace {

class ProtocolFilesTest : public StartTest {
 protected:
  std::vector<std::pair<int, int>> Sound(std::string_view sequence, bool on = true) {
    MainWindowConfigScope fresh;
    oMainWindow().cSignalton = std::string(sequence);
    oMainWindow().lAusgabeSignalTon = on;
    std::vector<std::pair<int, int>> tones;
    plat::gui::ToneSink old = plat::gui::SetToneSink([&tones](int frequency, int duration) {
      tones.push_back({frequency, duration});
    });
    SignalTon();
    plat::gui::SetToneSink(old);
    return tones;
  }
};

TEST_F(ProtocolFilesTest, SignalSoundsTheConfiguredTonesOrTheDefault) {
  const int d = plat::gui::kDefaultToneHundredths;
  struct Case {
    const char* sequence;
    std::vector<std::pair<int, int>> tones;  // frequency, hundredths
  };
  const Case cases[] = {
      {"", {{100, d}, {200, d}, {100, d}}},
      {"100-3;", {{100, d}, {200, d}, {100, d}}},
      {"880-3; 440-9;", {{880, 16}, {440, 50}}},
      {"880-0;440-10;", {{880, 11}, {440, 11}}},  // out of 1..9: duration 2
      {"880;", {{880, 11}}},                      // no "-": 880 is no duration
      {"880-3; 440-9", {{880, 16}, {1000, 11}}},  // the last element lacks ";"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    EXPECT_EQ(Sound(c.sequence), c.tones);
  }
  EXPECT_TRUE(Sound("880-3;", false).empty());
}

TEST_F(ProtocolFilesTest, LastInputsKeepTwentyNewestFirst) {
  const std::string file = "Suche.txt";
  ASSERT_TRUE(WriteArray_LastWorked(file, plat::Value("eins")));
  ASSERT_TRUE(WriteArray_LastWorked(file, plat::Value("zwei")));
  ASSERT_TRUE(WriteArray_LastWorked(file, plat::Value("eins")));  // moves to the top
  plat::ValueArray got = GetArray_LastWorked(file);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].AsString(), "eins");
  EXPECT_EQ(got[1].AsString(), "zwei");

  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(WriteArray_LastWorked(file, plat::Value("e" + std::to_string(i))));
  }
  got = GetArray_LastWorked(file);
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got.front().AsString(), "e24");
  EXPECT_EQ(got.back().AsString(), "e5");

  EXPECT_FALSE(WriteArray_LastWorked(file, plat::Value(3.0)));
  EXPECT_EQ(responder_.MessageLines().back(),
            "Aufruf :WriteArray_LastWorked() mit ungültiger Variable vom Typ: N");
}

TEST_F(ProtocolFilesTest, ArrayEntriesComeBackWithTheFirstElementTwice) {
  ASSERT_TRUE(WriteArray_LastWorked("Adr", plat::Value(plat::ValueArray{"a", "b"})));
  EXPECT_EQ(ReadHost("C/Tonvera/Inputsafe/Adr"), "a\ta\tb");
  const plat::ValueArray got = GetArray_LastWorked("Adr");
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0].IsArray());
  std::vector<std::string> parts;
  for (const plat::Value& part : got[0].AsArray()) parts.push_back(part.AsString());
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "a", "b"}));

  // Entries of different lengths: the file is deleted, the store starts empty.
  WriteHost("C/Tonvera/Inputsafe/Adr", "x\ty\r\nx\ty\tz\r\n");
  EXPECT_TRUE(GetArray_LastWorked("Adr").empty());
  EXPECT_FALSE(std::filesystem::exists(Host("C/Tonvera/Inputsafe/Adr")));
}

TEST_F(ProtocolFilesTest, TestProtocolEntryNamesTheWindowAndTheCallChain) {
  EXPECT_EQ(TestProtokollEntry("", "Taste 13", {}), std::string(20, ' ') + "Taste 13");
  EXPECT_EQ(TestProtokollEntry("???", "F", {{"GETSYS", 12}, {"MAIN", 3}}),
            "???" + std::string(17, ' ') + "F\r\n" + std::string(20, ' ') + "GETSYS(12)\r\n" +
                std::string(20, ' ') + "MAIN(3)");
  EXPECT_EQ(TestProtokollEntry("Kickerturnier_Ergebniseintrag", "x", {}),
            "Kickerturnier_Ergebn"
            "x");

  WriteHost("C/TEMP/JUV_QpProtokoll.txt", "alt");
  TestProtokollOn();
  EXPECT_TRUE(oMainWindow().lTestProtokoll);
  EXPECT_FALSE(std::filesystem::exists(Host("C/TEMP/JUV_QpProtokoll.txt")));
  static const int kUnregistered = 0;
  TestProtokoll("Fokus", &kUnregistered, true);
  EXPECT_EQ(ReadHost("C/TEMP/JUV_QpProtokoll.txt").substr(0, 25),
            "???" + std::string(17, ' ') + "Fokus");
}

TEST_F(ProtocolFilesTest, StandardProtocolWritesLinesIntoANewFile) {
  WriteHost("C/TEMP/Prot.txt", "alter Inhalt\r\n");
  StdProtokoll protocol(R"(C:\TEMP\Prot.txt)");
  protocol.JUV_Std_Protokoll("CREATE");
  protocol.JUV_Std_Protokoll("WRITE", "Zeile 1");
  protocol.JUV_Std_Protokoll("WRITE", "Zeile 2");
  protocol.JUV_Std_Protokoll("CLOSE");
  protocol.JUV_Std_Protokoll("WRITE", "nach dem Schließen");
  EXPECT_EQ(ReadHost("C/TEMP/Prot.txt"), "Zeile 1\r\nZeile 2\r\n");
}

}  // namespace
}  // namespace juv
