#pragma once
// The main window's start hook: deals with a crash log the previous run left
// (crash_mail.h), then runs either the function a start parameter names or
// the start calls the workstation configures in cAutoStart.
//
// Only functions registered as start-callable can be run this way: a start
// parameter comes from outside (a second start's command line), so its name
// must never reach anything the program did not offer. Names match without
// regard to case.
//
// Start parameter: [prefix ":"] name ["_X_" argument]...; the prefix up to the
// first ":" is dropped, each argument is passed as text. cAutoStart: names
// separated by ",", blanks round a name ignored.
//
// Thread safety: registration at start-up; AutoStart on the UI thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

using StartFunction = std::function<void(const std::vector<std::string>& arguments)>;

// Makes `function` callable by `name`; a second registration replaces the first.
void RegisterStartFunction(std::string_view name, StartFunction function);
void UnregisterStartFunction(std::string_view name);
bool IsStartFunction(std::string_view name);

// A start parameter taken apart.
struct StartCall {
  std::string name{};
  std::vector<std::string> arguments{};
  bool operator==(const StartCall&) const = default;
};
StartCall ParseStartParameter(std::string_view parameter);

// The names of a cAutoStart value, in order.
std::vector<std::string> SplitAutoStart(std::string_view value);

// The start-parameter hand-over file a second start leaves for the running
// instance: always in the main window's workstation home,
// <JUV_Local_Home><PRN>_juv_start_parameter.txt.
std::string StartParameterFilePath();

// Takes the hand-over file when there is one: reads and deletes it, and runs
// AutoStart with its line when it held exactly one. Called when one of the
// program's windows receives the display focus.
void AutoStartHandedOver();

// Archives a crash log at "C:\Tonvera\QPPERROR.LOG", then runs the start
// parameter's call when there is one, else the configured start calls.
void AutoStart(std::optional<std::string_view> start_parameter = std::nullopt);

}  // namespace juv
