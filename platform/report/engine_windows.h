#pragma once
// The windows of the report engine, behind one replaceable interface: the
// file choice, the print-options dialog, the progress box, the preview, the
// form editor and the engine's message box. The real engine asks the
// installed EngineWindows and never builds a window itself, so tests and
// unattended runs answer them by script.
//
// Texts are code page 1252; paths are host paths (the engine's callers pass
// system paths, the engine maps them before it asks).
//
// Thread safety: the thread that runs the print (the UI thread in the
// programs).

#include <optional>
#include <string>
#include <vector>

namespace plat::gui {
class Object;
}

namespace plat::report {

// What the print-options dialog answered.
struct PrintChoice {
  bool cancelled = false;
  bool to_file = false;         // print into a PDF file instead of a printer
  std::string file{};           // host path of that file
  std::string printer{};        // printer (queue) name; empty: the default
  int copies = 1;
  std::string page_setup{};     // the printer's page setup as the dialog keeps it
};

// The defined values the form editor offers.
struct DefinedValue {
  std::string name{};
  std::string content{};
  long type = 0;
  bool field = false;
};

class EngineWindows {
 public:
  EngineWindows() = default;
  EngineWindows(const EngineWindows&) = delete;
  EngineWindows& operator=(const EngineWindows&) = delete;
  virtual ~EngineWindows() = default;

  // The form file chosen below `folder` matching `mask`, or nullopt when the
  // user cancelled. With `allow_new` a name that does not exist yet is taken.
  virtual std::optional<std::string> ChooseFile(const gui::Object* owner, const std::string& title,
                                                const std::string& folder,
                                                const std::string& mask, bool allow_new) = 0;

  // The print-options dialog, with the printer and copies proposed in
  // `proposal`; `show_copies` false hides the copies entry.
  virtual PrintChoice PrintOptions(const gui::Object* owner, const std::string& title,
                                   const std::string& text, const PrintChoice& proposal,
                                   bool show_copies) = 0;

  // Opens, updates and closes the progress box. Progress answers false once
  // the user pressed its cancel button.
  virtual void ProgressOpen(const gui::Object* owner, const std::string& title) = 0;
  [[nodiscard]] virtual bool Progress(const std::string& text, int percent) = 0;
  virtual void ProgressClose() = 0;

  // Shows the PDF file `pdf` (modal). `save_path` is what "Speichern unter"
  // proposes. False when the user closed it with cancel.
  [[nodiscard]] virtual bool Preview(const gui::Object* owner, const std::string& title,
                                     const std::string& pdf, const std::string& save_path) = 0;

  // Lets the user edit the form `file` of `project_type` with the defined
  // values; the editor saves the file itself. `new_form` is the text a form
  // not yet on disk starts from (empty for an existing one): nothing is
  // written unless the user saves.
  virtual void EditForm(const gui::Object* owner, const std::string& title, int project_type,
                        const std::string& file, const std::string& new_form,
                        const std::vector<DefinedValue>& values) = 0;

  // The engine's message box: a failed export, an invalid form.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
};

// Answers every window from queues a test fills; records what was asked.
// Without a queued answer: file choice and print options cancel, the preview
// closes, the progress box never cancels.
class ScriptedWindows : public EngineWindows {
 public:
  // Answers, each taken from the front when used.
  std::vector<std::optional<std::string>> files{};  // of ChooseFile
  std::vector<PrintChoice> print_choices{};         // of PrintOptions
  bool cancel_next_progress = false;                // the next Progress call answers cancel
  // Edits the form in place of a user; gets the file and the values.
  std::vector<std::string> edits{};                 // form texts the editor saves, in order
  bool save_unchanged = false;  // without an edit queued, the editor saves what it shows

  // What was asked.
  std::vector<std::string> messages{};
  std::vector<std::string> previews{};
  std::vector<std::string> progress_texts{};
  std::vector<std::vector<DefinedValue>> editor_values{};
  std::vector<std::string> new_forms{};  // the text each editor call started a new form from
  std::vector<std::string> print_option_titles{};
  std::vector<std::string> print_option_texts{};
  bool last_show_copies = true;
  // "PrintOptions", "ProgressOpen", "Progress", "ProgressClose", in order.
  std::vector<std::string> calls{};

  std::optional<std::string> ChooseFile(const gui::Object* owner, const std::string& title,
                                        const std::string& folder, const std::string& mask,
                                        bool allow_new) override;
  PrintChoice PrintOptions(const gui::Object* owner, const std::string& title,
                           const std::string& text, const PrintChoice& proposal,
                           bool show_copies) override;
  void ProgressOpen(const gui::Object* owner, const std::string& title) override;
  bool Progress(const std::string& text, int percent) override;
  void ProgressClose() override;
  bool Preview(const gui::Object* owner, const std::string& title, const std::string& pdf,
               const std::string& save_path) override;
  void EditForm(const gui::Object* owner, const std::string& title, int project_type,
                const std::string& file, const std::string& new_form,
                const std::vector<DefinedValue>& values) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
};

}  // namespace plat::report
