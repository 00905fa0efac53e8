#include "framework/business/invoicing/invoice_numbers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "framework/access/record_primitives.h"
#include "framework/base/program_end.h"
#include "framework/business/invoicing/invoicing_test_fixture.h"
#include "platform/os/clock.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

class InvoiceNumbersTest : public InvoicingTest {
 protected:
  void SetUp() override {
    InvoicingTest::SetUp();
    MakeStexte({{"RNR", "001", "0000041abc", "abc vorjahr=0000057 xyz"},
                {"RNR", "002", "       frei", ""},
                {"RNR", "003", "9999999", "VORJAHR=9999999"},
                {"RNR", "004", "00012x7", "ohne Marke"},
                {"RNR", "005", "0000001", ""}});
  }

  std::string Counter(const char* kz, const char* field) {
    (void)LESEN("STEXTE", 1, plat::Value(std::string("RNR") + kz));
    return Field("STEXTE", field);
  }

  static plat::Date LastYear() {
    const plat::Date today = plat::os::Today();
    return plat::Date::FromYmd(today.year() - 1, 6, 15);
  }
};

TEST_F(InvoiceNumbersTest, CurrentAndPreviousYearSequences) {
  EXPECT_EQ(GETNEXTRGNR("RNR001", "STEXTE"), "0000041");
  EXPECT_EQ(plat::xbase::Trim(Counter("001", "BEZ")), "0000042abc");
  std::optional<std::string> bez2;
  EXPECT_EQ(GETNEXTRGNR("RNR001", "STEXTE", &bez2, LastYear()), "0000057");
  EXPECT_EQ(bez2.value_or("?").substr(0, 23), "abc vorjahr=0000058 xyz");
  EXPECT_EQ(plat::xbase::Trim(Counter("001", "BEZ2")), "abc vorjahr=0000058 xyz");
  EXPECT_EQ(plat::xbase::Trim(Counter("001", "BEZ")), "0000042abc");
  // Two years back and this year: the current sequence.
  const plat::Date two_back = plat::Date::FromYmd(plat::os::Today().year() - 2, 1, 1);
  EXPECT_EQ(GETNEXTRGNR("RNR001", "STEXTE", nullptr, two_back), "0000042");
  EXPECT_EQ(GETNEXTRGNR("RNR001", "STEXTE", nullptr, plat::os::Today()), "0000043");
  // A second text replaces BEZ2 in the same write.
  std::optional<std::string> text = std::string("neu");
  EXPECT_EQ(GETNEXTRGNR("RNR005", "STEXTE", &text), "0000001");
  EXPECT_EQ(plat::xbase::Trim(Counter("005", "BEZ2")), "neu");
  EXPECT_TRUE(answers().MessageLines().empty());
}

TEST_F(InvoiceNumbersTest, UnusableCountersHandOutNothingAndWriteNothing) {
  struct Case {
    const char* key;
    bool vorjahr;
    std::string line;  // before the last line of the message
  };
  const Case cases[] = {
      {"RNR002", false, "Zähler ungültig oder erschöpft:        "},
      {"RNR003", false, "Zähler ungültig oder erschöpft: 9999999"},
      {"RNR004", false, "Zähler ungültig oder erschöpft: 00012x7"},
      {"RNR003", true, "Zähler ungültig oder erschöpft: 9999999"},
      {"RNR004", true, "Rechnungsnummer Vorjahr angefordert, aber nicht belegt!"},
      {"RNR999", false, "STEXTE   : STEXTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.vorjahr ? " Vorjahr" : ""));
    Fresh();
    const std::string bez = Counter(c.key + 3, "BEZ");
    const std::string bez2 = Counter(c.key + 3, "BEZ2");
    std::optional<std::string> unused;
    EXPECT_THROW(
        GETNEXTRGNR(c.key, "STEXTE", &unused, c.vorjahr ? std::optional(LastYear()) : std::nullopt),
        ProgramEnd);
    const std::vector<std::string> lines = answers().MessageLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Fehler Rechnungsnummer-Vergabe!");
    EXPECT_EQ(lines[lines.size() - 2], c.line);
    EXPECT_EQ(lines.back(), "Bitte Service anfordern - Abbruch! ");
    EXPECT_EQ(Counter(c.key + 3, "BEZ"), bez);
    EXPECT_EQ(Counter(c.key + 3, "BEZ2"), bez2);
    // The record is free again for the next station.
    EXPECT_TRUE(plat::xbase::Empty(bez) || Area("STEXTE").LockRecord().value_or(false));
    (void)Area("STEXTE").Unlock();
  }
}

// Takes `count` numbers from the counter and writes them to `file`, one a line.
void TakeNumbers(const char* alias, int count, const std::string& file) {
  std::ofstream out(file);
  for (int i = 0; i < count; ++i) out << GETNEXTRGNR("RNR005", alias) << "\n";
}

TEST_F(InvoiceNumbersTest, TwoProcessesNeverGetTheSameNumber) {
  const std::string child_file = (root_ / "child.txt").string();
  const std::string parent_file = (root_ / "parent.txt").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Own open files, so that the locks of the two processes meet.
    int code = 1;
    try {
      if (JUV_USE("STEXTE", "STEXTE_2", {"STEXTEK1"}, "SHARED", kData)) {
        TakeNumbers("STEXTE_2", 200, child_file);
        code = 0;
      }
    } catch (...) {
    }
    _exit(code);
  }
  TakeNumbers("STEXTE", 200, parent_file);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::set<std::string> numbers;
  size_t lines = 0;
  for (const std::string& file : {child_file, parent_file}) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line); ++lines) numbers.insert(line);
  }
  EXPECT_EQ(lines, 400u);
  EXPECT_EQ(numbers.size(), 400u);
  EXPECT_EQ(*numbers.begin(), "0000001");
  EXPECT_EQ(*numbers.rbegin(), "0000400");
  EXPECT_EQ(plat::xbase::Trim(Counter("005", "BEZ")), "0000401");
}

}  // namespace
}  // namespace juv
