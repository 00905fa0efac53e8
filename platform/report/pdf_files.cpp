#include "platform/report/pdf_files.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <exception>
#include <fstream>

namespace plat::report {
namespace {

namespace fs = std::filesystem;

Status Failed(const fs::path& file, const std::exception& e) {
  return Status::IoError(file.string() + ": " + e.what());
}

}  // namespace

bool LooksLikePdf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[5] = {};
  in.read(head, sizeof head);
  return in.gcount() == 5 && std::string_view(head, 5) == "%PDF-";
}

fs::path TempBeside(const fs::path& target) {
  return target.parent_path() /
         ("." + target.filename().string() + "." + std::to_string(getpid()) + ".tmp");
}

Status ReplaceWith(const fs::path& temp, const fs::path& target) {
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (!ec) return Status::Ok();
  fs::remove(temp, ec);
  return Status::IoError(target.string() + ": " + ec.message());
}

Status AppendPdfPages(const fs::path& target, const fs::path& source) {
  const fs::path temp = TempBeside(target);
  try {
    QPDF into;
    into.processFile(target.c_str());
    QPDF from;
    from.processFile(source.c_str());
    QPDFPageDocumentHelper pages(into);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(from).getAllPages()) {
      pages.addPage(page, false);  // copied over from the other file
    }
    QPDFWriter writer(into, temp.c_str());
    writer.write();
  } catch (const std::exception& e) {
    std::error_code ec;
    fs::remove(temp, ec);
    return Failed(target, e);
  }
  return ReplaceWith(temp, target);
}

Status AttachFilesToPdf(const fs::path& pdf, const std::vector<fs::path>& files) {
  const fs::path temp = TempBeside(pdf);
  try {
    QPDF doc;
    doc.processFile(pdf.c_str());
    QPDFEmbeddedFileDocumentHelper attachments(doc);
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      attachments.replaceEmbeddedFile(
          name, QPDFFileSpecObjectHelper::createFileSpec(doc, name, file.string()));
    }
    QPDFWriter writer(doc, temp.c_str());
    writer.write();
  } catch (const std::exception& e) {
    std::error_code ec;
    fs::remove(temp, ec);
    return Failed(pdf, e);
  }
  return ReplaceWith(temp, pdf);
}

}  // namespace plat::report
