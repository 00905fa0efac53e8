// The e-invoice in the list run: export parameters and the hybrid PDF.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/print/zugferd_test_fixture.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "platform/report/engine_windows.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/recording_engine.h"
#include "platform/report/report_codes.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
using plat::report::kLlText;

using zf_test::RunCommand;
using zf_test::Slurp;

// An invoice print: one record, the e-invoice built before the run.
class InvoiceJob : public DruckStandard {
 public:
  InvoiceJob() {
    cFRMPath = R"(C:\Tonvera\Formulare\)";
    cPrinterPath = R"(C:\Tonvera\Drucker\)";
    bStartRecord = [this] {
      at_ = 1;
      return false;
    };
    bNextRecord = [this] { return ++at_ > 1; };
  }
  // The page shows the parties and the grand total, as an invoice form does.
  void DefineVariablen(bool lDesigner) override {
    Define_Var_Feld_Standard(hJob, lDesigner, false);
    XDefData(false, hJob, "Kz_Art_Kz", "RE", kLlText, lDesigner);
    XDefData(false, hJob, "Kz_Art_Bez", "Juventus Musikverlag GmbH", kLlText, lDesigner);
    XDefData(false, hJob, "Kz_Art_Bez2", "an Musik GmbH", kLlText, lDesigner);
  }
  void DefineFelder(bool lDesigner, std::string_view cStart) override {
    if (on_record && cStart != "START") on_record();
    XDefData(true, hJob, "Kennzeichen", "RE-2026-1", kLlText, lDesigner);
    XDefData(true, hJob, "Bezeichnung", "Partitur", kLlText, lDesigner);
    XDefData(true, hJob, "Bezeichnung_2", "Gesamtbetrag 107.00 EUR", kLlText, lDesigner);
  }
  std::function<void()> on_record;  // runs while the engine prints

  // A small, complete document of this object's own.
  void BuildInvoice() {
    std::string message;
    ASSERT_TRUE(Create_XML_Objekt(message)) << message;
    cZF_RechnungNr = "RE-2026-1";
    cZF_TypDokument = "RECHNUNG";
    cZF_Verlag_Aussteller = "JUV";
    cZF_Konto_Empfaenger = "1000001";
    cZF_Zahlung_ArtKz = "   ";
    dZF_RechnungDatum = plat::Date::FromYmd(2026, 12, 17);
    Add_ZF_Position();
    aZF_Positionen.back().cName = "Partitur";
    aZF_Positionen.back().nBruttoPreis = 100;
    aZF_Positionen.back().nMenge = 1;
    aZF_Positionen.back().nNetto = 100;
    aZF_Positionen.back().nUStSatz = 7;
    aZF_Positionen.back().cKategorie = "S";
    ASSERT_TRUE(Set_XML_Individuals(message)) << message;
    ASSERT_TRUE(Write_XML_File(message)) << message;
  }

 private:
  int at_ = 1;
};

// The PDF engine, with the export parameters it was given.
class SpyEngine : public plat::report::PdfEngine {
 public:
  using PdfEngine::PdfEngine;
  int LlXSetParameter(int job, int type, const std::string& extension, const std::string& key,
                      const std::string& value) override {
    parameters[key] = value;
    return PdfEngine::LlXSetParameter(job, type, extension, key, value);
  }
  std::map<std::string, std::string> parameters;
};

class ZugferdPrintTest : public zf_test::ZugferdTest {
 protected:
  void SetUp() override {
    zf_test::ZugferdTest::SetUp();
    fs::create_directories(root_ / "D");
    SetHostEnv("JUV_DRIVE_D", (root_ / "D").string());
    fs::create_directories(root_ / "C/Tonvera/Formulare");
    fs::copy_file(fs::path(JUV_SOURCE_DIR) / "resources/reports/Kennzeichen_Liste.lst",
                  root_ / "C/Tonvera/Formulare/Kennzeichen_Liste.lst");
  }
  static constexpr const char* kForm = R"(C:\Tonvera\Formulare\Kennzeichen_Liste.lst)";
};

TEST_F(ZugferdPrintTest, ArchivePdfCarriesTheInvoiceWrittenByThisJob) {
  plat::report::ScriptedWindows windows;
  SpyEngine engine(windows);
  ReportEngineScope scope(&engine);
  InvoiceJob job;
  job.BuildInvoice();
  std::ofstream(root_ / "C/TEMP/Anlage.pdf") << "%PDF-1.4\n";
  job.aZF_Attachments = {R"(C:\TEMP\Anlage.pdf)"};
  job.l_ZUGFeRD_Ausgabe = true;
  job.lAuto_Archivierung = true;
  job.cAuto_PDF_Name_Archivierung = "RE_2026_1.PDF";
  job.cAuto_PDF_Pfad_Archivierung = R"(D:\ARCHIV\RE\)";
  ASSERT_TRUE(job.JUV_Standard_Listen_Druck(kForm, 0, true, false))
      << (job.aDruckausgabe_Fehler_Info.empty() ? "" : job.aDruckausgabe_Fehler_Info[0]);
  EXPECT_TRUE(windows.messages.empty()) << windows.messages[0];
  EXPECT_EQ(engine.parameters["Export.Path"], R"(D:\\ARCHIV\\RE\\)");
  EXPECT_EQ(job.cZUGFeRD_PDF_File, R"(D:\ARCHIV\RE\RE_2026_1.PDF)");

  const fs::path pdf = root_ / "D/ARCHIV/RE/RE_2026_1.PDF";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(std::system(("qpdf --check '" + pdf.string() + "' >/dev/null 2>&1").c_str()), 0);
  const std::string attached = RunCommand("qpdf --list-attachments '" + pdf.string() + "'");
  EXPECT_NE(attached.find("factur-x.xml"), std::string::npos) << attached;
  EXPECT_NE(attached.find("Anlage.pdf"), std::string::npos) << attached;
  const fs::path embedded = root_ / "embedded.xml";
  const std::string facts = RunCommand(
      "/usr/bin/python3 " + std::string(JUV_SOURCE_DIR) +
      "/platform/report/testdata/hybrid_invoice_facts.py '" + pdf.string() +
      "' factur-x.xml '" + embedded.string() + "' 2>&1");
  EXPECT_NE(facts.find("af=factur-x.xml|/Alternative|/text/xml|"), std::string::npos) << facts;
  EXPECT_NE(facts.find("pdfaid:part=3\n"), std::string::npos) << facts;
  EXPECT_NE(facts.find("fx:ConformanceLevel=EXTENDED\n"), std::string::npos) << facts;
  const std::string written = Slurp(root_ / "C/TEMP/factur-x.xml");
  EXPECT_NE(RunCommand("xmllint --noout --schema '" JUV_FACTURX_XSD "' '" +
                       (root_ / "C/TEMP/factur-x.xml").string() + "' 2>&1")
                .find("validates"),
            std::string::npos);
  EXPECT_EQ(Slurp(embedded), written);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(embedded.c_str()));
  EXPECT_EQ(zf_test::BrokenRules(doc), std::vector<std::string>{});
  EXPECT_EQ(Slurp(root_ / "D/ARCHIV/RE/RE_2026_1.xml"), written);  // the copy beside the PDF

  // What the page says, the invoice says: the parties and the grand total.
  const std::string text = RunCommand("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
  const fs::path xml = root_ / "C/TEMP/factur-x.xml";
  const std::pair<const char*, const char*> shown[] = {
      {"Juventus Musikverlag GmbH", "//SellerTradeParty/Name"},
      {"Musik GmbH", "//BuyerTradeParty/Name"},
      {"107.00", "//SpecifiedTradeSettlementHeaderMonetarySummation/GrandTotalAmount"},
  };
  for (const auto& [value, path] : shown) {
    EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    EXPECT_EQ(X(xml, path), value) << path;
  }
}

// The engine's windows of the programs pass their messages on to the run.
class NotingWindows : public plat::report::ScriptedWindows {
 public:
  void ShowMessage(const std::string& title, const std::string& text) override {
    NoteEngineMessage(text);
    ScriptedWindows::ShowMessage(title, text);
  }
};

TEST_F(ZugferdPrintTest, APdfNotWrittenFailsTheRunAndLeavesNoXml) {
  NotingWindows windows;
  SpyEngine engine(windows);
  ReportEngineScope scope(&engine);
  InvoiceJob job;
  job.BuildInvoice();
  fs::create_directories(root_ / "C/TEMP");
  std::ofstream(root_ / "C/TEMP/Anlage.pdf") << "%PDF-1.4\n";
  job.aZF_Attachments = {R"(C:\TEMP\Anlage.pdf)"};
  // The attachment goes while the engine prints: the hybrid PDF cannot be made.
  job.on_record = [this] { fs::remove(root_ / "C/TEMP/Anlage.pdf"); };
  job.l_ZUGFeRD_Ausgabe = true;
  job.lAuto_Archivierung = true;
  job.cAuto_PDF_Name_Archivierung = "RE_2026_1.PDF";
  job.cAuto_PDF_Pfad_Archivierung = R"(D:\ARCHIV\RE\)";
  EXPECT_FALSE(job.JUV_Standard_Listen_Druck(kForm, 0, true, false));
  ASSERT_FALSE(job.aDruckausgabe_Fehler_Info.empty());
  EXPECT_NE(job.aDruckausgabe_Fehler_Info[0].find("RE_2026_1.PDF"), std::string::npos)
      << job.aDruckausgabe_Fehler_Info[0];
  EXPECT_FALSE(fs::exists(root_ / "D/ARCHIV/RE/RE_2026_1.PDF"));
  EXPECT_FALSE(fs::exists(root_ / "D/ARCHIV/RE/RE_2026_1.xml"));  // no XML without its PDF
  ASSERT_GE(job.aDruckausgabe_Fehler_Info.size(), 2u);
  EXPECT_EQ(job.aDruckausgabe_Fehler_Info[1], windows.messages.back());  // the engine's own cause

  // An earlier PDF of that name keeps its own XML.
  fs::create_directories(root_ / "D/ARCHIV/RE");
  std::ofstream(root_ / "D/ARCHIV/RE/RE_2026_1.PDF") << "%PDF-1.4 alt\n";
  std::ofstream(root_ / "D/ARCHIV/RE/RE_2026_1.xml") << "<alt/>";
  std::ofstream(root_ / "C/TEMP/Anlage.pdf") << "%PDF-1.4\n";
  EXPECT_FALSE(job.JUV_Standard_Listen_Druck(kForm, 0, true, false));
  EXPECT_EQ(Slurp(root_ / "D/ARCHIV/RE/RE_2026_1.xml"), "<alt/>");
  EXPECT_EQ(Slurp(root_ / "D/ARCHIV/RE/RE_2026_1.PDF"), "%PDF-1.4 alt\n");
}

TEST_F(ZugferdPrintTest, AnOldXmlIsNeverAttached) {
  std::ofstream(root_ / "C/TEMP/factur-x.xml") << "<alt/>";
  plat::report::RecordingEngine engine;
  ReportEngineScope scope(&engine);
  LL_JUV_ALLVER_MODULEINIT();
  InvoiceJob job;
  const int handle = LL_JUV_ALLVER_JOBOPEN(-1).value_or(0);
  job.hJob = handle;
  LL_JUV_ALLVER_DEFINEVARIABLESTART(handle);
  job.Define_Var_Feld_Standard(handle, false, false);
  std::string message;
  ASSERT_TRUE(job.Create_XML_Objekt(message));  // but never written
  std::ofstream(root_ / "C/TEMP/Anlage.pdf") << "%PDF-";
  job.aZF_Attachments = {R"(C:\TEMP\fehlt.pdf)", R"(C:\TEMP\Anlage.pdf)"};
  EXPECT_EQ(job.Set_ZF_PDF_Parameter(handle, "RE.pdf", R"(D:\ARCHIV\RE\)", std::nullopt, &job),
            plat::report::kOk);
  std::map<std::string, std::string> given;
  for (const auto& call : engine.CallsOf("LlXSetParameter")) {
    EXPECT_EQ(call.args[3].rfind("PDF.ZUGFeRD", 0), std::string::npos) << call.args[3];
    given[call.args[3]] = call.args[4];
  }
  EXPECT_EQ(given["PDF.FileAttachments"], R"(C:\TEMP\Anlage.pdf)");  // the missing one skipped
  EXPECT_EQ(given["Export.Quiet"], "1");
  ASSERT_NE(engine.Variable("ZUGFeRD_Extended_JN"), nullptr);
  EXPECT_EQ(engine.Variable("ZUGFeRD_Extended_JN")->content, "N");
  EXPECT_FALSE(fs::exists(root_ / "D/ARCHIV/RE/RE.xml"));
  LL_JUV_ALLVER_MODULEEXIT();
}

}  // namespace
}  // namespace juv
