#include "framework/dialogs/text_file_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/base/meldung.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_test_fixture.h"
#include "platform/os/os_status.h"

namespace juv {
namespace {

class TextFileWriterTest : public FileTest {};

TEST_F(TextFileWriterTest, EachTextStartsOnALineOfItsOwn) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: the file is missing
    std::string text;
    std::string after;
  };
  const Case cases[] = {
      {"new file takes the text exactly", std::nullopt, "abc", "abc"},
      {"file ending with CR LF", std::string("x\r\n"), "abc", "x\r\nabc"},
      {"file without line end", std::string("x"), "abc", "x\r\nabc"},
      {"text bringing its own CR LF", std::string("x"), "\r\nabc", "x\r\nabc"},
      {"empty file counts as no line end", std::string(""), "abc", "\r\nabc"},
      {"one byte counts as no line end", std::string("\n"), "abc", "\n\r\nabc"},
      {"bare LF is no line end", std::string("x\n"), "abc", "x\n\r\nabc"},
      {"text with inner lines", std::nullopt, "a\r\nb", "a\r\nb"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "P" + std::to_string(++n) + ".TXT";
    if (c.before) Put("C/TEMP/" + name, *c.before);
    EXPECT_TRUE(LOWLEVELDATEISCHREIBEN(R"(C:\TEMP\)" + name, c.text));
    EXPECT_EQ(Get("C/TEMP/" + name), c.after);
  }
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(TextFileWriterTest, SuccessiveCallsWriteSuccessiveLines) {
  const std::string file = R"(C:\PROT\TIEF\JUV_QpProtokoll.txt)";  // folders made on the way
  EXPECT_TRUE(LOWLEVELDATEISCHREIBEN(file, "eins"));
  EXPECT_TRUE(LOWLEVELDATEISCHREIBEN(file, "zwei"));
  EXPECT_TRUE(LOWLEVELDATEISCHREIBEN(file,
                                     "\x81"
                                     "ber",
                                     /*from_tables=*/true));  // OEM ü
  EXPECT_TRUE(LOWLEVELDATEISCHREIBEN(file, "\x81"));          // unconverted
  EXPECT_EQ(Get("C/PROT/TIEF/JUV_QpProtokoll.txt"), "eins\r\nzwei\r\nüber\r\n\x81");
}

TEST_F(TextFileWriterTest, FailedOpenOrCreateAsksAndRetriesOrGivesUp) {
  struct Case {
    const char* name;
    bool exists;
    int answer;
    bool result;
    const char* first_line;
    std::string after;
  };
  const Case cases[] = {
      {"locked file, OK retries", true, kKeyReturn, true,
       "Fehler beim Versuch in eine LowLevelDatei zu schreiben!", "alt\r\nneu"},
      {"locked file, closed box retries", true, kKeyNone, true,
       "Fehler beim Versuch in eine LowLevelDatei zu schreiben!", "alt\r\nneu"},
      {"locked file, Abbruch gives up", true, kKeyEsc, false,
       "Fehler beim Versuch in eine LowLevelDatei zu schreiben!", "alt"},
      {"no creation, OK retries", false, kKeyReturn, true, "Fehler bei Dateianlage!", "neu"},
      {"no creation, Abbruch gives up", false, kKeyEsc, false, "Fehler bei Dateianlage!", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "L" + std::to_string(++n) + ".TXT";
    const std::string file = R"(C:\TEMP\)" + name;
    if (c.exists) Put("C/TEMP/" + name, "alt");
    FileFaultScope faults;
    faults.Fail(c.exists ? FileOp::kOpen : FileOp::kCreate, file, plat::os::kSharingViolation, 1);
    responder_.AnswerKey(c.answer);
    const size_t shown_before = responder_.shown().size();
    EXPECT_EQ(LOWLEVELDATEISCHREIBEN(file, "neu"), c.result);
    EXPECT_EQ(Get("C/TEMP/" + name), c.after);
    const auto shown = responder_.shown();
    ASSERT_EQ(shown.size(), shown_before + 1);
    const auto& box = shown.back();
    EXPECT_EQ(box.lines.at(0), c.first_line);
    EXPECT_EQ(box.lines.at(1), "Datei: " + file);
    EXPECT_EQ(box.lines.at(2), "Fehler: 32");
    EXPECT_EQ(box.picture, kPictureWarning);
    const std::vector<MessageButton> buttons = {{13, "~OK"}, {27, "~Abbruch"}};
    EXPECT_EQ(box.buttons, buttons);
  }
}

TEST_F(TextFileWriterTest, ShortWriteIsReportedAsFailure) {
  // A device that takes no byte: every write comes back short.
  SetHostEnv("JUV_DRIVE_D", "/dev");
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(LOWLEVELDATEISCHREIBEN(R"(D:\full)", "Zeile"));
  const auto lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Fehler beim Schreiben in eine LowLevel-Datei!");
  EXPECT_EQ(lines[2], R"(Datei: D:\full)");
  EXPECT_EQ(lines[3], "Fehler: 112");  // disk full
}

}  // namespace
}  // namespace juv
