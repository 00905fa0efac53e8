#include "framework/util/file_names.h"

#include <gtest/gtest.h>

#include "framework/util/file_test_fixture.h"

namespace juv {
namespace {

class FileNamesTest : public FileTest {};

TEST_F(FileNamesTest, TypedNamesFollowTheNamingRule) {
  std::filesystem::create_directories(root_ / "C/TEMP/SUB");
  struct Case {
    std::string path;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {R"(C:\TEMP\Liste 2024.xlsx)", nullptr},
      {R"(  C:\TEMP\SUB\a_b-c.TXT  )", nullptr},
      {R"(Q:\TEMP\Liste.txt)", "Pfad ungültig!"},  // TEMP missing on Q:, the drive is not checked
      {R"(Q:\a.txt)", nullptr},
      {R"(C:\TEMP\.profile)", "Erstes Zeichen Dateiname ist ein Punkt!"},
      {R"(C:\TEMP\Liste.jpeg2)", "Mehr als 4 Zeichen nach dem Punkt!"},
      {R"(C:\TEMP\Liste.2024.txt)", "Mehr als 4 Zeichen nach dem Punkt!"},
      {R"(C:\TEMP\a.b.c)", "Ein Punkt in der Extension!"},
      {R"(C:\TEMP\Müller.txt)", "ungültiges Zeichen: ü"},
      {R"(C:\TEMP\)", "Pfad ungültig!"},
      {"", "Pfad ungültig!"},
      {R"(C:\FEHLT\a.txt)", "Pfad ungültig!"},
      // host paths, as the file chooser answers
      {(root_ / "C/TEMP/Liste.xlsx").string(), nullptr},
      {(root_ / "C/TEMP/SUB").string() + R"(\a.txt)", nullptr},
      {(root_ / "C/FEHLT/a.txt").string(), "Pfad ungültig!"},
      {(root_ / "C/TEMP/Liste.jpeg2").string(), "Mehr als 4 Zeichen nach dem Punkt!"},
      {"/", "Pfad ungültig!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const size_t boxes = responder_.shown().size();
    EXPECT_EQ(JUV_FILENAME_OK(c.path), c.error == nullptr);
    if (c.error == nullptr) {
      EXPECT_EQ(responder_.shown().size(), boxes);
    } else {
      ASSERT_EQ(responder_.shown().size(), boxes + 1);
      EXPECT_EQ(
          responder_.shown().back().lines,
          std::vector<std::string>{"Der Pfad/Dateiname ist ungültig:\r" + c.path + "\r" + c.error});
    }
  }
}

TEST_F(FileNamesTest, SafeNamesReplaceEveryOtherCharacter) {
  EXPECT_EQ(JUV_FILENAME_SAFE("Rechnung 12/2024.pdf"), "Rechnung~12~2024~pdf");
  EXPECT_EQ(JUV_FILENAME_SAFE("Rechnung 12/2024.pdf", ""), "Rechnung122024pdf");
  EXPECT_EQ(JUV_FILENAME_SAFE("Größe [A](b){c}_-", "<>"), "Grö<>e<>[A](b){c}_-");
}

TEST_F(FileNamesTest, FileDialogsStartWhereTheCallerSays) {
  responder_.AnswerText(R"(C:\TEMP\GEWAEHLT.DBF)");
  EXPECT_EQ(GETFILENAME(R"(C:\TEMP\START.DBF)", std::nullopt, {{"DBF-Dateien", "*.DBF"}}),
            R"(C:\TEMP\GEWAEHLT.DBF)");
  responder_.AnswerCancel();
  EXPECT_EQ(GETFILENAME("EXPORT.XLSX", "Ziel", {}, "WRITE"), std::nullopt);
  responder_.AnswerCancel();
  EXPECT_EQ(GET_WRITE_FILENAME(), std::nullopt);

  const auto shown = responder_.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, BoxKind::kFileDialog);
  EXPECT_EQ(shown[0].title, "Bitte Datei auswählen:");
  EXPECT_EQ(shown[0].lines[0], R"(C:\TEMP\START.DBF)");
  EXPECT_EQ(shown[1].title, "Ziel");
  EXPECT_EQ(shown[2].title, "Bitte Ziedatei auswählen:");
}

TEST_F(FileNamesTest, PathDialogReturnsTheFolderOfTheConfirmedFile) {
  std::filesystem::create_directories(root_ / "D/DATEN");
  SetHostEnv("JUV_DRIVE_D", (root_ / "D").string());
  struct Case {
    const char* start;
    std::optional<std::string> answer;  // nullopt: cancelled
    std::optional<std::string> result;
    const char* shown_folder;
  };
  const Case cases[] = {
      {R"(D:\DATEN)", R"(D:\DATEN\Bitte Pfad wählen und Öffnen klicken.)", R"(D:\DATEN\)",
       R"(D:\DATEN\)"},
      {R"(D:\FEHLT\)", R"(C:\Tonvera\x)", R"(C:\Tonvera\)", R"(C:\Tonvera\)"},
      {R"(D:\DATEN\)", std::nullopt, std::nullopt, R"(D:\DATEN\)"},
      // A folder outside the drives: the chooser answers with its host path.
      {R"(D:\DATEN\)", "/srv/akm/Bitte Pfad wählen und Öffnen klicken.", "/srv/akm/",
       R"(D:\DATEN\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    if (c.answer) {
      responder_.AnswerText(*c.answer);
    } else {
      responder_.AnswerCancel();
    }
    EXPECT_EQ(GETPATHNAME(c.start), c.result);
    EXPECT_EQ(responder_.shown().back().title, "Bitte Pfad wählen und Speichern klicken");
    EXPECT_EQ(responder_.shown().back().lines[0],
              std::string(c.shown_folder) + "Bitte Pfad wählen und Öffnen klicken.");
  }
}

}  // namespace
}  // namespace juv
