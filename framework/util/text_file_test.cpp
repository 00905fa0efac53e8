#include "framework/util/text_file.h"

#include <gtest/gtest.h>

#include "framework/base/program_end.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_test_fixture.h"
#include "framework/util/low_level_file.h"
#define JUV_COUNT_ALLOCATIONS  // this program counts what it allocates
#include "framework/util/testing/allocation_peak.h"
#undef JUV_COUNT_ALLOCATIONS
#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"

namespace juv {
namespace {

using Lines = std::vector<std::string>;
using Rows = std::vector<Lines>;

class TextFileTest : public FileTest {};

TEST_F(TextFileTest, ReadFileSplitsAtOneLineEndForTheWholeFile) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"empty line between", "a\r\n\r\nb", {"a", "", "b"}},
      {"lf", "a\nb", {"a", "b"}},
      {"cr", "a\rb", {"a", "b"}},
      {"no line end", "abc", {"abc"}},
      {"lone lf stays inside a crlf line", "a\nx\r\nb\n", {"a\nx", "b\n"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("C/TEMP/IN.TXT", c.bytes);
    EXPECT_EQ(JUV_READFILE(R"(C:\TEMP\IN.TXT)"), c.lines);
  }
  Put("C/TEMP/IN.TXT", "a;b|c;d|");
  EXPECT_EQ(JUV_READFILE(R"(C:\TEMP\IN.TXT)", ReadFileOptions{.line_end = "|"}),
            (Lines{"a;b", "c;d"}));
}

TEST_F(TextFileTest, ReadFileConvertsUtf16LeOnlyWithItsMark) {
  // "Ä€" CR LF "b" in UTF-16LE behind the mark FF FE.
  const std::string utf16 = std::string("\xFF\xFE\xC4\x00\xAC\x20\r\x00\n\x00" "b\x00", 12);
  Put("C/TEMP/U16.TXT", utf16);
  EXPECT_EQ(JUV_READFILE(R"(C:\TEMP\U16.TXT)"), (Lines{"Ä\x80", "b"}));

  // FF FE 00 00 is no UTF-16LE text of ours: the bytes stay as they are.
  const std::string utf32 = std::string("\xFF\xFE\x00\x00" "x\ny", 7);
  Put("C/TEMP/U32.TXT", utf32);
  EXPECT_EQ(JUV_READFILE(R"(C:\TEMP\U32.TXT)"), (Lines{std::string("\xFF\xFE\x00\x00x", 5), "y"}));

  // The whole-file reader never converts.
  EXPECT_EQ(JUV_BINARYREADFILE(R"(C:\TEMP\U16.TXT)"), utf16);
}

TEST_F(TextFileTest, ReadFileConvertsFromUtf8AndToOemOnRequest) {
  Put("C/TEMP/U8.TXT", "M\xC3\xBCller\r\n\xE2\x82\xAC");
  EXPECT_EQ(JUV_READFILE(R"(C:\TEMP\U8.TXT)", ReadFileOptions{.from_utf8 = true}),
            (Lines{"Müller", "\x80"}));
  EXPECT_EQ(JUV_READFILE(R"(C:\TEMP\U8.TXT)", ReadFileOptions{.from_utf8 = true, .to_oem = true}),
            (Lines{"M\x81ller", "\xD5"}));
}

TEST_F(TextFileTest, MissingFileGivesNothingAndClearsTheProgressCaption) {
  Lines captions;
  const ReadFileOptions options{.progress = [&](std::string_view c) { captions.emplace_back(c); }};
  EXPECT_TRUE(JUV_READFILE(R"(C:\TEMP\NONE.TXT)", options).empty());
  EXPECT_EQ(JUV_BINARYREADFILE(R"(C:\TEMP\NONE.TXT)"), "");
  EXPECT_EQ(captions, Lines{""});
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(TextFileTest, ProgressCountsEveryHundredLinesWithThousandsPoint) {
  struct Case {
    int lines;
    Lines captions;
  };
  const Case cases[] = {
      {250, {"Zeilen: 100", "Zeilen: 200", ""}},
      {99, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string bytes;
    for (int i = 0; i < c.lines; ++i) bytes += "x\r\n";
    Put("C/TEMP/P.TXT", bytes);
    Lines captions;
    (void)JUV_READFILE(R"(C:\TEMP\P.TXT)",
                       ReadFileOptions{.progress = [&](std::string_view s) { captions.emplace_back(s); }});
    EXPECT_EQ(captions, c.captions);
  }
  std::string bytes;
  for (int i = 0; i < 1200; ++i) bytes += "x\n";
  Put("C/TEMP/P.TXT", bytes);
  Lines captions;
  (void)JUV_READFILE(R"(C:\TEMP\P.TXT)",
                     ReadFileOptions{.progress = [&](std::string_view s) { captions.emplace_back(s); }});
  ASSERT_EQ(captions.size(), 13u);
  EXPECT_EQ(captions[11], "Zeilen: 1.200");
}

TEST_F(TextFileTest, FieldFormSplitsPadsAndUnquotes) {
  struct Case {
    const char* line;
    FieldSplit split;
    Lines fields;
  };
  const Case cases[] = {
      {"a;b", {";"}, {"a", "b"}},
      {";a", {";"}, {"", "a"}},
      {"a;b;", {";"}, {"a", "b"}},
      {"a;b;;", {";"}, {"a", "b"}},
      {"a;b;", {";", 4}, {"a", "b", "", ""}},
      {"1;2;3;4;5", {";", 4}, {"1", "2", "3", "4", "5"}},
      {"\"x\"\"y\";\"\"", {";", 0, true}, {"x\"y", "\"\""}},
      {"\"a;b\"", {";", 0, true}, {"\"a", "b\""}},  // quotes do not protect a separator
      {"\"x;y", {";", 0, true}, {"\"x", "y"}},
      {"a<>b<>c", {"<>"}, {"a", "b", "c"}},
      // A bound on the fields: the last one keeps the rest of the line.
      {"a;b;c;d", {";", 0, false, 2}, {"a", "b;c;d"}},
      {"a;b;c", {";", 4, false, 2}, {"a", "b;c", "", ""}},
      {"a;b", {";", 0, false, 2}, {"a", "b"}},
      {"a;b;", {";", 0, false, 2}, {"a", "b"}},
      {"a;", {";", 0, false, 1}, {"a"}},
      {"a;b;c;", {";", 0, false, 2}, {"a", "b;c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Put("C/TEMP/F.TXT", std::string(c.line) + "\r\n");
    EXPECT_EQ(JUV_READFILE(R"(C:\TEMP\F.TXT)", c.split), Rows{c.fields});
  }
}

TEST_F(TextFileTest, ImportFileWalksTheLinesTheWholeReaderGives) {
  const std::string files[] = {"a\r\nb\r\n", "a\r\n\r\nb",  "a\nb", "a\rb",
                               "abc",        "a\nx\r\nb\n", "",     "x;y;\r\n;z\r\n\r\n"};
  const FieldSplit split{.separator = ";", .field_count = 3};
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    Put("C/TEMP/IN.TXT", bytes);
    ImportFile file = ImportFile::Read(R"(C:\TEMP\IN.TXT)", {.max_bytes = 100, .max_lines = 10});
    ASSERT_EQ(file.refusal(), ImportFile::Refusal::kNone);
    const Lines whole = JUV_READFILE(R"(C:\TEMP\IN.TXT)");
    EXPECT_EQ(file.line_count(), whole.size());
    for (int pass = 0; pass < 2; ++pass) {  // a check pass, then the import pass
      file.Rewind();
      Lines walked;
      for (std::string_view line; file.Next(line);) {
        walked.emplace_back(line);
        EXPECT_EQ(file.line_no(), walked.size());
      }
      EXPECT_EQ(walked, whole);
    }
    file.Rewind();
    Rows rows;
    for (Lines row; file.Next(split, row);) rows.push_back(row);
    EXPECT_EQ(rows, JUV_READFILE(R"(C:\TEMP\IN.TXT)", split));
  }
  EXPECT_TRUE(ImportFile::Read(R"(C:\TEMP\NONE.TXT)", {.max_bytes = 1, .max_lines = 1}).empty());
}

TEST_F(TextFileTest, ImportFileRefusesAFileAboveItsLimits) {
  struct Case {
    const char* name;
    std::string bytes;
    ImportLimits limits;
    ImportFile::Refusal refusal;
    const char* text;
  };
  const std::string three_mb(3 * 1024 * 1024, 'x');
  const Case cases[] = {
      {"at the size bound",
       three_mb,
       {.max_bytes = 3 * 1024 * 1024, .max_lines = 5},
       ImportFile::Refusal::kNone,
       ""},
      {"one byte more",
       three_mb + "\n",
       {.max_bytes = 3 * 1024 * 1024, .max_lines = 5},
       ImportFile::Refusal::kTooBig,
       "Quelldatei ist zu groß (mehr als 3 MB)!"},
      {"at the line bound",
       "a\nb\nc\n",
       {.max_bytes = 100, .max_lines = 3},
       ImportFile::Refusal::kNone,
       ""},
      {"a last line without its end",
       "a\nb\nc\nd",
       {.max_bytes = 100, .max_lines = 3},
       ImportFile::Refusal::kTooManyLines,
       "Quelldatei hat zu viele Zeilen (mehr als 3)!"},
      {"empty lines count",
       "\r\n\r\n\r\n\r\n",
       {.max_bytes = 100, .max_lines = 3},
       ImportFile::Refusal::kTooManyLines,
       "Quelldatei hat zu viele Zeilen (mehr als 3)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("C/TEMP/IN.TXT", c.bytes);
    ImportFile file = ImportFile::Read(R"(C:\TEMP\IN.TXT)", c.limits);
    EXPECT_EQ(file.refusal(), c.refusal);
    EXPECT_EQ(file.RefusalText(), c.text);
    if (c.refusal != ImportFile::Refusal::kNone) {
      std::string_view line;
      EXPECT_FALSE(file.Next(line)) << "a refused file has no lines";
    }
  }
}

TEST_F(TextFileTest, ImportFileNamesTheFirstLineWithNul) {
  Put("C/TEMP/IN.TXT", std::string("a\r\nb\r\nc\0d\r\ne\0", 14));
  ImportFile file = ImportFile::Read(R"(C:\TEMP\IN.TXT)", {.max_bytes = 100, .max_lines = 10});
  EXPECT_EQ(file.FirstLineWithNul(), std::optional<size_t>(3));
  Put("C/TEMP/IN.TXT", "a\r\nb");
  file = ImportFile::Read(R"(C:\TEMP\IN.TXT)", {.max_bytes = 100, .max_lines = 10});
  EXPECT_EQ(file.FirstLineWithNul(), std::nullopt);
}

TEST_F(TextFileTest, ImportFileHoldsLittleMoreThanTheFile) {
  // Separators alone and empty lines: made into strings, each byte would cost
  // a string of its own.
  constexpr size_t kSize = 2 * 1024 * 1024;
  const std::string inputs[] = {std::string(kSize, '\t'), std::string(kSize, '\n'),
                                std::string(kSize / 2, '\t') + std::string(kSize / 2, '\n')};
  for (const std::string& bytes : inputs) {
    Put("C/TEMP/BIG.TXT", bytes);
    const testing::AllocationPeak peak;
    {
      ImportFile file = ImportFile::Read(R"(C:\TEMP\BIG.TXT)",
                                         {.max_bytes = 4 * 1024 * 1024, .max_lines = kSize});
      ASSERT_EQ(file.refusal(), ImportFile::Refusal::kNone);
      size_t fields = 0;
      for (Lines row; file.Next({.separator = "\t", .field_count = 41}, row);) {
        fields += row.size();
      }
      EXPECT_GT(fields, 0u);
    }
    EXPECT_LE(peak.bytes(), 3 * kSize);
  }
}

TEST_F(TextFileTest, FailedOpenAsksAgainAndNoEndsTheProgram) {
  Put("C/TEMP/HELD.TXT", "eins\r\nzwei");
  FileFaultScope faults;
  faults.Fail(FileOp::kOpen, R"(C:\TEMP\HELD.TXT)", plat::os::kAccessDenied, 1);
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_READFILE(R"(C:\TEMP\HELD.TXT)"), (Lines{"eins", "zwei"}));
  ASSERT_EQ(responder_.shown().size(), 1u);
  const auto asked = responder_.shown()[0];
  EXPECT_EQ(asked.title, "Fehler FOPEN() - Lowlevel File-Open");
  EXPECT_EQ(asked.lines, (Lines{"Fehler beim Öffnen der Datei:", R"(C:\TEMP\HELD.TXT)",
                                "FERROR()=          5",
                                "Klicken Sie 'Ja' für einen erneuten Versuch, die Datei",
                                "zu öffnen. (Sonst bricht das Programm ab.)"}));
  EXPECT_EQ(asked.buttons, (std::vector<MessageButton>{{13, "~Ja"}, {27, "~Abbruch"}}));
  EXPECT_EQ(asked.picture, 2028);

  faults.Fail(FileOp::kOpen, R"(C:\TEMP\HELD.TXT)", plat::os::kAccessDenied, 1);
  responder_.AnswerKey(27);
  EXPECT_THROW((void)JUV_READFILE(R"(C:\TEMP\HELD.TXT)"), ProgramEnd);

  // The whole-file reader gives up with an empty text instead.
  faults.Fail(FileOp::kOpen, R"(C:\TEMP\HELD.TXT)", plat::os::kAccessDenied, 1);
  responder_.AnswerKey(27);
  EXPECT_EQ(JUV_BINARYREADFILE(R"(C:\TEMP\HELD.TXT)"), "");
  EXPECT_EQ(responder_.shown().back().lines.back(), "zu öffnen. (Sonst bricht die Funktion ab.)");
}

TEST_F(TextFileTest, CreateFileJoinsLinesWithCrLf) {
  struct Case {
    Lines lines;
    bool last_line_end;
    std::string bytes;
  };
  const Case cases[] = {
      {{"a", "b"}, false, "a\r\nb"},
      {{"a", "b"}, true, "a\r\nb\r\n"},
      {{}, false, ""},
      {{"Müller"}, false, "M\xFCller"},  // written as it is, no conversion, no mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(JUV_CREATEFILE(R"(C:\TEMP\OUT.TXT)", c.lines, /*replace=*/true, c.last_line_end), 0);
    EXPECT_EQ(Get("C/TEMP/OUT.TXT"), c.bytes);
  }
  EXPECT_TRUE(responder_.shown().empty());  // replace: no question
}

TEST_F(TextFileTest, CreateFileAsksBeforeReplacing) {
  Put("C/TEMP/OUT.TXT", "alt");
  responder_.AnswerKey(27);
  EXPECT_THROW((void)JUV_CREATEFILE(R"(C:\TEMP\OUT.TXT)", Lines{"neu"}), ProgramEnd);
  EXPECT_EQ(Get("C/TEMP/OUT.TXT"), "alt");
  EXPECT_EQ(responder_.shown()[0].lines[3], "Soll die bestehende Datei ersetzt werden?");

  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_CREATEFILE(R"(C:\TEMP\OUT.TXT)", Lines{"neu"}), 0);
  EXPECT_EQ(Get("C/TEMP/OUT.TXT"), "neu");
}

TEST_F(TextFileTest, CreateFileWithoutLinesHandsBackTheOpenFile) {
  const int handle = JUV_CREATEFILE(R"(C:\TEMP\H.TXT)");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(FWrite(handle, "x\r\n"), 3u);
  EXPECT_TRUE(FClose(handle));
  EXPECT_EQ(Get("C/TEMP/H.TXT"), "x\r\n");
}

TEST_F(TextFileTest, CreateFailureEndsTheProgram) {
  FileFaultScope faults;
  faults.Fail(FileOp::kCreate, R"(C:\TEMP\OUT.TXT)", plat::os::kAccessDenied);
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_THROW((void)JUV_CREATEFILE(R"(C:\TEMP\OUT.TXT)", Lines{"a"}), ProgramEnd);
  EXPECT_THROW((void)JUV_CREATEFILE(R"(C:\TEMP\OUT.TXT)"), ProgramEnd);
  EXPECT_EQ(FirstLines(), (Lines{"Fehler bei Dateianlage!", "Fehler bei Dateianlage!"}));
  EXPECT_EQ(responder_.shown()[0].lines[2], "Fehler: 5");
  EXPECT_FALSE(Exists("C/TEMP/OUT.TXT"));
}

TEST_F(TextFileTest, FailedWriteKeepsTheOldFile) {
  Put("C/TEMP/PARAM.INI", "alt=1");
  responder_.AnswerKey(13);  // "Fehler bei Dateianlage!"
  plat::os::FailNthWriteForTest(1);
  EXPECT_THROW((void)JUV_CREATEFILE(R"(C:\TEMP\PARAM.INI)", Lines{"neu=2"}, true), ProgramEnd);
  plat::os::FailNthWriteForTest(0);
  EXPECT_EQ(Get("C/TEMP/PARAM.INI"), "alt=1");
  EXPECT_EQ(FirstLines(), Lines{"Fehler bei Dateianlage!"});
}

// Reads every record of a file with the given options.
std::vector<Lines> ReadRecords(const std::string& path, const RecordOptions& options = {}) {
  std::vector<Lines> records;
  const int handle = FOpen(path);
  EXPECT_GE(handle, 0);
  while (auto record = LOWLEVEL_SATZ_LESEN(handle, options)) {
    records.push_back(*record);
    if (records.size() > 100) break;  // a reader that does not advance
  }
  (void)FClose(handle);
  return records;
}

TEST_F(TextFileTest, RecordReaderReturnsEveryRecord) {
  const std::string long_record(12000, 'L');
  const std::string edge_record(4999, 'E');  // its CR is byte 5000, its LF the next chunk's first
  struct Case {
    const char* name;
    std::string bytes;
    RecordOptions options;
    std::vector<Lines> records;
  };
  const Case cases[] = {
      {"fields", "a;b\r\nc\r\n", {.separator = ";"}, {{"a", "b"}, {"c"}}},
      {"last record without end", "a\r\nb", {}, {{"a"}, {"b"}}},
      {"empty record", "\r\nx\r\n", {}, {{""}, {"x"}}},
      {"empty record with separator", "\r\nx;\r\n", {.separator = ";"}, {{}, {"x"}}},
      {"record over one chunk", long_record + "\r\nnext\r\n", {}, {{long_record}, {"next"}}},
      {"record end across chunks", edge_record + "\r\nnext", {}, {{edge_record}, {"next"}}},
      {"lf records", "a\nb\n", {.record_end = "\n"}, {{"a"}, {"b"}}},
      {"to oem", "Ä\r\n", {.to_oem = true}, {{"\x8E"}}},
      {"to ansi", "\x8E\r\n", {.to_ansi = true}, {{"Ä"}}},
      {"empty file", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("C/TEMP/R.TXT", c.bytes);
    EXPECT_EQ(ReadRecords(R"(C:\TEMP\R.TXT)", c.options), c.records);
  }
}

TEST_F(TextFileTest, RecordEndIsTakenFromTheFileStart) {
  struct Case {
    std::string bytes;
    std::string record_end;
  };
  const Case cases[] = {
      {"ab\r\nc\nd", "\r\n"},
      {"a\nb\n", "\n"},
      {"a\rb\r", "\r\n"},                        // CR alone is not recognised
      {std::string(6000, 'x') + "\n", "\r\n"},   // nothing in the first 5000 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 8));
    Put("C/TEMP/E.TXT", c.bytes);
    const int handle = FOpen(R"(C:\TEMP\E.TXT)");
    ASSERT_GE(handle, 0);
    (void)FSeek(handle, 2);
    EXPECT_EQ(GET_CSATZENDEZEICHEN(handle), c.record_end);
    EXPECT_EQ(FSeek(handle, 0, kSeekCurrent), 0);
    (void)FClose(handle);
  }
}

}  // namespace
}  // namespace juv
