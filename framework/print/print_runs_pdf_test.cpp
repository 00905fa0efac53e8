// The list run and the accumulated preview on the PDF engine.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/access/config_ini.h"
#include "framework/access/table_access_fixture.h"
#include "framework/base/bindings.h"
#include "framework/base/thread_setup.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "platform/report/engine_windows.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/report_codes.h"
#include "platform/report/testing/pdf_check.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
using plat::report::kLlText;

int PageCount(const fs::path& pdf) {
  return std::atoi(
      plat::report::testing::RunCommand("qpdf --show-npages '" + pdf.string() + "' 2>/dev/null")
          .c_str());
}

std::string PageText(const fs::path& pdf, int page = 0) {
  const std::string pages =
      page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return plat::report::testing::RunCommand("pdftotext" + pages + " '" + pdf.string() +
                                           "' - 2>/dev/null");
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A list job over `count` records named "<run>-K001" ... on the shipped form.
class ListJob : public DruckStandard {
 public:
  ListJob(std::string run, int count) : run_(std::move(run)), count_(count) {
    cFRMPath = R"(C:\Tonvera\Formulare\)";
    cPrinterPath = R"(C:\Tonvera\Drucker\)";
    BoxTitle = "Kennzeichen";
    bStartRecord = [this] {
      at_ = 1;
      return at_ > count_;
    };
    bNextRecord = [this] { return ++at_ > count_; };
  }
  void DefineVariablen(bool lDesigner) override {
    XDefData(false, hJob, "Kz_Art_Kz", run_, kLlText, lDesigner);
    XDefData(false, hJob, "Kz_Art_Bez", "Kennzeichen", kLlText, lDesigner);
  }
  void DefineFelder(bool lDesigner, std::string_view) override {
    char kz[32];
    std::snprintf(kz, sizeof kz, "%s-K%03d", run_.c_str(), at_);
    XDefData(true, hJob, "Kennzeichen", kz, kLlText, lDesigner);
    XDefData(true, hJob, "Bezeichnung", "Satz", kLlText, lDesigner);
    XDefData(true, hJob, "Bezeichnung_2", "", kLlText, lDesigner);
  }

 private:
  std::string run_;
  int count_;
  int at_ = 1;
};

// A list job over the records of an open table: BEZ of each record becomes
// the field "Bezeichnung", as the code-list print defines it.
class TableJob : public DruckStandard {
 public:
  explicit TableJob(plat::table::WorkArea& area) : area_(area) {
    cFRMPath = R"(C:\Tonvera\Formulare\)";
    cPrinterPath = R"(C:\Tonvera\Drucker\)";
    BoxTitle = "Kennzeichen";
    bStartRecord = [this] { return !area_.GoTop().ok() || area_.eof(); };
    bNextRecord = [this] { return !area_.Skip(1).ok() || area_.eof(); };
  }
  void DefineVariablen(bool lDesigner) override {
    XDefData(false, hJob, "Kz_Art_Kz", "LND", kLlText, lDesigner);
  }
  void DefineFelder(bool lDesigner, std::string_view) override {
    plat::Result<plat::Value> bez = area_.Get("BEZ");
    const std::string text = bez.ok() && bez->IsChar() ? bez->AsString() : std::string();
    XDefData(true, hJob, "Kennzeichen", "AT", kLlText, lDesigner);
    XDefData(true, hJob, "Bezeichnung", text, kLlText, lDesigner);
    XDefData(true, hJob, "Bezeichnung_2", "", kLlText, lDesigner);
  }

 private:
  plat::table::WorkArea& area_;
};

class PrintRunPdfTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    fs::create_directories(root_ / "C/Tonvera/Formulare");
    fs::copy_file(fs::path(JUV_SOURCE_DIR) / "resources/reports/Kennzeichen_Liste.lst",
                  root_ / "C/Tonvera/Formulare/Kennzeichen_Liste.lst");
  }

  plat::report::ScriptedWindows windows_;
  plat::report::PdfEngine engine_{windows_};
  ReportEngineScope scope_{&engine_};
  static constexpr const char* kForm = R"(C:\Tonvera\Formulare\Kennzeichen_Liste.lst)";
};

TEST_F(PrintRunPdfTest, ArchiveOnlyWritesTheArchivePdf) {
  ListJob job("ARCH", 3);
  job.lAuto_Archivierung = true;
  job.cAuto_PDF_Name_Archivierung = "RE_2024_0001.pdf";
  job.cAuto_PDF_Pfad_Archivierung = R"(C:\Archiv\)";
  ASSERT_TRUE(job.JUV_Standard_Listen_Druck(kForm, 0, true, false))
      << (job.aDruckausgabe_Fehler_Info.empty() ? "" : job.aDruckausgabe_Fehler_Info[0]);
  const fs::path pdf = root_ / "C/Archiv/RE_2024_0001.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(std::system(("qpdf --check '" + pdf.string() + "' >/dev/null 2>&1").c_str()), 0);
  const std::string text = PageText(pdf);
  for (const char* kz : {"ARCH-K001", "ARCH-K002", "ARCH-K003"}) {
    EXPECT_EQ(Occurrences(text, kz), 1) << kz;
  }
  EXPECT_EQ(Occurrences(text, "ARCH-K004"), 0);
  EXPECT_TRUE(windows_.messages.empty());
  EXPECT_TRUE(windows_.previews.empty());
  // Nothing else was written: no preview, no other PDF.
  EXPECT_EQ(HostNames("C/Archiv"), std::vector<std::string>{"RE_2024_0001.pdf"});
}

TEST_F(PrintRunPdfTest, AccumulatedPreviewIsSplitJoinedAndDeleted) {
  const std::string folder = R"(C:\Vorschau\)";
  const fs::path host = root_ / "C/Vorschau";
  const std::vector<std::pair<std::string, int>> runs = {{"RUNA", 60}, {"RUNB", 60}, {"RUNC", 2}};
  std::vector<int> pages;
  for (size_t i = 0; i < runs.size(); ++i) {
    ListJob job(runs[i].first, runs[i].second);
    job.lPreviewKumulieren = true;
    job.cPV_Path = folder;
    job.cPV_File = "Sammel.LL";
    ASSERT_TRUE(job.JUV_Standard_Listen_Druck(kForm, 1, false, true))
        << (job.aDruckausgabe_Fehler_Info.empty() ? "" : job.aDruckausgabe_Fehler_Info[0]);
    ASSERT_TRUE(fs::exists(host / "Sammel.LL"));
    pages.push_back(PageCount(host / "Sammel.LL"));
    // The last file is exactly at its limit, so it stays where it is.
    const double limit = i + 1 < runs.size() ? 100 : fs::file_size(host / "Sammel.LL");
    job.Preview_Split_Optional(folder, "Sammel.LL", limit);
  }
  EXPECT_TRUE(windows_.previews.empty());
  EXPECT_EQ(HostNames("C/Vorschau"),
            (std::vector<std::string>{"Sammel.LL", "Sammel001.LL", "Sammel002.LL"}));
  EXPECT_TRUE(fs::is_empty(root_ / "C/Tonvera/Drucker"));  // the jobs' previews are gone
  fs::copy_file(host / "Sammel001.LL", host / "Sammel_alt.LL");
  const auto old_size = fs::file_size(host / "Sammel_alt.LL");

  ListJob job("JOIN", 0);
  job.Preview_Split_Zusammensetzen(folder, "Sammel.LL");
  EXPECT_EQ(HostNames("C/Vorschau"), (std::vector<std::string>{"Sammel.LL", "Sammel_alt.LL"}));
  EXPECT_EQ(fs::file_size(host / "Sammel_alt.LL"), old_size);
  const fs::path joined = host / "Sammel.LL";
  ASSERT_EQ(PageCount(joined), pages[0] + pages[1] + pages[2]);
  int page = 1;
  for (size_t run = 0; run < runs.size(); ++run) {
    for (int p = 0; p < pages[run]; ++p, ++page) {
      EXPECT_NE(PageText(joined, page).find("Kennzeichenliste " + runs[run].first),
                std::string::npos)
          << "page " << page;
    }
  }
  EXPECT_FALSE(oMainWindow().lBusy);

  job.Preview_Split_Loeschen(folder, "Sammel.LL");
  EXPECT_EQ(HostNames("C/Vorschau"), (std::vector<std::string>{"Sammel_alt.LL"}));
}

// The program INI says which code page the tables hold; the print and the
// index keys both follow it, so umlauts, ß and the euro sign come out right
// whichever it is.
TEST_F(PrintRunPdfTest, UmlautsPrintAsStoredInTheRootsCodePage) {
  struct Root {
    const char* name;
    const char* ini_value;  // lCharset_ANSI in the program INI
    std::string stored;     // "Grüße Österreich ß €" as the tables hold it
    std::string key;        // the start of its UPPER key
  };
  const Root roots[] = {
      {"1252", "ja",
       "Gr\xFC\xDF"
       "e \xD6sterreich \xDF \x80",
       "GR\xDC"},
      {"OEM", "nein",
       "Gr\x81\xE1"
       "e \x99sterreich \xE1 \xD5",
       "GR\x9A"},
  };
  for (const Root& root : roots) {
    SCOPED_TRACE(root.name);
    const std::string ini =
        std::string("[PARAMETER]\r\nlCharset_ANSI(L)=") + root.ini_value + "\r\n[EOF]\r\n";
    ReadProgramIniParameters(ini, R"(F:\TONVERA.INI)",
                             MakeStandardBindings(oMainWindow(), PublicVars()));
    ApplyThreadSetup();

    const std::string table = std::string(R"(F:\ALLGEM\DATEN\GRUSS_)") + root.name + ".DBF";
    const std::string index = std::string(R"(F:\ALLGEM\DATEN\GRUSS_)") + root.name + ".NTX";
    MakeTable(table, {{"BEZ", 'C', 40, 0}}, {{plat::Value(root.stored)}});
    MakeNtx(table, index, "UPPER(BEZ)");
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(table);
    options.indexes = {plat::os::HostPath(index)};
    plat::Result<std::unique_ptr<plat::table::WorkArea>> area =
        plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    ASSERT_TRUE((*area)->SetOrder(1).ok());
    plat::Result<bool> found = (*area)->Seek(plat::Value(root.key));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found) << "the upper-case key is not in the tables' code page";

    TableJob job(**area);
    job.lAuto_Archivierung = true;
    job.cAuto_PDF_Name_Archivierung = std::string("Gruss_") + root.name + ".pdf";
    job.cAuto_PDF_Pfad_Archivierung = R"(C:\Archiv\)";
    ASSERT_TRUE(job.JUV_Standard_Listen_Druck(kForm, 0, true, false))
        << (job.aDruckausgabe_Fehler_Info.empty() ? "" : job.aDruckausgabe_Fehler_Info[0]);
    const std::string text =
        PageText(root_ / "C/Archiv" / ("Gruss_" + std::string(root.name) + ".pdf"));
    // pdftotext writes UTF-8.
    EXPECT_NE(text.find("Gr\xC3\xBC\xC3\x9F"
                        "e \xC3\x96sterreich \xC3\x9F \xE2\x82\xAC"),
              std::string::npos)
        << text;
    ASSERT_TRUE((*area)->Close().ok());
  }
}

}  // namespace
}  // namespace juv
