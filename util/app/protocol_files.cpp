#include "util/app/protocol_files.h"

#include <cstdlib>

#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/call_chain.h"
#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "platform/gui/runtime.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace os = plat::os;

constexpr int kWindowNameWidth = 20;

std::string PadCut(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The leading number of a text, blanks skipped; 0 when there is none.
int LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return value;
}

std::string LastInputsPath(std::string_view file_name) {
  return oMainWindow().JUV_Local_Home + R"(Inputsafe\)" + std::string(file_name);
}

std::string EntryLine(const plat::Value& entry) {
  if (entry.IsChar()) return entry.AsString();
  const plat::ValueArray& parts = entry.AsArray();
  std::string line = parts.empty() ? std::string() : parts[0].AsString();
  for (const plat::Value& part : parts) line += '\t' + part.AsString();
  return line;
}

}  // namespace

void StdProtokoll::JUV_Std_Protokoll(std::string_view mode, std::string_view text) {
  if (mode == "CREATE") {
    while (os::FileExists(file_name_) && !JUV_FILEDELETE(file_name_)) {
      const int answer =
          MELDUNG({.lines = {"Alte Protokolldatei konnte nicht gelöscht werden:", file_name_,
                             "Neuer Löschversuch?"},
                   .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Abbruch"}},
                   .picture = kPictureWarning});
      if (answer != kKeyReturn) APPQUIT();
    }
    const os::OsStatus made = os::WriteFileAtomic(file_name_, "");
    if (!made.ok()) {
      MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + file_name_,
                         "Fehler: " + std::to_string(-made.code()), FileErrorReason(made.code()),
                         "Programm bricht ab - Service anfordern!"},
               .picture = kPictureError});
      APPQUIT();
    }
    open_ = true;
  } else if (mode == "WRITE") {
    if (!open_) return;
    (void)os::AppendToFile(file_name_, CONV_BEDINGT_TOANSICP(text) + "\r\n");
  } else if (mode == "CLOSE") {
    open_ = false;
  }
}

std::string TestProtokollEntry(std::string_view window_name, std::string_view text,
                               const std::vector<std::pair<std::string, int>>& chain) {
  std::string entry = PadCut(window_name, kWindowNameWidth) + std::string(text);
  for (const auto& [routine, line] : chain) {
    entry +=
        "\r\n" + std::string(kWindowNameWidth, ' ') + routine + "(" + std::to_string(line) + ")";
  }
  return entry;
}

void TestProtokoll(std::string_view text, const void* window, bool has_window) {
  std::string name;
  if (has_window) {
    name = "???";
    for (const WindowRow& row : aJUVWindows()) {
      if (row.window != nullptr && row.window == window) {
        name = row.name;
        break;
      }
    }
  }
  std::vector<std::pair<std::string, int>> chain;
  for (const CallFrame& frame : ActiveCallChain()) chain.emplace_back(frame.name, frame.line);
  const std::string entry = TestProtokollEntry(name, CONV_BEDINGT_TOANSICP(text), chain) + "\r\n";
  (void)os::MakeDirs(R"(C:\TEMP\)");
  (void)os::AppendToFile(kTestProtokollFile, entry);
}

void TestProtokollOn() {
  oMainWindow().lTestProtokoll = true;
  (void)JUV_FILEDELETE(kTestProtokollFile);
}

std::vector<SignalTone> ParseSignalTones(std::string_view sequence) {
  std::vector<SignalTone> tones;
  if (LeadingNumber(sequence) <= 100) return tones;
  std::string rest(sequence);
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    if (end == std::string::npos) {
      tones.push_back({1000, 2});  // an element without ";" is not read
      break;
    }
    const size_t dash = rest.find('-');
    int duration = 2;
    if (dash == std::string::npos) {
      duration = LeadingNumber(rest);
    } else if (dash < end) {
      duration = LeadingNumber(std::string_view(rest).substr(dash + 1));
    }
    if (duration < 1 || duration > 9) duration = 2;
    tones.push_back({LeadingNumber(rest), duration});
    rest = plat::xbase::AllTrim(std::string_view(rest).substr(end + 1));
  }
  return tones;
}

void SignalTon() {
  MainWindowConfig& config = oMainWindow();
  if (!config.lAusgabeSignalTon) return;
  if (config.aSignalToene.empty()) config.aSignalToene = ParseSignalTones(config.cSignalton);
  if (config.aSignalToene.empty()) {
    for (int frequency : {100, 200, 100}) plat::gui::Tone(frequency);
    return;
  }
  for (const SignalTone& tone : config.aSignalToene) {
    plat::gui::Tone(tone.frequency, tone.duration * 100 / 18);  // eighteenths to hundredths
  }
}

bool WriteArray_LastWorked(std::string_view file_name, const plat::Value& entry) {
  if (!entry.IsChar() && !entry.IsArray()) {
    MsgBox("Aufruf :WriteArray_LastWorked() mit ungültiger Variable vom Typ: " +
           std::string(1, entry.type()));
    return false;
  }
  (void)JUV_CHECKPATH(oMainWindow().JUV_Local_Home + R"(Inputsafe\)");
  const std::string path = LastInputsPath(file_name);
  const std::string line = EntryLine(entry);
  const std::vector<std::string> old = JUV_READFILE(path);
  if (!old.empty() && old.front() == line) return true;
  std::vector<std::string> lines = {line};
  for (const std::string& previous : old) {
    if (lines.size() >= kLastInputs) break;
    if (previous != line) lines.push_back(previous);
  }
  (void)JUV_CREATEFILE(path, lines, true);
  return true;
}

plat::ValueArray GetArray_LastWorked(std::string_view file_name) {
  if (file_name.empty()) {
    MsgBox("Aufruf :GetArray_LastWorked(), aber ::cFile_LastWorked nicht belegt!");
    return {};
  }
  const std::string path = LastInputsPath(file_name);
  if (!os::FileExists(path)) return {};
  plat::ValueArray entries;
  bool any_array = false;
  for (const std::string& line : JUV_READFILE(path)) {
    if (line.find('\t') == std::string::npos && !line.empty()) {
      entries.emplace_back(line);
      continue;
    }
    plat::ValueArray parts;
    size_t start = 0;
    if (!line.empty()) {
      for (size_t tab = line.find('\t');; tab = line.find('\t', start)) {
        parts.emplace_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
    }
    entries.emplace_back(std::move(parts));
    any_array = true;
  }
  if (any_array && !entries.empty()) {
    auto length = [](const plat::Value& v) {
      return v.IsArray() ? v.AsArray().size() : v.AsString().size();
    };
    const size_t n = length(entries.front());
    for (size_t i = 1; i < entries.size(); ++i) {
      if (!entries[i].IsArray() || entries[i].AsArray().size() != n) {
        MsgBox("Fehler beim Auslesen der Speicherdatei für die letzten Eingaben!\rDateiname: " +
               path + "\rDatei wird gelöscht!");
        (void)JUV_FILEDELETE(path);
        return {};
      }
    }
  }
  return entries;
}

}  // namespace juv
