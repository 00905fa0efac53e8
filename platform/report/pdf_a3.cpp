#include "platform/report/pdf_a3.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <pugixml.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>

#include "platform/report/pdf_files.h"

namespace plat::report {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFacturXNamespace = "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#";

// A PDF date ("D:20261217061500+01'00'") of the file's modification time.
std::string PdfModDate(const fs::path& file) {
  struct stat st {};
  const time_t when = ::stat(file.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
  std::tm local{};
  localtime_r(&when, &local);
  const long offset = local.tm_gmtoff / 60;
  const long hours = (offset < 0 ? -offset : offset) / 60,
             minutes = (offset < 0 ? -offset : offset) % 60;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset < 0 ? '-' : '+', hours, minutes);
  return buffer;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// PDF/A-3 wants the MIME type of every embedded file.
std::string MimeType(const fs::path& file) {
  const std::string ext = Lower(file.extension().string());
  if (ext == ".xml") return "text/xml";
  if (ext == ".pdf") return "application/pdf";
  if (ext == ".txt") return "text/plain";
  if (ext == ".csv") return "text/csv";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  return "application/octet-stream";
}

const char* kEmptyXmp =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"></rdf:RDF></x:xmpmeta>"
    "<?xpacket end=\"w\"?>";

bool IsNamed(pugi::xml_node node, std::string_view local) {
  std::string_view name = node.name();
  const size_t colon = name.find(':');
  return (colon == std::string_view::npos ? name : name.substr(colon + 1)) == local;
}

std::string PrefixOf(pugi::xml_node node) {
  std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// Drops what earlier runs or the PDF/A-1 writer said about the PDF/A part,
// the Factur-X properties and extension schemas.
void DropOldStatements(pugi::xml_node rdf) {
  for (pugi::xml_node desc = rdf.first_child(); desc;) {
    pugi::xml_node next = desc.next_sibling();
    if (IsNamed(desc, "Description")) {
      for (const char* name : {"pdfaid:part", "pdfaid:conformance", "pdfaid:amd"}) {
        desc.remove_attribute(name);
        while (desc.child(name)) desc.remove_child(name);
      }
      bool owned = desc.attribute("xmlns:fx") || desc.attribute("xmlns:pdfaExtension");
      bool empty = !desc.first_child();
      for (pugi::xml_attribute a = desc.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        if (!name.starts_with("xmlns") && !name.ends_with(":about")) empty = false;
      }
      if (owned || empty) rdf.remove_child(desc);
    }
    desc = next;
  }
}

pugi::xml_node AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node node = parent.append_child(name);
  node.text().set(text.c_str());
  return node;
}

void AddProperty(pugi::xml_node seq, const std::string& rdf, const char* name,
                 const char* description) {
  pugi::xml_node li = seq.append_child((rdf + "li").c_str());
  li.append_attribute((rdf + "parseType").c_str()) = "Resource";
  AddText(li, "pdfaProperty:name", name);
  AddText(li, "pdfaProperty:valueType", "Text");
  AddText(li, "pdfaProperty:category", "external");
  AddText(li, "pdfaProperty:description", description);
}

std::string NewXmp(const std::string& old_xmp, const HybridInvoice& invoice,
                   const std::string& fx_version) {
  pugi::xml_document xmp;
  if (old_xmp.empty() ||
      !xmp.load_buffer(old_xmp.data(), old_xmp.size(), pugi::parse_full, pugi::encoding_utf8) ||
      !xmp.find_node([](pugi::xml_node n) { return IsNamed(n, "RDF"); })) {
    xmp.load_string(kEmptyXmp, pugi::parse_full);
  }
  pugi::xml_node rdf = xmp.find_node([](pugi::xml_node n) { return IsNamed(n, "RDF"); });
  const std::string p = PrefixOf(rdf);  // "rdf:" as a rule
  DropOldStatements(rdf);

  pugi::xml_node id = rdf.append_child((p + "Description").c_str());
  id.append_attribute((p + "about").c_str()) = "";
  id.append_attribute("xmlns:pdfaid") = "http://www.aiim.org/pdfa/ns/id/";
  AddText(id, "pdfaid:part", "3");
  AddText(id, "pdfaid:conformance", "B");

  pugi::xml_node fx = rdf.append_child((p + "Description").c_str());
  fx.append_attribute((p + "about").c_str()) = "";
  fx.append_attribute("xmlns:fx") = kFacturXNamespace;
  AddText(fx, "fx:DocumentType", "INVOICE");
  AddText(fx, "fx:DocumentFileName", kFacturXFileName);
  AddText(fx, "fx:Version", fx_version);
  AddText(fx, "fx:ConformanceLevel", invoice.conformance_level);

  pugi::xml_node ext = rdf.append_child((p + "Description").c_str());
  ext.append_attribute((p + "about").c_str()) = "";
  ext.append_attribute("xmlns:pdfaExtension") = "http://www.aiim.org/pdfa/ns/extension/";
  ext.append_attribute("xmlns:pdfaSchema") = "http://www.aiim.org/pdfa/ns/schema#";
  ext.append_attribute("xmlns:pdfaProperty") = "http://www.aiim.org/pdfa/ns/property#";
  pugi::xml_node bag = ext.append_child("pdfaExtension:schemas").append_child((p + "Bag").c_str());
  pugi::xml_node schema = bag.append_child((p + "li").c_str());
  schema.append_attribute((p + "parseType").c_str()) = "Resource";
  AddText(schema, "pdfaSchema:schema", "Factur-X PDFA Extension Schema");
  AddText(schema, "pdfaSchema:namespaceURI", kFacturXNamespace);
  AddText(schema, "pdfaSchema:prefix", "fx");
  pugi::xml_node seq = schema.append_child("pdfaSchema:property").append_child((p + "Seq").c_str());
  AddProperty(seq, p, "DocumentFileName", "name of the embedded XML invoice file");
  AddProperty(seq, p, "DocumentType", "INVOICE");
  AddProperty(seq, p, "Version", "The actual version of the Factur-X XML schema");
  AddProperty(seq, p, "ConformanceLevel", "The conformance level of the embedded Factur-X data");

  std::ostringstream out;
  xmp.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

void ReplaceMetadata(QPDF& doc, const std::string& xmp) {
  QPDFObjectHandle root = doc.getRoot();
  QPDFObjectHandle meta = root.getKey("/Metadata");
  if (meta.isStream()) {
    meta.replaceStreamData(xmp, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    return;
  }
  meta = QPDFObjectHandle::newStream(&doc, xmp);
  meta.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  meta.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  root.replaceKey("/Metadata", meta);
}

// Embeds `file` under `name` with its relationship, lists it in /AF.
void Embed(QPDF& doc, const fs::path& file, const std::string& name,
           const std::string& relationship, const std::string& description) {
  QPDFFileSpecObjectHelper attachment =
      QPDFFileSpecObjectHelper::createFileSpec(doc, name, file.string());
  attachment.setDescription(description);
  QPDFObjectHandle handle = attachment.getObjectHandle();
  handle.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/" + relationship));
  QPDFEFStreamObjectHelper stream(attachment.getEmbeddedFileStream());
  stream.setSubtype(MimeType(file));
  stream.setModDate(PdfModDate(file));
  QPDFEmbeddedFileDocumentHelper(doc).replaceEmbeddedFile(name, attachment);

  QPDFObjectHandle root = doc.getRoot();
  QPDFObjectHandle af = root.getKey("/AF");
  if (!af.isArray()) {
    af = QPDFObjectHandle::newArray();
    root.replaceKey("/AF", af);
  }
  for (int i = af.getArrayNItems() - 1; i >= 0; --i) {
    QPDFObjectHandle old = af.getArrayItem(i);
    if (old.isDictionary() && QPDFFileSpecObjectHelper(old).getFilename() == name) af.eraseItem(i);
  }
  af.appendItem(handle);
}

}  // namespace

std::string FacturXVersion(const std::string& zugferd_version) {
  if (zugferd_version.starts_with("2.") || zugferd_version == "2") return "1.0";
  return {};
}

Status MakeHybridInvoice(const fs::path& pdf, const HybridInvoice& invoice) {
  const std::string fx_version = FacturXVersion(invoice.zugferd_version);
  if (fx_version.empty()) {
    return Status::NotSupported("ZUGFeRD-Version " + invoice.zugferd_version +
                                " wird nicht unterstützt");
  }
  std::error_code ec;
  if (!fs::is_regular_file(invoice.xml, ec)) {
    return Status::NotFound(invoice.xml.string() + ": keine XML-Datei");
  }
  os::OsResult<os::AtomicFile> out = os::AtomicFile::Create(pdf);
  if (!out.ok()) return out.status().ToStatus();
  try {
    QPDF doc;
    doc.processFile(pdf.c_str());
    QPDFObjectHandle meta = doc.getRoot().getKey("/Metadata");
    std::string old_xmp;
    if (meta.isStream()) {
      std::shared_ptr<Buffer> data = meta.getStreamData(qpdf_dl_all);
      old_xmp.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    ReplaceMetadata(doc, NewXmp(old_xmp, invoice, fx_version));
    Embed(doc, invoice.xml, kFacturXFileName, "Alternative", "Factur-X/ZUGFeRD invoice");
    for (const fs::path& file : invoice.supplements) {
      if (Lower(file.filename().string()) == kFacturXFileName) continue;  // the invoice's own name
      Embed(doc, file, file.filename().string(), "Supplement", file.filename().string());
    }
    WritePdf(doc, *out, "1.7");
  } catch (const std::exception& e) {
    return Status::IoError(pdf.string() + ": " + e.what());
  }
  return out->Commit().ToStatus();
}

}  // namespace plat::report
