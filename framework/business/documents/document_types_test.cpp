#include "framework/business/documents/document_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "platform/base/thread_settings.h"
#include "platform/os/file_ops.h"
#include "platform/os/process.h"

namespace juv {
namespace {

constexpr const char* kTypesFolder = R"(F:\ALLGEM\DATEN\)";

class DocumentTypesTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    MakeTable(R"(F:\ALLGEM\DATEN\STEXTE.DBF)",
              {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 20}, {"BEZ2", 'C', 40}},
              {{"PAR", "LA1", "Vertrag  ", "Dateien {PDF, DOC,, } sonst"},
               {"PAR", "LA2", "Brief", "ohne Klammern PDF"},
               {"PAR", "LA5", "Rechnung", "{ XLSX }"},
               {"PAR", "LB9", "Andere", "{PDF"}});
    MakeNtx(R"(F:\ALLGEM\DATEN\STEXTE.DBF)", R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", kTypesFolder));
    previous_opener_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus();
    });
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(previous_opener_);
    (void)Tables().CloseAll();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  void WriteHost(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }

  std::vector<std::string> Names(const std::vector<DokTyp>& types) {
    std::vector<std::string> names;
    for (const DokTyp& t : types) names.push_back(t.digit + ":" + t.name);
    return names;
  }

  plat::ThreadSettings saved_settings_;
  plat::os::DesktopOpener previous_opener_;
  std::vector<std::string> opened_;
};

TEST_F(DocumentTypesTest, TypesWithAndWithoutGaps) {
  EXPECT_EQ(Names(GETDOKTYPEN("LA", 1, false)),
            (std::vector<std::string>{"1:Vertrag", "2:Brief", "5:Rechnung"}));
  EXPECT_EQ(
      Names(GETDOKTYPEN("LA", 2, true)),
      (std::vector<std::string>{"1:Vertrag", "2:Brief", "3:(dummy)", "4:(dummy)", "5:Rechnung",
                                "6:(dummy)", "7:(dummy)", "8:(dummy)", "9:(dummy)"}));
  const std::vector<DokTyp> full = GETDOKTYPEN("LA", 3, true);
  ASSERT_EQ(full.size(), 9u);
  EXPECT_EQ(full[0].extensions, (std::vector<std::string>{"PDF", "DOC"}));
  EXPECT_TRUE(full[1].extensions.empty());  // no braces
  EXPECT_EQ(full[2], (DokTyp{"(dummy)", "3", {".PDF"}}));
  EXPECT_EQ(full[4].extensions, (std::vector<std::string>{"XLSX"}));
  EXPECT_TRUE(GETDOKTYPEN("LB", 3, false)[0].extensions.empty());  // no closing brace
}

TEST_F(DocumentTypesTest, WrongCallsEndTheProgram) {
  struct Case {
    const char* department;
    int mode;
    const char* message;
  };
  const Case cases[] = {
      {"L", 1, "Programmfehler GetDokTypen - ungültige Parameter! Abbruch!"},
      {"LAX", 1, "Programmfehler GetDokTypen - ungültige Parameter! Abbruch!"},
      {"LA", 0, "Programmfehler GetDokTypen - ungültige Parameter! Abbruch!"},
      {"LA", 4, "Programmfehler GetDokTypen - ungültige Parameter! Abbruch!"},
      {"ZZ", 1, "Programmfehler GetDokTypen - keine Treffer gefunden! Abbruch!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.department);
    EXPECT_THROW((void)GETDOKTYPEN(c.department, c.mode, false), ProgramEnd);
    EXPECT_EQ(responder_.MessageLines().back(), c.message);
  }
}

TEST_F(DocumentTypesTest, FoldersAreNormalised) {
  oMainWindow().cPfad_Produktion_Editionen = R"(\\SRV\\Vorlagen\Editionen)";
  oMainWindow().cPfad_Produktion_Leihmaterial = R"(F:\Vorlagen\Leih\)";
  oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
  EXPECT_EQ(TemplateFoldersOf("EDITION").templates, R"(\\SRV\Vorlagen\Editionen\)");
  EXPECT_EQ(TemplateFoldersOf("EDITION").temp, R"(C:\TEMP\Vorlage_Editionen\)");
  EXPECT_EQ(TemplateFoldersOf("LEIHMATERIAL").templates, R"(F:\Vorlagen\Leih\)");
  EXPECT_EQ(TemplateFoldersOf("LEIHMATERIAL").temp, R"(C:\TEMP\Vorlage_Leihmaterial\)");
}

TEST_F(DocumentTypesTest, TemplateIsShownAsAFreshCopy) {
  oMainWindow().cPfad_Produktion_Editionen = R"(F:\Vorlagen\Editionen)";
  oMainWindow().cPfad_Produktion_Leihmaterial = R"(F:\Vorlagen\Leih)";
  WriteHost("F/Vorlagen/Editionen/Satz.docx", "satz");
  WriteHost("F/Vorlagen/Editionen/Umschlag.pdf", "umschlag");
  WriteHost("F/Vorlagen/Leih/Stimmen.pdf", "stimmen");
  TEMPDOKUMENT_SHOW("LEIHMATERIAL", "Stimmen", "", "pdf");
  TEMPDOKUMENT_SHOW("EDITION", "Satz", "", "docx");
  TEMPDOKUMENT_SHOW("EDITION", "Umschlag", "Kopie", "pdf");
  // The second copy of a kind replaces the first; the other kind's stays.
  EXPECT_EQ(HostNames("C/TEMP/Vorlage_Editionen"), (std::vector<std::string>{"Kopie.pdf"}));
  EXPECT_EQ(HostNames("C/TEMP/Vorlage_Leihmaterial"), (std::vector<std::string>{"TempDoc.pdf"}));
  ASSERT_EQ(opened_.size(), 3u);
  EXPECT_EQ(opened_[1], (root_ / "C/TEMP/Vorlage_Editionen/TempDoc.docx").string());
  EXPECT_EQ(opened_[2], (root_ / "C/TEMP/Vorlage_Editionen/Kopie.pdf").string());
  EXPECT_TRUE(plat::os::FileExists(R"(F:\Vorlagen\Editionen\Satz.docx)"));
}

TEST_F(DocumentTypesTest, MissingTemplateAndUnknownKindAreShown) {
  oMainWindow().cPfad_Produktion_Editionen = R"(F:\Vorlagen\Editionen\)";
  responder_.AnswerKey(kKeyReturn);
  TEMPDOKUMENT_SHOW("EDITION", "Fehlt", "", "pdf");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{
                "Datei nicht gefunden:", R"(F:\Vorlagen\Editionen\Fehlt.pdf       )",
                "Bitte Service informieren!"}));
  responder_.AnswerKey(kKeyReturn);
  TEMPDOKUMENT_SHOW("NOTEN", "x", "", "pdf");
  EXPECT_EQ(responder_.MessageLines()[3], "Ungültiger Dok-Typ TempDokument_Show: NOTEN");
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace juv
