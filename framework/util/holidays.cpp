#include "framework/util/holidays.h"

#include "framework/util/date_helpers.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr int kSunday = 1;
constexpr int kSaturday = 7;
constexpr int kMaxSearchDays = 10;

const char kAskNextWorkingDay[] =
    "Soll das Programm den nächsten Arbeitstag automatisch ermitteln?";

// Moves `date` to the first day that is no weekend day or holiday, at most
// kMaxSearchDays on.
void FindNextWorkingDay(plat::Date& date, const HolidayMemoSource& memo,
                        const MeldungHook& meldung) {
  bool free_day = SASOFEIERTAG(date, memo, meldung);
  for (int step = 0; free_day && step < kMaxSearchDays; ++step) {
    date = date + 1;
    free_day = SASOFEIERTAG(date, memo, meldung);
  }
}

// Asks whether to find the next working day and does so on "Ja".
void OfferNextWorkingDay(plat::Date& date, const std::string& first_line,
                         const HolidayMemoSource& memo, const MeldungHook& meldung) {
  const int key = meldung({.lines = {first_line, kAskNextWorkingDay},
                           .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Nein"}},
                           .picture = kPictureQuestion});
  if (key == kKeyReturn) FindNextWorkingDay(date, memo, meldung);
}

}  // namespace

bool IsHolidayInMemo(plat::Date date, std::string_view memo) {
  if (date.empty()) return false;
  const std::string text = GermanDateText(date);
  if (memo.find(text) != std::string_view::npos) return true;
  const std::string fixed = text.substr(0, 6) + "XXXX";
  return plat::xbase::Upper(memo).find(fixed) != std::string::npos;
}

bool MemoHasYear(int year, std::string_view memo) {
  return memo.find("." + plat::xbase::StrZero(year, 4)) != std::string_view::npos;
}

bool SASOFEIERTAG(plat::Date& date, const HolidayMemoSource& memo, const MeldungHook& meldung,
                  bool show_messages, bool find_next_working_day) {
  if (date.empty()) return false;
  const std::string date_text = GermanDateText(date);

  const int dow = date.dow();
  if (dow == kSunday || dow == kSaturday) {
    if (!show_messages) return true;
    const std::string first_line =
        "Achtung: Der " + date_text + " ist ein " + (dow == kSunday ? "Sonntag" : "Samstag") + "!";
    if (find_next_working_day) {
      OfferNextWorkingDay(date, first_line, memo, meldung);
      return false;
    }
    for (int shown = 0; shown < kMaxConfirmRepeats; ++shown) {
      const int key =
          meldung({.lines = {first_line, "Bitte bestätigen Sie diese Information mit Alt+Q!"},
                   .picture = kPictureWarning});
      if (key == kKeyConfirm) break;
    }
    return true;
  }

  std::optional<std::string> text = memo ? memo() : std::nullopt;
  if (!text.has_value()) {
    meldung(
        {.lines = {"Achtung: Die gesetzlichen Feiertage sind NICHT in den Standard-MEMOs,",
                   "Kz-Art: PAR, Kz.: GFT eingetragen!", "Es findet keine Datumsprüfung statt!"},
         .picture = kPictureWarning});
    text = std::string();
  }
  if (show_messages && !MemoHasYear(date.year(), *text)) {
    meldung({.lines = {"Achtung: Die gesetzlichen Feiertage für das Jahr " +
                           plat::xbase::AllTrim(plat::xbase::Str(date.year())) + " sind NICHT",
                       "in den Standard-MEMOs (PAR/GFT)!",
                       "Es findet keine Datumsprüfung auf variable Feiertage statt!"},
             .picture = kPictureWarning});
  }
  const bool holiday = IsHolidayInMemo(date, *text);
  if (holiday && show_messages) {
    const std::string first_line = "Achtung: Der " + date_text + " ist ein Feiertag!";
    if (find_next_working_day) {
      OfferNextWorkingDay(date, first_line, memo, meldung);
      return false;
    }
    meldung({.lines = {first_line}, .picture = kPictureWarning});
    return true;
  }
  return holiday;
}

}  // namespace juv
