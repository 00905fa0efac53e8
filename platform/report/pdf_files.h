#pragma once
// PDF file work with libqpdf: appending the pages of one PDF to another and
// embedding files as attachments. Every result goes through a
// plat::os::AtomicFile, so a failure leaves the target as it was and names it.
//
// Thread safety: plain functions; one call per file at a time.

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/base/status.h"
#include "platform/os/atomic_file.h"

class QPDF;

namespace plat::report {

// True when `file` exists and begins like a PDF file.
bool LooksLikePdf(const std::filesystem::path& file);

// Appends all pages of `source` after those of `target`.
Status AppendPdfPages(const std::filesystem::path& target, const std::filesystem::path& source);

// Writes the pages of `source` numbered in `pages` (from 1, in that order; a
// page may come more than once) into `target`, as they are: text stays text.
// A number outside `source` is refused and `target` stays as it was.
Status CopyPdfPages(const std::filesystem::path& source, const std::filesystem::path& target,
                    const std::vector<int>& pages);

// Embeds `files` (each under its file name) into `pdf`.
Status AttachFilesToPdf(const std::filesystem::path& pdf,
                        const std::vector<std::filesystem::path>& files);

// Writes `doc` into the temporary file of `out` (at least PDF `min_version`
// when given); a failure is recorded in `out`.
void WritePdf(QPDF& doc, os::AtomicFile& out, std::string_view min_version = {});

}  // namespace plat::report
