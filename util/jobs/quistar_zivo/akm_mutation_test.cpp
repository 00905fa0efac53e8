// Broken AKM statement files: each mutated file is either applied with the
// file's own texts or leaves GIDATA as it was.
#include <filesystem>
#include <iostream>
#include <random>

#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/testing/file_mutations.h"
#include "util/jobs/quistar_zivo/akm_supplement.h"
#include "util/jobs/quistar_zivo/quistar_test_fixture.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::PadR;

// A kind-5 record (233 bytes): title at 29, composer at 59, society at 159.
std::string Satz5(std::string_view title, std::string_view composer, std::string_view society) {
  std::string r = PadR("5", 233);
  r.replace(28, title.size(), title);
  r.replace(58, composer.size(), composer);
  r.replace(158, society.size(), society);
  return r;
}

class AkmMutationTest : public QuistarTest {};

TEST_F(AkmMutationTest, FiveHundredMutationsApplyTheFilesTextOrNothing) {
  MakeTable("GIDATA");
  ASSERT_TRUE(Use("GIDATA", "SHARED"));
  Add("GIDATA", {{"AKM_ABRNR", "0004712"}, {"LFDNR", "00001"}, {"A_TITEL", "DONAU"}});
  Add("GIDATA", {{"AKM_ABRNR", "0004712"}, {"LFDNR", "00002"}, {"A_KOMPO", "STRAUSS"}});
  Add("GIDATA", {{"AKM_ABRNR", "0004712"},
                 {"LFDNR", "00003"},
                 {"A_TITEL", "RADETZKY MARSCH"},
                 {"A_KOMPO", "STRAUSS VATER"},
                 {"VWGES_AUSL", "AKM"}});
  (void)plat::table::CurrentTableContext().CloseAll();
  const std::string dbf = "F/ALLGEM/DATEN/GIDATA.DBF", ntx = "F/ALLGEM/DATEN/GIDATAK1.NTX";
  const std::string dbf_bytes = Get(dbf), ntx_bytes = Get(ntx);
  const std::string original = Satz5("DONAUWALZER", "STRAUSS JOHANN", "GEM") + "\r\n" +
                               Satz5("WIENER BLUT", "STRAUSS", "SUI") + "\r\n" +
                               Satz5("RADETZKY MARSCH", "STRAUSS VATER", "AUT") + "\r\n";

  const unsigned seed = std::random_device{}();
  std::cout << "mutation seed: " << seed << std::endl;
  std::mt19937 rng(seed);
  for (int i = 0; i < 500; ++i) {
    const std::string bytes = MutateFile(original, rng);
    Put("C/AKM/0004712_Zivo.txt", bytes);
    ASSERT_TRUE(Use("GIDATA", "SHARED"));
    AKM_Abr_Import run;
    run.cQuellVerzeichnis = R"(C:\AKM\)";
    run.Protokoll("CREATE");
    EXPECT_TRUE(run.Datei_Import(run.cQuellVerzeichnis, "0004712_Zivo.txt")) << i;
    run.Protokoll("CLOSE");
    const std::string report = Get("C/Temp/AKM_DatenUpdate.txt");
    const std::vector<std::string> rows = Rows("GIDATA", 1, {"A_TITEL", "A_KOMPO", "VWGES_AUSL"});
    (void)plat::table::CurrentTableContext().CloseAll();
    if (Get(dbf) == dbf_bytes) {
      // Refused (or nothing to do): a refusal names the file.
      if (report.find("-> FEHLER") != std::string::npos &&
          report.find("GIDATA-Satz nicht gefunden") == std::string::npos) {
        EXPECT_NE(report.find("0004712_Zivo.txt"), std::string::npos) << i << "\n" << report;
      }
    } else {
      // Applied: every value is the old one or text of the file.
      for (const std::string& row : rows) {
        size_t start = 0;
        for (size_t bar; start <= row.size(); start = bar + 1) {
          bar = row.find('|', start);
          if (bar == std::string::npos) bar = row.size();
          const std::string value = AllTrim(row.substr(start, bar - start));
          const bool old = value.empty() || value == "DONAU" || value == "STRAUSS" ||
                           value == "RADETZKY MARSCH" || value == "STRAUSS VATER" || value == "AKM";
          EXPECT_TRUE(old || bytes.find(value) != std::string::npos)
              << "mutation " << i << ": " << value;
        }
      }
      Put(dbf, dbf_bytes);
      Put(ntx, ntx_bytes);
    }
    if (HasFailure()) {
      std::cout << "failed at mutation " << i << " of seed " << seed << std::endl;
      return;
    }
  }
}

}  // namespace
}  // namespace juv
