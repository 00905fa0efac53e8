#include "platform/table/dbf_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "platform/table/dbt_memo.h"
#include "platform/table/field_class.h"
#include "platform/table/field_codec.h"
#include "platform/table/fpt_memo.h"
#include "platform/table/test_temp_dir.h"

namespace plat::table {
namespace {

std::vector<FieldDescriptor> DbfAccountFields() {
  return {{"KONTO", 'C', 7, 0},
          {"BETRAG", 'N', 12, 2},
          {"DATUM", 'D', 8, 0},
          {"AKTIV", 'L', 1, 0},
          {"NOTIZ", 'M', 10, 0}};
}

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Record(const DbfHeader& h, const std::string& konto) {
  std::string r(h.record_length, ' ');
  r.replace(1, konto.size(), konto);
  return r;
}

class DbfFileTest : public ::testing::Test {
 protected:
  void TearDown() override { TableFile::FailNthWrite(0); }

  std::unique_ptr<DbfFile> CreateAccounts(bool fox = false) {
    Result<DbfHeader> h = MakeDbfHeader(DbfAccountFields(), fox);
    EXPECT_TRUE(h.ok());
    Result<std::unique_ptr<DbfFile>> f = DbfFile::Create(dir_ / "konten.dbf", *h);
    EXPECT_TRUE(f.ok()) << f.status().ToString();
    return std::move(*f);
  }
  uint32_t ReopenRecordCount() {
    Result<std::unique_ptr<DbfFile>> f = DbfFile::Open(dir_ / "konten.dbf", ShareMode::kShared);
    EXPECT_TRUE(f.ok()) << f.status().ToString();
    return f.ok() ? (*f)->record_count() : 0;
  }

  TestTempDir dir_;
};

TEST_F(DbfFileTest, HeaderLayoutFollowsTheFlavour) {
  struct LayoutCase {
    bool fox;
    uint8_t version;
    int header_length;
  };
  const LayoutCase cases[] = {
      {false, kDbfVersionDbase3Memo, 32 + 5 * 32 + 1},
      {true, kDbfVersionFoxMemo, 32 + 5 * 32 + 1},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.fox);
    std::unique_ptr<DbfFile> f = CreateAccounts(c.fox);
    f.reset();
    const std::string bytes = FileBytes(dir_ / "konten.dbf");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(c.header_length) + 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), c.version);
    EXPECT_EQ(bytes[c.header_length - 1], kDbfHeaderEnd);
    EXPECT_EQ(bytes.back(), kDbfEndOfFile);
    Result<std::unique_ptr<DbfFile>> back = DbfFile::Open(dir_ / "konten.dbf", ShareMode::kShared);
    ASSERT_TRUE(back.ok());
    const DbfHeader& h = (*back)->header();
    ASSERT_EQ(h.fields.size(), 5u);
    EXPECT_EQ(h.fields[1].name, "BETRAG");
    EXPECT_EQ(h.fields[1].type, 'N');
    EXPECT_EQ(h.fields[1].length, 12);
    EXPECT_EQ(h.fields[1].decimals, 2);
    EXPECT_EQ(h.fields[1].offset, 8);
    EXPECT_EQ(h.record_length, 1 + 7 + 12 + 8 + 1 + 10);
  }
}

TEST(DbfHeaderTest, VisualFoxTableWithoutMemoKeepsTheBacklinkArea) {
  Result<DbfHeader> h = MakeDbfHeader({{"ID", 'I', 4, 0}, {"WERT", 'Y', 8, 4}}, true);
  ASSERT_TRUE(h.ok());
  EXPECT_EQ(h->version, kDbfVersionVisualFox);
  EXPECT_EQ(h->header_length, 32 + 2 * 32 + 1 + kFoxBacklinkSize);
  std::string bytes = EncodeDbfHeader(*h);
  Result<DbfHeader> back = ParseDbfFixedHeader(bytes);
  ASSERT_TRUE(back.ok());
  ASSERT_TRUE(ParseDbfFields(std::string_view(bytes).substr(32), *back).ok());
  EXPECT_EQ(back->fields.size(), 2u);
  EXPECT_EQ(back->fields[1].type, 'Y');
}

TEST(DbfHeaderTest, RefusesBadStructures) {
  const std::vector<std::vector<FieldDescriptor>> cases = {
      {},
      {{"A", 'C', 0, 0}},
      {{"A", 'N', 21, 0}},
      {{"A", 'N', 5, 4}},
      {{"A", 'X', 5, 0}},
      {{"ELEVENCHARS", 'C', 5, 0}},
      {{"A", 'C', 5, 0}, {"a", 'C', 5, 0}},
      {{"A", 'I', 4, 0}},  // FoxPro type in a dBASE III table
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MakeDbfHeader(cases[i], false).status().kind(), Status::Kind::kInvalidArgument);
  }
  // More fields than the header's 16-bit length can describe; one fewer fits.
  for (const bool fox : {false, true}) {
    SCOPED_TRACE(fox ? "FoxPro" : "dBASE");
    const size_t fit = (65535 - 32 - 1 - (fox ? 263 : 0)) / 32;
    std::vector<FieldDescriptor> fields;
    for (size_t i = 0; i < fit + 1; ++i) fields.push_back({"F" + std::to_string(i), 'L', 1, 0});
    EXPECT_EQ(MakeDbfHeader(fields, fox).status().kind(), Status::Kind::kInvalidArgument);
    fields.pop_back();
    Result<DbfHeader> h = MakeDbfHeader(fields, fox);
    ASSERT_TRUE(h.ok()) << h.status().message();
    EXPECT_EQ(EncodeDbfHeader(*h).size(), h->header_length);
  }
}

TEST_F(DbfFileTest, AppendWritesRecordThenCountAndEndMark) {
  std::unique_ptr<DbfFile> f = CreateAccounts();
  for (const char* k : {"1000001", "1000002", "1000003"}) {
    ASSERT_TRUE(f->Append(Record(f->header(), k)).ok());
  }
  ASSERT_TRUE(f->FlushBuffers().ok());
  const std::string bytes = FileBytes(dir_ / "konten.dbf");
  const DbfHeader& h = f->header();
  EXPECT_EQ(bytes.size(), h.header_length + 3u * h.record_length + 1);
  EXPECT_EQ(bytes.back(), kDbfEndOfFile);
  EXPECT_EQ(bytes.substr(h.header_length + 2u * h.record_length + 1, 7), "1000003");
  EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 3);
}

TEST_F(DbfFileTest, FailedCountWriteKeepsTableReadable) {
  for (ShareMode mode : {ShareMode::kShared, ShareMode::kExclusive}) {
    SCOPED_TRACE(static_cast<int>(mode));
    CreateAccounts().reset();
    Result<std::unique_ptr<DbfFile>> opened = DbfFile::Open(dir_ / "konten.dbf", mode);
    ASSERT_TRUE(opened.ok());
    DbfFile& f = **opened;
    for (const char* k : {"1000001", "1000002", "1000003"}) {
      ASSERT_TRUE(f.Append(Record(f.header(), k)).ok());
    }
    ASSERT_TRUE(f.Flush().ok());
    TableFile::FailNthWrite(2);  // the record lands, its header count does not
    // Exclusive files collect appends: the failure shows when they are written.
    Status s = f.Append(Record(f.header(), "1000004")).status();
    if (s.ok()) s = f.FlushBuffers();
    EXPECT_FALSE(s.ok());
    TableFile::FailNthWrite(0);
    EXPECT_EQ(f.record_count(), 3u);
    opened->reset();
    EXPECT_EQ(ReopenRecordCount(), 3u);
  }
}

TEST_F(DbfFileTest, ExclusiveReadsSeeCollectedAppendsAndChanges) {
  std::unique_ptr<DbfFile> f = CreateAccounts();
  const int n = 20000;  // more than one buffer of records
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(f->Append(Record(f->header(), std::to_string(1000000 + i))).ok());
  }
  std::string r;
  for (RecNo recno : {1u, 7777u, 19999u, 20000u}) {
    ASSERT_TRUE(f->ReadRecord(recno, r).ok());
    EXPECT_EQ(r.substr(1, 7), std::to_string(1000000 + recno));
    r.replace(1, 7, "CHANGED");
    ASSERT_TRUE(f->WriteRecord(recno, r).ok());
    ASSERT_TRUE(f->ReadRecord(recno, r).ok());
    EXPECT_EQ(r.substr(1, 7), "CHANGED");
  }
  f.reset();
  Result<std::unique_ptr<DbfFile>> back = DbfFile::Open(dir_ / "konten.dbf", ShareMode::kShared);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ((*back)->record_count(), static_cast<uint32_t>(n));
  ASSERT_TRUE((*back)->ReadRecord(20000, r).ok());
  EXPECT_EQ(r.substr(1, 7), "CHANGED");
  ASSERT_TRUE((*back)->ReadRecord(19998, r).ok());
  EXPECT_EQ(r.substr(1, 7), "1019998");
}

TEST_F(DbfFileTest, CountPastTheEndIsCutToTheRecordsOnDisk) {
  std::unique_ptr<DbfFile> f = CreateAccounts();
  ASSERT_TRUE(f->Append(Record(f->header(), "1000001")).ok());
  ASSERT_TRUE(f->FlushBuffers().ok());
  ASSERT_TRUE(f->file().WriteAt(4, std::string("\x09\0\0\0", 4)).ok());  // claims 9
  f.reset();
  EXPECT_EQ(ReopenRecordCount(), 1u);
}

TEST_F(DbfFileTest, PackKeepsLiveRecordsInOrderAndZapEmpties) {
  std::unique_ptr<DbfFile> f = CreateAccounts();
  const char* keys[] = {"A", "B", "C", "D", "E"};
  for (const char* k : keys) ASSERT_TRUE(f->Append(Record(f->header(), k)).ok());
  std::string r;
  for (RecNo n : {1u, 3u, 4u}) {
    ASSERT_TRUE(f->ReadRecord(n, r).ok());
    r[0] = kRecordDeleted;
    ASSERT_TRUE(f->WriteRecord(n, r).ok());
  }
  Result<uint32_t> kept = f->Pack();
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(*kept, 2u);
  std::string seen;
  for (RecNo n = 1; n <= f->record_count(); ++n) {
    ASSERT_TRUE(f->ReadRecord(n, r).ok());
    seen += r[1];
  }
  EXPECT_EQ(seen, "BE");
  const DbfHeader& h = f->header();
  EXPECT_EQ(FileBytes(dir_ / "konten.dbf").size(), h.header_length + 2u * h.record_length + 1);
  ASSERT_TRUE(f->Zap().ok());
  EXPECT_EQ(f->record_count(), 0u);
  EXPECT_EQ(FileBytes(dir_ / "konten.dbf").size(), h.header_length + 1u);
  f.reset();
  EXPECT_EQ(ReopenRecordCount(), 0u);
}

// A field's shape without a name: keeps the case tables plain aggregates.
struct FieldShape {
  char type;
  int length;
  int decimals;
  FieldDescriptor Field() const { return FieldDescriptor{"A", type, length, decimals, 1}; }
};

TEST(FieldCodecTest, EncodesValuesIntoFieldBytes) {
  struct EncodeCase {
    FieldShape shape;
    Value value;
    const char* bytes;  // nullptr: refused
  };
  const EncodeCase cases[] = {
      {{'C', 5, 0}, Value("ab"), "ab   "},
      {{'C', 3, 0}, Value("abcdef"), "abc"},
      {{'C', 3, 0}, Value(), "   "},
      {{'C', 3, 0}, Value(5), nullptr},
      {{'N', 8, 2}, Value(-866.3), " -866.30"},
      {{'N', 8, 2}, Value(1.005), "    1.01"},
      {{'N', 5, 0}, Value(15), "   15"},
      {{'N', 5, 0}, Value(-0.2), "    0"},
      {{'N', 4, 1}, Value(123.4), nullptr},  // never "****"
      {{'N', 3, 0}, Value(-100), nullptr},
      {{'N', 3, 0}, Value("1"), nullptr},
      {{'D', 8, 0}, Value(Date::FromYmd(2024, 2, 29)), "20240229"},
      {{'D', 8, 0}, Value(Date()), "        "},
      {{'L', 1, 0}, Value(true), "T"},
      {{'L', 1, 0}, Value(false), "F"},
      {{'I', 4, 0}, Value(-2), "\xFE\xFF\xFF\xFF"},
  };
  for (const EncodeCase& c : cases) {
    const FieldDescriptor field = c.shape.Field();
    SCOPED_TRACE(std::string(1, field.type) + " " + c.value.AsString() + " " +
                 std::to_string(c.value.AsNumber()));
    std::string out(field.length, '?');
    Status s = EncodeField(field, c.value, out.data());
    if (c.bytes == nullptr) {
      EXPECT_EQ(s.kind(), Status::Kind::kInvalidArgument);
      EXPECT_EQ(out, std::string(field.length, '?'));
      continue;
    }
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(out, std::string(c.bytes, field.length));
    Value back = DecodeField(field, out);
    if (field.type == 'C' || field.type == 'D' || field.type == 'L') {
      EXPECT_EQ(back.type(), field.type);
    }
  }
}

TEST(FieldCodecTest, DecodesForeignFieldBytes) {
  struct DecodeCase {
    FieldShape shape;
    std::string bytes;
    Value value;
  };
  const DecodeCase cases[] = {
      {{'N', 6, 2}, "  1,50", Value(1.5)},
      {{'N', 6, 2}, "      ", Value(0.0)},
      {{'L', 1, 0}, "Y", Value(true)},
      {{'L', 1, 0}, "?", Value(false)},
      {{'D', 8, 0}, "00000000", Value(Date())},
      {{'Y', 8, 4}, std::string("\x10\x27\0\0\0\0\0\0", 8), Value(1.0)},
      {{'B', 8, 0}, std::string("\0\0\0\0\0\0\xF8\x3F", 8), Value(1.5)},
      {{'T', 8, 0}, std::string("\x59\x68\x25\x00\x40\x77\x1B\x00", 8), Value("20000101 00:30:00")},
  };
  for (const DecodeCase& c : cases) {
    const FieldDescriptor field = c.shape.Field();
    SCOPED_TRACE(std::string(1, field.type) + " " + c.bytes);
    Value v = DecodeField(field, c.bytes);
    EXPECT_TRUE(v.ExactlyEquals(c.value)) << v.AsString() << " " << v.AsNumber();
  }
}

// Numeric text decodes to the very double strtod gives (with ',' read as
// '.'), whatever path the decoder takes.
TEST(FieldCodecTest, NumericTextDecodesAsStrtodDoes) {
  std::vector<std::string> texts = {"-0.00",
                                    "0.1",
                                    "0.3",
                                    "123456789012.34",
                                    "+5",
                                    "5.",
                                    "-.5",
                                    ".",
                                    "-",
                                    "1e3",
                                    "12abc",
                                    "1 2",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "12345678901234567890",
                                    "0.000000000000000000000001",
                                    "-99999999.99",
                                    "1,25",
                                    "00000000000000000007.5",
                                    "1.7976931348623157e308"};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000; ++i) {
    char buffer[32];
    const int decimals = static_cast<int>(rng() % 6);
    const double v =
        static_cast<double>(static_cast<int64_t>(rng() % 2000000000000ULL) - 1000000000000LL) /
        std::pow(10.0, decimals);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    texts.push_back(buffer);
  }
  const FieldDescriptor field = FieldShape{'N', 40, 2}.Field();
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string dotted = text;
    for (char& c : dotted) {
      if (c == ',') c = '.';
    }
    const double expected = std::strtod(dotted.c_str(), nullptr);
    const std::string bytes = std::string(40 - text.size(), ' ') + text;
    const double got = DecodeField(field, bytes).AsNumber();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected;
  }
}

// Rounding half away from zero keeps every digit of wide numeric fields and
// still rounds a binary fraction just below .5 up.
TEST(FieldCodecTest, WideNumbersKeepEveryDigit) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  };
  const Case cases[] = {
      {123456789.12345, 15, 5, "123456789.12345"},
      {-98765.4321, 15, 5, "   -98765.43210"},
      {99999999999.99, 14, 2, "99999999999.99"},
      {866.305, 10, 2, "    866.31"},
      {2.675, 5, 2, " 2.68"},
      {-2.675, 5, 2, "-2.68"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals), c.text);
  }
}

// Away from a half (where the shortest decimal decides) a number's text is
// the exact value rounded, as printf gives it: random values of every size
// up to 15 digits, with every width and number of decimals, written by
// FormatNumber and into an N field, whose bytes stay as they were when the
// number does not fit.
TEST(FieldCodecTest, NumbersAwayFromAHalfAreTheirValueRounded) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 20000; ++round) {
    const int decimals = static_cast<int>(rng() % 10);
    const int width = 1 + static_cast<int>(rng() % 20);
    // Cents, small fractions and large whole numbers alike.
    const int digits = 1 + static_cast<int>(rng() % 15);
    double value = static_cast<double>(rng() % 1000000000000000ULL) /
                   std::pow(10.0, static_cast<int>(rng() % (digits + 1)));
    value = std::fmod(value, std::pow(10.0, digits));
    if (rng() % 2 == 0) value = -value;
    if (rng() % 8 == 0) value = static_cast<double>(static_cast<int64_t>(value));
    const double scaled = std::fabs(value) * std::pow(10.0, decimals);
    // Near a half (the margin grows with the digits a double cannot hold).
    const double margin = 1e-6 + scaled * 1e-14;
    if (scaled >= 1e15 || std::fabs(scaled - std::floor(scaled) - 0.5) < margin) continue;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.*f", decimals, value);
    std::string want = printed;
    if (want[0] == '-' && want.find_first_not_of("-0.") == std::string::npos) want.erase(0, 1);
    want = want.size() > static_cast<size_t>(width)
               ? std::string()
               : std::string(static_cast<size_t>(width) - want.size(), ' ') + want;
    SCOPED_TRACE(std::string(printed) + " in N" + std::to_string(width) + "," +
                 std::to_string(decimals));
    EXPECT_EQ(FormatNumber(value, width, decimals), want);
    const FieldDescriptor field{"BETRAG", 'N', width, decimals};
    std::string out(static_cast<size_t>(width), '?');
    const Status s = EncodeField(field, Value(value), out.data());
    EXPECT_EQ(s.ok(), !want.empty());
    EXPECT_EQ(out, want.empty() ? std::string(static_cast<size_t>(width), '?') : want);
  }
}

TEST(FieldCodecTest, MemoBlockNumbersInTextAndBinaryFields) {
  FieldDescriptor text{"M", 'M', 10, 0}, binary{"M", 'M', 4, 0};
  char out[10];
  EncodeMemoBlock(text, 1234, out);
  EXPECT_EQ(std::string(out, 10), "      1234");
  EXPECT_EQ(ClassifyMemoPointer(text, std::string(out, 10)).block, 1234u);
  EncodeMemoBlock(text, 0, out);
  EXPECT_EQ(std::string(out, 10), "          ");
  EncodeMemoBlock(binary, 0x01020304, out);
  EXPECT_EQ(std::string(out, 4), "\x04\x03\x02\x01");
  EXPECT_EQ(ClassifyMemoPointer(binary, std::string(out, 4)).block, 0x01020304u);
}

class MemoTest : public ::testing::TestWithParam<MemoKind> {
 protected:
  TestTempDir dir_;
};

TEST_P(MemoTest, TextsSurviveReopenAndChangesTakeNewBlocks) {
  const std::filesystem::path p = dir_ / (std::string("m") + MemoExtension(GetParam()));
  // An FPT memo has a length and may hold 0x1A; a DBT memo ends at it.
  const std::string mark = GetParam() == MemoKind::kFpt ? "\x1A" : "";
  const std::string long_text = std::string(1500, 'x') + "\r\n" + mark + std::string(600, 'y');
  const std::string texts[] = {"Notiz 1\r\nxxx", std::string(511, 'a'), std::string(512, 'b'),
                               long_text, "\xC4pfel"};
  std::vector<uint32_t> blocks;
  {
    Result<std::unique_ptr<MemoFile>> m = CreateMemo(p, GetParam());
    ASSERT_TRUE(m.ok()) << m.status().ToString();
    EXPECT_EQ(*(*m)->Write(""), 0u);
    for (const std::string& t : texts) {
      Result<uint32_t> b = (*m)->Write(t);
      ASSERT_TRUE(b.ok());
      ASSERT_TRUE(blocks.empty() || *b > blocks.back());
      blocks.push_back(*b);
    }
  }
  Result<std::unique_ptr<MemoFile>> m = OpenMemo(p, GetParam(), ShareMode::kShared);
  ASSERT_TRUE(m.ok());
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    Result<std::string> t = (*m)->Read(blocks[i]);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(*t, texts[i]);
  }
  EXPECT_EQ(*(*m)->Read(0), "");
  Result<uint32_t> again = (*m)->Write("neu");
  ASSERT_TRUE(again.ok());
  EXPECT_GT(*again, blocks.back());
  EXPECT_EQ(*(*m)->Read(blocks[0]), texts[0]);  // the old text stays readable
}

INSTANTIATE_TEST_SUITE_P(Kinds, MemoTest, ::testing::Values(MemoKind::kDbt, MemoKind::kFpt));

TEST(FptMemoTest, HeaderIsBigEndianWithBlockSize) {
  TestTempDir dir;
  {
    Result<std::unique_ptr<MemoFile>> m = CreateMemo(dir / "w.fpt", MemoKind::kFpt);
    ASSERT_TRUE(m.ok());
    Result<uint32_t> b = (*m)->Write("Lied 1 ");
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(*b, static_cast<uint32_t>(kFptHeaderSize / kFptDefaultBlockSize));
  }
  const std::string bytes = FileBytes(dir / "w.fpt");
  EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\x09\0\0\0\x40", 8));
  EXPECT_EQ(bytes.substr(512, 15), std::string("\0\0\0\x01\0\0\0\x07Lied 1 ", 15));
}

TEST(DbtMemoTest, TextEndsWithTwoEndMarks) {
  TestTempDir dir;
  {
    Result<std::unique_ptr<MemoFile>> m = CreateMemo(dir / "k.dbt", MemoKind::kDbt);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(*(*m)->Write("abc"), 1u);
    EXPECT_EQ(*(*m)->Write("def"), 2u);
  }
  const std::string bytes = FileBytes(dir / "k.dbt");
  EXPECT_EQ(bytes.size(), 3u * kDbtBlockSize);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(bytes.substr(512, 5), "abc\x1A\x1A");
}

// Another program ends a memo at its first 0x1A and sizes it in blocks by
// the text and that one byte; its second 0x1A may fall into the next block,
// where the next memo then starts. Neither program may take the other's bytes.
TEST(DbtMemoTest, MemosEndAtTheFirstMarkAndTakeTheBlocksOtherProgramsGiveThem) {
  struct Case {
    size_t length;
    uint32_t blocks;  // what the other program counts for it
  };
  const Case kCases[] = {{1, 1}, {510, 1}, {511, 1}, {512, 2}, {1022, 2}, {1023, 2}, {1024, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    TestTempDir dir;
    const std::string text(c.length, 'a');
    const std::string next = "zweites Memo";
    {
      // The other program's layout: text, 0x1A, the next memo right after
      // the blocks it counted, over its uncounted second 0x1A.
      std::string file(kDbtBlockSize, '\0');
      file[0] = static_cast<char>(1 + c.blocks + 1);
      std::string memo = text + "\x1A\x1A";
      memo.resize(std::max<size_t>(memo.size(), c.blocks * kDbtBlockSize), '\0');
      file += memo;
      file.resize((1 + c.blocks) * kDbtBlockSize);
      file += next + "\x1A\x1A";
      file.resize((2 + c.blocks) * kDbtBlockSize, '\0');
      std::ofstream(dir / "fremd.dbt", std::ios::binary) << file;
    }
    Result<std::unique_ptr<MemoFile>> m =
        OpenMemo(dir / "fremd.dbt", MemoKind::kDbt, ShareMode::kShared);
    ASSERT_TRUE(m.ok()) << m.status().ToString();
    EXPECT_EQ(*(*m)->Read(1), text);
    EXPECT_EQ(*(*m)->Read(1 + c.blocks), next);

    // Ours takes as many blocks and never writes past them.
    Result<uint32_t> mine = (*m)->Write(text);
    ASSERT_TRUE(mine.ok());
    Result<uint32_t> after = (*m)->Write(next);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(*after, *mine + c.blocks);
    EXPECT_EQ(*(*m)->Read(*mine), text);
    EXPECT_EQ(*(*m)->Read(*after), next);
    const std::string bytes = FileBytes(dir / "fremd.dbt");
    EXPECT_EQ(bytes[*mine * kDbtBlockSize + c.length], '\x1A');
  }
}

TEST(DbtMemoTest, TextHoldingTheEndMarkIsRefused) {
  TestTempDir dir;
  Result<std::unique_ptr<MemoFile>> m = CreateMemo(dir / "k.dbt", MemoKind::kDbt);
  ASSERT_TRUE(m.ok());
  Result<uint32_t> b = (*m)->Write(std::string("vorher\x1Anachher"));
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.status().kind(), Status::Kind::kInvalidArgument);
}

}  // namespace
}  // namespace plat::table
