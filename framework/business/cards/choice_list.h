#pragma once
// The choice list the business look-ups show (JUV_FENSTERCHOICE), reached
// through one function so that a test can answer in its place.
//
// Thread safety: UI thread.

#include <functional>

#include "framework/windows/choice_window.h"

namespace juv {

// The chosen entry (1-based), its negative for the extra button, 0 when
// closed without a choice.
int BusinessChoiceList(FensterChoiceArgs& args);

// Puts `list` in place of the real window for a scope; the one before comes
// back however the scope ends.
class BusinessChoiceListScope {
 public:
  explicit BusinessChoiceListScope(std::function<int(FensterChoiceArgs&)> list);
  ~BusinessChoiceListScope();
  BusinessChoiceListScope(const BusinessChoiceListScope&) = delete;
  BusinessChoiceListScope& operator=(const BusinessChoiceListScope&) = delete;

 private:
  std::function<int(FensterChoiceArgs&)> saved_;
};

}  // namespace juv
