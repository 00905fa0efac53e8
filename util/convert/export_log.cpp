#include "util/convert/export_log.h"

#include "framework/base/left_out.h"
#include "platform/os/file_ops.h"

namespace juv::convert {
namespace {

// A table of blank numbers gives a line per record: written in chunks.
constexpr size_t kFlushBytes = 64 * 1024;

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NameOf(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string TemporaryOf(const std::string& path) {
  return TemporaryName(FolderOf(path), NameOf(path));
}

}  // namespace

ExportLog::ExportLog(std::string path) : path_(std::move(path)) {}

void ExportLog::Line(const std::string& text) {
  if (!status_.ok()) return;
  if (!started_) {
    started_ = true;
    temporary_.Add(TemporaryOf(path_));
    plat::os::OsResult<ReportFile> created = ReportFile::Create(TemporaryOf(path_));
    if (!created.ok()) {
      status_ = created.status();
      return;
    }
    file_ = std::move(*created);
    buffer_ = "Tabelle\tSatz\tFeld\tAbweichung\r\n";
  }
  buffer_ += text;
  buffer_ += "\r\n";
  if (buffer_.size() >= kFlushBytes) Flush();
}

void ExportLog::Flush() {
  if (!buffer_.empty()) file_.Write(buffer_);
  buffer_.clear();
}

void ExportLog::Record(std::string_view table, uint32_t record,
                       const std::vector<TextField>& fields, const std::vector<LostValue>& lost) {
  for (const LostValue& value : lost) {
    const std::string& field = fields[value.field].name;
    ++table_counts_[field];
    if ((value.losses & kLeftOutLosses) != 0) ++table_left_out_;
    Line(std::string(table) + "\t" + std::to_string(record) + "\t" + field + "\t" +
         LossText(value.losses));
  }
}

void ExportLog::Renamed(std::string_view table, std::string_view field,
                        std::string_view reason) {
  ++table_counts_[std::string(field)];
  Line(std::string(table) + "\tKopf\t" + std::string(field) + "\t" + std::string(reason));
}

void ExportLog::Note(std::string_view table, std::string_view record, std::string_view item,
                     std::string_view reason, bool left_out) {
  ++table_counts_[std::string(item)];
  if (left_out) ++table_left_out_;
  Line(std::string(table) + "\t" + std::string(record) + "\t" + std::string(item) + "\t" +
       std::string(reason));
}

void ExportLog::EndTable(std::string_view table, bool written) {
  long values = 0;
  for (const auto& [field, n] : table_counts_) {
    Line(std::string(table) + "\tgesamt\t" + field + "\t" + std::to_string(n));
    values += n;
  }
  table_counts_.clear();
  if (!written && values > 0) {
    Line(std::string(table) + "\t\t\tnicht exportiert, nicht gezählt");
  }
  if (written) {
    count_ += values;
    left_out_ += table_left_out_;
    NoteLeftOut("Werte ausgelassen: " + std::string(table), table_left_out_);
  }
  table_left_out_ = 0;
}

plat::os::OsStatus ExportLog::Close() {
  Line("Werte nicht unverändert exportiert: " + std::to_string(count_));
  if (!status_.ok()) return status_;
  Flush();
  status_ = file_.Close();
  if (!status_.ok()) return status_;
  status_ = plat::os::FileRename(TemporaryOf(path_), path_, plat::os::IfExists::kReplace);
  if (status_.ok()) temporary_.Release();
  return status_;
}

}  // namespace juv::convert
