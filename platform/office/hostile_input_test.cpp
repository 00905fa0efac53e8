// Files made to hurt the readers: each must end with a workbook or a clear
// refusal, within bounded memory, and leave the program running.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/office/office_test_util.h"
#include "platform/office/sheet_readers.h"
#include "platform/office/workbook.h"
#include "platform/office/xls_helper_client.h"
#include "platform/office/zip_archive.h"

namespace plat::office {
namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string Sheet(const std::string& rows) {
  return std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain + "\"><sheetData>" +
         rows + "</sheetData></worksheet>";
}

class HostileInputTest : public ::testing::Test {
 protected:
  // An .xlsx of the given parts; a workbook of one sheet unless given.
  std::filesystem::path Xlsx(const std::string& name,
                             std::vector<std::pair<std::string, std::string>> parts) {
    bool has_book = false;
    for (const auto& [part, text] : parts) has_book = has_book || part == "xl/workbook.xml";
    if (!has_book) {
      parts.push_back(
          {"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMain +
                                  "\"><sheets><sheet name=\"Blatt\"/></sheets></workbook>"});
    }
    std::vector<ZipSource> sources;
    int n = 0;
    for (const auto& [part, text] : parts) {
      sources.push_back({part, dir_.Put("part" + std::to_string(++n), text)});
    }
    const std::filesystem::path file = dir_ / name;
    EXPECT_TRUE(ZipFiles(file, sources).ok());
    return file;
  }

  // Runs `check` in a child whose address space is limited: a reader that
  // grows past it fails there. Sanitizer builds reserve far more address
  // space for their shadow memory, so there the limit is left out.
  static void ExpectWithinMemory(const std::function<bool()>& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(RunLimited(check)), ::testing::ExitedWithCode(0), "");
  }
  static int RunLimited(const std::function<bool()>& check) {
#ifndef __SANITIZE_ADDRESS__
    const rlimit limit{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &limit);
#endif
    return check() ? 0 : 1;
  }
  static constexpr rlim_t kAddressSpace = 1024ull << 20;

  OfficeTempDir dir_;
};

TEST_F(HostileInputTest, OneCellInTheLastColumnCostsOneCell) {
  std::string rows;
  for (int r = 1; r <= 3000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>" +
            std::to_string(r) + "</v></c></row>";
  }
  const std::filesystem::path file =
      Xlsx("breit.xlsx", {{"xl/worksheets/sheet1.xml", Sheet(rows)}});
  ExpectWithinMemory([&] {
    Result<std::unique_ptr<Workbook>> book = Workbook::Open(file);
    if (!book.ok()) return false;
    Worksheet& sheet = *(*book)->Sheet(1);
    return sheet.Get(3000, 16384).AsNumber() == 3000 && sheet.Get(1, 16384).AsNumber() == 1 &&
           sheet.Get(1, 16383).IsNil() && sheet.last_col() == 16384;
  });
}

TEST_F(HostileInputTest, TabTextFieldInTheLastColumnCostsOneCell) {
  const std::string line = std::string(16383, '\t') + "x\n";
  std::string text;
  for (int i = 0; i < 1000; ++i) text += line;
  const std::filesystem::path file = dir_.Put("breit.txt", text);
  ExpectWithinMemory([&] {
    Result<std::unique_ptr<Workbook>> book = Workbook::Open(file);
    if (!book.ok()) return false;
    Worksheet& sheet = *(*book)->Sheet(1);
    return sheet.Get(1000, 16384).AsString() == "x" && sheet.last_row() == 1000;
  });
}

TEST_F(HostileInputTest, ContentsPastTheLimitAreRefused) {
  // One long shared text in thousands of cells: a small file, a quarter
  // of a gigabyte in cells.
  const std::string strings = std::string("<sst xmlns=\"") + kMain + "\"><si><t>" +
                              std::string(32000, 'x') + "</t></si></sst>";
  std::string rows;
  for (int r = 1; r <= 9000; ++r) rows += "<row><c t=\"s\"><v>0</v></c></row>";
  const std::filesystem::path file = Xlsx(
      "voll.xlsx", {{"xl/sharedStrings.xml", strings}, {"xl/worksheets/sheet1.xml", Sheet(rows)}});
  Result<std::unique_ptr<Workbook>> book = Workbook::Open(file);
  ASSERT_FALSE(book.ok());
  EXPECT_EQ(book.status().kind(), Status::Kind::kCorruption);
  EXPECT_NE(book.status().message().find("ist zu groß"), std::string::npos)
      << book.status().message();
}

TEST_F(HostileInputTest, TooManySheetsAreRefused) {
  std::string sheets;
  for (int i = 0; i < 65536; ++i) sheets += "<sheet name=\"S" + std::to_string(i) + "\"/>";
  const std::filesystem::path file = Xlsx(
      "blaetter.xlsx", {{"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMain +
                                                "\"><sheets>" + sheets + "</sheets></workbook>"},
                        {"xl/worksheets/sheet1.xml", Sheet("")}});
  Result<std::unique_ptr<Workbook>> book = Workbook::Open(file);
  ASSERT_FALSE(book.ok());
  EXPECT_NE(book.status().message().find("mehr als 1024 Blätter"), std::string::npos)
      << book.status().message();
}

TEST_F(HostileInputTest, RowNumbersOutsideTheSheetAreLeftOut) {
  const std::filesystem::path file =
      Xlsx("zeilen.xlsx",
           {{"xl/worksheets/sheet1.xml",
             Sheet("<row r=\"2147483647\"><c><v>1</v></c></row><row><c><v>2</v></c></row>"
                   "<row r=\"-5\"><c><v>3</v></c></row><row r=\"99999999999\"><c><v>4</v></c></row>"
                   "<row r=\"7\"><c><v>7</v></c></row><row><c r=\"B99999999999\"><v>8</v></c>"
                   "<c><v>9</v></c></row>")}});
  Result<std::unique_ptr<Workbook>> book = Workbook::Open(file);
  ASSERT_TRUE(book.ok()) << book.status().ToString();
  Worksheet& sheet = *(*book)->Sheet(1);
  EXPECT_EQ(sheet.Get(1, 1).AsNumber(), 2) << "a row after an unplaceable one starts at 1";
  EXPECT_EQ(sheet.Get(7, 1).AsNumber(), 7);
  EXPECT_EQ(sheet.Get(8, 1).AsNumber(), 9);
  EXPECT_EQ(sheet.last_row(), 8);
}

TEST_F(HostileInputTest, DeclaredSizeIsNotTrusted) {
  const std::filesystem::path file =
      Xlsx("gross.xlsx", {{"xl/worksheets/sheet1.xml", Sheet("<row><c><v>1</v></c></row>")}});
  // Every entry declares nearly 4 GB unpacked, in its local and central header.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::pair<std::string, size_t> headers[] = {{"PK\x03\x04", 22}, {"PK\x01\x02", 24}};
  for (const auto& [signature, offset] : headers) {
    for (size_t at = bytes.find(signature); at != std::string::npos;
         at = bytes.find(signature, at + 4)) {
      bytes.replace(at + offset, 4, "\xFE\xFF\xFF\xFF", 4);
    }
  }
  dir_.Put("gross.xlsx", bytes);
  ExpectWithinMemory([&] {
    Result<std::unique_ptr<Workbook>> book = Workbook::Open(file);
    // Read by what the data gives, or refused as damaged: never sized by
    // the declaration.
    return book.ok() ? (*book)->Sheet(1)->Get(1, 1).AsNumber() == 1
                     : book.status().kind() == Status::Kind::kCorruption;
  });
}

TEST_F(HostileInputTest, PartsPastTheirCapAreRefused) {
  const std::filesystem::path archive = dir_ / "teile.zip";
  ASSERT_TRUE(ZipFiles(archive, {{"klein", dir_.Put("klein", std::string(1000, 'a'))},
                                 {"gross", dir_.Put("gross", std::string(1001, 'a'))}})
                  .ok());
  Result<ZipReader> zip = ZipReader::Open(archive);
  ASSERT_TRUE(zip.ok());
  EXPECT_EQ(zip->Read("klein", 1000).value().size(), 1000u);
  Result<std::string> big = zip->Read("gross", 1000);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.status().kind(), Status::Kind::kCorruption);
  EXPECT_NE(big.status().message().find("größer als"), std::string::npos);
}

// A number no cell can hold (NaN, infinite) never becomes a cell value: it
// would be written back as text the office programs refuse.
TEST_F(HostileInputTest, NumbersThatAreNoNumbersAreNotTaken) {
  const std::filesystem::path xls = dir_ / "nan.xls";
  ASSERT_EQ(RunPython(dir_.path(), R"(
import xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('A')
ws.write(0, 0, float('nan'))
ws.write(0, 1, float('inf'))
ws.write(0, 2, 1.5)
wb.save(')" + xls.string() + R"(')
)"),
            "");
  Result<std::unique_ptr<Workbook>> book = Workbook::Open(xls);
  ASSERT_TRUE(book.ok()) << book.status().ToString();
  Worksheet& sheet = *(*book)->Sheet(1);
  EXPECT_TRUE(sheet.Get(1, 1).IsNil());
  EXPECT_TRUE(sheet.Get(1, 2).IsNil());
  EXPECT_EQ(sheet.Get(1, 3).AsNumber(), 1.5);

  const std::string digits = "1" + std::string(400, '0');
  book = Workbook::Open(dir_.Put("gross.txt", digits + "\t-" + digits + "\t12\r\n"));
  ASSERT_TRUE(book.ok()) << book.status().ToString();
  Worksheet& text = *(*book)->Sheet(1);
  EXPECT_EQ(text.Get(1, 1).AsString(), digits);
  EXPECT_EQ(text.Get(1, 2).AsString(), "-" + digits);
  EXPECT_EQ(text.Get(1, 3).AsNumber(), 12);
}

TEST(SerialRangeTest, SerialsThatNameNoDayGiveNoDate) {
  for (double serial : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 2958466.0, 2145060000.0}) {
    SCOPED_TRACE(serial);
    EXPECT_TRUE(SerialToDate(serial).empty());
  }
  EXPECT_EQ(SerialToDate(2958465), Date::FromYmd(9999, 12, 31));
}

// A stand-in for the .xls reading program: a shell script.
class XlsHelperTest : public ::testing::Test {
 protected:
  Status ReadWith(const std::string& script, int seconds = 60) {
    const std::filesystem::path program = dir_.Put("helfer.sh", "#!/bin/sh\n" + script + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::filesystem::path file = dir_.Put("mappe.xls", "egal");
    records_ = 0;
    return ReadXlsThroughHelper(
        file,
        [&](const XlsRecord&) {
          ++records_;
          return Status::Ok();
        },
        seconds, program);
  }
  OfficeTempDir dir_;
  int records_ = 0;
};

TEST_F(XlsHelperTest, CrashLimitOrGarbageBecomesAMessage) {
  struct Case {
    const char* what;
    const char* script;
    int seconds;
  };
  const Case cases[] = {
      {"crash after a sheet name", "printf 'S\\005\\000\\000\\000Blatt'; kill -SEGV $$", 60},
      {"CPU limit", "printf 'S\\001\\000\\000\\000X'; kill -XCPU $$", 60},
      {"refusal", "exit 3", 60},
      {"end mark but failed", "printf 'Z'; exit 4", 60},
      {"unknown record", "printf 'Q'", 60},
      {"text longer than any cell", "printf 'S\\377\\377\\377\\377'", 60},
      {"hangs", "exec sleep 30", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Status s = ReadWith(c.script, c.seconds);
    EXPECT_EQ(s.kind(), Status::Kind::kCorruption);
    EXPECT_NE(s.message().find("ist beschädigt oder zu groß"), std::string::npos) << s.message();
  }
  EXPECT_TRUE(ReadWith("printf 'S\\001\\000\\000\\000XZ'").ok());
  EXPECT_EQ(records_, 1);
}

TEST_F(XlsHelperTest, RealXlsReaderRefusesWhatItCannotRead) {
  Result<std::unique_ptr<Workbook>> book = Workbook::Open(dir_.Put("kaputt.xls", "kein xls"));
  ASSERT_FALSE(book.ok());
  EXPECT_NE(book.status().message().find("ist beschädigt oder zu groß"), std::string::npos);

  const std::filesystem::path many = dir_ / "viele.xls";
  ASSERT_EQ(RunPython(dir_.path(), R"(
import xlwt
wb = xlwt.Workbook()
for i in range(1025):
    wb.add_sheet('S%d' % i)
wb.get_sheet(0).write(0, 0, 'x')
wb.save(')" + many.string() + R"(')
)"),
            "");
  book = Workbook::Open(many);
  ASSERT_FALSE(book.ok());
  EXPECT_NE(book.status().message().find("ist beschädigt oder zu groß"), std::string::npos);
}

TEST_F(XlsHelperTest, LargeSheetsOfAnXlsAreReadOrRefused) {
  // libfreexl takes a quarter of a gigabyte for each sheet that reaches the
  // last row and column: one is read, eight pass the reading program's limit.
  for (int sheets : {1, 8}) {
    SCOPED_TRACE(sheets);
    const std::filesystem::path file = dir_ / ("weit" + std::to_string(sheets) + ".xls");
    ASSERT_EQ(RunPython(dir_.path(), R"(
import xlwt
wb = xlwt.Workbook()
for i in range()" + std::to_string(sheets) +
                                         R"():
    wb.add_sheet('S%d' % i).write(65535, 255, i + 1)
wb.save(')" + file.string() + R"(')
)"),
              "");
    Result<std::unique_ptr<Workbook>> book = Workbook::Open(file);
    if (sheets == 1) {
      ASSERT_TRUE(book.ok()) << book.status().ToString();
      EXPECT_EQ((*book)->Sheet(1)->Get(65536, 256).AsNumber(), 1);
    } else {
      ASSERT_FALSE(book.ok());
      EXPECT_NE(book.status().message().find("ist beschädigt oder zu groß"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace plat::office
