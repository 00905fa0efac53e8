#include "framework/business/cards/choice_list.h"

#include <utility>

namespace juv {
namespace {

// UI thread only, as the window it stands for.
std::function<int(FensterChoiceArgs&)>& Current() {
  static std::function<int(FensterChoiceArgs&)> list;
  return list;
}

}  // namespace

int BusinessChoiceList(FensterChoiceArgs& args) {
  return Current() ? Current()(args) : JUV_FENSTERCHOICE(args);
}

BusinessChoiceListScope::BusinessChoiceListScope(std::function<int(FensterChoiceArgs&)> list)
    : saved_(std::exchange(Current(), std::move(list))) {}

BusinessChoiceListScope::~BusinessChoiceListScope() { Current() = std::move(saved_); }

}  // namespace juv
