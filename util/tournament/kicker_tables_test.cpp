// The tournament settings: the rotation list, the picture folder, and the
// settings file shared by the tournament window and the monitor.
#include "util/tournament/kicker_tables.h"

#include "util/tournament/kicker_test_fixture.h"

namespace juv::kicker {
namespace {

TEST(KickerSettingsTest, RotationListIsCutAtSemicolonsAndTrimmed) {
  struct Case {
    const char* text;
    std::vector<std::string> list;
  } cases[] = {
      {"a.jpg;b.gif", {"a.jpg", "b.gif"}},
      {" a.jpg ; b.gif ;", {"a.jpg", "b.gif"}},
      {"a.jpg;;b.gif;", {"a.jpg", "", "b.gif"}},
      {"", {}},
      {"kicker2011.gif;kicker2011_faces1.jpg;kicker2011_faces1.jpg;",
       {"kicker2011.gif", "kicker2011_faces1.jpg", "kicker2011_faces1.jpg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitGrafikFilenames(c.text), c.list) << c.text;
}

TEST(KickerSettingsTest, PictureFolderIsUpperCaseWithTheRootPutIn) {
  EXPECT_EQ(PrepareGrafikPfad("%tonvera%\\allgem\\grafik\\", "F:"), "F:\\ALLGEM\\GRAFIK\\");
  EXPECT_EQ(PrepareGrafikPfad("x:\\bilder\\", "F:"), "X:\\BILDER\\");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(91), "91");
}

class KickerSettingsFileTest : public KickerTest {};

TEST_F(KickerSettingsFileTest, TheFirstWindowWritesItsDefaultsForTheOthers) {
  std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "INITS");
  KickerturnierSettings window;
  LoadKickerturnierSettings(window, {"cTurniername", "cGrafik_Pfad", "cGrafik_Filename",
                                     "cGrafik_Filenames", "nIntervall_Anzeige"});
  EXPECT_EQ(window.cGrafik_Pfad, "F:\\Allgem\\Grafik\\");
  // The monitor, opened later, shows the name the window wrote.
  KickerturnierSettings monitor{.cTurniername = "Pokal 2014"};
  responder_.AnswerKey(kKeyReturn);  // the new name reported once
  LoadKickerturnierSettings(monitor, {"cTurniername", "nIntervall_Monitor"});
  EXPECT_EQ(monitor.cTurniername, "Pokal 2011");
  EXPECT_EQ(monitor.nIntervall_Monitor, 5);
  const std::string file = Get("F/ALLGEM/INITS/Kickerturnier.QPI");
  EXPECT_NE(file.find("nIntervall_Monitor"), std::string::npos) << file;
  // Found the next time: nothing reported.
  const size_t boxes = FirstLines().size();
  LoadKickerturnierSettings(monitor, {"cTurniername", "nIntervall_Monitor"});
  EXPECT_EQ(FirstLines().size(), boxes);
}

TEST_F(KickerSettingsFileTest, AnIntervalOutsideOneSecondToAnHourKeepsTheDefault) {
  std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "INITS");
  const struct {
    const char* value;
    double anzeige;
    double monitor;
  } cases[] = {
      {"0", 60, 5},           {"-3", 60, 5}, {"x", 60, 5},         {"0.5", 60, 5}, {"3601", 60, 5},
      {"99999999999", 60, 5}, {"1", 1, 1},   {"3600", 3600, 3600}, {"30", 30, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Put("F/ALLGEM/INITS/Kickerturnier.QPI", std::string("cTurniername=Pokal\r\n") +
                                                "nIntervall_Anzeige=" + c.value + "\r\n" +
                                                "nIntervall_Monitor=" + c.value + "\r\n");
    KickerturnierSettings settings;
    LoadKickerturnierSettings(settings,
                              {"cTurniername", "nIntervall_Anzeige", "nIntervall_Monitor"});
    EXPECT_EQ(settings.nIntervall_Anzeige, c.anzeige);
    EXPECT_EQ(settings.nIntervall_Monitor, c.monitor);
  }
}

}  // namespace
}  // namespace juv::kicker
