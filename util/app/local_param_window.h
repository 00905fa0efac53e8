#pragma once
// The administration window of the workstation's local settings: one
// labelled field per named variable; "~Speichern" takes the edited values
// into the variables, "~Abbruch" and the close box leave them alone. The
// window only changes the variables; JUV_LOCAL_INI_WRITE writes the file.
//
// Variables are found by name in the binding registry the caller passes
// (its visible PRIVATE and PUBLIC variables), so a name means what it means
// in the parameter files.
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

#include "framework/base/bindings.h"
#include "platform/base/value.h"

namespace juv {

// One field row, in design units (origin lower left of the drawing area).
struct LocalIniFieldRow {
  std::string name{};
  plat::Value value{};  // the variable's value; a text padded to 70 characters
  int x = 70;
  int y = 0;
  int length = 0;         // characters: 12 number, 10 date, 70 text or logical
  std::string picture{};  // "9999999.9999" for a number
  std::string label{};    // "name:", a logical's name alone
  int label_width = 60;
  bool fixed_font = false;  // numbers and dates
};

// The rows for `names` in order, the first at y 33 + 17 * count and each
// following 17 lower. A name without a variable gets a row without value.
std::vector<LocalIniFieldRow> LocalIniFieldRows(const std::vector<std::string>& names,
                                                const BindingRegistry& variables);

// The window's design height: 120 + 17 per name, plus "FENSTERPLUS".
int LocalIniWindowHeight(size_t names);

// The save step: assigns each row's edited value to its variable, a text
// with its surrounding blanks removed.
void JUV_LOCAL_INI_MEMVAR_FILL(const std::vector<LocalIniFieldRow>& rows,
                               const BindingRegistry& variables);

// Shows the window; true after "~Speichern".
bool JUV_LOCAL_INI_CHANGE(const std::vector<std::string>& names, const BindingRegistry& variables);

}  // namespace juv
