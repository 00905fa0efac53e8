#include "framework/util/text_file.h"

#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_ops.h"
#include "framework/util/low_level_file.h"
#include "platform/base/value.h"
#include "platform/os/file_ops.h"
#include "platform/text/cp858.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

constexpr std::string_view kTextFileCrLf = "\r\n";
constexpr size_t kRecordChunk = 5000;
constexpr int kProgressEvery = 100;

std::string ErrorNumber10(int error) { return plat::xbase::Str(error, 10); }

// Opens for reading, asking while the open fails. nullopt when the user gives
// up; `give_up_ends_program` decides what giving up means.
std::optional<int> OpenWithRetry(std::string_view file, bool give_up_ends_program) {
  for (;;) {
    const int handle = FOpen(file, kOpenRead);
    if (handle >= 0) return handle;
    const int key = MELDUNG(
        {.lines = {"Fehler beim Öffnen der Datei:", std::string(file),
                   "FERROR()= " + ErrorNumber10(FError()),
                   "Klicken Sie 'Ja' für einen erneuten Versuch, die Datei",
                   give_up_ends_program ? "zu öffnen. (Sonst bricht das Programm ab.)"
                                        : "zu öffnen. (Sonst bricht die Funktion ab.)"},
         .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Abbruch"}},
         .title = "Fehler FOPEN() - Lowlevel File-Open",
         .picture = kPictureQuestion});
    if (key == kKeyReturn) continue;
    if (give_up_ends_program) APPQUIT();
    return std::nullopt;
  }
}

// Reads the whole open file; a size or read failure ends the program.
std::string ReadAll(int handle, std::string_view file) {
  const int64_t size = FSeek(handle, 0, kSeekEnd);
  if (size < 0) {
    (void)MELDUNG({.lines = {"Fehler bei Größenbestimmung der Datei:", std::string(file),
                             "Programm bricht ab!"},
                   .title = "Fehler!", .icon = 6, .picture = kPictureError});
    APPQUIT();
  }
  (void)FSeek(handle, 0, kSeekStart);
  std::string bytes = FRead(handle, static_cast<size_t>(size));
  if (FError() != 0) {
    (void)MELDUNG({.lines = {"Fehler beim Lesen der Datei:", std::string(file),
                             "FERROR()= " + ErrorNumber10(FError()), "Programm bricht ab!"},
                   .title = "Fehler!", .icon = 6, .picture = kPictureError});
    APPQUIT();
  }
  return bytes;
}

void CloseAfterReading(int handle, std::string_view file) {
  if (FClose(handle)) return;
  (void)MELDUNG({.lines = {"Fehler beim Schließen der Datei:", std::string(file),
                           "Programm läuft weiter..."},
                 .title = "Fehler!", .icon = 8, .picture = kPictureError});
}

bool IsUtf16LeWithMark(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return false;
  // FF FE 00 00 is the UTF-32LE mark, not ours.
  return !(bytes.size() >= 4 && bytes[2] == '\0' && bytes[3] == '\0');
}

std::string LineEndOf(std::string_view text) {
  if (text.find(kTextFileCrLf) != std::string_view::npos) return std::string(kTextFileCrLf);
  if (text.find('\n') != std::string_view::npos) return "\n";
  return "\r";
}

std::string ProgressCaption(size_t count) {
  return "Zeilen: " + plat::xbase::AllTrim(plat::xbase::Transform(
                          plat::Value(static_cast<double>(count)), "@E 999,999,999"));
}

// The text of an existing file, converted as `options` say; nullopt, unread,
// when it holds more than `max_bytes` (0: no bound).
std::optional<std::string> ReadText(std::string_view file, const ReadFileOptions& options,
                                    int64_t max_bytes) {
  const int handle = *OpenWithRetry(file, /*give_up_ends_program=*/true);
  if (max_bytes > 0) {
    const int64_t size = FSeek(handle, 0, kSeekEnd);
    if (size > max_bytes) {
      CloseAfterReading(handle, file);
      return std::nullopt;
    }
  }
  std::string text = ReadAll(handle, file);
  CloseAfterReading(handle, file);
  if (IsUtf16LeWithMark(text)) text = JUV_CONVERT_FROM_UTF16LE_TO_ANSI(text);
  if (options.from_utf8) text = JUV_CONVERT_FROM_UTF8(text);
  if (options.to_oem) text = plat::text::Cp1252ToOem858(text);
  return text;
}

// Lines SplitLines would make of `text`, counted without making them.
size_t CountLines(std::string_view text, std::string_view line_end) {
  size_t count = 0;
  size_t from = 0;
  for (size_t at; (at = text.find(line_end, from)) != std::string_view::npos;) {
    ++count;
    from = at + line_end.size();
  }
  return from < text.size() ? count + 1 : count;
}

void ShowProgress(const ReadFileOptions& options, size_t lines) {
  if (!options.progress) return;
  for (size_t n = kProgressEvery; n <= lines; n += kProgressEvery) {
    options.progress(ProgressCaption(n));
  }
}

std::vector<std::string> ReadLines(std::string_view file, const ReadFileOptions& options) {
  std::vector<std::string> lines;
  if (plat::os::FileExists(file)) {
    const std::string text = *ReadText(file, options, /*max_bytes=*/0);
    const std::string line_end = options.line_end ? *options.line_end : LineEndOf(text);
    lines = SplitLines(text, line_end);
    ShowProgress(options, lines.size());
  }
  if (options.progress) options.progress("");
  return lines;
}

void CreateFailed(std::string_view file, int error) {
  (void)MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + std::string(file),
                           "Fehler: " + std::to_string(error), FileErrorReason(error),
                           "Programm bricht ab - Service anfordern!"},
                 .picture = kPictureError});
  APPQUIT();
}

// Asks before an existing file is replaced; no ends the program.
void ConfirmReplace(std::string_view file, bool replace) {
  if (replace || !plat::os::FileExists(file)) return;
  const int key = MELDUNG({.lines = {"Achtung Datenfehler! Die Datei:", std::string(file),
                                     "existiert, soll aber jetzt erzeugt werden!",
                                     "Soll die bestehende Datei ersetzt werden?",
                                     "(Sonst wird dieses Programm abgebrochen.)"},
                           .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Abbruch"}},
                           .picture = kPictureQuestion});
  if (key != kKeyReturn) APPQUIT();
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text, std::string_view line_end) {
  std::vector<std::string> lines;
  if (line_end.empty()) line_end = kTextFileCrLf;
  while (!text.empty()) {
    const size_t end = text.find(line_end);
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      break;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + line_end.size());
  }
  return lines;
}

std::vector<std::string> SplitFields(std::string_view line, const FieldSplit& split) {
  std::vector<std::string> row;
  const std::string_view sep = split.separator;
  std::string_view rest = line;
  while (!rest.empty()) {
    std::string field;
    const bool last_allowed =
        split.max_fields > 0 && row.size() + 1 >= static_cast<size_t>(split.max_fields);
    const size_t at = sep.empty() || last_allowed ? std::string_view::npos : rest.find(sep);
    if (at == std::string_view::npos) {
      // As between fields, a separator at the end of the line opens no further one.
      if (last_allowed && !sep.empty() && rest.size() > sep.size() && rest.ends_with(sep)) {
        rest.remove_suffix(sep.size());
      }
      field = std::string(rest);
      rest = {};
    } else {
      field = std::string(rest.substr(0, at));
      rest.remove_prefix(at + sep.size());
    }
    if (split.unquote && field.size() > 2 && field.front() == '"' && field.back() == '"') {
      field = plat::xbase::StrTran(field.substr(1, field.size() - 2), "\"\"", "\"");
    }
    row.push_back(std::move(field));
    if (rest == sep) rest = {};  // a separator at the end opens no further field
  }
  while (static_cast<int>(row.size()) < split.field_count) row.emplace_back();
  return row;
}

std::vector<std::string> JUV_READFILE(std::string_view file, const ReadFileOptions& options) {
  return ReadLines(file, options);
}

std::vector<std::vector<std::string>> JUV_READFILE(std::string_view file, const FieldSplit& split,
                                                   const ReadFileOptions& options) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : ReadLines(file, options)) rows.push_back(SplitFields(line, split));
  return rows;
}

ImportFile ImportFile::Read(std::string_view file, const ImportLimits& limits,
                            const ReadFileOptions& options) {
  ImportFile out;
  out.limits_ = limits;
  if (plat::os::FileExists(file)) {
    std::optional<std::string> text = ReadText(file, options, limits.max_bytes);
    if (!text) {
      out.refusal_ = Refusal::kTooBig;
    } else {
      out.line_end_ = options.line_end ? *options.line_end : LineEndOf(*text);
      if (out.line_end_.empty()) out.line_end_ = kTextFileCrLf;
      const size_t count = CountLines(*text, out.line_end_);
      if (limits.max_lines > 0 && count > limits.max_lines) {
        out.refusal_ = Refusal::kTooManyLines;
      } else {
        out.text_ = std::move(*text);
        out.line_count_ = count;
        ShowProgress(options, count);
      }
    }
  }
  if (options.progress) options.progress("");
  return out;
}

ImportFile ImportFile::FromText(std::string text, std::string_view line_end) {
  ImportFile out;
  out.line_end_ = line_end.empty() ? LineEndOf(text) : std::string(line_end);
  out.line_count_ = CountLines(text, out.line_end_);
  out.text_ = std::move(text);
  return out;
}

std::string ImportFile::RefusalText() const {
  switch (refusal_) {
    case Refusal::kNone:
      return {};
    case Refusal::kTooBig:
      return "Quelldatei ist zu groß (mehr als " +
             std::to_string(limits_.max_bytes / (1024 * 1024)) + " MB)!";
    case Refusal::kTooManyLines:
      return "Quelldatei hat zu viele Zeilen (mehr als " + std::to_string(limits_.max_lines) + ")!";
  }
  return {};
}

void ImportFile::Rewind() {
  pos_ = 0;
  line_no_ = 0;
}

bool ImportFile::Next(std::string_view& line) {
  if (line_no_ >= line_count_) return false;
  const std::string_view text = text_;
  const size_t end = text.find(line_end_, pos_);
  if (end == std::string_view::npos) {
    line = text.substr(pos_);
    pos_ = text.size();
  } else {
    line = text.substr(pos_, end - pos_);
    pos_ = end + line_end_.size();
  }
  ++line_no_;
  return true;
}

bool ImportFile::Next(const FieldSplit& split, std::vector<std::string>& row) {
  std::string_view line;
  if (!Next(line)) return false;
  FieldSplit bounded = split;
  if (limits_.max_fields > 0 &&
      (bounded.max_fields == 0 || bounded.max_fields > limits_.max_fields)) {
    bounded.max_fields = limits_.max_fields;
  }
  row = SplitFields(line, bounded);
  return true;
}

std::optional<size_t> ImportFile::FirstLineWithNul() const {
  const size_t nul = text_.find('\0');
  if (nul == std::string::npos) return std::nullopt;
  return CountLines(std::string_view(text_).substr(0, nul + 1), line_end_);
}

std::string JUV_BINARYREADFILE(std::string_view file) {
  if (!plat::os::FileExists(file)) return {};
  const std::optional<int> handle = OpenWithRetry(file, /*give_up_ends_program=*/false);
  if (!handle) return {};
  std::string bytes = ReadAll(*handle, file);
  CloseAfterReading(*handle, file);
  return bytes;
}

int JUV_CREATEFILE(std::string_view file, const std::vector<std::string>& lines, bool replace,
                   bool last_line_end) {
  ConfirmReplace(file, replace);
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i];
    if (i + 1 < lines.size() || last_line_end) bytes += kTextFileCrLf;
  }
  // Written beside the file and renamed over it, so the old content stays
  // until the new one is complete.
  int error = PlannedFailure(FileOp::kCreate, file);
  if (error == 0) error = plat::os::WriteFileAtomic(file, bytes).code();
  if (error != 0) CreateFailed(file, -error);
  return 0;
}

int JUV_CREATEFILE(std::string_view file, bool replace) {
  ConfirmReplace(file, replace);
  const int handle = FCreate(file);
  if (handle < 0) CreateFailed(file, FError());
  return handle;
}

std::optional<std::vector<std::string>> LOWLEVEL_SATZ_LESEN(int handle,
                                                            const RecordOptions& options) {
  const std::string_view record_end =
      options.record_end.empty() ? kTextFileCrLf : std::string_view(options.record_end);
  const int64_t start = FSeek(handle, 0, kSeekCurrent);
  if (start < 0) return std::nullopt;

  std::string buffer;
  size_t search_from = 0;
  size_t end = std::string::npos;
  bool at_eof = false;
  // Read on until the record end turns up, so a record longer than one chunk
  // is not lost.
  while (end == std::string::npos && !at_eof) {
    const std::string chunk = FRead(handle, kRecordChunk);
    at_eof = chunk.size() < kRecordChunk;
    buffer += chunk;
    end = buffer.find(record_end, search_from);
    if (buffer.size() >= record_end.size()) search_from = buffer.size() - record_end.size() + 1;
  }
  if (end == std::string::npos) {
    if (buffer.empty()) return std::nullopt;  // the end of the file
    end = buffer.size();                      // a last record without its record end
  } else {
    (void)FSeek(handle, start + static_cast<int64_t>(end + record_end.size()), kSeekStart);
  }

  std::string record = buffer.substr(0, end);
  if (options.to_oem) record = plat::text::Cp1252ToOem858(record);
  if (options.to_ansi) record = plat::text::Oem858ToCp1252(record);
  if (!options.separator) return std::vector<std::string>{std::move(record)};

  std::vector<std::string> fields;
  const std::string& sep = *options.separator;
  std::string_view rest = record;
  for (size_t at; !sep.empty() && (at = rest.find(sep)) != std::string_view::npos;) {
    fields.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + sep.size());
  }
  if (!rest.empty()) fields.emplace_back(rest);
  return fields;
}

std::string GET_CSATZENDEZEICHEN(int handle) {
  const std::string head = FRead(handle, kRecordChunk);
  (void)FSeek(handle, 0, kSeekStart);
  if (head.find(kTextFileCrLf) != std::string::npos) return std::string(kTextFileCrLf);
  if (head.find('\n') != std::string::npos) return "\n";
  return std::string(kTextFileCrLf);
}

}  // namespace juv
