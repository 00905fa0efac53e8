#include "platform/table/collation.h"
#include "platform/table/expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/text/case_1252.h"
#include "platform/text/case_858.h"

namespace plat::table {
namespace {

struct TestField {
  const char* name;
  ExprField info;
  Value value;
};

class FakeRecord : public ExprRecord {
 public:
  FakeRecord() {
    fields_ = {
        {"NAME", {0, 'C', 10, 0}, Value("M\xFCller    ")},
        {"BETRAG", {1, 'N', 12, 2}, Value(-866.3)},
        {"DATUM", {2, 'D', 8, 0}, Value(Date::FromYmd(2024, 1, 4))},
        {"AKTIV", {3, 'L', 1, 0}, Value(true)},
        {"ANZAHL", {4, 'N', 5, 0}, Value(15)},
        {"LEER", {5, 'D', 8, 0}, Value(Date())},
        // A memo longer than any text an expression may make.
        {"NOTIZ", {6, 'M', 10, 0}, Value("Vertrag " + std::string(69992, 'n'))},
    };
  }
  ExprResolver Resolver() const {
    return [this](std::string_view alias, std::string_view name) -> std::optional<ExprField> {
      if (!alias.empty() && alias != "KUNDEN") return std::nullopt;
      for (const TestField& f : fields_) {
        if (name == f.name) return f.info;
      }
      return std::nullopt;
    };
  }
  Value Field(int slot) const override { return fields_[slot].value; }
  bool Deleted() const override { return deleted; }
  uint32_t RecNo() const override { return 42; }

  bool deleted = false;

 private:
  std::vector<TestField> fields_;
};

struct EvalCase {
  const char* expression;
  Value expected;
};

TEST(ExpressionTest, EvaluatesTheKeyAndForSubset) {
  CurrentSettings() = ThreadSettings();
  const EvalCase cases[] = {
      {"UPPER(NAME)", Value("M\xDCLLER    ")},
      {"lower(name)", Value("m\xFCller    ")},
      {"UPPER(NAME)+DTOS(DATUM)", Value("M\xDCLLER    20240104")},
      {"KUNDEN->NAME", Value("M\xFCller    ")},
      {"STR(BETRAG,12,2)", Value("     -866.30")},
      {"STR(BETRAG)", Value("     -866.30")},  // a field's width and decimals
      {"STR(ANZAHL)", Value("   15")},
      {"STR(ANZAHL,3)", Value(" 15")},
      {"STR(12345,3)", Value("***")},
      {"STR(2.5,10)", Value("         3")},  // halves away from zero
      {"STR(-2.5,10)", Value("        -3")},
      {"STRZERO(ANZAHL,6)", Value("000015")},
      {"STRZERO(-5,4)", Value("-005")},
      {"DTOS(LEER)", Value("        ")},
      {"DTOC(DATUM)", Value("04.01.2024")},
      {"SUBSTR(NAME,2,3)", Value("\xFCll")},
      {"SUBSTR(NAME,-4)", Value("    ")},
      {"SUBSTR(NAME,20)", Value("")},
      {"LEFT(NAME,3)", Value("M\xFCl")},
      {"RIGHT(TRIM(NAME),2)", Value("er")},
      {"TRIM(NAME)+\"|\"", Value("M\xFCller|")},
      {"LTRIM(\"  a \")", Value("a ")},
      {"ALLTRIM(\"  a \")", Value("a")},
      {"PADR(\"ab\",4)", Value("ab  ")},
      {"PADL(\"ab\",4,\"0\")", Value("00ab")},
      {"PADR(NAME,3)", Value("M\xFCl")},
      {"VAL(\"12.50\")+1", Value(13.5)},
      {"IIF(AKTIV, \"J\", \"N\")", Value("J")},
      {"IF(.NOT. AKTIV, 1, 2)", Value(2)},
      {"DESCEND(\"AB\")", Value("\xBF\xBE")},
      {"DESCEND(ANZAHL)", Value(-15)},
      {"DELETED()", Value(false)},
      {"RECNO()", Value(42)},
      {"EMPTY(LEER) .AND. !EMPTY(NAME)", Value(true)},
      {"ANZAHL * 2 - 1", Value(29)},
      {"-ANZAHL + 20 / 4", Value(-10)},
      {"(ANZAHL + 1) % 5", Value(1)},
      {"\"a  \" - \"b\"", Value("ab  ")},
      {"DATUM + 30", Value(Date::FromYmd(2024, 2, 3))},
      {"NAME = \"M\xFC\"", Value(true)},  // prefix while SET EXACT is off
      {"NAME == \"M\xFC\"", Value(false)},
      {"NAME != \"X\" .AND. NAME <> \"Y\" .AND. NAME # \"Z\"", Value(true)},
      {"ANZAHL >= 15 .AND. ANZAHL <= 15 .AND. ANZAHL > 14 .AND. ANZAHL < 16", Value(true)},
      {"\"ll\" $ NAME", Value(true)},
      {".F. .OR. .T.", Value(true)},
      {"'x' + 'y'", Value("xy")},
      {"LEN(NAME)", Value(10)},
  };
  FakeRecord record;
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_TRUE(v->ExactlyEquals(c.expected))
        << "type " << v->type() << " text '" << v->AsString() << "' number " << v->AsNumber();
  }
}

// The forms another program's index files show (testdata/SCHLUES*): STR()
// of a computed number keeps the decimals of the computation, DESCEND() of
// a date counts down from 5231808, VAL() reads a sign, digits and one point
// and stops at the first other byte, LTRIM() takes off TAB, LF and CR too.
TEST(ExpressionTest, FunctionsGiveTheOtherProgramsForms) {
  CurrentSettings() = ThreadSettings();
  const EvalCase cases[] = {
      {"STR(BETRAG*2)", Value("     -1732.60")},  // N12.2 times 2: 13 wide, 2 decimals
      {"STR(BETRAG/3)", Value("      -288.77")},
      {"STR(-BETRAG*2)", Value("      1732.60")},
      {"STR(ANZAHL*2)", Value("        30")},
      {"STR(BETRAG)", Value("     -866.30")},  // the field's own width
      {"DESCEND(DATUM)", Value(2771494)},      // day 2460314
      {"DESCEND(LEER)", Value(5231808)},
      {"VAL(\"1e3\")", Value(1)},
      {"VAL(\"12E2\")", Value(12)},
      {"VAL(\"2d2\")", Value(2)},
      {"VAL(\"0x1A\")", Value(0)},
      {"VAL(\"inf\")", Value(0)},
      {"VAL(\"nan\")", Value(0)},
      {"VAL(\"abc\")", Value(0)},
      {"VAL(\"\")", Value(0)},
      {"VAL(\" 1,5\")", Value(1)},
      {"VAL(\"  7\")", Value(7)},
      {"VAL(\"007\")", Value(7)},
      {"VAL(\"+4\")", Value(4)},
      {"VAL(\"-0\")", Value(0)},
      {"VAL(\"-1e-2\")", Value(-1)},
      {"VAL(\"-3.5\")", Value(-3.5)},
      {"VAL(\".5\")", Value(0.5)},
      {"VAL(\"1.005\")", Value(1.005)},
      {"VAL(\"15.06.2024\")", Value(15.06)},
      {"VAL(\"99999999.9\")", Value(99999999.9)},
      {"LTRIM(\"\t\n\r x \")", Value("x ")},
      {"ALLTRIM(\" \tx\t \")", Value("x\t")},
      {"RTRIM(\"\tx\t \")", Value("\tx\t")},
      {"TRIM(\"x\r\n\")", Value("x\r\n")},
  };
  FakeRecord record;
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_TRUE(v->ExactlyEquals(c.expected))
        << "type " << v->type() << " text '" << v->AsString() << "' number " << v->AsNumber();
  }
}

TEST(ExpressionTest, ExactSettingChangesOrdinaryEquality) {
  FakeRecord record;
  Result<Expression> e = Expression::Compile("NAME = \"M\xFCller\"", record.Resolver());
  ASSERT_TRUE(e.ok());
  CurrentSettings().exact = true;  // trailing blanks still do not count
  EXPECT_TRUE(e->Evaluate(record)->AsLogical());
  Result<Expression> prefix = Expression::Compile("NAME = \"M\"", record.Resolver());
  EXPECT_FALSE(prefix->Evaluate(record)->AsLogical());
  CurrentSettings().exact = false;
  EXPECT_TRUE(prefix->Evaluate(record)->AsLogical());
}

TEST(ExpressionTest, RefusesWhatItCannotEvaluateNamingIt) {
  struct RefusedCase {
    const char* expression;
    const char* named;
  };
  const RefusedCase cases[] = {
      {"UPPER(NAME)+SOUNDEX(NAME)", "SOUNDEX"},
      {"KONTO", "KONTO"},
      {"OTHER->NAME", "OTHER->NAME"},
      {"UPPER(NAME", ")"},
      {"STR()", "STR"},
      {"SUBSTR(NAME)", "SUBSTR"},
      {"\"open", "Text ohne Ende"},
      {"NAME +", "unvollständig"},
      {"", "unvollständig"},
      {"NAME NAME", "unerwartet"},
  };
  FakeRecord record;
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.status().kind(), Status::Kind::kInvalidArgument);
    EXPECT_NE(e.status().message().find(c.named), std::string::npos) << e.status().message();
  }
}

// Expressions come from files another program wrote: one nested or chained
// beyond reason is refused, not followed until the stack runs out.
TEST(ExpressionTest, RefusesExpressionsDeeperThanAnyRealOne) {
  auto repeat = [](std::string_view part, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
  };
  const int kHuge = 200000;
  struct DeepCase {
    std::string expression;
    const char* named;
  };
  const DeepCase cases[] = {
      {repeat("(", kHuge) + "NAME" + repeat(")", kHuge), "zu tief geschachtelt"},
      {repeat("UPPER(", kHuge) + "NAME" + repeat(")", kHuge), "zu tief geschachtelt"},
      {repeat("-", kHuge) + "ANZAHL", "zu tief geschachtelt"},
      {repeat(".NOT. ", kHuge) + "AKTIV", "zu tief geschachtelt"},
      {repeat("!", kHuge) + "AKTIV", "zu tief geschachtelt"},
      {"ANZAHL" + repeat("+ANZAHL", kHuge), "zu viele Operatoren"},
  };
  FakeRecord record;
  for (const DeepCase& c : cases) {
    SCOPED_TRACE(c.expression.substr(0, 20));
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_FALSE(e.ok());
    EXPECT_NE(e.status().message().find(c.named), std::string::npos);
  }
  // What real keys and filters do still compiles and evaluates.
  Result<Expression> nested = Expression::Compile(
      repeat("(", 100) + "ANZAHL" + repeat(")", 100) + repeat("+ANZAHL", 500), record.Resolver());
  ASSERT_TRUE(nested.ok()) << nested.status().message();
  Result<Value> v = nested->Evaluate(record);
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->AsNumber(), 15.0 * 501);
}

// Widths and counts come from index files another program wrote: none may
// ask for more memory than the longest text, and no number, however large
// or not a number at all, is converted to an integer it does not fit.
TEST(ExpressionTest, WidthsBeyondTheLongestTextAreRefused) {
  struct WidthCase {
    const char* expression;
    bool at_compile;                // else when evaluated
    const char* longest = "65535";  // named in the message
  };
  const WidthCase cases[] = {
      {"PADR(NAME,1000000000000000000)", true},
      {"PADL(NAME,2000000000)", true},
      {"PADR(NAME,65536)", true},
      {"PADR(SUBSTR(NAME,2,6),222+2222222220+22222226)", true},
      {"PADL(NAME,-(-70000))", true},
      {"PADR(NAME,ANZAHL*1000000000)", false},
      {"PADR(NAME,VAL(\"1000000000000000000\"))", false},
      // 400 nines are beyond every double; less themselves, no number at all.
      {"PADR(NAME,(VAL(REPLICATE(\"9\",400))-VAL(REPLICATE(\"9\",400))))", false},
      {"PADR(NAME,VAL(REPLICATE(\"9\",400)))", false},
      {"PADR(NAME,60000)+PADR(NAME,60000)", true},
      {"PADR(NAME,65535)-\"x\"", true},
      {"PADR(NAME,40000)+NAME+PADL(\"\",30000)", true},
      {"UPPER(PADR(NAME,40000)+PADR(NAME,30000))", true},
      {"IIF(AKTIV,PADR(NAME,40000),NAME)+PADR(NAME,40000)", false},
      // Growth of the 70 000-byte memo by more than the longest text: the
      // memo itself counts once.
      {"NOTIZ+NOTIZ", false, "135535"},
      {"PADL(LOWER(NOTIZ),LEN(NOTIZ)*2)", false, "135535"},
      {"PADR(NOTIZ,LEN(NOTIZ)+65536)", false, "135535"},
      {"PADR(NOTIZ,70000)", true},
  };
  FakeRecord record;
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    if (c.at_compile) {
      ASSERT_FALSE(e.ok());
      EXPECT_EQ(e.status().kind(), Status::Kind::kInvalidArgument);
      EXPECT_NE(e.status().message().find(c.longest), std::string::npos) << e.status().message();
      continue;
    }
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_FALSE(v.ok());
    EXPECT_EQ(v.status().kind(), Status::Kind::kInvalidArgument);
    EXPECT_NE(v.status().message().find(c.longest), std::string::npos) << v.status().message();
  }
}

// A text that grows only by what the record holds (its fields and memos
// joined, padded a little, cut) is made however long the memo another
// program wrote: a key over it is made whenever its result fits.
TEST(ExpressionTest, TextsThatGrowOnlyByWhatTheRecordHoldsAreMade) {
  CurrentSettings() = ThreadSettings();
  const std::string memo = "Vertrag " + std::string(69992, 'n');
  const std::string name = "M\xFCller    ";
  const EvalCase cases[] = {
      {"LEFT(NOTIZ+NAME,10)", Value(memo.substr(0, 10))},
      {"RIGHT(NOTIZ+NAME,10)", Value(name)},
      {"NOTIZ+\"x\"", Value(memo + "x")},
      {"\"x\"-UPPER(NOTIZ)", Value("xVERTRAG " + std::string(69992, 'N'))},
      {"NAME+NOTIZ+NAME", Value(name + memo + name)},
      {"PADR(NOTIZ,LEN(NOTIZ)+1)", Value(memo + " ")},
      {"SUBSTR(PADL(NOTIZ,LEN(NOTIZ)+65535),65536,8)", Value("Vertrag ")},
  };
  FakeRecord record;
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_TRUE(v->ExactlyEquals(c.expected));
  }
}

// A memo may hold megabytes, and what cuts, maps, trims or searches it makes
// no longer a text than the table holds: never refused, or one long memo
// would make every index over it unusable.
TEST(ExpressionTest, TextsMadeFromAMemoWithoutGrowingItAreNotRefused) {
  const std::string memo = "Vertrag " + std::string(69992, 'n');
  std::string descend = memo;
  for (char& c : descend) c = static_cast<char>(256 - static_cast<unsigned char>(c));
  const EvalCase cases[] = {
      {"UPPER(NOTIZ)", Value("VERTRAG " + std::string(69992, 'N'))},
      {"LOWER(NOTIZ)", Value("v" + memo.substr(1))},
      {"TRIM(NOTIZ)", Value(memo)},
      {"LTRIM(NOTIZ)", Value(memo)},
      {"ALLTRIM(NOTIZ)", Value(memo)},
      {"SUBSTR(NOTIZ,2)", Value(memo.substr(1))},
      {"LEFT(NOTIZ,66000)", Value(memo.substr(0, 66000))},
      {"RIGHT(NOTIZ,69995)", Value(memo.substr(5))},
      {"DESCEND(NOTIZ)", Value(descend)},
      {"DESCEND(DESCEND(NOTIZ))", Value(memo)},
      {"PADR(NOTIZ,LEN(NOTIZ))", Value(memo)},
      {"PADL(NOTIZ,100)", Value(memo.substr(0, 100))},
      {"IIF(AKTIV,UPPER(NOTIZ),NAME)", Value("VERTRAG " + std::string(69992, 'N'))},
      {"NOTIZ+\"\"", Value(memo)},
      {"\"X\" $ UPPER(NOTIZ)", Value(false)},
      {"\"G NNN\" $ UPPER(NOTIZ)", Value(true)},
      {"\"nnnn\" $ LOWER(SUBSTR(NOTIZ,66000))", Value(true)},
      {"UPPER(NOTIZ) == UPPER(NOTIZ)", Value(true)},
      {"LEN(ALLTRIM(DESCEND(NOTIZ)))", Value(70000)},
  };
  CurrentSettings() = ThreadSettings();
  FakeRecord record;
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_TRUE(v->ExactlyEquals(c.expected))
        << "type " << v->type() << " length " << v->AsString().size();
  }
}

// A record with one memo and one text to look for in it.
class MemoRecord : public ExprRecord {
 public:
  ExprResolver Resolver() const {
    return [](std::string_view, std::string_view name) -> std::optional<ExprField> {
      if (name == "NOTIZ") return ExprField{0, 'M', 10, 0};
      if (name == "NADEL") return ExprField{1, 'M', 10, 0};
      return std::nullopt;
    };
  }
  Value Field(int slot) const override { return Value::MakeMemo(slot == 0 ? memo : needle); }
  bool Deleted() const override { return false; }
  uint32_t RecNo() const override { return 1; }

  std::string memo, needle;
};

std::string EachByte(std::string s, char (*map)(char)) {
  for (char& c : s) c = map(c);
  return s;
}
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Leading blanks, TABs, LFs and CRs, as LTRIM() and ALLTRIM() take them.
std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return s.substr(i);
}

// Memos of any length up to the largest a table holds, of any bytes, through
// every function that does not grow a text: the plain computation's answer.
TEST(ExpressionTest, MemosOfAnyLengthAndBytesGiveThePlainAnswer) {
  constexpr size_t kLongestMemo = size_t{16} << 20;
  std::mt19937_64 rng(std::random_device{}());
  const uint64_t seed = rng();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  rng.seed(seed);
  MemoRecord record;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    const bool ansi = rng() % 2 == 0;
    CurrentSettings() = ThreadSettings();
    CurrentSettings().charset_ansi = ansi;
    // Lengths spread over every size: the largest, beyond the longest text
    // made, and short ones; blanks often, so that the trims have work.
    size_t length = 0;
    if (round == 0) {
      length = kLongestMemo - rng() % 64;
    } else if (round % 3 == 1) {
      length = kMaxExprText + 1 + rng() % (kLongestMemo / 8);
    } else {
      length = static_cast<size_t>(rng() % (uint64_t{1} << (rng() % 20 + 1)));
    }
    std::string& memo = record.memo;
    memo.resize(length);
    for (size_t i = 0; i < length; i += 8) {
      uint64_t bytes = rng(), blanks = rng();  // a quarter blanks, the rest any byte
      for (size_t j = i; j < std::min(length, i + 8); ++j, bytes >>= 8, blanks >>= 8) {
        memo[j] = (blanks & 0x03) == 0 ? ' ' : static_cast<char>(bytes & 0xFF);
      }
    }
    const size_t from = length == 0 ? 0 : rng() % length;
    const size_t count = length == 0 ? 0 : rng() % (length - from + 1);
    if (rng() % 2 == 0) {
      record.needle = memo.substr(from, std::min<size_t>(count, 1 + rng() % 200));
    } else {
      record.needle.resize(rng() % 8);
      for (char& c : record.needle) c = static_cast<char>(rng());
    }
    const std::string at = std::to_string(from + 1), n = std::to_string(count);
    char (*lower)(char) = ansi ? text::LowerByte1252 : text::LowerByte858;
    // Each answer is made when its case comes: sixteen of 16 MiB at once
    // would be a lot for a test.
    const std::string& needle = record.needle;
    const auto upper_memo = [&] {
      return GermanUpper(ansi ? CodePage::k1252 : CodePage::k850, memo);
    };
    struct Case {
      std::string expression;
      std::function<Value()> expected;
    };
    const Case cases[] = {
        {"UPPER(NOTIZ)", [&] { return Value(upper_memo()); }},
        {"LOWER(NOTIZ)", [&] { return Value(EachByte(memo, lower)); }},
        {"TRIM(NOTIZ)", [&] { return Value(TrimRight(memo)); }},
        {"RTRIM(NOTIZ)", [&] { return Value(TrimRight(memo)); }},
        {"LTRIM(NOTIZ)", [&] { return Value(TrimLeft(memo)); }},
        {"ALLTRIM(NOTIZ)", [&] { return Value(TrimLeft(TrimRight(memo))); }},
        {"SUBSTR(NOTIZ," + at + ")", [&] { return Value(memo.substr(from)); }},
        {"SUBSTR(NOTIZ," + at + "," + n + ")", [&] { return Value(memo.substr(from, count)); }},
        {"LEFT(NOTIZ," + n + ")", [&] { return Value(memo.substr(0, count)); }},
        {"RIGHT(NOTIZ," + n + ")", [&] { return Value(memo.substr(length - count)); }},
        {"DESCEND(NOTIZ)",
         [&] {
           std::string d = memo;
           for (char& c : d) c = static_cast<char>(256 - static_cast<unsigned char>(c));
           return Value(d);
         }},
        // A width beyond the longest text made, but no growth: a cut.
        {"PADR(NOTIZ,LEN(NOTIZ)-" + std::to_string(length - count) + ")",
         [&] { return Value(memo.substr(0, count)); }},
        {"NADEL $ NOTIZ",
         [&] {
           return Value(std::search(memo.begin(), memo.end(), needle.begin(), needle.end()) !=
                            memo.end() ||
                        needle.empty());
         }},
        {"NADEL $ UPPER(NOTIZ)",
         [&] {
           const std::string u = upper_memo();
           return Value(std::search(u.begin(), u.end(), needle.begin(), needle.end()) != u.end() ||
                        needle.empty());
         }},
        {"UPPER(SUBSTR(NOTIZ," + at + ")) == SUBSTR(UPPER(NOTIZ)," + at + ")",
         [] { return Value(true); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.expression + ", memo of " + std::to_string(length) + " bytes");
      Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
      ASSERT_TRUE(e.ok()) << e.status().ToString();
      Result<Value> v = e->Evaluate(record);
      ASSERT_TRUE(v.ok()) << v.status().ToString();
      EXPECT_TRUE(v->ExactlyEquals(c.expected())) << "type " << v->type();
    }
  }
}

// The room a text may grow in follows the record: the longest text plus
// the memos it holds, each once, for memos of any length. Whatever only
// joins and cuts them is made; repeating a memo, or padding by more than
// the longest text, is refused once the memo is longer than the room.
TEST(ExpressionTest, GrowthIsBoundByTheMemosTheRecordHolds) {
  constexpr size_t kLongestMemo = size_t{1} << 20;
  std::mt19937_64 rng(std::random_device{}());
  const uint64_t seed = rng();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  rng.seed(seed);
  CurrentSettings() = ThreadSettings();
  MemoRecord record;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    // Lengths on both sides of the longest text, the edge itself among them.
    size_t length = round == 0 ? kMaxExprText : round == 1 ? kMaxExprText + 1 : 0;
    if (round > 1) length = static_cast<size_t>(rng() % (uint64_t{1} << (rng() % 20 + 1)));
    if (round > 1 && round % 2 == 0) length = kMaxExprText + rng() % kLongestMemo;
    record.memo.assign(length, 'm');
    for (size_t i = 0; i < length; i += 1 + rng() % 512) record.memo[i] = static_cast<char>(rng());
    record.needle.assign(rng() % 300, 'n');
    const size_t pad = rng() % (kMaxExprText + 5000);
    const std::string& m = record.memo;
    const std::string& n = record.needle;
    const bool repeat_fits = length <= kMaxExprText;
    struct Case {
      std::string expression;
      bool made;
      std::function<std::string()> expected;
    };
    const Case cases[] = {
        {"LEFT(NOTIZ+NADEL,10)", true, [&] { return (m + n).substr(0, 10); }},
        {"RIGHT(NADEL+NOTIZ+NADEL,3)", true,
         [&] {
           const std::string all = n + m + n;
           return all.substr(all.size() - std::min<size_t>(3, all.size()));
         }},
        {"LEN(NOTIZ+NADEL+\"x\")", true, [&] { return std::string(); }},
        {"NOTIZ+NOTIZ", repeat_fits || length == 0, [&] { return m + m; }},
        {"NOTIZ+NADEL+NOTIZ", repeat_fits || length == 0, [&] { return m + n + m; }},
        {"PADR(NOTIZ,LEN(NOTIZ)+" + std::to_string(pad) + ")", pad <= kMaxExprText,
         [&] { return m + std::string(pad, ' '); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.expression + ", memo of " + std::to_string(length) + " bytes");
      Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
      ASSERT_TRUE(e.ok()) << e.status().ToString();
      Result<Value> v = e->Evaluate(record);
      ASSERT_EQ(v.ok(), c.made) << v.status().ToString();
      if (!v.ok()) {
        EXPECT_EQ(v.status().kind(), Status::Kind::kInvalidArgument);
      } else if (v->IsChar()) {
        EXPECT_TRUE(v->AsString() == c.expected());
      } else {
        EXPECT_EQ(v->AsNumber(), static_cast<double>(m.size() + n.size() + 1));
      }
    }
  }
}

TEST(ExpressionTest, ContainsFindsTextsAnywhereInLongTexts) {
  CurrentSettings() = ThreadSettings();
  const EvalCase cases[] = {
      {"\"\" $ NAME", Value(true)},
      {"NAME $ NAME", Value(true)},
      {"\"M\" $ NAME", Value(true)},
      {"\"ller    \" $ NAME", Value(true)},
      {"NAME + \"x\" $ NAME", Value(false)},
      {"\"m\" $ NAME", Value(false)},
      {"\"nnnnv\" $ NOTIZ", Value(false)},
      {"\"g nnn\" $ NOTIZ", Value(true)},
      // A needle that almost matches at every place, then at the very end.
      {"PADR(\"\",30000,\"a\")+\"b\" $ PADR(\"\",65535,\"a\")", Value(false)},
      {"PADR(\"\",30000,\"a\")+\"b\" $ PADR(\"\",65534,\"a\")+\"b\"", Value(true)},
      {"\"b\"+PADR(\"\",300,\"a\") $ PADR(\"\",65000,\"a\")+\"b\"+PADR(\"\",299,\"a\")",
       Value(false)},
      {"\"b\"+PADR(\"\",300,\"a\") $ PADR(\"\",65000,\"a\")+\"b\"+PADR(\"\",300,\"a\")",
       Value(true)},
  };
  FakeRecord record;
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_TRUE(v->ExactlyEquals(c.expected)) << "type " << v->type();
  }
}

TEST(ExpressionTest, HugeCountsAndDaysAreClampedNotConverted) {
  CurrentSettings() = ThreadSettings();
  const EvalCase cases[] = {
      {"DATUM+2203333333333333333333333333333", Value(Date())},
      {"2203333333333333333333333333333+DATUM", Value(Date())},
      {"DATUM-2203333333333333333333333333333", Value(Date())},
      // No number at all: 400 nines, beyond every double, less themselves.
      {"DATUM+(VAL(REPLICATE(\"9\",400))-VAL(REPLICATE(\"9\",400)))", Value(Date())},
      {"DATUM+2147483648", Value(Date())},
      {"DATUM-1", Value(Date::FromYmd(2024, 1, 3))},
      {"SUBSTR(NAME,2,1000000000000000000000000000000)", Value("\xFCller    ")},
      {"SUBSTR(NAME,-1000000000000000000000000000000,3)", Value("M\xFCl")},
      {"SUBSTR(NAME,1000000000000000000000000000000)", Value("")},
      {"SUBSTR(NAME,(VAL(REPLICATE(\"9\",400))-VAL(REPLICATE(\"9\",400))),2)", Value("M\xFC")},
      {"LEFT(NAME,1000000000000000000000000000000)", Value("M\xFCller    ")},
      {"LEFT(NAME,-1000000000000000000000000000000)", Value("")},
      {"LEFT(NAME,(VAL(REPLICATE(\"9\",400))-VAL(REPLICATE(\"9\",400))))", Value("")},
      {"RIGHT(NAME,1000000000000000000000000000000)", Value("M\xFCller    ")},
      {"RIGHT(NAME,-1000000000000000000000000000000)", Value("")},
      {"PADR(NAME,-1000000000000000000000000000000)", Value("")},
      {"PADL(\"ab\",3)", Value(" ab")},
      {"STR(ANZAHL,3,1000000000000000000000000000000)", Value("***")},
      {"STR(ANZAHL,-1000000000000000000000000000000)", Value("*")},
      {"LEN(STR(ANZAHL,1000000000000000000000000000000))", Value(60)},
      {"STRZERO(ANZAHL,4,-1000000000000000000000000000000)", Value("0015")},
      {"LEN(PADR(NAME,65535))", Value(65535)},
  };
  FakeRecord record;
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_TRUE(v->ExactlyEquals(c.expected))
        << "type " << v->type() << " text '" << v->AsString() << "' number " << v->AsNumber();
  }
}

TEST(ExpressionTest, TypeErrorsAreReportedNotGuessed) {
  const char* cases[] = {"NAME + ANZAHL",    "UPPER(ANZAHL)",   "DTOS(NAME)",
                         "AKTIV .AND. NAME", "IIF(NAME, 1, 2)", "NAME < ANZAHL"};
  FakeRecord record;
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Result<Expression> e = Expression::Compile(text, record.Resolver());
    ASSERT_TRUE(e.ok());
    Result<Value> v = e->Evaluate(record);
    ASSERT_FALSE(v.ok());
    EXPECT_NE(v.status().message().find(text), std::string::npos);
  }
}

// STRTRAN, REPLICATE and STUFF as keys of other programs use them; where
// a form is not the same in every xBase the key is not made, never guessed.
TEST(ExpressionTest, EditsTextsAsXbaseDoes) {
  const std::string memo = "Vertrag " + std::string(69992, 'n');
  const EvalCase cases[] = {
      {"STRTRAN(NAME, \" \", \"\")", Value("M\xFCller")},
      {"STRTRAN(NAME, \" \")", Value("M\xFCller")},
      {"PADR(STRTRAN(\"Bernd  Kurz 1 \", \" \", \"\"), 12)", Value("BerndKurz1  ")},
      {"STRTRAN(\"aaaa\", \"aa\", \"b\")", Value("bb")},  // left to right, no overlap
      {"STRTRAN(\"abcabcabc\", \"b\", \"XY\", 2)", Value("abcaXYcaXYc")},
      {"STRTRAN(\"abcabcabc\", \"b\", \"\", 2, 1)", Value("abcacabc")},
      {"STRTRAN(\"abcabc\", \"b\", \"-\", 0)", Value("a-ca-c")},   // start below 1 counts as 1
      {"STRTRAN(\"abcabc\", \"b\", \"-\", 1, 0)", Value("abcabc")},
      {"STRTRAN(\"abc\", \"\", \"-\")", Value("abc")},
      {"STRTRAN(\"abc\", \"x\", \"-\")", Value("abc")},
      {"LEN(STRTRAN(NOTIZ, \"n\", \"\"))", Value(8)},
      {"STRTRAN(NOTIZ, \"n\", \"m\") == STRTRAN(NOTIZ, \"n\", \"m\")", Value(true)},
      {"REPLICATE(\"x\", 2) + \"000037\"", Value("xx000037")},
      {"REPLICATE(\"ab\", 3)", Value("ababab")},
      {"REPLICATE(\"ab\", 0)", Value("")},
      {"REPLICATE(\"ab\", -2)", Value("")},
      {"REPLICATE(\"ab\", 2.9)", Value("abab")},
      {"REPLICATE(NOTIZ, 1) == NOTIZ", Value(true)},
      {"STUFF(NAME, 1, 2, \"\")", Value("ller    ")},
      {"STUFF(\"abcdef\", 2, 3, \"XY\")", Value("aXYef")},
      {"STUFF(\"abcdef\", 3, 0, \"--\")", Value("ab--cdef")},
      {"STUFF(\"abcdef\", 5, 10, \"!\")", Value("abcd!")},
      {"STUFF(\"abc\", 4, 1, \"d\")", Value("abcd")},
      {"STUFF(\"abc\", 9, 1, \"d\")", Value("abcd")},
      {"LEN(STUFF(NOTIZ, 1, 8, \"\"))", Value(69992)},
      {"PADL(ALLTRIM(\" 37 \"), 8)", Value("      37")},
  };
  CurrentSettings() = ThreadSettings();
  FakeRecord record;
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<Expression> e = Expression::Compile(c.expression, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_TRUE(v.ok()) << v.status().ToString();
    EXPECT_TRUE(v->ExactlyEquals(c.expected)) << "type " << v->type() << " text '"
                                              << v->AsString().substr(0, 40) << "'";
  }
  // Growth past the longest text, and the forms xBase runtimes answer
  // differently, make no key.
  const char* refused[] = {
      "REPLICATE(NAME, 7000)",         "STRTRAN(NOTIZ, \"n\", \"nn\")",
      "STUFF(NOTIZ, 1, 0, NOTIZ)",     "STUFF(\"abc\", 0, 1, \"x\")",
      "STUFF(\"abc\", 1, -1, \"x\")",  "STRTRAN(ANZAHL, \"1\", \"2\")",
      "STRTRAN(NAME, \"a\", 1)",       "REPLICATE(ANZAHL, 2)",
      "STUFF(NAME, \"1\", 1, \"\")",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    Result<Expression> e = Expression::Compile(text, record.Resolver());
    ASSERT_TRUE(e.ok()) << e.status().ToString();
    Result<Value> v = e->Evaluate(record);
    ASSERT_FALSE(v.ok());
    EXPECT_EQ(v.status().kind(), Status::Kind::kInvalidArgument);
    EXPECT_NE(v.status().message().find(text), std::string::npos) << v.status().message();
  }
}

// A text of one field, any bytes.
class TextRecord : public ExprRecord {
 public:
  ExprResolver Resolver() const {
    return [](std::string_view, std::string_view name) -> std::optional<ExprField> {
      if (name == "T") return ExprField{0, 'C', 254, 0};
      if (name == "X") return ExprField{1, 'C', 254, 0};
      return std::nullopt;
    };
  }
  Value Field(int slot) const override { return Value(slot == 0 ? text : other); }
  bool Deleted() const override { return false; }
  uint32_t RecNo() const override { return 1; }

  std::string text, other;
};

// STUFF agrees with LEFT and SUBSTR, STRTRAN leaves none of what it takes
// out and REPLICATE repeats, for texts of all bytes and every position.
TEST(ExpressionTest, EditsAgreeWithCutsOnRandomTexts) {
  std::mt19937_64 rng(std::random_device{}());
  const uint64_t seed = rng();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  rng.seed(seed);
  TextRecord record;
  auto eval = [&](const std::string& text) {
    Result<Expression> e = Expression::Compile(text, record.Resolver());
    EXPECT_TRUE(e.ok()) << text;
    Result<Value> v = e.ok() ? e->Evaluate(record) : Result<Value>(e.status());
    EXPECT_TRUE(v.ok()) << text << ": " << v.status().ToString();
    return v.ok() ? v->AsString() : std::string("?");
  };
  auto random_text = [&](size_t most, int alphabet) {
    std::string s(rng() % (most + 1), ' ');
    for (char& c : s) c = static_cast<char>(alphabet == 0 ? rng() % 256 : 'a' + rng() % alphabet);
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    const int alphabet = static_cast<int>(rng() % 4);  // 0: all bytes, else a few letters
    record.text = random_text(254, alphabet);
    record.other = random_text(5, alphabet);
    const size_t at = 1 + rng() % (record.text.size() + 1);
    const size_t cut = rng() % (record.text.size() + 3);
    SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(at) + " cut " +
                 std::to_string(cut));
    const std::string a = std::to_string(at), c = std::to_string(cut);
    EXPECT_EQ(eval("STUFF(T, " + a + ", " + c + ", X)"),
              eval("LEFT(T, " + a + " - 1) + X + SUBSTR(T, " + a + " + " + c + ")"));
    const std::string taken = eval("STRTRAN(T, X)");
    if (!record.other.empty()) {
      EXPECT_EQ(eval("STRTRAN(T, X, X)"), record.text);
      // What is left holds no whole occurrence of X that stood in T, and
      // is shorter by whole occurrences.
      EXPECT_EQ((record.text.size() - taken.size()) % record.other.size(), 0u);
      if (record.other.size() == 1) {
        EXPECT_EQ(taken.find(record.other), std::string::npos);
      }
    } else {
      EXPECT_EQ(taken, record.text);
    }
    const size_t times = rng() % 5;
    const std::string repeated = eval("REPLICATE(X, " + std::to_string(times) + ")");
    ASSERT_EQ(repeated.size(), record.other.size() * times);
    for (size_t i = 0; i < times; ++i) {
      EXPECT_EQ(repeated.substr(i * record.other.size(), record.other.size()), record.other);
    }
  }
}

TEST(ExpressionTest, DeletedReadsTheRecord) {
  FakeRecord record;
  Result<Expression> e = Expression::Compile(".NOT. DELETED()", record.Resolver());
  ASSERT_TRUE(e.ok());
  EXPECT_TRUE(e->Evaluate(record)->AsLogical());
  record.deleted = true;
  EXPECT_FALSE(e->Evaluate(record)->AsLogical());
}

}  // namespace
}  // namespace plat::table
