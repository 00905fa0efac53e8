#pragma once
// Opening and closing tables: one table with the right engine, share mode
// and index files (JUV_USE), a registered table (JUV_DBF_USE), a FoxPro table
// with its CDX (JUV_CDX_USE), and all tables of a registered window (OEFFNEN,
// JUV_CLOSE).
//
// Tables open into new work areas of the calling thread's table context;
// aliases are unique within a thread. Open modes are the upper-case texts
// "READONLY" (shared, read only), "SHARED" and "EXCLUSIVE"; any other text
// is a programming error and ends the program.
//
// Messages: the failures show MELDUNG with the system's texts (picture
// 2029), a refused open with its cause; with messages off JUV_USE shows
// nothing, so unattended runs never block. Every failure, and its cause, also
// goes to the error log file. When an exclusive open fails and the server
// diagnosis is configured (a main dictionary session and cUNC_Tonvera_Root),
// the plain box names the first user that holds the table.
//
// Thread safety: any thread, on that thread's own work areas. The status
// line is the main window's.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace juv {

// What a platform failure means, in the users' words: the kind of fault
// ("nicht vorhanden", "Datei ist beschädigt", "Lese-/Schreibfehler"), with
// the system's cause in brackets where it says more. The platform's own
// (English) words are for the developer and never part of it.
std::string FailureReason(const plat::Status& status);

// The fields of the DBF at `host` whose width the table layer refuses, in
// words: name, type, width and the widths the type must have ("Feld ANZAHL,
// Typ I, Breite 2 (Breite muss 4 sein)"); empty when there is none.
std::string RefusedFieldsText(const std::filesystem::path& host);

// The two lines that say why the table layer refused an open: "Datei: " and
// the file it names (an index or memo file, or else `table_file`), "Grund: "
// and the reason. They follow the failure message and go to the error log.
std::vector<std::string> OpenFailureCause(const plat::Status& status, std::string_view table_file);

// Opens folder + table + ".DBF" (table with or without ".DBF", any case)
// under `alias`, adding the NTX files folder + name + ".NTX" in order. The
// new work area is the current one. True when the table is open.
[[nodiscard]] bool JUV_USE(std::string_view table, std::string_view alias,
                           const std::vector<std::string>& index_names, std::string_view mode,
                           std::string_view folder, bool show_messages = true);

// JUV_USE for a table that a window opens by itself (not through its open
// list): the error-log entries of a failure name `window` as OEFFNEN's do.
[[nodiscard]] bool JUV_WINDOW_USE(std::string_view table, std::string_view alias,
                                  const std::vector<std::string>& index_names,
                                  std::string_view mode, std::string_view folder,
                                  std::string_view window);

// JUV_USE for a table of the table registry: its folder and its index files
// TABLEK1 to TABLEK<key count>. An unregistered table ends the program.
[[nodiscard]] bool JUV_DBF_USE(std::string_view table, std::string_view alias,
                               std::string_view mode, bool show_messages = true);

// Opens folder + table + ".dbf" through FOXCDX with the table's own CDX.
[[nodiscard]] bool JUV_CDX_USE(std::string_view table, std::string_view alias,
                               std::string_view mode, std::string_view folder);

// Opens every table of the window's open list. A window that is not
// registered is false without a box (its name goes to the error log). When
// one table cannot be opened,
// the tables this call opened are closed again (tables of the list that
// were open before stay open) and the answer is false.
[[nodiscard]] bool OEFFNEN(std::string_view window);

// Closes the work areas of every alias of the window's open list that is in
// use, and selects the area that was current before.
void JUV_CLOSE(std::string_view window);

// Closes the work area of `alias` in this thread, when it is in use; the
// selection moves as the table layer moves it.
void CloseAlias(std::string_view alias);

// The users connected to the database server, each once; empty without a
// main dictionary session.
std::vector<std::string> JUV_ADS_GETCONNECTEDUSERS();

// True when the alias of a work area of this thread begins with `alias`
// (both trimmed, ignoring case).
[[nodiscard]] bool JUV_ALIAS_GUELTIG(std::string_view alias);

// True when the table open under `alias` has a field `field` (ignoring case).
[[nodiscard]] bool FIELD_EXIST_IN_TABLE(std::string_view field, std::string_view alias);

}  // namespace juv
