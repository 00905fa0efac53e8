// Lays out a small demonstration data root and workstation for `make run`:
// the program INI, the workstation's parameter files and the tables the
// main window and its first windows open, written through the table layer.
//
//   juv_make_demo_root <data root folder> <folder of drive C:>
//
// Never part of a normal start; the run script calls it once.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/value.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"

namespace {

namespace table = plat::table;

constexpr const char* kProgramIni =
    "[TABELLEN]\r\n"
    "STEXTE,1;ALLGEM\r\n"
    "SMEMO,1;ALLGEM\r\n"
    "[PARAMETER]\r\n"
    "FIRMA(C)=Demo Musikverlag\r\n"
    "[EOF]\r\n";

bool Write(const std::string& system_path, const std::string& bytes) {
  const std::filesystem::path host = plat::os::HostPath(system_path);
  std::error_code ignored;
  std::filesystem::create_directories(host.parent_path(), ignored);
  if (!plat::os::WriteFileAtomic(system_path, bytes).ok()) {
    std::fprintf(stderr, "cannot write %s\n", host.c_str());
    return false;
  }
  return true;
}

bool MakeTable(const std::string& folder, const std::string& name,
               std::vector<table::FieldDescriptor> fields, const std::string& key,
               const std::vector<std::vector<plat::Value>>& rows) {
  const std::filesystem::path host = plat::os::HostPath(folder + name + ".DBF");
  if (!table::WorkArea::Create(host, std::move(fields), table::TableEngine::kDbfNtx).ok()) {
    std::fprintf(stderr, "cannot create %s\n", host.c_str());
    return false;
  }
  table::OpenOptions options;
  options.path = host;
  options.mode = table::ShareMode::kExclusive;
  plat::Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
  if (!area.ok()) return false;
  for (const std::vector<plat::Value>& row : rows) {
    if (!(*area)->AppendBlank().ok()) return false;
    for (size_t i = 0; i < row.size(); ++i) {
      if (!(*area)->Put(static_cast<int>(i) + 1, row[i]).ok()) return false;
    }
  }
  table::IndexCreateOptions index;
  index.file = plat::os::HostPath(folder + name + "K1.NTX");
  index.key_expression = key;
  return (*area)->CreateIndex(index).ok() && (*area)->Close().ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATA_ROOT DRIVE_C_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).string();
  const std::string drive_c = std::filesystem::absolute(argv[2]).string();
  const std::string data = root + R"(\ALLGEM\DATEN\)";
  const std::string home = drive_c + R"(/Tonvera\)";

  bool ok = Write(root + R"(\TONVERA.INI)", kProgramIni);
  ok = ok && Write(root + R"(\ALLGEM\INITS\JUV_UTIL.QPI)",
                   "cXChangeQS_Directory=%TONVERA%\\Temp\\\r\n"
                   "cXChangeQS_FileName=qw_bestand_an_qs.txt\r\n"
                   "cXChangeQS_Commandfile=C:\\Tonvera\\Progs_QW\\commandfile.cmd");
  ok = ok && Write(root + R"(\ALLGEM\PROT\_JUV_Error_Log.TXT)", "");
  ok = ok && Write(home + R"(LOCAX\JUV_UTIL.INI)", "[Parameter]\r\nlSchnellStartButtons(L)=T\r\n");
  ok = ok && Write(home + R"(LOCAX\JUVPARAM.INI)", "[PARAMETER]\r\nINPUT_HINTERGRUND(N)=999\r\n");
  ok = ok && MakeTable(data, "STEXTE",
                       {{"ART", 'C', 3, 0, 0},
                        {"KZ", 'C', 3, 0, 0},
                        {"BEZ", 'C', 40, 0, 0},
                        {"BEZ2", 'C', 70, 0, 0}},
                       "ART+KZ",
                       {{"PMT", "ADM", "Verwaltung", ""},
                        {"000", "LND", "Länder", ""},
                        {"LND", "DE ", "Deutschland", ""},
                        {"LND", "AT ", "Österreich", ""},
                        {"LND", "CH ", "Schweiz", ""},
                        {"000", "MWS", "Mehrwertsteuer", "Steuersätze"},
                        {"MWS", "V19", "19,00", "voll"},
                        {"MWS", "E07", "7,00", "ermäßigt"},
                        {"MWS", "V07", "7,00", "Verlagsleistungen"},
                        // The forms of the code-list print, offered by the pre-print dialog.
                        {"000", "XB0", "Formulare Kennzeichen-Druck", ""},
                        {"XB0", "001", "Kennzeichen_Liste.lst", "Standardliste"}});
  ok = ok &&
       MakeTable(data, "SMEMO",
                 {{"KZ", 'C', 10, 0, 0}, {"BEZ", 'C', 40, 0, 0}, {"TEXT", 'C', 200, 0, 0}}, "KZ",
                 {{"GRUSS", "Grußformel", "Mit freundlichen Grüßen"},
                  {"ZAHLUNG", "Zahlungshinweis", "Zahlbar innerhalb von 14 Tagen."}});
  if (!ok) return 1;
  std::printf("Demonstration data root written to %s\n", argv[1]);
  return 0;
}
