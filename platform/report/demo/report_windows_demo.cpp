// The report engine's windows to look at: `preview` prints the shipped
// code-list form with sample rows and shows it in the preview window,
// `editor` opens the form editor on that form. scripts/screenshot.sh
// pictures them.
//
//   report_windows_demo preview|editor FORM.lst

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/path_map.h"
#include "platform/report/form_editor.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/preview_window.h"
#include "platform/report/report_codes.h"

using namespace plat::report;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s preview|editor FORM.lst\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const std::filesystem::path form = std::filesystem::absolute(argv[2]);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "juv_report_demo";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(form, folder / "Kennzeichen_Liste.lst",
                             std::filesystem::copy_options::overwrite_existing);
  ::setenv("JUV_DRIVE_C", folder.c_str(), 1);

  ScriptedWindows windows;
  PdfEngine engine(windows);
  const int job = engine.LlJobOpen(0);
  std::vector<DefinedValue> values = {
      {"Kz_Art_Kz", "VL ", kLlText, false},
      {"Kz_Art_Bez", "Verlagskennzeichen", kLlText, false},
      {"Kz_Art_Bez2", "Kurz- und Langnamen der Verlage", kLlText, false},
      {"Tagesdatum", "16.12.2026", kLlText, false},
      {"Programm_Name", "JUV_UTIL", kLlText, false},
      {"Mitarbeiter_Name", "Zora Idodo", kLlText, false},
      {"Kennzeichen", "NRD", kLlText, true},
      {"Bezeichnung", "Nord", kLlText, true},
      {"Bezeichnung_2", "Musikverlag Nord GmbH", kLlText, true},
  };
  for (const DefinedValue& v : values) {
    if (!v.field) (void)engine.LlDefineVariableExt(job, v.name, v.content, v.type, 0);
  }
  if (mode == "editor") {
    FormEditor editor(nullptr, QStringLiteral("Formular bearbeiten"),
                      folder / "Kennzeichen_Liste.lst", values);
    editor.show();
    return app.exec();
  }
  (void)engine.LlPreviewSetTempPath(job, R"(C:\)");
  (void)engine.LlPrintWithBoxStart(job, kProjectList, R"(C:\Kennzeichen_Liste.lst)", kModePreview,
                                   1, nullptr, "Vorschau");
  (void)engine.LlPrint(job);
  const char* codes[][3] = {{"NRD", "Nord", "Musikverlag Nord GmbH"},
                            {"SUD", "Süd", "Edition Süd KG"},
                            {"WST", "West", "Klangwerk West"},
                            {"OST", "Ost", "Notenhaus Ost e. K."}};
  for (int i = 0; i < 60; ++i) {
    (void)engine.LlDefineFieldStart(job);
    (void)engine.LlDefineFieldExt(job, "Kennzeichen", std::string(codes[i % 4][0]) + std::to_string(i),
                                  kLlText, 0);
    (void)engine.LlDefineFieldExt(job, "Bezeichnung", codes[i % 4][1], kLlText, 0);
    (void)engine.LlDefineFieldExt(job, "Bezeichnung_2", codes[i % 4][2], kLlText, 0);
    while (engine.LlPrintFields(job) == kPageFull) (void)engine.LlPrint(job);
  }
  while (engine.LlPrintFieldsEnd(job) == kPageFull) {
  }
  (void)engine.LlPrintEnd(job, 0);
  PreviewWindow window(nullptr, QStringLiteral("Vorschau"),
                       QString::fromStdString((folder / "Kennzeichen_Liste.LL").string()), QString());
  window.show();
  return app.exec();
}
