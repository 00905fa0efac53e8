#pragma once
// The report engine of the programs: the PDF and printer engine with Qt
// windows, whose messages and form choice go through the responder (so tests
// and unattended runs answer them), installed for the binding.
//
// Thread safety: the UI thread, at start-up.

namespace juv {

// Creates the engine once and installs it (see engine_binding.h). Mail
// exports may go out without TLS only when the parameter lMail_OhneTLS (L)
// is true.
void InstallStandardReportEngine();

}  // namespace juv
