#include "framework/util/holidays.h"

#include <gtest/gtest.h>

#include <deque>

#include "framework/util/date_helpers.h"

namespace juv {
namespace {

plat::Date HolidayYmd(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

// Records every box and answers from a queue; an unscripted box fails the test.
class HolidayCheck : public testing::Test {
 protected:
  MeldungHook Hook() {
    return [this](const MeldungArgs& args) {
      shown_.push_back(args);
      if (answers_.empty()) {
        ADD_FAILURE() << "unscripted box: " << args.lines.front();
        return 0;
      }
      const int key = answers_.front();
      answers_.pop_front();
      return key;
    };
  }
  HolidayMemoSource Memo(std::optional<std::string> text) {
    return [this, text]() {
      ++memo_reads_;
      return text;
    };
  }
  std::vector<std::string> FirstLines() const {
    std::vector<std::string> lines;
    for (const MeldungArgs& a : shown_) lines.push_back(a.lines.front());
    return lines;
  }

  std::deque<int> answers_;
  std::vector<MeldungArgs> shown_;
  int memo_reads_ = 0;
};

const char kMemo2025[] =
    "Neujahr 01.01.XXXX\r\n"
    "Karfreitag 18.04.2025, Ostermontag 21.04.2025\r\n"
    "Tag der Arbeit 01.05.XXXX; Tag der Deutschen Einheit 03.10.XXXX\r\n"
    "1. Weihnachtstag 25.12.xxxx, 2. Weihnachtstag 26.12.XXXX";

TEST_F(HolidayCheck, EmptyDateIsNoHolidayWithoutAnything) {
  plat::Date d;
  EXPECT_FALSE(SASOFEIERTAG(d, Memo(kMemo2025), Hook(), true, true));
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(memo_reads_, 0);
}

TEST_F(HolidayCheck, WeekendWithoutMessagesSkipsTheMemo) {
  plat::Date saturday = HolidayYmd(2025, 10, 4);
  plat::Date sunday = HolidayYmd(2025, 10, 5);
  EXPECT_TRUE(SASOFEIERTAG(saturday, Memo(std::nullopt), Hook()));
  EXPECT_TRUE(SASOFEIERTAG(sunday, Memo(std::nullopt), Hook()));
  EXPECT_EQ(memo_reads_, 0);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(HolidayCheck, WeekendNoticeRepeatsUntilAltQ) {
  plat::Date saturday = HolidayYmd(2025, 10, 4);
  answers_ = {13, 0, 272};
  EXPECT_TRUE(SASOFEIERTAG(saturday, Memo(kMemo2025), Hook(), true, false));
  ASSERT_EQ(shown_.size(), 3u);
  EXPECT_EQ(shown_[2].lines,
            (std::vector<std::string>{"Achtung: Der 04.10.2025 ist ein Samstag!",
                                      "Bitte bestätigen Sie diese Information mit Alt+Q!"}));
  EXPECT_EQ(shown_[2].picture, 2027);
  EXPECT_TRUE(shown_[2].buttons.empty());
  EXPECT_EQ(saturday, HolidayYmd(2025, 10, 4));
}

TEST_F(HolidayCheck, SundayDeclinedSearchKeepsTheDate) {
  plat::Date sunday = HolidayYmd(2025, 10, 5);
  answers_ = {27};
  EXPECT_FALSE(SASOFEIERTAG(sunday, Memo(kMemo2025), Hook(), true, true));
  EXPECT_EQ(sunday, HolidayYmd(2025, 10, 5));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].lines,
            (std::vector<std::string>{
                "Achtung: Der 05.10.2025 ist ein Sonntag!",
                "Soll das Programm den nächsten Arbeitstag automatisch ermitteln?"}));
  EXPECT_EQ(shown_[0].picture, 2028);
  EXPECT_EQ(shown_[0].buttons, (std::vector<MessageButton>{{13, "~Ja"}, {27, "~Nein"}}));
}

TEST_F(HolidayCheck, AcceptedSearchMovesOverHolidayAndWeekend) {
  plat::Date d = HolidayYmd(2025, 10, 3);  // Friday, fixed holiday
  answers_ = {13};
  EXPECT_FALSE(SASOFEIERTAG(d, Memo(kMemo2025), Hook(), true, true));
  EXPECT_EQ(d, HolidayYmd(2025, 10, 6));
  EXPECT_EQ(FirstLines(), std::vector<std::string>{"Achtung: Der 03.10.2025 ist ein Feiertag!"});
}

TEST_F(HolidayCheck, SearchStopsAfterTenDays) {
  // Saturday 20.12.2025 to Wednesday 31.12.2025: twelve free days in a row.
  const std::string memo =
      "22.12.2025 23.12.2025 24.12.2025 25.12.XXXX 26.12.XXXX "
      "29.12.2025 30.12.2025 31.12.2025";
  plat::Date d = HolidayYmd(2025, 12, 20);
  answers_ = {13};
  EXPECT_FALSE(SASOFEIERTAG(d, Memo(memo), Hook(), true, true));
  EXPECT_EQ(d, HolidayYmd(2025, 12, 30));
}

TEST_F(HolidayCheck, FixedAndFullDateEntries) {
  struct Case {
    plat::Date date;
    bool holiday;
  };
  const Case kCases[] = {
      {HolidayYmd(2026, 12, 25), true},  // "xxxx" in lower case counts
      {HolidayYmd(2030, 1, 1), true},    // fixed: every year
      {HolidayYmd(2025, 4, 18), true},   // full date: that day only
      {HolidayYmd(2024, 4, 18), false},  // the same day of another year
      {HolidayYmd(2025, 4, 17), false}, {HolidayYmd(2025, 10, 2), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.date.Dtos());
    plat::Date d = c.date;
    EXPECT_EQ(SASOFEIERTAG(d, Memo(kMemo2025), Hook()), c.holiday);
  }
  EXPECT_TRUE(shown_.empty());
}

TEST_F(HolidayCheck, YearWithoutEntriesWarnsAndStillFindsFixedHolidays) {
  plat::Date d = HolidayYmd(2030, 10, 3);  // Thursday
  answers_ = {13, 13};
  EXPECT_TRUE(SASOFEIERTAG(d, Memo(kMemo2025), Hook(), true, false));
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].lines, (std::vector<std::string>{
                                 "Achtung: Die gesetzlichen Feiertage für das Jahr 2030 sind NICHT",
                                 "in den Standard-MEMOs (PAR/GFT)!",
                                 "Es findet keine Datumsprüfung auf variable Feiertage statt!"}));
  EXPECT_EQ(shown_[1].lines, std::vector<std::string>{"Achtung: Der 03.10.2030 ist ein Feiertag!"});
  EXPECT_EQ(shown_[1].picture, 2027);
}

TEST_F(HolidayCheck, MissingMemoIsReportedEvenWithoutMessages) {
  const std::vector<std::string> kMissing = {
      "Achtung: Die gesetzlichen Feiertage sind NICHT in den Standard-MEMOs,",
      "Kz-Art: PAR, Kz.: GFT eingetragen!", "Es findet keine Datumsprüfung statt!"};
  plat::Date d = HolidayYmd(2025, 10, 3);
  answers_ = {13};
  EXPECT_FALSE(SASOFEIERTAG(d, Memo(std::nullopt), Hook()));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].lines, kMissing);

  shown_.clear();
  answers_ = {13, 13};
  EXPECT_FALSE(SASOFEIERTAG(d, Memo(std::nullopt), Hook(), true, false));
  EXPECT_EQ(FirstLines(),
            (std::vector<std::string>{
                kMissing[0], "Achtung: Die gesetzlichen Feiertage für das Jahr 2025 sind NICHT"}));

  // During a search from Sunday, once for every weekday reached: here Monday.
  shown_.clear();
  plat::Date sunday = HolidayYmd(2025, 10, 5);
  answers_ = {13, 13};
  EXPECT_FALSE(SASOFEIERTAG(sunday, Memo(std::nullopt), Hook(), true, true));
  EXPECT_EQ(sunday, HolidayYmd(2025, 10, 6));
  EXPECT_EQ(FirstLines(),
            (std::vector<std::string>{"Achtung: Der 05.10.2025 ist ein Sonntag!", kMissing[0]}));
}

// Easter Sundays as published; Good Friday is two days before, Easter Monday
// one day after.
TEST(HolidayMemoTest, EasterDatesEnteredYearByYear) {
  struct Easter {
    int y, m, d;
  };
  constexpr Easter kEaster[] = {{2000, 4, 23}, {2008, 3, 23}, {2011, 4, 24}, {2019, 4, 21},
                                {2024, 3, 31}, {2025, 4, 20}, {2038, 4, 25}};
  std::string memo = "Neujahr 01.01.XXXX\r\n";
  for (const Easter& e : kEaster) {
    const plat::Date sunday = HolidayYmd(e.y, e.m, e.d);
    memo += "Karfreitag " + GermanDateText(sunday - 2) + ", Ostermontag " +
            GermanDateText(sunday + 1) + "\r\n";
  }
  for (const Easter& e : kEaster) {
    SCOPED_TRACE(e.y);
    const plat::Date sunday = HolidayYmd(e.y, e.m, e.d);
    ASSERT_EQ(sunday.dow(), 1);
    EXPECT_TRUE(MemoHasYear(e.y, memo));
    EXPECT_TRUE(IsHolidayInMemo(sunday - 2, memo));
    EXPECT_TRUE(IsHolidayInMemo(sunday + 1, memo));
    EXPECT_FALSE(IsHolidayInMemo(sunday - 3, memo));
    EXPECT_FALSE(IsHolidayInMemo(sunday + 2, memo));

    // From Good Friday the next working day is the Tuesday after Easter.
    plat::Date d = sunday - 2;
    MeldungHook yes = [](const MeldungArgs&) { return 13; };
    HolidayMemoSource source = [&memo]() { return std::optional<std::string>(memo); };
    EXPECT_FALSE(SASOFEIERTAG(d, source, yes, true, true));
    EXPECT_EQ(d, sunday + 2);
  }
  EXPECT_FALSE(MemoHasYear(2026, memo));
  EXPECT_FALSE(IsHolidayInMemo(plat::Date(), memo));
}

}  // namespace
}  // namespace juv
