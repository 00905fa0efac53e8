#include "platform/report/engine_windows.h"

#include <filesystem>
#include <fstream>

namespace plat::report {

std::optional<std::string> ScriptedWindows::ChooseFile(const gui::Object*, const std::string&,
                                                       const std::string&, const std::string&,
                                                       bool) {
  if (next_file_ >= files.size()) return std::nullopt;
  return files[next_file_++];
}

PrintChoice ScriptedWindows::PrintOptions(const gui::Object*, const std::string& title,
                                          const std::string&, const PrintChoice& proposal,
                                          bool show_copies) {
  print_option_titles.push_back(title);
  last_show_copies = show_copies;
  if (next_choice_ >= print_choices.size()) return PrintChoice{.cancelled = true};
  return print_choices[next_choice_++];
}

bool ScriptedWindows::Progress(const std::string& text, int) {
  progress_texts.push_back(text);
  const bool cancel = cancel_next_progress;
  cancel_next_progress = false;
  return !cancel;
}

bool ScriptedWindows::Preview(const gui::Object*, const std::string&, const std::string& pdf,
                              const std::string&) {
  previews.push_back(pdf);
  return true;
}

void ScriptedWindows::EditForm(const gui::Object*, const std::string&, int,
                               const std::string& file, const std::vector<DefinedValue>& values) {
  editor_values.push_back(values);
  if (next_edit_ >= edits.size()) return;
  const std::filesystem::path target(file);
  const std::filesystem::path temp = target.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << edits[next_edit_++];
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
}

void ScriptedWindows::ShowMessage(const std::string& title, const std::string& text) {
  messages.push_back(text);
}

}  // namespace plat::report
