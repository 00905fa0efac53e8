// A memo may hold megabytes. An order whose key or FOR condition cuts, maps,
// trims or searches a memo must stay usable whatever the memo holds: append,
// change, rebuild, reopen, and the repair after a killed writer.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/base/thread_settings.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

constexpr size_t kLongMemo = 70000;  // longer than any text an expression makes

// What the order must hold for a record: its key, or nullopt when the FOR
// condition leaves it out. Plain C++, not the expression evaluator.
using Reference =
    std::function<std::optional<std::string>(const std::string& konto, const std::string& memo)>;

struct LongMemoCase {
  const char* what;
  const char* key;
  const char* condition;
  Reference reference;
};

void PrintTo(const LongMemoCase& c, std::ostream* os) { *os << c.what; }

std::string AsciiUpper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}
std::string AsciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}
std::string LongMemoTrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string AllTrim(const std::string& s) {
  std::string t = LongMemoTrimRight(s);
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  return t.substr(i);
}
std::string Descend(std::string s) {
  for (char& c : s) c = static_cast<char>(256 - static_cast<unsigned char>(c));
  return s;
}
std::string LongMemoPad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}
std::optional<std::string> When(bool in, const std::string& konto) {
  return in ? std::optional<std::string>(konto) : std::nullopt;
}
bool HasX(const std::string& s) { return s.find('X') != std::string::npos; }

const LongMemoCase kLongMemoCases[] = {
    {"for_upper", "KONTO", "\"X\" $ UPPER(NOTIZ)",
     [](const std::string& k, const std::string& m) { return When(HasX(AsciiUpper(m)), k); }},
    {"for_lower", "KONTO", "\"x\" $ LOWER(NOTIZ)",
     [](const std::string& k, const std::string& m) { return When(HasX(m), k); }},
    {"for_trim", "KONTO", "RIGHT(TRIM(NOTIZ),1) == \"X\"",
     [](const std::string& k, const std::string& m) {
       const std::string t = LongMemoTrimRight(m);
       return When(!t.empty() && t.back() == 'X', k);
     }},
    {"for_alltrim", "KONTO", "LEN(ALLTRIM(NOTIZ)) > 3 .AND. \"X\" $ ALLTRIM(NOTIZ)",
     [](const std::string& k, const std::string& m) {
       return When(AllTrim(m).size() > 3 && HasX(m), k);
     }},
    {"for_substr", "KONTO", "\"X\" $ SUBSTR(NOTIZ,2)",
     [](const std::string& k, const std::string& m) {
       return When(m.size() > 1 && HasX(m.substr(1)), k);
     }},
    {"for_left", "KONTO", "\"X\" $ LEFT(NOTIZ,69995)",
     [](const std::string& k, const std::string& m) { return When(HasX(m.substr(0, 69995)), k); }},
    {"for_descend", "KONTO", "DESCEND(\"X\") $ DESCEND(NOTIZ)",
     [](const std::string& k, const std::string& m) { return When(HasX(m), k); }},
    {"key_upper", "PADR(UPPER(NOTIZ),20)", "",
     [](const std::string&, const std::string& m) { return LongMemoPad(AsciiUpper(m), 20); }},
    {"key_lower", "PADR(LOWER(NOTIZ),20)", "",
     [](const std::string&, const std::string& m) { return LongMemoPad(AsciiLower(m), 20); }},
    {"key_trim", "PADR(TRIM(NOTIZ),20)", "",
     [](const std::string&, const std::string& m) {
       return LongMemoPad(LongMemoTrimRight(m), 20);
     }},
    {"key_alltrim", "PADR(ALLTRIM(NOTIZ),20)", "",
     [](const std::string&, const std::string& m) { return LongMemoPad(AllTrim(m), 20); }},
    {"key_substr", "PADR(SUBSTR(NOTIZ,3),20)", "",
     [](const std::string&, const std::string& m) {
       return LongMemoPad(m.size() > 2 ? m.substr(2) : "", 20);
     }},
    {"key_left", "KONTO+PADR(LEFT(NOTIZ,69000),12)", "",
     [](const std::string& k, const std::string& m) {
       return k + LongMemoPad(m.substr(0, 69000), 12);
     }},
    {"key_descend", "PADR(DESCEND(NOTIZ),20)", "",
     [](const std::string&, const std::string& m) { return LongMemoPad(Descend(m), 20); }},
};

// A memo of kLongMemo bytes: blanks, `head`, filler, then `mark` and blanks.
std::string LongMemo(const std::string& head, char mark) {
  std::string m = "  " + head;
  m.append(kLongMemo - m.size() - 6, 'n');
  m.push_back(mark);
  m.append(5, ' ');
  return m;
}

class LongMemoTest : public ::testing::TestWithParam<std::tuple<TableEngine, LongMemoCase>> {
 protected:
  void SetUp() override {
    CurrentSettings() = ThreadSettings();
    ASSERT_TRUE(
        WorkArea::Create(Table(), {{"KONTO", 'C', 7, 0}, {"NOTIZ", 'M', 10, 0}}, engine()).ok());
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kExclusive, false));
    ASSERT_TRUE(a.ok()) << a.status().message();
    Add(**a, "1000001", "kurz");
    Add(**a, "1000002", "  kurz mit X");
    IndexCreateOptions index;
    if (engine() == TableEngine::kDbfNtx) index.file = Ntx();
    index.tag = "NOTIZ";
    index.key_expression = Case().key;
    index.for_expression = Case().condition;
    Result<int> made = (*a)->CreateIndex(index);
    ASSERT_TRUE(made.ok()) << made.status().message();
    ASSERT_TRUE((*a)->Close().ok());
  }

  TableEngine engine() const { return std::get<0>(GetParam()); }
  const LongMemoCase& Case() const { return std::get<1>(GetParam()); }
  std::filesystem::path Table() const { return dir_ / "notizen.dbf"; }
  std::filesystem::path Ntx() const { return dir_ / "notiz.ntx"; }
  OpenOptions Options(ShareMode mode, bool with_index = true) const {
    OpenOptions o{Table(), "", mode, engine(), {}};
    if (engine() == TableEngine::kDbfNtx && with_index) o.indexes = {Ntx()};
    o.open_structural = with_index;
    return o;
  }

  static void Add(WorkArea& a, const std::string& konto, const std::string& memo) {
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put("KONTO", Value(konto)).ok());
    ASSERT_TRUE(a.Put("NOTIZ", Value(memo)).ok());
  }

  // Empty when the order holds exactly the keys the reference gives.
  static std::string Mismatch(WorkArea& a, const LongMemoCase& c) {
    if (a.order_count() != 1) return "orders: " + std::to_string(a.order_count());
    Result<uint32_t> count = a.RecordCount();
    if (!count.ok()) return count.status().message();
    IndexOrder& index = *a.OrderAt(1).index;
    uint64_t expected = 0;
    for (RecNo recno = 1; recno <= *count; ++recno) {
      if (Status s = a.Goto(recno); !s.ok()) return s.message();
      Result<Value> konto = a.Get("KONTO"), memo = a.Get("NOTIZ");
      if (!konto.ok() || !memo.ok()) return "record " + std::to_string(recno) + " unreadable";
      const std::optional<std::string> key = c.reference(konto->AsString(), memo->AsString());
      if (!key) continue;
      ++expected;
      Result<bool> found = index.Locate(*key, recno);
      if (!found.ok()) return found.status().message();
      if (!*found) return "record " + std::to_string(recno) + " missing";
    }
    Result<uint64_t> entries = index.Count();
    if (!entries.ok()) return entries.status().message();
    if (*entries != expected) {
      return std::to_string(*entries) + " entries, " + std::to_string(expected) + " expected";
    }
    return "";
  }

  TestTempDir dir_;
};

TEST_P(LongMemoTest, AppendChangeRebuildAndReopenWork) {
  const LongMemoCase& c = Case();
  {
    Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(Options(ShareMode::kShared));
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    WorkArea& a = **opened;
    EXPECT_EQ(Mismatch(a, c), "");
    Add(a, "1000003", LongMemo("Anna", 'X'));
    Status s = a.Unlock();
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(Mismatch(a, c), "");
    // Out of the FOR condition and back in, with another key each time.
    for (const auto& [head, mark] : {std::pair{"Bert", 'Y'}, std::pair{"Carl", 'X'}}) {
      SCOPED_TRACE(head);
      ASSERT_TRUE(a.Goto(3).ok());
      ASSERT_TRUE(a.LockRecord().value_or(false));
      s = a.Put("NOTIZ", Value(LongMemo(head, mark)));
      ASSERT_TRUE(s.ok()) << s.message();
      s = a.Unlock();
      ASSERT_TRUE(s.ok()) << s.message();
      EXPECT_EQ(Mismatch(a, c), "");
    }
    ASSERT_TRUE(a.LockFile().value_or(false));
    s = a.Reindex();
    ASSERT_TRUE(s.ok()) << s.message();
    ASSERT_TRUE(a.Unlock().ok());
    EXPECT_EQ(Mismatch(a, c), "");
    ASSERT_TRUE(a.Close().ok());
  }
  // Another workstation opens, checks, appends and changes.
  EXPECT_EQ(RunChild([&] {
              Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kShared));
              if (!a.ok()) return 1;
              if (!Mismatch(**a, c).empty()) return 2;
              if (!(*a)->AppendBlank().ok()) return 3;
              if (!(*a)->Put("KONTO", Value("1000004")).ok()) return 4;
              if (!(*a)->Put("NOTIZ", Value(LongMemo("Dora", 'Y'))).ok()) return 5;
              if (!(*a)->Unlock().ok()) return 6;
              if (!(*a)->LockRecord(4).value_or(false)) return 7;
              if (!(*a)->Put("NOTIZ", Value(LongMemo("Emil", 'X'))).ok()) return 8;
              if (!(*a)->Unlock().ok()) return 9;
              return (*a)->Close().ok() ? 0 : 10;
            }),
            0);
  // A workstation killed in its append leaves the order marked: the next
  // open rebuilds it from every record, the long memos among them.
  const pid_t pid = fork();
  if (pid == 0) {
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(Options(ShareMode::kShared));
    if (!a.ok() || !(*a)->AppendBlank().ok()) _exit(1);
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  Result<std::unique_ptr<WorkArea>> refused = WorkArea::Open(Options(ShareMode::kReadOnly));
  EXPECT_FALSE(refused.ok()) << "the killed append left no mark";
  Result<std::unique_ptr<WorkArea>> repaired = WorkArea::Open(Options(ShareMode::kShared));
  ASSERT_TRUE(repaired.ok()) << repaired.status().message();
  EXPECT_GE((*repaired)->RecordCount().value_or(0), 4u);
  EXPECT_EQ(Mismatch(**repaired, c), "");
  ASSERT_TRUE((*repaired)->Goto(4).ok());
  EXPECT_EQ((*repaired)->Get("NOTIZ").value_or(Value()).AsString(), LongMemo("Emil", 'X'));
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, LongMemoTest,
    ::testing::Combine(::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                       ::testing::ValuesIn(kLongMemoCases)),
    [](const ::testing::TestParamInfo<LongMemoTest::ParamType>& info) {
      return std::string(std::get<0>(info.param) == TableEngine::kDbfNtx ? "Ntx_" : "Cdx_") +
             std::get<1>(info.param).what;
    });

}  // namespace
}  // namespace plat::table
