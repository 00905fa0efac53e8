#include "platform/report/pdf_files.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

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

void WritePdf(QPDF& doc, os::AtomicFile& out, std::string_view min_version) {
  // qpdf writes to a stdio stream; a duplicate descriptor lets it be closed
  // here and checked, while the AtomicFile keeps its own for the commit.
  const int fd = ::dup(out.fd());
  FILE* stream = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (stream == nullptr) {
    out.Fail(errno);
    if (fd >= 0) ::close(fd);
    return;
  }
  try {
    QPDFWriter writer(doc, out.temp_path().c_str(), stream, false);
    if (!min_version.empty()) writer.setMinimumPDFVersion(std::string(min_version));
    writer.write();
  } catch (const std::exception& e) {
    out.Fail(e.what());
  }
  if (std::fflush(stream) != 0 || std::ferror(stream)) out.Fail(errno);
  if (std::fclose(stream) != 0) out.Fail(errno);
}

Status AppendPdfPages(const fs::path& target, const fs::path& source) {
  os::OsResult<os::AtomicFile> out = os::AtomicFile::Create(target);
  if (!out.ok()) return out.status().ToStatus();
  try {
    QPDF into;
    into.processFile(target.c_str());
    QPDF from;
    from.processFile(source.c_str());
    QPDFPageDocumentHelper pages(into);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(from).getAllPages()) {
      pages.addPage(page, false);  // copied over from the other file
    }
    WritePdf(into, *out);
  } catch (const std::exception& e) {
    return Failed(target, e);
  }
  return out->Commit().ToStatus();
}

Status CopyPdfPages(const fs::path& source, const fs::path& target, const std::vector<int>& pages) {
  os::OsResult<os::AtomicFile> out = os::AtomicFile::Create(target);
  if (!out.ok()) return out.status().ToStatus();
  try {
    QPDF from;
    from.processFile(source.c_str());
    const std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(from).getAllPages();
    QPDF into;
    into.emptyPDF();
    QPDFPageDocumentHelper into_pages(into);
    for (const int page : pages) {
      if (page < 1 || page > static_cast<int>(all.size())) {
        return Status::InvalidArgument(source.string() + ": keine Seite " + std::to_string(page));
      }
      // A page taken twice becomes a page of its own that shares the content.
      into_pages.addPage(all[static_cast<size_t>(page - 1)], false);
    }
    WritePdf(into, *out);
  } catch (const std::exception& e) {
    return Failed(target, e);
  }
  return out->Commit().ToStatus();
}

Status AttachFilesToPdf(const fs::path& pdf, const std::vector<fs::path>& files) {
  os::OsResult<os::AtomicFile> out = os::AtomicFile::Create(pdf);
  if (!out.ok()) return out.status().ToStatus();
  try {
    QPDF doc;
    doc.processFile(pdf.c_str());
    QPDFEmbeddedFileDocumentHelper attachments(doc);
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      attachments.replaceEmbeddedFile(
          name, QPDFFileSpecObjectHelper::createFileSpec(doc, name, file.string()));
    }
    WritePdf(doc, *out);
  } catch (const std::exception& e) {
    return Failed(pdf, e);
  }
  return out->Commit().ToStatus();
}

}  // namespace plat::report
