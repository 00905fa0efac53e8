#pragma once
// The engine's windows as Qt shows them: QFileDialog for the form choice,
// QPrintDialog for the print options, a progress box with "Abbruch", the
// preview window and the form editor, QMessageBox for the engine's messages.
//
// Thread safety: UI thread only.

#include <memory>

#include "platform/report/engine_windows.h"

class QProgressDialog;

namespace plat::report {

class QtEngineWindows : public EngineWindows {
 public:
  QtEngineWindows();
  ~QtEngineWindows() override;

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

 private:
  std::unique_ptr<QProgressDialog> progress_;
};

}  // namespace plat::report
