#include "framework/dialogs/std_qp_static.h"

#include "platform/os/path_map.h"

namespace juv {
namespace {

constexpr char kSoftLineBreak = '\x8d';  // memo texts end soft-wrapped lines with 141, 10
constexpr std::string_view kLineJoint = " | ";

}  // namespace

std::string FoldStaticCaption(std::string_view text) {
  // Host paths read as in the messages: a data root given as a host path
  // meets "\ALLGEM\DATEN\" in many captions.
  const std::string one_kind = plat::os::OneKindOfSeparator(text);
  std::string doubled;
  doubled.reserve(one_kind.size() + 8);
  for (char c : one_kind) {
    doubled.push_back(c);
    if (c == '&') doubled.push_back('&');
  }
  // Blanks go before the line ends are replaced, so a blank in front of a
  // line end stays.
  while (!doubled.empty() && doubled.back() == ' ') doubled.pop_back();
  std::string out;
  out.reserve(doubled.size() + 16);
  for (size_t i = 0; i < doubled.size(); ++i) {
    const char c = doubled[i] == kSoftLineBreak ? '\r' : doubled[i];
    if (c == '\r') {
      out += kLineJoint;
      if (i + 1 < doubled.size() && doubled[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += kLineJoint;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void STD_QpStatic::SetCaption(const plat::Value& caption) {
  if (caption.IsChar()) {
    plat::gui::Static::SetCaption(plat::Value(FoldStaticCaption(caption.AsString())));
  } else {
    plat::gui::Static::SetCaption(caption);
  }
}

}  // namespace juv
