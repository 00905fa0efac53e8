#include "platform/sql/sql_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/sql/sqlite_handle.h"
#include "platform/text/cp1252.h"

namespace plat::sql {
namespace {

struct MatchCase {
  const char* search;
  const char* text;
  bool matches;
};

TEST(ContainsPatternTest, MatchesWordsWildcardsAndOperators) {
  const MatchCase cases[] = {
      {"*MEIER*", "HANS MEIERHOF", true},
      {"*MEIER*", "OBERMEIER", true},
      {"MEIER*", "OBERMEIER", false},
      {"MEIER*", "HANS MEIERHOF", true},
      {"*MEIER", "HANS MEIERHOF", false},
      {"*MEIER", "OBERMEIER, HANS", true},
      {"MEIER", "MEIER", true},
      {"MEIER", "MEIERS", false},
      {"meier", "Hans Meier", true},  // case does not count
      {"*müller*", "MÜLLER GMBH", true},
      {"*MEIER* AND *HOF*", "MEIER HOF", true},
      {"*MEIER* AND *HOF*", "MEIER", false},
      {"*MEIER* *HOF*", "HOF MEIER", true},  // side by side: both must hold
      {"*MEIER* OR *HOF*", "HOF", true},
      {"*MEIER* AND NOT *HOF*", "MEIERHOF", false},
      {"*MEIER* AND NOT *HOF*", "MEIER", true},
      {"NOT MEIER", "SCHULZE", true},
      {"(*A* OR *B*) AND *C*", "B C", true},
      {"(*A* OR *B*) AND *C*", "A B", false},
      {"*A* OR *B* AND *C*", "A", true},  // AND binds closer
      {"*\"AND\" PARTNER*", "SCHMIDT AND PARTNER", true},
      {"*\"AND\" PARTNER*", "SCHMIDT PARTNER", false},
      {"\"HANS MEIER\"", "HANS MEIER", true},
      {"\"HANS MEIER\"", "MEIER HANS", false},
      {"*X, Y*", "AX, YB", true},
      {"*GMX.DE*", "INFO@GMX.DE", true},
      {"*", "", true},
      {"*1000*", "KTO 21000", true},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " / " + c.text);
    Result<ContainsPattern> p = ContainsPattern::Parse(c.search);
    ASSERT_TRUE(p.ok()) << p.status().ToString();
    EXPECT_EQ(p->Matches(c.text), c.matches);
  }
}

TEST(ContainsPatternTest, RefusesBrokenSearches) {
  for (const char* search : {"", "   ", "AND", "*A* AND", "OR *A*", "(*A*", "*A*)", "\"A", "NOT"}) {
    SCOPED_TRACE(search);
    EXPECT_FALSE(ContainsPattern::Parse(search).ok());
  }
}

TEST(ContainsPatternTest, DeepNestingIsRefusedNotACrash) {
  struct Case {
    const char* name;
    std::string search;
    bool ok;
  };
  const auto nested = [](int levels, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += "*A*";
    for (int i = 0; i < levels; ++i) s += close;
    return s;
  };
  const Case kCases[] = {
      {"100 000 parentheses", nested(100000, "(", ")"), false},
      {"100 000 NOT", nested(100000, "NOT ", ""), false},
      {"mixed", nested(50000, "NOT (", ")"), false},
      {"100 parentheses", nested(100, "(", ")"), true},
      {"99 NOT and a parenthesis", nested(99, "NOT ", "") + " OR (*B*)", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Result<ContainsPattern> p = ContainsPattern::Parse(c.search);
    EXPECT_EQ(p.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(p.status().message(),
                "CONTAINS: search condition nested more than 100 levels deep");
    }
  }
  EXPECT_TRUE(ContainsPattern::Parse(nested(100, "(", ")"))->Matches("xay"));
}

class SqlFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<Connection> db = Connection::OpenInMemory();
    ASSERT_TRUE(db.ok());
    db_ = std::move(*db);
    ASSERT_TRUE(RegisterFunctions(db_.get()).ok());
  }

  // The first column of the one row `sql` (UTF-8) gives, as 1252 text.
  std::string One(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.get(), text::Cp1252ToUtf8(sql).c_str(), -1, &raw, nullptr),
              SQLITE_OK)
        << db_.ErrorMessage();
    Statement stmt(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return "<" + db_.ErrorMessage() + ">";
    if (sqlite3_column_type(raw, 0) == SQLITE_NULL) return "NULL";
    return text::Utf8ToCp1252(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
  }

  Connection db_;
};

TEST_F(SqlFunctionsTest, FunctionsAndCollation) {
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT upper('äöü ßš abc')", "ÄÖÜ ßŠ ABC"},
      {"SELECT upper(NULL)", "NULL"},
      {"SELECT contains('Müller GmbH', '*MÜLL*')", "1"},
      {"SELECT contains('Müller GmbH', 'GMB')", "0"},
      {"SELECT contains(NULL, 'A')", "0"},
      {"SELECT xb_concat('Ä', 1, ' b')", "Ä1 b"},
      {"SELECT xb_concat('A', NULL)", "NULL"},
      {"SELECT upper('ÿ') = 'Ÿ'", "1"},
      {"SELECT xb_plus(1, 2)", "3"},
      {"SELECT xb_plus(1.5, 2)", "3.5"},
      {"SELECT xb_plus('AB ', 'C')", "AB C"},
      {"SELECT xb_plus('A', 1)", "A1"},
      {"SELECT xb_plus(NULL, 'C')", "NULL"},
      // Trailing blanks do not count; code page 1252 byte order (Z < €? no: € is 0x80).
      {"SELECT 'AB   ' = 'AB' COLLATE XBASE", "1"},
      {"SELECT 'AB ' < 'ABC' COLLATE XBASE", "1"},
      {"SELECT 'Z' < '€' COLLATE XBASE", "1"},
      {"SELECT 'ÿ' < 'Ž' COLLATE XBASE", "0"},  // 0xFF after 0x8E
      {"SELECT 'ÿ' < 'Ž'", "1"},                // where plain UTF-8 order says otherwise
  };
  for (const auto& [sql, expected] : cases) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(One(sql), expected);
  }
}

TEST_F(SqlFunctionsTest, BrokenSearchIsAnSqlError) {
  EXPECT_EQ(One("SELECT contains('A', 'AND')").substr(0, 10), "<CONTAINS:");
}

}  // namespace
}  // namespace plat::sql
