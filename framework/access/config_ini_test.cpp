#include "framework/access/config_ini.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/access_test_fixture.h"
#include "framework/base/program_end.h"

namespace juv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr char kLocal[] = "C/Tonvera/LOCAX/JUV_UTIL.INI";

std::vector<std::string> Names(const std::vector<ParameterEntry>& rows) {
  std::vector<std::string> names;
  for (const ParameterEntry& row : rows) names.push_back(row.name);
  return names;
}

class ConfigIniTest : public AccessTest {
 protected:
  BindingRegistry targets_ = MakeStandardBindings(oMainWindow(), PublicVars());
};

TEST_F(ConfigIniTest, LocalFileSetsTargetsAndDropsRetiredLines) {
  WriteHost(kLocal,
            "[Parameter]\r\n"
            "cWaehrung(C)=abc \r\n"
            "AB=1\r\n"
            "lCharset_ANSI(L)=ja\r\n"
            "LASTUSER2(C)=Meier\r\n"
            "nSekunden_Auto_KeepAlive(N)=12,5\r\n"
            "Unbekannt(C)=1\r\n"
            "X_Alt(X)=1\r\n"
            "lADS_Datenbank(C)=T\r\n"
            "User_ID(C)=ABC");
  const LocalFileReport report = ReadLocalParameterFile(targets_);

  EXPECT_EQ(oMainWindow().cWaehrung, "abc ");
  EXPECT_TRUE(oMainWindow().lCharset_ANSI);
  EXPECT_EQ(oMainWindow().nSekunden_Auto_KeepAlive, 12.5);
  EXPECT_FALSE(oMainWindow().lADS_Datenbank);  // a text for a logical member is refused
  EXPECT_EQ(oMainWindow().User_ID, "   ");     // never from a file
  EXPECT_THAT(Names(PublicVars().aLocalParameter),
              ElementsAre("cWaehrung", "lCharset_ANSI", "nSekunden_Auto_KeepAlive"));
  EXPECT_THAT(report.warnings, SizeIs(1));  // the logical given a text
  ASSERT_THAT(report.refused, SizeIs(1));
  EXPECT_EQ(report.refused[0].name, "User_ID");
  EXPECT_EQ(report.refused[0].value.AsString(), "ABC");

  // One warning for each unknown name, none for the retired one, which leaves the file.
  // The messages name the file where it lies.
  const std::string file = Host("C/Tonvera/LOCAX/JUV_UTIL.INI").string();
  EXPECT_THAT(Boxes(), ElementsAre("Fehlerhafte Parameterliste in der .INI-Datei:|" + file +
                                       "|MEMVAR/MEMBERVAR existiert nicht:|Unbekannt|"
                                       "Bitte Service informieren!",
                                   "Fehlerhafte Parameterliste in der .INI-Datei:|" + file +
                                       "|MEMVAR/MEMBERVAR existiert nicht:|X_Alt|"
                                       "Bitte Service informieren!"));
  EXPECT_EQ(ReadHost(kLocal),
            "[Parameter]\r\ncWaehrung(C)=abc \r\nAB=1\r\nlCharset_ANSI(L)=ja\r\n"
            "nSekunden_Auto_KeepAlive(N)=12,5\r\nUnbekannt(C)=1\r\nX_Alt(X)=1\r\n"
            "lADS_Datenbank(C)=T\r\nUser_ID(C)=ABC");
}

TEST_F(ConfigIniTest, LocalFileWithoutRetiredLinesIsLeftAlone) {
  const std::string content = "[Parameter]\nlTerminkalender(L)=TRUE\n";  // LF line ends
  WriteHost(kLocal, content);
  const LocalFileReport report = ReadLocalParameterFile(targets_);
  EXPECT_THAT(report.warnings, IsEmpty());
  EXPECT_THAT(report.refused, IsEmpty());
  EXPECT_TRUE(oMainWindow().lTerminkalender);
  EXPECT_EQ(ReadHost(kLocal), content);
}

TEST_F(ConfigIniTest, FatalLocalFileErrorsEndTheProgram) {
  WriteHost(kLocal, "[Parameter]\r\ncWaehrung(X)=EUR");
  EXPECT_THROW(ReadLocalParameterFile(targets_), ProgramEnd);
  EXPECT_THAT(Boxes(), ElementsAre("Fehlerhafte Parameterliste in der .INI-Datei:|" +
                                   Host("C/Tonvera/LOCAX/JUV_UTIL.INI").string() +
                                   "|Eintragtyp <> (N/C/L/D):|cWaehrung(X)|Programm bricht ab!"));

  TestResponder responder(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(responder);
  PublicVars().PRN = "JUV_NEU";
  EXPECT_THROW(ReadLocalParameterFile(targets_), ProgramEnd);
  const auto shown = responder.shown();
  ASSERT_GE(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::kMsgBox);
  EXPECT_EQ(shown[0].title, "Konfigurationsfehler!");
  EXPECT_THAT(shown[0].lines, ElementsAre("Parameterdatei fehlt:\r\n" +
                                          Host("C/Tonvera/LOCAX/JUV_NEU.INI").string() +
                                          "\r\nProgramm kann nicht gestartet werden!"));
}

TEST_F(ConfigIniTest, ProgramIniSectionIsReadInUpperCase) {
  oMainWindow().cADS_TableType = "NTX";
  const std::string ini =
      "[tabellen]\r\nSTEXTE,1;ALLGEM\r\n"
      "[parameter]\r\n"
      "cADS_ServerName(C)=srv\r\n"
      "FENSTERPLUS(N)=12,5\r\n"
      "cADS_TableType(N)=1\r\n"  // a number for a text member: only a row
      "lTestProtokoll(L)=ja\r\n"
      "Firma(C)=Hans = Franz\r\n"
      "[EOF]\r\nDANACH(C)=x\r\n";
  ReadProgramIniParameters(ini, R"(F:\TONVERA.INI)", targets_);

  const auto& rows = PublicVars().aParameter;
  EXPECT_THAT(Names(rows), ElementsAre("CADS_SERVERNAME", "FENSTERPLUS", "CADS_TABLETYPE",
                                       "LTESTPROTOKOLL", "FIRMA"));
  EXPECT_EQ(rows[0].value.AsString(), "SRV");
  EXPECT_EQ(rows[1].value.AsNumber(), 12.5);
  EXPECT_EQ(rows[4].value.AsString(), "HANS = FRANZ");
  EXPECT_EQ(oMainWindow().cADS_ServerName, "SRV");
  EXPECT_EQ(oMainWindow().cADS_TableType, "NTX");
  EXPECT_TRUE(oMainWindow().lTestProtokoll);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConfigIniTest, SectionCuttingFollowsTheLineEndsFound) {
  struct Case {
    const char* what;
    const char* section;
    std::vector<std::string> names;
    std::vector<std::string> values;
    bool warned;
  };
  const Case cases[] = {
      {"no [EOF]: to the end of the file", "A(C)=1\r\nBB(C)=2", {"A", "BB"}, {"1", "2"}, false},
      {"a short rest ends silently", "A(C)=1\r\n\r\n", {"A"}, {"1"}, false},
      {"a line without = joins the next name",
       "NOTE\r\nA(C)=1",
       {"NOTE\r\nA", "A"},
       {"", "1"},
       false},
      {"a longer rest is reported", "A(C)=1\r\nKEIN GLEICH", {"A"}, {"1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    const std::vector<ParameterEntry> rows = ReadParameterSection(
        std::string("[PARAMETER]\r\n") + c.section, R"(F:\TONVERA.INI)", kProgramIniRules);
    EXPECT_EQ(Names(rows), c.names);
    std::vector<std::string> values;
    for (const ParameterEntry& row : rows) values.push_back(row.value.AsString());
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(!responder.MessageLines().empty(), c.warned);
    if (c.warned) {
      EXPECT_THAT(responder.MessageLines(),
                  ElementsAre("Achtung nicht alle Parameter ausgewertet!",
                              "Start nicht auswertbarer Bereich:", "KEIN GLEICH",
                              "Bitte .INI-Datei korrigieren lassen!"));
    }
  }
}

TEST_F(ConfigIniTest, ProgramIniEndsTheProgramOnAMissingHeaderOrADate) {
  struct Case {
    const char* what;
    const char* ini;
    const char* message;
  };
  const Case cases[] = {
      {"header with a blank before the line end", "[PARAMETER] \r\nA(C)=1",
       "Fehlerhafte Parameterliste in der .INI-Datei:|<INI>|Programm bricht ab!"},
      {"dates are not program settings", "[PARAMETER]\r\nSTICHTAG(D)=01.01.2024",
       "Fehlerhafte Parameterliste in der .INI-Datei:|<INI>|Eintrag <> (N)/(C)/(L):|"
       "STICHTAG(D)|Programm bricht ab!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    EXPECT_THROW(ReadProgramIniParameters(c.ini, R"(F:\TONVERA.INI)", targets_), ProgramEnd);
    std::string joined;
    for (const std::string& line : responder.MessageLines()) {
      joined += (joined.empty() ? "" : "|") + line;
    }
    std::string message = c.message;
    message.replace(message.find("<INI>"), 5, Host("F/TONVERA.INI").string());
    EXPECT_EQ(joined, message);
  }
}

TEST_F(ConfigIniTest, ProgramIniFileIsRequired) {
  EXPECT_EQ(ProgramIniPath(), R"(F:\TONVERA.INI)");
  WriteHost("F/TONVERA.INI", "[PARAMETER]\r\nA(C)=\xE4");
  EXPECT_EQ(ReadProgramIniText(ProgramIniPath()), "[PARAMETER]\r\nA(C)=\xE4");  // byte for byte
  std::filesystem::remove(Host("F/TONVERA.INI"));
  EXPECT_THROW(ReadProgramIniText(ProgramIniPath()), ProgramEnd);
  EXPECT_THAT(Boxes(), ElementsAre(".INI-Datei ist nicht vorhanden, oder wird bearbeitet:\r\n" +
                                   Host("F/TONVERA.INI").string() +
                                   "\r\nProgramm kann nicht gestartet werden!"));
}

TEST_F(ConfigIniTest, WorkstationIniAddsLocalRowsAndAllowsDates) {
  EXPECT_FALSE(ReadWorkstationParameterIni(WorkstationParameterIniPath()));
  const std::string shown = Host("C/Tonvera/LOCAX/JUVPARAM.INI").string();
  EXPECT_THAT(Boxes(), ElementsAre("Achtung!|Lokale .INI-Datei nicht vorhanden:|" + shown));

  PublicVars().aLocalParameter = {{"cWaehrung", "EUR"}};
  WriteHost("C/Tonvera/LOCAX/JUVPARAM.INI",
            "[Parameter]\r\nfont(C)=10.arial\r\nStichtag(D)=31.12.2024\r\n"
            "INPUT_VORDERGRUND(N)=999\r\n[ANDERES]\r\nX(C)=1");
  ASSERT_TRUE(ReadWorkstationParameterIni(WorkstationParameterIniPath()));
  const auto& rows = PublicVars().aLocalParameter;
  EXPECT_THAT(Names(rows), ElementsAre("cWaehrung", "FONT", "STICHTAG", "INPUT_VORDERGRUND"));
  EXPECT_EQ(rows[1].value.AsString(), "10.ARIAL");
  EXPECT_EQ(rows[2].value.AsDate(), plat::Date::FromYmd(2024, 12, 31));
  EXPECT_EQ(oMainWindow().cWaehrung, "EUR");  // this file sets no member

  WriteHost("C/Tonvera/LOCAX/JUVPARAM.INI", "[PARAMETER]\r\nFONT(T)=X");
  EXPECT_THROW((void)ReadWorkstationParameterIni(WorkstationParameterIniPath()), ProgramEnd);
  EXPECT_EQ(Boxes().back(), "Fehlerhafte Parameterliste in der .INI-Datei:|" + shown +
                                "|Eintrag <> (L/N/D/C):|FONT(T)|Programm bricht ab!");
}

}  // namespace
}  // namespace juv
