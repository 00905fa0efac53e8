#include "framework/access/parameter_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/access_test_fixture.h"
#include "framework/base/program_end.h"

namespace juv {
namespace {

using ::testing::ElementsAre;

constexpr char kQpi[] = "F/ALLGEM/INITS/U_TEST.QPI";

// A caller's PRIVATE variables of every type, with their defaults.
class ParameterFilesTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    ASSERT_TRUE(privates_.Bind("cDateinamen", &text_).ok());
    ASSERT_TRUE(privates_.Bind("nAnzahl", &number_).ok());
    ASSERT_TRUE(privates_.Bind("dStichtag", &date_).ok());
    ASSERT_TRUE(privates_.Bind("lAktiv", &flag_).ok());
    ASSERT_TRUE(members_.Bind("cBildPfad", &member_).ok());
  }

  NameScope Scope() const { return {.variables = {&privates_}, .object = &members_}; }

  std::string text_ = "A.DBF";
  double number_ = 3;
  plat::Date date_ = plat::Date::FromYmd(2024, 3, 5);
  bool flag_ = false;
  std::string member_ = R"(C:\BILDER\)";
  BindingRegistry privates_;
  BindingRegistry members_;
};

TEST_F(ParameterFilesTest, MissingFileIsCreatedWithTheDefaultsSilently) {
  JUV_PROG_INIT("U_TEST", {"cDateinamen", "nAnzahl", "dStichtag", "lAktiv", "cBildPfad"}, Scope());
  EXPECT_EQ(ReadHost(kQpi),
            "cDateinamen=A.DBF\r\nnAnzahl=3.0000\r\ndStichtag=05.03.2024\r\nlAktiv=FALSE\r\n"
            "cBildPfad=C:\\BILDER\\");
  EXPECT_TRUE(Boxes().empty());

  // Without update nothing is created.
  JUV_PROG_INIT("U_OTHER", {"nAnzahl"}, Scope(), /*update=*/false);
  EXPECT_FALSE(HostExists("F/ALLGEM/INITS/U_OTHER.QPI"));
}

TEST_F(ParameterFilesTest, LoadsEachTypeByItsReceiver) {
  WriteHost(kQpi,
            "cDateinamen=C:\\A.DBF;D:\\B.DBF;\r\nnAnzahl=1,5\r\ndStichtag=31.12.2024\r\n"
            "lAktiv=WERT\r\ncBildPfad=D:\\FOTOS\\\r\nnAnzahl=2,5");
  JUV_PROG_INIT("U_TEST", {"cDateinamen", "nAnzahl", "dStichtag", "lAktiv", "cBildPfad"}, Scope());
  EXPECT_EQ(text_, "C:\\A.DBF;D:\\B.DBF;");
  EXPECT_EQ(number_, 2.5);  // the last line of a name stands
  EXPECT_EQ(date_, plat::Date::FromYmd(2024, 12, 31));
  EXPECT_TRUE(flag_);
  EXPECT_EQ(member_, "D:\\FOTOS\\");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ParameterFilesTest, AcceptsTypedLinesWrittenElsewhere) {
  WriteHost(kQpi, "cDateinamen(C)= B.DBF\r\nnAnzahl(N)=1,5\r\nlAktiv(L)=ja\r\ncBildPfad(X)=1");
  JUV_PROG_INIT("U_TEST", {"cDateinamen", "nAnzahl", "lAktiv", "cBildPfad"}, Scope());
  EXPECT_EQ(text_, " B.DBF");
  EXPECT_EQ(number_, 1.5);
  EXPECT_TRUE(flag_);                   // by the typed rules: JA is true
  EXPECT_EQ(member_, R"(C:\BILDER\)");  // no type mark: not its line
  // cBildPfad counted as missing: added below the old lines.
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(ReadHost(kQpi),
            "cDateinamen(C)= B.DBF\r\nnAnzahl(N)=1,5\r\nlAktiv(L)=ja\r\ncBildPfad(X)=1\r\n"
            "cBildPfad=C:\\BILDER\\");

  EXPECT_TRUE(JUV_QPI_UPDATE("U_TEST", {{"NANZAHL", "2"}, {"cBild", "x"}}));
  EXPECT_EQ(ReadHost(kQpi),
            "cDateinamen(C)= B.DBF\r\nNANZAHL(N)=2\r\nlAktiv(L)=ja\r\ncBildPfad(X)=1\r\n"
            "cBildPfad=C:\\BILDER\\");
}

TEST_F(ParameterFilesTest, CompletesTheFileWithOneMessagePerMissingName) {
  WriteHost(kQpi, "nAnzahl=2\r\nxyzw=1");
  JUV_PROG_INIT("U_TEST", {"cDateinamen", "nAnzahl", "lAktiv"}, Scope());

  EXPECT_EQ(number_, 2);
  EXPECT_EQ(ReadHost(kQpi), "nAnzahl=2\r\nxyzw=1\r\ncDateinamen=A.DBF\r\nlAktiv=FALSE");
  const auto shown = responder_.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Information: Update Programm-Parameter");
  EXPECT_EQ(shown[0].picture, 2026);
  EXPECT_THAT(shown[0].lines,
              ElementsAre("Achtung es fehlt der Eintrag:", "cDateinamen",
                          // People see where the file really lies.
                          "...in der LOCAX-Ini-Datei:", Host("F/ALLGEM/INITS/U_TEST.QPI").string(),
                          "Default-Wert wird gesetzt!",
                          "Das ist 'normal', wenn es vor Kurzem ein Programm-Update gab.",
                          "Sollte diese Meldung bei jedem Programmstart erscheinen,",
                          "fordern Sie bitte den Service an!"));
  EXPECT_EQ(shown[1].lines[1], "lAktiv");

  // Complete now: nothing more to say, nothing rewritten.
  JUV_PROG_INIT("U_TEST", {"cDateinamen", "nAnzahl", "lAktiv"}, Scope());
  EXPECT_EQ(responder_.shown().size(), 2u);
}

TEST_F(ParameterFilesTest, TheWorkstationSettingWinsOverTheSharedFile) {
  PublicVars().aLocalParameter.push_back({"nAnzahl", 9});
  WriteHost(kQpi, "nAnzahl=2");
  JUV_PROG_INIT("U_TEST", {"nAnzahl"}, Scope());
  EXPECT_EQ(number_, 3);  // neither loaded nor reported missing
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ParameterFilesTest, AMalformedFileEndsTheProgram) {
  struct Case {
    const char* what;
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"empty line", "nAnzahl=2\r\n\r\nlAktiv=T",
       "JUV_Prog_init: Fehler!|<QPI>|...enthält ungültigen Eintrag:||"
       "Abbruch: Service anfordern!"},
      {"equals at position four, name not even declared", "abc=1",
       "JUV_Prog_init: Fehler!|<QPI>|...enthält ungültigen Eintrag:|abc=1|"
       "Abbruch: Service anfordern!"},
      {"declared name that nobody holds", "cNirgends=1",
       "JUV_Prog_Init/Fehler in:|<QPI>|Variable: cNirgends|"
       "...ist keine Private-/Member-Variable!|Abbruch: Service anfordern!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    WriteHost(kQpi, c.file);
    EXPECT_THROW(JUV_PROG_INIT("U_TEST", {"nAnzahl", "lAktiv", "cNirgends"}, Scope()), ProgramEnd);
    std::vector<std::string> lines = responder.MessageLines();
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "|") + line;
    std::string message = c.message;
    message.replace(message.find("<QPI>"), 5, Host("F/ALLGEM/INITS/U_TEST.QPI").string());
    EXPECT_EQ(joined, message);
    EXPECT_EQ(ReadHost(kQpi), c.file);
  }
}

TEST_F(ParameterFilesTest, AValueWithoutParameterTypeEndsTheProgram) {
  BindingRegistry odd;
  ASSERT_TRUE(odd.Add({"aListe", kAnyType,
                       [] {
                         return plat::Value(plat::ValueArray{1, 2});
                       },
                       [](const plat::Value&) {}})
                  .ok());
  EXPECT_THROW(JUV_MAKESTRARRAYOF({"aListe"}, {.variables = {&odd}}), ProgramEnd);
  EXPECT_THAT(responder_.MessageLines(),
              ElementsAre("JUV_Prog_Init: Fehler!", "Variable: aListe",
                          "hat ungültigen Datentyp: A", "Abbruch: Service anfordern!"));
}

TEST_F(ParameterFilesTest, WriterTakesMembersBeforeVariables) {
  std::string shadow = "privat";
  BindingRegistry more;
  ASSERT_TRUE(more.Bind("cBildPfad", &shadow).ok());
  EXPECT_THAT(JUV_MAKESTRARRAYOF({"cBildPfad", "lAktiv"},
                                 {.variables = {&more, &privates_}, .object = &members_}, true),
              ElementsAre("cBildPfad(C)=C:\\BILDER\\", "lAktiv(L)=FALSE"));
  EXPECT_THROW(JUV_MAKESTRARRAYOF({"cFehlt"}, Scope()), ProgramEnd);
  EXPECT_THAT(responder_.MessageLines(), ElementsAre("JUV_Prog_Init: Fehler!", "Variable: cFehlt",
                                                     "...ist keine Private/Public/Member-Variable!",
                                                     "Abbruch: Service anfordern!"));
}

TEST_F(ParameterFilesTest, QpiUpdateReplacesValuesInPlace) {
  WriteHost(kQpi, "nAnzahl=2\r\ncDateinamen=Y\r\nlAktiv=T");
  EXPECT_TRUE(JUV_QPI_UPDATE("U_TEST", {{"CDATEINAMEN", "X"}}));
  EXPECT_EQ(ReadHost(kQpi), "nAnzahl=2\r\nCDATEINAMEN=X\r\nlAktiv=T");
  EXPECT_FALSE(JUV_QPI_UPDATE("U_TEST", {{"CDATEINAMEN", "X"}, {"cNeu", "1"}}));
  EXPECT_EQ(ReadHost(kQpi), "nAnzahl=2\r\nCDATEINAMEN=X\r\nlAktiv=T");
  // Several pairs for one line: the last one wins.
  EXPECT_TRUE(JUV_QPI_UPDATE("U_TEST", {{"nanzahl", "5"}, {"NANZAHL", "6"}}));
  EXPECT_EQ(ReadHost(kQpi), "NANZAHL=6\r\nCDATEINAMEN=X\r\nlAktiv=T");

  EXPECT_FALSE(JUV_QPI_UPDATE("U_NONE", {{"nAnzahl", "1"}}));
  EXPECT_FALSE(HostExists("F/ALLGEM/INITS/U_NONE.QPI"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ParameterFilesTest, LocalIniWriteKeepsTheLinesOfOtherNames) {
  std::string firma = "  PC07 ";
  bool flag = false;
  BindingRegistry vars;
  ASSERT_TRUE(vars.Bind("cFirma", &firma).ok());
  ASSERT_TRUE(vars.Bind("lFlag", &flag).ok());

  JUV_LOCAL_INI_WRITE({"cFirma", "lFlag"}, {&vars});
  EXPECT_EQ(ReadHost("C/Tonvera/LOCAX/JUV_UTIL.INI"),
            "[Parameter]\r\ncFirma(C)=PC07\r\nlFlag(L)=FALSE");

  WriteHost("C/Tonvera/LOCAX/JUV_UTIL.INI",
            "[Parameter]\r\nUser_ID(C)=ABC\r\nLFLAG(L)=TRUE\r\nX_SIZE(N)=1.5000\r\nlFlag(L)=T");
  flag = true;
  firma = "Neu";
  JUV_LOCAL_INI_WRITE({"lFlag", "cFirma"}, {&vars});
  EXPECT_EQ(ReadHost("C/Tonvera/LOCAX/JUV_UTIL.INI"),
            "[Parameter]\r\nUser_ID(C)=ABC\r\nlFlag(L)=TRUE\r\nX_SIZE(N)=1.5000\r\ncFirma(C)=Neu");
}

TEST_F(ParameterFilesTest, LocalFileOfTheUpdaterDoesNotTakeTheOrderFilesName) {
  struct Case {
    const char* prn;
    const char* path;
  };
  const Case cases[] = {
      {"JUV_UTIL", R"(C:\Tonvera\LOCAX\JUV_UTIL.INI)"},
      {" JUV_UTIL ", R"(C:\Tonvera\LOCAX\JUV_UTIL.INI)"},
      {"JUV_UPD ", R"(C:\Tonvera\LOCAX\JUV_UPD_PARAM.INI)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prn);
    PublicVars().PRN = c.prn;
    EXPECT_EQ(LocalParameterFilePath(), c.path);
  }
}

TEST_F(ParameterFilesTest, GetParameterLooksInTheProgramIniFirst) {
  PublicVars().aParameter = {{"FENSTERPLUS", 10}, {"FIRMA", "JUV"}, {"FIRMA", "ZWEITE"}};
  PublicVars().aLocalParameter = {
      {"Fensterplus", 20}, {"FONT", "10.Arial"}, {"FIRMA", "LOKAL"}, {"STICHTAG", plat::Date()}};
  struct Case {
    const char* name;
    char type;
    bool found;
    plat::Value value;
  };
  const Case cases[] = {
      {"fensterplus", 'N', true, 10},
      {"fensterplus", 'C', false, "vorher"},  // a row of another type is passed over
      {"Firma", 'C', true, "JUV"},            // the first row of the name
      {"FONT", 'C', true, "10.Arial"},        // only in the workstation's list
      {"STICHTAG", 'D', true, plat::Date()},
      {"MEMO_ZEILEN", 'N', false, "vorher"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Value value = "vorher";
    EXPECT_EQ(JUV_GETPARAMETER(c.name, c.type, value), c.found);
    EXPECT_TRUE(value.ExactlyEquals(c.value));
  }
  // A local row is found only by its upper-case name.
  PublicVars().aParameter.clear();
  plat::Value plus = 0;
  EXPECT_FALSE(JUV_GETPARAMETER("FENSTERPLUS", 'N', plus));
  PublicVars().aLocalParameter.push_back({"FENSTERPLUS", 20});
  EXPECT_TRUE(JUV_GETPARAMETER("Fensterplus", 'N', plus));
  EXPECT_EQ(plus.AsNumber(), 20);
}

}  // namespace
}  // namespace juv
