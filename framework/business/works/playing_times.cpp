#include "framework/business/works/playing_times.h"

#include <string>

#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Int;
using plat::xbase::Str;
using plat::xbase::StrTran;
using plat::xbase::Val;

// Cuts the part after the last ":" off `rest`. Without a ":" the whole rest
// is the part and nothing stays.
std::string CutLastPart(std::string& rest) {
  const size_t colon = rest.rfind(':');
  std::string part;
  if (colon == std::string::npos) {
    part = std::move(rest);
    rest.clear();
  } else {
    part = rest.substr(colon + 1);
    rest.resize(colon);
  }
  return part;
}

// Two places with a leading "0" in place of the blank ("05"); asterisks when
// too wide.
std::string TwoDigits(double n) { return StrTran(Str(n, 2), " ", "0"); }

}  // namespace

double Convert_Spieldauer_to_Sekunden(std::string_view spieldauer) {
  std::string rest = StrTran(AllTrim(StrTran(spieldauer, ",", ":")), ".", ":");
  const double seconds = Val(CutLastPart(rest));
  const double minutes = Val(CutLastPart(rest));
  const double hours = Val(rest);  // Val stops at a further ":"
  return hours * 3600 + minutes * 60 + seconds;
}

std::string Convert_Spieldauer_To_ISO8601(std::string_view spieldauer) {
  double n = Convert_Spieldauer_to_Sekunden(spieldauer);
  if (!(n > 0)) return "";
  const double hours = Int(n / 3600);
  n -= hours * 3600;
  const double minutes = Int(n / 60);
  n -= minutes * 60;
  const auto whole = [](double v) { return AllTrim(Str(v, 20)); };
  std::string iso = "PT";
  if (hours > 0) iso += whole(hours) + "H";
  if (minutes > 0) iso += whole(minutes) + "M";
  if (n > 0) iso += whole(n) + "S";
  return iso;
}

std::string Convert_String_to_hhmmss(std::string_view spieldauer, std::string_view form) {
  const int length = static_cast<int>(spieldauer.size());
  const std::string blanks(spieldauer.size(), ' ');
  const std::string upper_form = plat::xbase::Upper(form);
  const bool hhmmss = upper_form == "HH:MM:SS";
  if (!hhmmss && upper_form != "MMM:SS") return blanks;

  std::string rest = StrTran(StrTran(spieldauer, ",", ":"), ".", ":");
  double seconds = 0;
  if (rest.find(':') != std::string::npos) seconds = Val(CutLastPart(rest));
  // A bare number is minutes here.
  double minutes = 0;
  if (rest.find(':') != std::string::npos) {
    minutes = Val(CutLastPart(rest));
  } else {
    minutes = Val(AllTrim(rest));
    rest.clear();
  }
  double hours = Val(rest);

  if (seconds > 59) {
    minutes += Int(seconds / 60);
    seconds -= Int(seconds / 60) * 60;
  }
  if (hhmmss && minutes > 59) {
    hours += Int(minutes / 60);
    minutes -= Int(minutes / 60) * 60;
  } else if (!hhmmss && hours > 0) {
    minutes += hours * 60;
    hours = 0;
  }
  if (seconds == 0 && minutes == 0 && hours == 0) return blanks;

  std::string text;
  if (hhmmss && hours > 0) {
    text = AllTrim(Str(hours, 2)) + ":" + TwoDigits(minutes);
  } else {
    text = AllTrim(Str(minutes, 3));
  }
  text += ":" + TwoDigits(seconds);
  // Longer than the input: returned whole rather than cut.
  if (static_cast<int>(text.size()) >= length) return text;
  return plat::xbase::PadL(text, length);
}

}  // namespace juv
