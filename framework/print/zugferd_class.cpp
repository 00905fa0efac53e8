// JUV_Zugferd_Class: the document's lifecycle, its file, the collectors and
// the export parameters of the archive PDF.

#include "framework/print/zugferd_class.h"

#include <cmath>

#include "framework/base/main_window_config.h"
#include "framework/business/documents/archive_paths.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/os/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/compare.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;
using plat::xbase::Upper;

constexpr int kZugferdExtensionExport = 1;
constexpr const char* kGuideline = "urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended";

// The root's namespaces, in the order the document declares them.
constexpr std::pair<const char*, const char*> kNamespaces[] = {
    {"xmlns:a", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100"},
    {"xmlns:rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
    {"xmlns:qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:10"},
    {"xmlns:ram",
     "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
    {"xmlns:xs", "http://www.w3.org/2001/XMLSchema"},
    {"xmlns:udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
};

int SetPdf(int job, std::string_view key, std::string_view value) {
  return LlXSetParameter(job, kZugferdExtensionExport, "PDF", key, value)
      .value_or(plat::report::kErrBadJob);
}

}  // namespace

JUV_Zugferd_Class::JUV_Zugferd_Class() = default;
JUV_Zugferd_Class::~JUV_Zugferd_Class() = default;

JUV_Zugferd_Class& JUV_Zugferd_Class::ClearAll_ZF_Vars() {
  lZF_Rabatte_Auf_Positionsebene_Ausgeben = true;
  cZF_RechnungNr.clear();
  cZF_TypDokument.clear();
  cZF_Verlag_Aussteller.clear();
  cZF_Konto_Empfaenger.clear();
  cZF_Konto_LieferEmpf.clear();
  cZF_Zahlung_ArtKz.clear();
  cZF_BestellKz_Kunde.clear();
  cZF_RabattGrund.clear();
  cZF_Bezug_RechnungNr.clear();
  dZF_Bezug_RechnungDatum = {};
  nZF_Rabattsatz = 0;
  nZF_RabattBasisBetrag = 0;
  dZF_RechnungDatum = {};
  dZF_Zahlung_Ziel = {};
  dZF_LieferDatum = {};
  nZF_Zahlung_Tage = 0;
  nZF_Zahlung_SkontoTage = 0;
  nZF_Zahlung_SkontoProzent = 0;
  aZF_Rechnungsperiode = {};
  nZF_Nachkommastellen_Pos = 4;
  aZF_Kommentare.clear();
  aZF_Positionen.clear();
  aZF_TotalSummen.clear();
  aZF_Attachments.clear();
  aZF_Adresse_Aussteller.clear();
  aZF_Adresse_Empfaenger.clear();
  aZF_TotalZuAbschlaege.clear();
  aZF_Total_VAT_KAT_Summen.clear();
  return *this;
}

bool JUV_Zugferd_Class::Create_XML_Objekt(std::string& cMeldung) {
  cMeldung.clear();
  if (oXML) {
    cMeldung = ":Create_XML_Objekt: Das XML-Objekt ist bereits erzeugt worden!";
    return false;
  }
  oXML = std::make_unique<ZfXml>();
  xml_written_ = false;
  xml_fault_.clear();
  home_country_ = "DE";
  xml_copy_.clear();
  doc_entries_.clear();
  line_total_cents_ = 0;
  Set_XML_Standards();
  return true;
}

void JUV_Zugferd_Class::Set_XML_Standards() {
  oXML->EmitBom(false);
  cXML_Pfad = oMainWindow().JUV_Local_Temp;
  cXML_Dateiname = "factur-x.xml";
  cXML_ConformanceLevel = "EXTENDED";
  cXML_ZF_Version = "2.1";
  oXML->Tag("rsm:CrossIndustryInvoice");
  for (const auto& [name, value] : kNamespaces) oXML->AddAttribute(name, value);
  Put("rsm:ExchangedDocumentContext|ram:GuidelineSpecifiedDocumentContextParameter|ram:ID",
      kGuideline);
  ClearAll_ZF_Vars();
}

bool JUV_Zugferd_Class::Write_XML_File(std::string& cMeldung) {
  cMeldung.clear();
  const std::string file = cXML_Pfad + cXML_Dateiname;
  if (cXML_Pfad.empty() || cXML_Dateiname.empty()) {
    cMeldung = ":Write_XML_File: Zieldateiname ungültig: " + file;
    return false;
  }
  if (!oXML) {
    cMeldung = ":Write_XML_File: kein XML-Objekt vorhanden!";
    return false;
  }
  if (plat::os::FileExists(file) && !JUV_FILEDELETE(file, true)) {
    cMeldung = ":Write_XML_File: Zieldatei konnte nicht gelöscht/ersetzt werden: " + file;
    return false;
  }
  if (!oXML->SaveXml(file)) {
    cMeldung = ":Write_XML_File: Zieldatei konnte nicht geschrieben werden: " + file;
    return false;
  }
  xml_written_ = true;
  return true;
}

bool JUV_Zugferd_Class::Destroy_XML_Objekt(std::optional<bool> lWrite, std::string& cMeldung) {
  cMeldung.clear();
  if (!oXML) {
    cMeldung = ":Destroy_XML_Objekt: kein XML-Objekt vorhanden!";
    return false;
  }
  const bool write = lWrite.value_or(!cXML_Pfad.empty() && !cXML_Dateiname.empty());
  bool result = true;
  if (write && !Write_XML_File(cMeldung)) result = false;
  oXML->Clear();
  oXML.reset();
  return result;
}

JUV_Zugferd_Class& JUV_Zugferd_Class::Add_ZF_Position() {
  aZF_Positionen.emplace_back();
  return *this;
}

JUV_Zugferd_Class& JUV_Zugferd_Class::Add_ZF_Summe() {
  aZF_TotalSummen.emplace_back();
  return *this;
}

JUV_Zugferd_Class& JUV_Zugferd_Class::Add_ZF_ZuAbschlag(std::string_view cCharge, double nUStSatz,
                                                        std::string_view cTypCode,
                                                        std::string_view cKategorie,
                                                        double nBetrag) {
  using plat::xbase::TextEquals;
  for (ZfZuAbschlag& row : aZF_TotalZuAbschlaege) {
    if (TextEquals(row.cChargeIndicator, cCharge, false) && row.nUStSatz == nUStSatz &&
        TextEquals(row.cTypCode, cTypCode, false) && TextEquals(row.cKategorie, cKategorie, false)) {
      row.nBetrag += nBetrag;
      return *this;
    }
  }
  aZF_TotalZuAbschlaege.push_back({std::string(cCharge), nUStSatz, std::string(cTypCode),
                                   std::string(cKategorie), nBetrag, "", 0, 0});
  return *this;
}

JUV_Zugferd_Class& JUV_Zugferd_Class::Add_ZF_Zu_VAT_KAT_Summen(double nBasis, double nUStSatz,
                                                               double nUSt,
                                                               std::string_view cKategorie,
                                                               std::string_view cBefreiungsgrund) {
  for (ZfVatKategorie& row : aZF_Total_VAT_KAT_Summen) {
    if (plat::xbase::TextEquals(row.cKategorie, cKategorie, false) && row.nUStSatz == nUStSatz) {
      row.nBasis += nBasis;
      row.nUSt += nUSt;
      return *this;
    }
  }
  aZF_Total_VAT_KAT_Summen.push_back(
      {nBasis, nUStSatz, nUSt, std::string(cKategorie), std::string(cBefreiungsgrund)});
  return *this;
}

int JUV_Zugferd_Class::Set_ZF_PDF_Parameter(int nJob, std::string_view cName,
                                            std::string_view cRohPfad,
                                            std::optional<plat::Date> dArchiv,
                                            DruckStandard* oDruck) {
  const std::string folder = GET_ARCH_PFAD(cRohPfad, dArchiv);
  int result = SetPdf(nJob, "Export.File", cName);
  std::string doubled = StrTran(folder, "\\", "\\\\");
  if (!doubled.ends_with("\\\\")) doubled += "\\\\";
  result = SetPdf(nJob, "Export.Path", doubled);
  const bool embedded = OwnXmlReady();
  result = Add_Optional_XML(nJob, doubled, cName);
  std::string list;
  for (const std::string& file : aZF_Attachments) {
    if (!plat::os::FileExists(file)) continue;
    if (!list.empty()) list += ";";
    list += file;
  }
  if (!list.empty()) result = SetPdf(nJob, "PDF.FileAttachments", list);
  if (result == plat::report::kOk) result = SetPdf(nJob, "Export.Quiet", "1");
  if (oDruck != nullptr && embedded) {
    oDruck->XDefData(false, nJob, "ZUGFeRD_Extended_JN", "J", plat::report::kLlText);
  }
  return result;
}

int JUV_Zugferd_Class::Add_Optional_XML(int nJob, std::string_view cPfadDoppelt,
                                        std::string_view cName) {
  const std::string source = cXML_Pfad + cXML_Dateiname;
  xml_copy_.clear();
  // Only the file this object wrote: an older invoice's XML in the temp
  // folder must never reach this PDF.
  if (!OwnXmlReady()) return plat::report::kOk;
  std::string folder = StrTran(AllTrim(cPfadDoppelt), "\\\\", "\\");
  if (!folder.ends_with("\\")) folder += "\\";
  int result = SetPdf(nJob, "PDF.ZUGFeRDXmlPath", source);
  result = SetPdf(nJob, "PDF.ZUGFeRDVersion", cXML_ZF_Version);
  result = SetPdf(nJob, "PDF.ZUGFeRDConformanceLevel", cXML_ConformanceLevel);
  cZUGFeRD_PDF_File = folder + std::string(cName);
  std::string copy = cZUGFeRD_PDF_File;
  if (copy.size() >= 4 && Upper(copy.substr(copy.size() - 4)) == ".PDF") {
    copy = copy.substr(0, copy.size() - 4) + ".xml";
  } else {
    copy += ".xml";
  }
  // A copy of an earlier run beside an earlier PDF of that name comes back
  // should this PDF not be written.
  xml_copy_before_.reset();
  if (plat::os::FileExists(copy)) {
    plat::os::OsResult<std::string> before = plat::os::ReadWholeFile(copy);
    if (before.ok()) xml_copy_before_ = *before;
  }
  if (!JUV_FILECOPY(source, copy, false)) {
    JUV_SYSLOG(std::vector<std::string>{"Sicherung ZUGFeRD-Datei gescheitert:",
                                        "Zieldatei: " + copy});
  } else {
    xml_copy_ = copy;
  }
  return result;
}

bool JUV_Zugferd_Class::Remove_Optional_XML() {
  if (xml_copy_.empty()) return true;
  if (xml_copy_before_) {
    if (!plat::os::WriteFileAtomic(xml_copy_, *xml_copy_before_).ok()) return false;
  } else if (plat::os::FileExists(xml_copy_) && !JUV_FILEDELETE(xml_copy_, false)) {
    return false;
  }
  xml_copy_.clear();
  xml_copy_before_.reset();
  return true;
}

bool JUV_Zugferd_Class::OwnXmlReady() const {
  return xml_written_ && !cXML_Pfad.empty() && !cXML_Dateiname.empty() &&
         plat::os::FileExists(cXML_Pfad + cXML_Dateiname);
}

void JUV_Zugferd_Class::Put(const std::string& path, std::string_view text) {
  // An element without a value is left out: a reader refuses empty ones.
  if (AllTrim(text).empty()) return;
  if (!oXML->UpdateChildContent(path, text) && xml_fault_.empty()) xml_fault_ = path;
}

void JUV_Zugferd_Class::PutAttr(const std::string& path, std::string_view name,
                                std::string_view value) {
  // Only on an element Put made: one left out gets no attribute either.
  (void)oXML->UpdateAttrAt(path, false, name, value);
}

}  // namespace juv
