#include "framework/windows/standard_windows.h"

#include <utility>

#include "framework/windows/cd_input_window.h"
#include "framework/windows/choice_window.h"

namespace juv {
namespace {

int WindowChoiceByList(const WindowChoiceArgs& args) {
  FensterChoiceArgs choice{.cTitle = args.title,
                           .aUeberschrift = {args.heading},
                           .aColumns = {{args.width, false}},
                           .oParent = args.parent};
  for (const std::string& row : args.rows) choice.aChoiceAr.push_back({plat::Value(row)});
  if (args.visible_rows > 0) choice.nZeilen = args.visible_rows;
  if (args.start_row > 0) choice.nStart = args.start_row;
  return JUV_FENSTERCHOICE(choice);
}

}  // namespace

StandardWindows::StandardWindows()
    : window_choice_before_(SetWindowChoice(WindowChoiceByList)),
      cd_input_before_(SetCdInputWindow(RunCdInputWindow)) {}

StandardWindows::~StandardWindows() {
  (void)SetCdInputWindow(std::move(cd_input_before_));
  (void)SetWindowChoice(std::move(window_choice_before_));
}

}  // namespace juv
