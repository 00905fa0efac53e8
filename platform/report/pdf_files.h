#pragma once
// PDF file work with libqpdf: appending the pages of one PDF to another and
// embedding files as attachments. Every result goes to a temporary file in
// the target's folder that is renamed over the target, so a failure leaves
// the target as it was.
//
// Thread safety: plain functions; one call per file at a time.

#include <filesystem>
#include <vector>

#include "platform/base/status.h"

namespace plat::report {

// True when `file` exists and begins like a PDF file.
bool LooksLikePdf(const std::filesystem::path& file);

// Appends all pages of `source` after those of `target`.
Status AppendPdfPages(const std::filesystem::path& target, const std::filesystem::path& source);

// Embeds `files` (each under its file name) into `pdf`.
Status AttachFilesToPdf(const std::filesystem::path& pdf,
                        const std::vector<std::filesystem::path>& files);

// `temp` renamed over `target`; on failure `temp` is removed.
Status ReplaceWith(const std::filesystem::path& temp, const std::filesystem::path& target);

// The temporary name beside `target` that the writers above use.
std::filesystem::path TempBeside(const std::filesystem::path& target);

}  // namespace plat::report
