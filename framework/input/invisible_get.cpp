#include "framework/input/invisible_get.h"

#include <cmath>
#include <utility>

#include "platform/base/thread_settings.h"
#include "platform/text/case_1252.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/transform.h"

namespace juv {

namespace {

struct Picture {
  std::string functions;
  std::string templ;
};

Picture ParsePicture(const std::optional<std::string>& picture) {
  Picture out;
  if (!picture || picture->empty()) return out;
  const std::string& p = *picture;
  if (p[0] != '@') {
    out.templ = p;
    return out;
  }
  const size_t blank = p.find(' ');
  out.functions = p.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
  if (blank != std::string::npos) out.templ = p.substr(blank + 1);
  for (char& c : out.functions) c = plat::text::UpperByte1252(c);
  return out;
}

bool Has(const std::string& functions, char letter) {
  return functions.find(letter) != std::string::npos;
}

char TypeOf(const plat::Value& v) {
  if (v.IsChar()) return 'C';
  if (v.IsNumeric()) return 'N';
  if (v.IsDate()) return 'D';
  if (v.IsLogical()) return 'L';
  return 'U';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The five bytes code page 1252 leaves undefined, and the control bytes.
bool OutsideCodePage(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// The date template of the thread's date format: "dd.mm.yyyy" -> "99.99.9999".
std::string DateTemplate() {
  const plat::ThreadSettings& s = plat::CurrentSettings();
  std::string out;
  const std::string& f = s.date_format;
  for (size_t i = 0; i < f.size();) {
    const char c = plat::text::LowerByte1252(f[i]);
    if (c == 'd' || c == 'm' || c == 'y') {
      size_t run = i;
      while (run < f.size() && plat::text::LowerByte1252(f[run]) == c) ++run;
      const size_t width = c == 'y' ? (s.century ? 4 : 2) : run - i;
      out.append(width, '9');
      i = run;
    } else {
      out += f[i++];
    }
  }
  return out;
}

bool IsNumberDigitSlot(char m) { return m == '9' || m == '#' || m == '*' || m == '$'; }
bool IsTextSlot(char m) {
  return m == 'X' || m == '!' || m == 'A' || m == 'N' || m == '9' || m == '#' || m == 'L' ||
         m == 'Y';
}

// Decimals a number without a template shows: two for a fraction, more when
// the value has more, so that passing through the field never rounds it.
int DecimalsHeld(double n) {
  if (n == std::floor(n)) return 0;
  constexpr int kMostDecimals = 8;
  for (int d = 2; d < kMostDecimals; ++d) {
    const double scaled = n * std::pow(10.0, d);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6) return d;
  }
  return kMostDecimals;
}

// A number written by its template (with the E and B functions), as wide as
// the template.
std::string NumberText(const plat::Value& value, const std::string& functions,
                       const std::string& templ) {
  std::string fmt;
  for (char f : functions) {
    if (f == 'E' || f == 'B') fmt += f;
  }
  const std::string full = fmt.empty() ? templ : "@" + fmt + " " + templ;
  std::string text = plat::xbase::Transform(value, full);
  text.resize(templ.size(), ' ');
  return text;
}

}  // namespace

struct InvisibleGet::Shape {
  char type = 'U';
  std::string mask;
  std::string text;
  int decimal_pos = 0;
};

InvisibleGet::InvisibleGet(ValueBlock block, std::string name, std::optional<std::string> picture)
    : block_(std::move(block)), name_(std::move(name)), picture_(std::move(picture)) {}

char InvisibleGet::type() const {
  if (has_focus_) return type_;
  return block_.get ? TypeOf(block_.get()) : 'U';
}

InvisibleGet::Shape InvisibleGet::MakeShape(const plat::Value& value) const {
  const Picture pic = ParsePicture(picture_);
  Shape s;
  s.type = TypeOf(value);
  switch (s.type) {
    case 'C': {
      const std::string& v = value.AsString();
      const bool upper = Has(pic.functions, '!');
      if (pic.templ.empty()) {
        s.mask.assign(v.size(), upper ? '!' : 'X');
        s.text = upper ? plat::text::Upper1252(v) : v;
        break;
      }
      s.mask = pic.templ;
      s.text = pic.templ;
      size_t next = 0;
      for (size_t i = 0; i < s.mask.size(); ++i) {
        if (!IsTextSlot(s.mask[i])) continue;
        char c = next < v.size() ? v[next] : ' ';
        ++next;
        if (upper || s.mask[i] == '!') c = plat::text::UpperByte1252(c);
        s.text[i] = c;
      }
      break;
    }
    case 'N': {
      std::string templ = pic.templ;
      if (templ.empty()) {
        templ = "9999999999";
        const int decimals = DecimalsHeld(value.AsNumber());
        if (decimals > 0) templ += "." + std::string(static_cast<size_t>(decimals), '9');
      }
      s.mask = templ;
      s.text = NumberText(value, pic.functions, templ);
      const size_t dot = templ.find('.');
      s.decimal_pos = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
      break;
    }
    case 'D':
      s.mask = DateTemplate();
      s.text = plat::xbase::Dtoc(value.AsDate());
      s.text.resize(s.mask.size(), ' ');
      break;
    case 'L': {
      const bool yes_no = !pic.templ.empty() && plat::text::UpperByte1252(pic.templ[0]) == 'Y';
      s.mask = yes_no ? "Y" : "L";
      s.text = value.AsLogical() ? (yes_no ? "Y" : "T") : (yes_no ? "N" : "F");
      break;
    }
    default:
      break;
  }
  return s;
}

std::string InvisibleGet::Format(const plat::Value& value) const { return MakeShape(value).text; }

void InvisibleGet::SetFocus() {
  const Shape s = MakeShape(block_.get ? block_.get() : plat::Value());
  type_ = s.type;
  mask_ = s.mask;
  buffer_ = s.text;
  decimal_pos_ = s.decimal_pos;
  functions_ = ParsePicture(picture_).functions;
  has_focus_ = true;
  type_out_ = false;
  pos_ = FirstInput();
  clear = Has(functions_, 'K') || type_ == 'N';
}

void InvisibleGet::KillFocus() {
  has_focus_ = false;
  buffer_.clear();
  type_out_ = false;
  clear = false;
}

void InvisibleGet::Reset() {
  if (!has_focus_) {
    pos_ = 1;
    return;
  }
  SetFocus();
}

void InvisibleGet::UpdateBuffer() {
  if (!has_focus_) return;
  const int keep = pos_;
  const bool keep_clear = clear;
  SetFocus();
  pos_ = keep;
  clear = keep_clear;
}

bool InvisibleGet::IsInput(int pos) const {
  if (pos < 1 || pos > static_cast<int>(mask_.size())) return false;
  const char m = mask_[pos - 1];
  switch (type_) {
    case 'C':
      return IsTextSlot(m);
    case 'N':
      return IsNumberDigitSlot(m);
    case 'D':
      return m == '9';
    case 'L':
      return true;
    default:
      return false;
  }
}

int InvisibleGet::FirstInput() const {
  for (int p = 1; p <= static_cast<int>(mask_.size()); ++p) {
    if (IsInput(p)) return p;
  }
  return 1;
}

int InvisibleGet::LastInput() const {
  for (int p = static_cast<int>(mask_.size()); p >= 1; --p) {
    if (IsInput(p)) return p;
  }
  return 1;
}

int InvisibleGet::SectionEnd(int pos) const {
  if (type_ == 'N' && decimal_pos_ > 0 && pos < decimal_pos_) {
    for (int p = decimal_pos_ - 1; p >= 1; --p) {
      if (IsInput(p)) return p;
    }
  }
  return LastInput();
}

std::optional<char> InvisibleGet::Accept(int pos, char c) const {
  if (Has(functions_, '!')) c = plat::text::UpperByte1252(c);
  const char m = mask_[pos - 1];
  const char up = plat::text::UpperByte1252(c);
  switch (type_) {
    case 'N':
      if (IsDigit(c) || c == '-') return c;
      if (m == '#' && (c == ' ' || c == '+')) return c;
      return std::nullopt;
    case 'D':
      if (IsDigit(c)) return c;
      return std::nullopt;
    case 'L':
      if (up == 'T' || up == 'F' || up == 'Y' || up == 'N' || up == 'J') return up;
      return std::nullopt;
    case 'C':
      switch (m) {
        case 'X':
          return c;
        case '!':
          return up;
        case 'A':
          if (plat::text::IsAlpha1252(c)) return c;
          return std::nullopt;
        case 'N':
          if (plat::text::IsAlpha1252(c) || IsDigit(c)) return c;
          return std::nullopt;
        case '9':
          if (IsDigit(c)) return c;
          return std::nullopt;
        case '#':
          if (IsDigit(c) || c == ' ' || c == '+' || c == '-') return c;
          return std::nullopt;
        case 'L':
        case 'Y':
          if (up == 'T' || up == 'F' || up == 'Y' || up == 'N' || up == 'J') return up;
          return std::nullopt;
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

void InvisibleGet::ShowSeparators() {
  if (type_ != 'N') return;
  const bool european = Has(functions_, 'E');
  const int int_end = decimal_pos_ > 0 ? decimal_pos_ - 1 : static_cast<int>(mask_.size());
  bool digit_left = false;
  for (int p = 1; p <= int_end; ++p) {
    const char m = mask_[p - 1];
    if (IsNumberDigitSlot(m)) {
      if (IsDigit(buffer_[p - 1])) digit_left = true;
    } else if (m == ',') {
      buffer_[p - 1] = digit_left ? (european ? '.' : ',') : ' ';
    }
  }
  if (decimal_pos_ > 0) buffer_[decimal_pos_ - 1] = european ? ',' : '.';
}

void InvisibleGet::ClearText() {
  for (int p = 1; p <= static_cast<int>(buffer_.size()); ++p) {
    if (IsInput(p)) buffer_[p - 1] = ' ';
  }
  ShowSeparators();
}

InvisibleGet::Typed InvisibleGet::Put(char c, bool insert) {
  if (OutsideCodePage(c)) return Typed::kOutsideCodePage;
  if (!has_focus_ || static_cast<unsigned char>(c) < 32) return Typed::kRefused;
  int at = clear ? FirstInput() : pos_;
  while (at <= static_cast<int>(mask_.size()) && !IsInput(at)) ++at;
  if (at > static_cast<int>(mask_.size())) {
    type_out_ = true;
    return Typed::kRefused;
  }
  const std::optional<char> stored = Accept(at, c);
  if (!stored) return Typed::kRefused;
  if (clear) {
    ClearText();
    clear = false;
  }
  pos_ = at;
  const bool shifts = insert && (type_ == 'C' || type_ == 'N');
  if (shifts) {
    const int end = SectionEnd(at);
    int prev = end;
    for (int p = end - 1; p >= at; --p) {
      if (!IsInput(p)) continue;
      buffer_[prev - 1] = buffer_[p - 1];
      prev = p;
    }
  }
  buffer_[at - 1] = *stored;
  ShowSeparators();
  int next = at + 1;
  while (next <= static_cast<int>(mask_.size()) && !IsInput(next)) ++next;
  if (next > static_cast<int>(mask_.size())) {
    type_out_ = true;
  } else {
    type_out_ = false;
    pos_ = next;
  }
  return Typed::kTaken;
}

InvisibleGet::Typed InvisibleGet::Insert(char c) { return Put(c, true); }
InvisibleGet::Typed InvisibleGet::Overstrike(char c) { return Put(c, false); }

void InvisibleGet::Home() {
  pos_ = FirstInput();
  type_out_ = false;
  clear = false;
}

void InvisibleGet::End() {
  type_out_ = false;
  clear = false;
  int last_filled = 0;
  for (int p = 1; p <= static_cast<int>(buffer_.size()); ++p) {
    if (IsInput(p) && buffer_[p - 1] != ' ') last_filled = p;
  }
  // On the last character, not behind it: the field adds one in insert mode.
  pos_ = last_filled == 0 ? FirstInput() : last_filled;
}

void InvisibleGet::Left() {
  clear = false;
  type_out_ = false;
  for (int p = std::min(pos_ - 1, static_cast<int>(mask_.size())); p >= 1; --p) {
    if (IsInput(p)) {
      pos_ = p;
      return;
    }
  }
}

void InvisibleGet::Right() {
  clear = false;
  for (int p = pos_ + 1; p <= static_cast<int>(mask_.size()); ++p) {
    if (IsInput(p)) {
      pos_ = p;
      type_out_ = false;
      return;
    }
  }
  type_out_ = true;
}

void InvisibleGet::ToDecPos() {
  if (!has_focus_ || type_ != 'N') return;
  clear = false;
  type_out_ = false;
  // The template stays the one of the focus: a template made for the new
  // value could be shorter than the mask the cursor moves on.
  buffer_ = NumberText(Unformat(), functions_, mask_);
  if (decimal_pos_ > 0 && IsInput(decimal_pos_ + 1)) {
    pos_ = decimal_pos_ + 1;
  } else {
    pos_ = LastInput();
  }
}

void InvisibleGet::Delete() {
  if (!has_focus_ || !IsInput(pos_)) return;
  clear = false;
  if (type_ == 'C' || type_ == 'N') {
    const int end = SectionEnd(pos_);
    int to = pos_;
    for (int p = pos_ + 1; p <= end; ++p) {
      if (!IsInput(p)) continue;
      buffer_[to - 1] = buffer_[p - 1];
      to = p;
    }
    buffer_[to - 1] = ' ';
    ShowSeparators();
  } else {
    buffer_[pos_ - 1] = ' ';
  }
}

void InvisibleGet::BackSpace() {
  if (!has_focus_) return;
  const int before = pos_;
  Left();
  if (pos_ < before) Delete();
}

void InvisibleGet::DelWordRight() {
  if (!has_focus_ || !IsInput(pos_)) return;
  const int end = SectionEnd(pos_);
  int n = 0;
  int p = pos_;
  for (; p <= end && (!IsInput(p) || buffer_[p - 1] != ' '); ++p) n += IsInput(p) ? 1 : 0;
  for (; p <= end && (!IsInput(p) || buffer_[p - 1] == ' '); ++p) n += IsInput(p) ? 1 : 0;
  for (int i = 0; i < n; ++i) Delete();
}

void InvisibleGet::DelWordLeft() {
  if (!has_focus_) return;
  int n = 0;
  int p = std::min(pos_ - 1, static_cast<int>(mask_.size()));
  for (; p >= 1 && (!IsInput(p) || buffer_[p - 1] == ' '); --p) n += IsInput(p) ? 1 : 0;
  for (; p >= 1 && (!IsInput(p) || buffer_[p - 1] != ' '); --p) n += IsInput(p) ? 1 : 0;
  for (int i = 0; i < n; ++i) BackSpace();
}

void InvisibleGet::DelEnd() {
  if (!has_focus_) return;
  clear = false;
  for (int p = pos_; p <= static_cast<int>(buffer_.size()); ++p) {
    if (IsInput(p)) buffer_[p - 1] = ' ';
  }
  ShowSeparators();
}

plat::Value InvisibleGet::Unformat() const {
  switch (type_) {
    case 'C': {
      if (ParsePicture(picture_).templ.empty()) return buffer_;
      std::string out;
      for (int p = 1; p <= static_cast<int>(buffer_.size()); ++p) {
        if (IsInput(p)) out += buffer_[p - 1];
      }
      return out;
    }
    case 'N': {
      std::string digits;
      bool negative = false;
      for (int p = 1; p <= static_cast<int>(buffer_.size()); ++p) {
        const char c = buffer_[p - 1];
        if (p == decimal_pos_) {
          digits += '.';
        } else if (IsInput(p)) {
          if (IsDigit(c)) digits += c;
          if (c == '-' || c == '(') negative = true;
        }
      }
      const double n = plat::xbase::Val(digits);
      return negative && n != 0 ? -n : n;
    }
    case 'D':
      return plat::xbase::Ctod(buffer_);
    case 'L': {
      const char c = buffer_.empty() ? 'F' : buffer_[0];
      return c == 'T' || c == 'Y' || c == 'J';
    }
    default:
      return plat::Value();
  }
}

void InvisibleGet::Assign() {
  if (!has_focus_ || type_ == 'U' || !block_.set) return;
  block_.set(Unformat());
}

bool InvisibleGet::BadDate() const {
  if (!has_focus_ || type_ != 'D') return false;
  return IsBadDateText(buffer_);
}

bool IsBadDateText(std::string_view text) {
  bool any_digit = false;
  for (char c : text) any_digit = any_digit || IsDigit(c);
  return any_digit && plat::xbase::Ctod(text).empty();
}

}  // namespace juv
