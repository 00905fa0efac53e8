#include "util/tabletools/ddf_reader.h"

#include <string>
#include <vector>

#include "platform/table/dbf_header.h"
#include "util/tabletools/tabletools_test_fixture.h"

namespace juv::dbcopy {
namespace {

class ReadDdfTest : public TableToolsTest {
 protected:
  // Writes the description and reads it with messages.
  bool Read(const std::string& text, const std::string& name = R"(C:\CLDDF\SMAT01.DDF)") {
    WriteFile(name, text);
    return READ_DDF(name, description_);
  }
  bool Empty() const {
    return description_.cPfad.empty() && description_.cDatei.empty() &&
           description_.aFelder.empty() && description_.aKeys.empty();
  }

  DdfDescription description_;
};

TEST_F(ReadDdfTest, ReadsTheMaterialMasterExample) {
  ASSERT_TRUE(Read(kSmat01Ddf));
  EXPECT_EQ(description_.cPfad, R"(F:\ALLGEM\DATEN\)");
  EXPECT_EQ(description_.cDatei, "SMAT01");
  const std::vector<DdfField> fields = {{"WERKNR", "C", 7, 0},
                                        {"TITEL", "C", 60, 0},
                                        {"DAUER", "N", 6, 2},
                                        {"ERFASST", "D", 8, 0},
                                        {"NOTIZ", "M", 10, 0}};
  EXPECT_EQ(description_.aFelder, fields);
  const std::vector<DdfKey> keys = {{"SMAT01K1", "WERKNR"}, {"SMAT01K2", "UPPER(TITEL)+WERKNR"}};
  EXPECT_EQ(description_.aKeys, keys);
  EXPECT_TRUE(responder_.MessageLines().empty());
}

// Texts that read, with what they give.
TEST_F(ReadDdfTest, ReadsEntriesWhereverTheyStand) {
  struct Case {
    const char* text;
    const char* path;
    std::vector<DdfField> fields;
    std::vector<DdfKey> keys;
  };
  const Case cases[] = {
      {"#PFAD#C:\\TEMP\\#", R"(C:\TEMP\)", {}, {}},
      {"#PFAD##", "\\", {}, {}},
      {"#PFAD#C:\\A# #FELD1# Name # n # 10 # 2 ##", R"(C:\A\)", {{"NAME", "N", 10, 2}}, {}},
      // A gap ends the list without a message.
      {"#PFAD#X:# #FELD1#A#C#1#0## #FELD2#B#C#2#0## #FELD4#D#C#4#0##",
       "X:\\",
       {{"A", "C", 1, 0}, {"B", "C", 2, 0}},
       {}},
      // Fixed-width types take their width from the engine; a word is 0.
      {"#PFAD#X:# #FELD1#D#D#ZEHN#0##", "X:\\", {{"D", "D", 0, 0}}, {}},
      // Decimals closed by one "#" run up to the next "##".
      {"#PFAD#X:# #FELD1#A#N#5#1# #FELD2#B#C#3#0##",
       "X:\\",
       {{"A", "N", 5, 1}, {"B", "C", 3, 0}},
       {}},
      // A field named KEY1 before the real key 1 is taken as key 1.
      {"#PFAD#X:# #FELD1#A#C#1#0## #FELD2#KEY1#N#4#0## #KEY1#K#A#",
       "X:\\",
       {{"A", "C", 1, 0}, {"KEY1", "N", 4, 0}},
       {{"N", "4"}}},
      {"#PFAD#X:# #KEY1#SMAT01K1#WERKNR# #KEY3#X#Y#", "X:\\", {}, {{"SMAT01K1", "WERKNR"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Read(c.text));
    EXPECT_EQ(description_.cPfad, c.path);
    EXPECT_EQ(description_.aFelder, c.fields);
    EXPECT_EQ(description_.aKeys, c.keys);
  }
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(ReadDdfTest, TakesAtMostFiveHundredFieldsAndNineKeys) {
  std::string text = "#PFAD#X:#";
  for (int n = 1; n <= 501; ++n) {
    text += "#FELD" + std::to_string(n) + "#F" + std::to_string(n) + "#C#1#0##";
  }
  for (int n = 1; n <= 10; ++n) {
    text += "#KEY" + std::to_string(n) + "#K" + std::to_string(n) + "#F1#";
  }
  ASSERT_TRUE(Read(text));
  EXPECT_EQ(description_.aFelder.size(), 500u);
  EXPECT_EQ(description_.aKeys.size(), 9u);
}

// Faulty descriptions: the lines shown, in order, and nothing kept.
TEST_F(ReadDdfTest, ReportsEachFaultAndKeepsNothing) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<std::string> lines;
  };
  const char* kSmat = R"(C:\CLDDF\SMAT01.DDF)";
  const Case cases[] = {
      {"#FELD1#A#C#1#0##",
       kSmat,
       {"Fehler beim Einlesen der DDF-Datei!", "Kein #Pfad# - Eintrag!"}},
      {"#PFAD#X:",
       kSmat,
       {"Fehler beim Einlesen der DDF-Datei!", "Kein Ende des #Pfad# - Eintrags gefunden!"}},
      // The name is derived after a failed path entry too.
      {"xx",
       R"(C:\CLDDF\ABCDEFG.DDF)",
       {"Fehler beim Einlesen der DDF-Datei!", "Kein #Pfad# - Eintrag!",
        "Fehlerhafter Zieldatei-Namen:", "ABCDEFG"}},
      {"#PFAD#X:#", R"(C:\CLDDF\.DDF)", {"Fehlerhafter Zieldatei-Namen:", ""}},
      {"#PFAD#X:# #FELD1#A",
       kSmat,
       {"Fehler beim Einlesen der Feldnamen!", "Feld Nr.: 1", "Kein Ende des Feldnamen gefunden!"}},
      {"#PFAD#X:# #FELD1#A#C",
       kSmat,
       {"Fehler beim Einlesen der Feldtypen!", "Feld Nr.: 1", "Kein Ende des Feldtyps gefunden!"}},
      {"#PFAD#X:# #FELD1#A#C#1#0## #FELD2#B#C#1",
       kSmat,
       {"Fehler beim Einlesen der Feldlängen!", "Feld Nr.: 2",
        "Kein Ende der Feldlänge gefunden!"}},
      {"#PFAD#X:# #FELD1#A#C#1#0#",
       kSmat,
       {"Fehler beim Einlesen der Nachkommastellen!", "Feld Nr.: 1"}},
      {"#PFAD#X:# #KEY1#K1",
       kSmat,
       {"Fehler beim Einlesen der Keynamen!", "Key Nr.: 1", "Kein Ende des Keynamen gefunden!"}},
      {"#PFAD#X:# #KEY1#K1#A",
       kSmat,
       {"Fehler beim Einlesen der Keybeschreibungen!", "Key Nr.: 1",
        "Kein Ende der Beschreibung gefunden!"}},
      // Checked values.
      {"#PFAD#X:# #FELD1#1A#C#1#0##",
       kSmat,
       {"Fehler beim Einlesen der Feldnamen!", "Feld Nr.: 1", "Ungültiger Wert: 1A"}},
      {"#PFAD#X:# #FELD1#ABCDEFGHIJK#C#1#0##",
       kSmat,
       {"Fehler beim Einlesen der Feldnamen!", "Feld Nr.: 1", "Ungültiger Wert: ABCDEFGHIJK"}},
      {"#PFAD#X:# #FELD1#A#C#1#0## #FELD2#a#C#1#0##",
       kSmat,
       {"Fehler beim Einlesen der Feldnamen!", "Feld Nr.: 2", "Ungültiger Wert: A"}},
      {"#PFAD#X:# #FELD1#A#Q#1#0##",
       kSmat,
       {"Fehler beim Einlesen der Feldtypen!", "Feld Nr.: 1", "Ungültiger Wert: Q"}},
      {"#PFAD#X:# #FELD1#A#C#255#0##",
       kSmat,
       {"Fehler beim Einlesen der Feldlängen!", "Feld Nr.: 1", "Ungültiger Wert: 255"}},
      {"#PFAD#X:# #FELD1#A#C#ZEHN#0##",
       kSmat,
       {"Fehler beim Einlesen der Feldlängen!", "Feld Nr.: 1", "Ungültiger Wert: ZEHN"}},
      {"#PFAD#X:# #FELD1#A#N#20#0##",
       kSmat,
       {"Fehler beim Einlesen der Feldlängen!", "Feld Nr.: 1", "Ungültiger Wert: 20"}},
      {"#PFAD#X:# #FELD1#A#N#5#5##",
       kSmat,
       {"Fehler beim Einlesen der Nachkommastellen!", "Feld Nr.: 1", "Ungültiger Wert: 5"}},
      // The engine needs a digit and the point beside the decimals.
      {"#PFAD#X:# #FELD1#A#N#5#4##",
       kSmat,
       {"Fehler beim Einlesen der Nachkommastellen!", "Feld Nr.: 1", "Ungültiger Wert: 4"}},
      {"#PFAD#X:# #FELD1#A#F#2#1##",
       kSmat,
       {"Fehler beim Einlesen der Nachkommastellen!", "Feld Nr.: 1", "Ungültiger Wert: 1"}},
      {"#PFAD#X:# #FELD1#A#N#5#-1##",
       kSmat,
       {"Fehler beim Einlesen der Nachkommastellen!", "Feld Nr.: 1", "Ungültiger Wert: -1"}},
      {"#PFAD#X:# #KEY1#..\\X#A#",
       kSmat,
       {"Fehler beim Einlesen der Keynamen!", "Key Nr.: 1", "Ungültiger Wert: ..\\X"}},
      {"#PFAD#X:# #KEY1#K#A# #KEY2#K#B#",
       kSmat,
       {"Fehler beim Einlesen der Keynamen!", "Key Nr.: 2", "Ungültiger Wert: K"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestResponder responder;
    ResponderScope scope(responder);
    for (size_t i = 0; i < c.lines.size(); ++i) responder.AnswerKey(13);
    EXPECT_FALSE(Read(c.text, c.name));
    EXPECT_EQ(responder.MessageLines(), c.lines);
    EXPECT_TRUE(Empty());
  }
}

// A record holds at most 65535 bytes: the field that goes beyond is refused.
TEST_F(ReadDdfTest, RefusesFieldsBeyondTheLongestRecord) {
  std::string text = "#PFAD#X:#";
  // 257 x 254 + 1 = 65279; a memo (10) and a date (8) still fit, 254 more do not.
  for (int n = 1; n <= 257; ++n) {
    text += "#FELD" + std::to_string(n) + "#F" + std::to_string(n) + "#C#254#0##";
  }
  text += "#FELD258#M1#M#999##";
  text += "#FELD259#D1#D#0#0##";
  ASSERT_TRUE(Read(text));
  EXPECT_EQ(description_.aFelder.size(), 259u);
  // What the reader takes, the engine creates.
  std::vector<plat::table::FieldDescriptor> fields;
  for (const DdfField& f : description_.aFelder) {
    fields.push_back(
        {.name = f.name, .type = f.type[0], .length = f.length, .decimals = f.decimals});
  }
  EXPECT_TRUE(plat::table::MakeDbfHeader(fields, false).ok());
  text += "#FELD260#LAST#C#254#0##";
  responder_.AnswerKey(13);
  EXPECT_FALSE(Read(text));
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Fehler beim Einlesen der Feldlängen!", "Feld Nr.: 260",
                                      "Ungültiger Wert: 254"}));
  EXPECT_TRUE(Empty());
}

TEST_F(ReadDdfTest, ChecksTheFileNameQuietlyWhenAsked) {
  WriteFile(R"(C:\CLDDF\A.DDF)", "#PFAD#X:#");
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {R"(C:\CLDDF\*.DDF)", "Ungültiger DDF-Datei-Name!"},
      {R"(C:\CLDDF\A.TXT)", "Ungültiger DDF-Datei-Name!"},
      {R"(C:\CLDDF\B.DDF)", "DDF-Datei nicht gefunden!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    description_.cPfad = "old";
    const size_t shown = responder_.MessageLines().size();
    EXPECT_FALSE(READ_DDF(c.name, description_, false));
    EXPECT_TRUE(Empty());
    EXPECT_EQ(responder_.MessageLines().size(), shown);
    responder_.AnswerKey(13);
    EXPECT_FALSE(READ_DDF(c.name, description_));
    EXPECT_EQ(responder_.MessageLines().back(), c.message);
  }
  // A padded input reads; the base name alone comes from the padded text.
  EXPECT_TRUE(READ_DDF(std::string(R"(C:\CLDDF\A.DDF)") + std::string(60, ' '), description_));
  EXPECT_EQ(description_.cDatei, "A");
}

// Names from the file dialog or typed at a Linux desktop: host paths, and
// names in lower case, as they stand on disk.
TEST_F(ReadDdfTest, ReadsDescriptionsByHostAndDrivePathsInAnyCase) {
  const std::string elsewhere = (root_ / "elsewhere" / "Clddf").string();
  struct Case {
    std::string written;  // the file as it is made
    std::string given;    // the name READ_DDF gets
  };
  const Case cases[] = {
      {elsewhere + "/smat01.ddf", elsewhere + "/smat01.ddf"},
      {elsewhere + "/SMAT01.DDF", "  " + elsewhere + "/SMAT01.DDF   "},
      {(root_ / "C" / "CLDDF" / "smat01.ddf").string(),
       (root_ / "C" / "CLDDF" / "smat01.ddf").string()},
      {R"(C:\CLDDF\smat01.ddf)", R"(c:\clddf\smat01.ddf)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::filesystem::remove_all(root_ / "elsewhere");
    std::filesystem::remove_all(root_ / "C" / "CLDDF");
    WriteFile(c.written, kSmat01Ddf);
    EXPECT_TRUE(READ_DDF(c.given, description_));
    EXPECT_EQ(description_.cDatei, "SMAT01");
    EXPECT_EQ(description_.aKeys.size(), 2u);
    EXPECT_TRUE(responder_.MessageLines().empty());
  }
}

}  // namespace
}  // namespace juv::dbcopy
