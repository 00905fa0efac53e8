#pragma once
// The paper a printer gets: the page size kept for a project when the user
// chose one in the print-options dialog (Qt's key of the size, "A4",
// "Letter"), else the form's own page size.
//
// Thread safety: plain function, any thread.

#include <QPageSize>
#include <string>

namespace plat::report {

// `form` when `page_setup` is empty or names no size Qt knows.
QPageSize PaperFromSetup(const std::string& page_setup, const QPageSize& form);

}  // namespace plat::report
