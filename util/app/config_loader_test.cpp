#include "util/app/config_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/program_end.h"
#include "platform/base/thread_settings.h"
#include "util/app/app_start.h"
#include "util/app/start_test_fixture.h"

namespace juv {
namespace {

class ConfigLoaderTest : public StartTest {
 protected:
  // Runs the loader; false when it ended the program.
  bool Load() {
    try {
      create_oMainWindow();
      return true;
    } catch (const ProgramEnd&) {
      return false;
    }
  }
  std::string Root() const { return (root_ / "root").string(); }
};

TEST_F(ConfigLoaderTest, FillsTheTableRegistryFromTheProgramIni) {
  WriteLocalFile("");
  WriteProgramIni(
      "[tabellen]\r\n"
      "STEXTE,1;ALLGEM\r\n"
      "TERMIN,0;TERMIN\r\n"
      "vartik,4;ABTVERT\\DATEN\r\n"
      "[PARAMETER]\r\n"
      "[EOF]\r\n");
  WriteWorkstationIni("");
  ASSERT_TRUE(Load());
  const std::vector<TableRegistryRow> expected = {
      {"STEXTE", 1, Root() + R"(\ALLGEM\DATEN\)"},
      {"TERMIN", 0, Root() + R"(\TERMIN\)"},
      {"VARTIK", 4, Root() + R"(\ABTVERT\DATEN\)"},
  };
  EXPECT_EQ(aJUVTables(), expected);
}

TEST_F(ConfigLoaderTest, SetsMembersAndRefusesWhatNoFileMaySet) {
  WriteLocalFile(
      "lMehrfachaufruf(L)=ja\r\n"
      "cSignalton(C)=880-3;\r\n"
      "lSuperUser(L)=TRUE\r\n"
      "LASTUSER2(C)=ABC\r\n"
      "Unbekannt(C)=1\r\n"
      "AB=1\r\n");
  WriteProgramIni(
      "[TABELLEN]\r\nSTEXTE,1;ALLGEM\r\n"
      "[PARAMETER]\r\n"
      "cADS_ServerName(C)=srv\r\n"
      "nSekunden_Auto_KeepAlive(C)=abc\r\n"
      "lCheckZugangsberechtigung(L)=NEIN\r\n"
      "[EOF]\r\n"
      "cADS_TableType(C)=CDX\r\n");
  WriteWorkstationIni("");
  ASSERT_TRUE(Load());

  const MainWindowConfig& config = oMainWindow();
  EXPECT_TRUE(config.lMehrfachaufruf);
  EXPECT_EQ(config.cSignalton, "880-3;");
  EXPECT_EQ(config.cADS_ServerName, "SRV");         // the program INI is read in upper case
  EXPECT_EQ(config.nSekunden_Auto_KeepAlive, 300);  // a text for a number: unchanged
  EXPECT_EQ(config.cADS_TableType, "NTX");          // after [EOF]: not read
  EXPECT_FALSE(config.lSuperUser);                  // never from a file
  EXPECT_TRUE(config.lCheckZugangsberechtigung);

  std::vector<std::string> program_names;
  for (const ParameterEntry& entry : PublicVars().aParameter) program_names.push_back(entry.name);
  EXPECT_EQ(program_names, (std::vector<std::string>{"CADS_SERVERNAME", "NSEKUNDEN_AUTO_KEEPALIVE",
                                                     "LCHECKZUGANGSBERECHTIGUNG"}));
  std::vector<std::string> local_names;
  for (const ParameterEntry& entry : PublicVars().aLocalParameter)
    local_names.push_back(entry.name);
  EXPECT_EQ(local_names, (std::vector<std::string>{"lMehrfachaufruf", "cSignalton"}));

  // The retired name leaves the file silently; the unknown one stays with a warning.
  const std::string file = ReadHost("C/Tonvera/LOCAX/JUV_UTIL.INI");
  EXPECT_EQ(file.find("LASTUSER2"), std::string::npos);
  EXPECT_NE(file.find("Unbekannt(C)=1"), std::string::npos);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MEMVAR/MEMBERVAR existiert nicht:"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Unbekannt"), lines.end());
}

TEST_F(ConfigLoaderTest, SetsRuntimeSettingsAndDisplayKeys) {
  WriteLocalFile("");
  WriteProgramIni(
      "[TABELLEN]\r\nSTEXTE,1;ALLGEM\r\n[PARAMETER]\r\n"
      "FONT(C)=10.Arial\r\n"
      "FONT_FIX(C)=&XLARGE\r\n"
      "X_SIZE(N)=1,4\r\n"
      "STDFONTPOINTS(N)=6\r\n"
      "cUNC_Tonvera_Root(C)=\\\\SRV\\DATA\\\r\n"
      "[EOF]\r\n");
  WriteWorkstationIni("JUV_LOCAL_TEMP(C)=  D:\\TMP  \r\n");
  PublicVars().IconPlus = 1000;
  ASSERT_TRUE(Load());

  const PublicVariables& publics = PublicVars();
  EXPECT_EQ(publics.JUVFont, "10.ARIAL");  // upper-cased with the whole section
  EXPECT_EQ(publics.JUV_Font_Fix, FixedFontForSizeWord("&XLARGE"));
  EXPECT_NE(FixedFontForSizeWord("&XLARGE"), FixedFontForSizeWord("&LARGE"));
  EXPECT_DOUBLE_EQ(publics.SizeFaktor, 1.4);
  EXPECT_DOUBLE_EQ(publics.IconPlus, 0);
  EXPECT_DOUBLE_EQ(publics.StdFontPoints, 6);
  EXPECT_EQ(oMainWindow().cUNC_Tonvera_Root, R"(\\SRV\DATA)");
  EXPECT_EQ(oMainWindow().JUV_Local_Temp, R"(D:\TMP\)");

  const plat::ThreadSettings& settings = plat::CurrentSettings();
  EXPECT_TRUE(settings.soft_seek);
  EXPECT_TRUE(settings.deleted_hidden);
  EXPECT_TRUE(settings.century);
  EXPECT_EQ(settings.epoch, 1950);
}

TEST_F(ConfigLoaderTest, InputColoursComeOnlyWithTheWorkstationIni) {
  struct Case {
    const char* name;
    std::optional<std::string> workstation_lines;
    std::vector<std::pair<double, double>> pairs;
  };
  const Case cases[] = {
      {"no workstation INI", std::nullopt, {}},
      {"defaults", std::string(""), {{10, 1}}},
      {"all four",
       std::string("INPUT_DISABLED_HINTERGRUND(N)=7\r\nINPUT_DISABLED_VORDERGRUND(N)=8\r\n"
                   "INPUT_HINTERGRUND(N)=9\r\nINPUT_VORDERGRUND(N)=999\r\n"),
       {{12, 7}, {10, 8}, {4, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindowConfigScope fresh_config;
    PublicVarsScope fresh_publics;
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    WriteLocalFile("");
    WriteProgramIni();
    std::filesystem::remove(Host("C/Tonvera/LOCAX/JUVPARAM.INI"));
    if (c.workstation_lines) WriteWorkstationIni(*c.workstation_lines);
    ASSERT_TRUE(Load());
    std::vector<std::pair<double, double>> pairs;
    for (const plat::Value& pair : oMainWindow().aPP_Inputs) {
      pairs.push_back({pair.AsArray()[0].AsNumber(), pair.AsArray()[1].AsNumber()});
    }
    EXPECT_EQ(pairs, c.pairs);
  }
}

TEST_F(ConfigLoaderTest, SessionIdentityFallsBackToTheEnvironment) {
  WriteWorkingConfiguration();
  SetHostEnv("PORT_ID", "W07");
  ASSERT_TRUE(Load());
  EXPECT_EQ(oMainWindow().PORT_ID, "W07");

  MainWindowConfigScope fresh;
  oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
  WriteLocalFile("lSetPORT_ID_To_Benutzername(L)=T\r\n");
  ASSERT_TRUE(Load());
  EXPECT_EQ(oMainWindow().PORT_ID, "");  // no user name known yet
}

// The fatal configuration errors: each shows its text and the start ends
// with a status other than 0.
TEST_F(ConfigLoaderTest, FatalErrorsEndTheStartWithTheirMessage) {
  // The messages name the files where they lie.
  const std::string local_path = Host("C/Tonvera/LOCAX/JUV_UTIL.INI").string();
  struct Case {
    const char* name;
    std::optional<std::string> local;
    std::optional<std::string> program_ini;
    std::vector<std::string> lines;  // expected among the messages, in order
  };
  const std::string ini = (root_ / "root/TONVERA.INI").string();
  const Case cases[] = {
      {"local file missing",
       std::nullopt,
       std::string(kTestProgramIni),
       {"Parameterdatei fehlt:\r\n" + local_path + "\r\nProgramm kann nicht gestartet werden!"}},
      {"local entry with a bad type",
       std::string("lMehrfachaufruf(X)=ja\r\n"),
       std::string(kTestProgramIni),
       {"Fehlerhafte Parameterliste in der .INI-Datei:", local_path,
        "Eintragtyp <> (N/C/L/D):", "lMehrfachaufruf(X)", "Programm bricht ab!"}},
      {"program INI missing",
       std::string(""),
       std::nullopt,
       {".INI-Datei ist nicht vorhanden, oder wird bearbeitet:\r\n" + ini +
        "\r\nProgramm kann nicht gestartet werden!"}},
      {"no table section",
       std::string(""),
       std::string("[TABELLEN] \r\nSTEXTE,1;ALLGEM\r\n[PARAMETER]\r\n[EOF]\r\n"),
       {"Fehlerhafte Tabellenliste in der .INI-Datei:"}},
      {"no parameter section",
       std::string(""),
       std::string("[TABELLEN]\r\nSTEXTE,1;ALLGEM\r\n"),
       {"Fehlerhafte Parameterliste in der .INI-Datei:", ini, "Programm bricht ab!"}},
      {"date entry in the program INI",
       std::string(""),
       std::string("[TABELLEN]\r\nSTEXTE,1;ALLGEM\r\n[PARAMETER]\r\nSTICHTAG(D)=01.01.2024\r\n"),
       {"Fehlerhafte Parameterliste in der .INI-Datei:", ini,
        "Eintrag <> (N)/(C)/(L):", "STICHTAG(D)", "Programm bricht ab!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Host("C/Tonvera/LOCAX/JUV_UTIL.INI"));
    std::filesystem::remove(Host("root/TONVERA.INI"));
    if (c.local) WriteLocalFile(*c.local);
    if (c.program_ini) WriteProgramIni(*c.program_ini);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    HeadlessLayer layer;
    const int status = StartJuvUtil(
        std::nullopt, {.window = &layer, .responder = &responder, .install_error_handler = false});
    EXPECT_NE(status, 0);
    EXPECT_FALSE(layer.event_loop_ran());
    const std::vector<std::string> shown = responder.MessageLines();
    auto at = shown.begin();
    for (const std::string& line : c.lines) {
      at = std::find(at, shown.end(), line);
      EXPECT_NE(at, shown.end()) << line;
      if (at == shown.end()) break;
    }
  }
}

}  // namespace
}  // namespace juv
