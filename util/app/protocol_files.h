#pragma once
// Small services of every window: its standard protocol file, the test
// protocol of focus and key events, the signal tones that reject an input,
// and the last 20 inputs a window remembers in the workstation home.
//
// Test protocol "C:\TEMP\JUV_QpProtokoll.txt": per entry the window name
// padded or cut to 20 characters, the text, then one line per routine of
// the call chain (CR LF, 20 blanks, name, "(line)"). Entries are appended
// one whole entry per write.
//
// Tone sequence cSignalton: "frequency[-duration];..." with durations in
// eighteenths of a second from 1 to 9.
//
// Last-inputs file "<home>Inputsafe\<name>": at most 20 lines, newest first,
// all different. An array of texts {a, b} is stored as a TAB a TAB b.
//
// Thread safety: TestProtokoll from any thread; the others on the thread of
// the window that uses them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/main_window_config.h"
#include "platform/base/value.h"

namespace juv {

inline constexpr std::string_view kTestProtokollFile = R"(C:\TEMP\JUV_QpProtokoll.txt)";
inline constexpr int kLastInputs = 20;

// A window's standard protocol file: "CREATE" replaces the file by an empty
// one (a file that cannot be deleted is asked about, giving up ends the
// program), "WRITE" appends a line with CR LF, "CLOSE" ends it; other modes
// do nothing.
class StdProtokoll {
 public:
  explicit StdProtokoll(std::string file_name) : file_name_(std::move(file_name)) {}
  void JUV_Std_Protokoll(std::string_view mode, std::string_view text = {});
  bool open() const { return open_; }

 private:
  std::string file_name_;
  bool open_ = false;
};

// The window name for an entry: the registry name, "???" for an unknown
// window, empty without one.
std::string TestProtokollEntry(std::string_view window_name, std::string_view text,
                               const std::vector<std::pair<std::string, int>>& chain);
// Appends an entry naming the window of `window` (a registry window object)
// with the calling thread's call chain.
void TestProtokoll(std::string_view text, const void* window = nullptr, bool has_window = false);
// Switches the test protocol on and deletes the old file.
void TestProtokollOn();

// The tones of a cSignalton value; empty when it does not start with a
// frequency above 100 (the default signal sounds then).
std::vector<SignalTone> ParseSignalTones(std::string_view sequence);
// Sounds the configured signal, or the default 100, 200, 100 Hz; nothing
// with lAusgabeSignalTon off. The tones are parsed once and kept.
void SignalTon();

// Remembers `entry` (a text or an array of texts) as the newest input of
// `file_name`. False, after a plain message box, for any other value.
bool WriteArray_LastWorked(std::string_view file_name, const plat::Value& entry);
// The remembered inputs, newest first; a file whose array entries do not all
// have the first entry's length is deleted after a message.
plat::ValueArray GetArray_LastWorked(std::string_view file_name);

}  // namespace juv
