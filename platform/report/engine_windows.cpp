#include "platform/report/engine_windows.h"

#include "platform/os/atomic_file.h"
#include "platform/report/form_name.h"

namespace plat::report {

std::optional<std::string> ScriptedWindows::ChooseFile(const gui::Object*, const std::string&,
                                                       const std::string&, const std::string&,
                                                       bool) {
  if (files.empty()) return std::nullopt;
  std::optional<std::string> answer = files.front();
  files.erase(files.begin());
  return answer;
}

PrintChoice ScriptedWindows::PrintOptions(const gui::Object*, const std::string& title,
                                          const std::string& text, const PrintChoice& proposal,
                                          bool show_copies) {
  calls.push_back("PrintOptions");
  print_option_titles.push_back(title);
  print_option_texts.push_back(text);
  last_show_copies = show_copies;
  if (print_choices.empty()) return PrintChoice{.cancelled = true};
  PrintChoice answer = print_choices.front();
  print_choices.erase(print_choices.begin());
  return answer;
}

void ScriptedWindows::ProgressOpen(const gui::Object*, const std::string&) {
  calls.push_back("ProgressOpen");
}

bool ScriptedWindows::Progress(const std::string& text, int) {
  calls.push_back("Progress");
  progress_texts.push_back(text);
  const bool cancel = cancel_next_progress;
  cancel_next_progress = false;
  return !cancel;
}

void ScriptedWindows::ProgressClose() { calls.push_back("ProgressClose"); }

bool ScriptedWindows::Preview(const gui::Object*, const std::string&, const std::string& pdf,
                              const std::string&) {
  previews.push_back(pdf);
  return true;
}

void ScriptedWindows::EditForm(const gui::Object*, const std::string&, int, const std::string& file,
                               const std::string& new_form,
                               const std::vector<DefinedValue>& values) {
  editor_values.push_back(values);
  new_forms.push_back(new_form);
  std::string text;
  if (!edits.empty()) {
    text = edits.front();
    edits.erase(edits.begin());
  } else if (save_unchanged && !new_form.empty()) {
    text = new_form;
  } else {
    return;  // closed without saving
  }
  if (IsMaskName(file)) return;               // as the editor's own save refuses it
  (void)os::WriteHostFileAtomic(file, text);  // a test reads what it got
}

void ScriptedWindows::ShowMessage(const std::string& title, const std::string& text) {
  messages.push_back(text);
}

}  // namespace plat::report
