#pragma once
// The runtime settings each thread keeps for itself: date format and century,
// the century window (epoch), soft seek, hidden deleted records, character set
// and collation. A new thread starts from a snapshot of the main thread's
// settings (CaptureMainSettings / StartThreadWithMainSettings) and then applies
// its own steps.
// Thread safety: Current() is the calling thread's own; the main snapshot is
// guarded by a mutex inside.

#include <string>

namespace plat {

struct ThreadSettings {
  std::string date_format = "dd.mm.yyyy";  // DTOC/CTOD picture: dd, mm, yy or yyyy
  bool century = true;
  int epoch = 1950;                 // two-digit years map to epoch .. epoch+99
  bool soft_seek = false;
  bool deleted_hidden = false;      // SET DELETED ON
  bool charset_ansi = true;         // tables hold ANSI (1252) text, else OEM (858)
  int collation = 1;
  // Text orders whose keys show no sequence yet (and new ones) follow the
  // German sequence of the code page, else the bytes' order.
  bool german_sequence = false;
  bool exact = false;               // SET EXACT for the ordinary comparison
};

// The calling thread's settings.
ThreadSettings& CurrentSettings();

// Marks the calling thread as the main thread: its settings are what new
// threads copy.
void SetMainThread();
// Copies the main thread's settings into the calling thread's.
void AdoptMainSettings();

}  // namespace plat
