#pragma once
// The hybrid e-invoice: a PDF/A PDF (as QPdfWriter writes it in its PDF/A
// mode, with embedded fonts, an sRGB output intent and XMP metadata) turned
// into PDF/A-3b with the invoice XML embedded as "factur-x.xml", after the
// ZUGFeRD 2.x / Factur-X 1.0 rules:
//   - XMP: pdfaid:part 3, pdfaid:conformance B, the Factur-X properties
//     (DocumentType INVOICE, DocumentFileName, Version, ConformanceLevel)
//     and the PDF/A extension schema that describes them;
//   - the XML as an embedded file with MIME type text/xml, its modification
//     date and AFRelationship Alternative, in the embedded-files name tree
//     and in the catalog's /AF array;
//   - further files beside it, AFRelationship Supplement, in /AF as well.
// The result goes to a temporary file that is renamed over the PDF, so a
// failure leaves the PDF as it was.
//
// Thread safety: plain functions; one call per file at a time.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/status.h"

namespace plat::report {

struct HybridInvoice {
  std::filesystem::path xml;             // host path of the invoice XML
  std::string zugferd_version;           // "2.1": Factur-X 1.0
  std::string conformance_level;         // "EXTENDED", "EN 16931", ...
  std::vector<std::filesystem::path> supplements;  // further files
};

// The name the XML carries inside the PDF.
inline constexpr const char* kFacturXFileName = "factur-x.xml";

// The Factur-X version of the XMP for a ZUGFeRD version ("2.1" gives
// "1.0"); empty for a version this code does not know.
std::string FacturXVersion(const std::string& zugferd_version);

Status MakeHybridInvoice(const std::filesystem::path& pdf, const HybridInvoice& invoice);

}  // namespace plat::report
