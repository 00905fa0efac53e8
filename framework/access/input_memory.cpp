#include "framework/access/input_memory.h"

#include "framework/access/parameter_files.h"
#include "framework/access/parameter_line.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr std::string_view kLineBreakMark = "<JUV_Inputsafe_Zeilenumbruch>";

std::string MemoryLine(std::string_view kind, size_t number, const plat::Value& value) {
  std::string line = std::string(kind) + xb::StrZero(static_cast<double>(number), 4);
  switch (ParameterType(value)) {
    case 'N':
      return line + "(N)=" + FullNumberText(value.AsNumber());
    case 'D':
      return line + "(D)=" + xb::Dtos(value.AsDate());
    case 'C':
      return line + "(C)=" + xb::StrTran(value.AsString(), "\r\n", kLineBreakMark);
    case 'L':
      return line + "(L)=" + (value.AsLogical() ? "TRUE" : "FALSE");
    default:
      return line;
  }
}

// The value of a line's text by its type letter; nil for another letter.
plat::Value MemoryValue(char type, std::string_view text) {
  switch (type) {
    case 'N':
      return xb::Val(xb::AllTrim(text));
    case 'D':
      return xb::Stod(text);
    case 'C':
      return xb::StrTran(text, kLineBreakMark, "\r\n");
    case 'L':
      return text == "TRUE";
    default:
      return plat::Value();
  }
}

}  // namespace

std::string InputMemoryFilePath(std::string_view name) {
  return oMainWindow().JUV_Local_Home + R"(InputSafe\)" + std::string(name) + ".ini";
}

void CARGOSPEICHERN(const plat::ValueArray& fields, std::string_view file,
                    const plat::ValueArray* extras) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < fields.size(); ++i) lines.push_back(MemoryLine("cargo", i + 1, fields[i]));
  if (extras != nullptr) {
    for (size_t i = 0; i < extras->size(); ++i) {
      lines.push_back(MemoryLine("zusaz", i + 1, (*extras)[i]));
    }
  }
  // A folder that cannot be made ends the program inside JUV_CHECKPATH.
  const size_t cut = file.rfind('\\');
  if (cut != std::string_view::npos) (void)JUV_CHECKPATH(file.substr(0, cut));

  if (!WriteParameterFileLines(file, lines).ok()) {
    MELDUNG({.lines = {"Datei konnte nicht ersetzt werden:", std::string(file),
                       "Eingaben werden nicht für nächsten Aufruf gespeichert!"},
             .picture = kPictureWarning});
  }
}

plat::ValueArray CARGOLESEN(plat::ValueArray& fields, std::string_view file,
                            const std::function<void(size_t row)>& redisplay) {
  plat::ValueArray extras;
  for (const std::string& line : ReadParameterFileLines(file)) {
    const std::string kind = xb::Left(line, 5);
    const char type = line.size() >= 11 ? line[10] : ' ';
    const std::string text = xb::SubStr(line, 14);
    if (kind == "cargo") {
      const double row = xb::Val(xb::SubStr(line, 6, 4));
      if (row < 1 || row > static_cast<double>(fields.size())) continue;
      plat::Value& field = fields[static_cast<size_t>(row) - 1];
      // A form whose fields moved keeps its own values where the types differ.
      if (ParameterType(field) != type) continue;
      plat::Value value = MemoryValue(type, text);
      field = field.type() == 'M' ? plat::Value::MakeMemo(value.AsString()) : std::move(value);
      if (redisplay) redisplay(static_cast<size_t>(row) - 1);
    } else if (kind == "zusaz") {
      plat::Value value = MemoryValue(type, text);
      if (!value.IsNil()) extras.push_back(std::move(value));
    }
  }
  return extras;
}

}  // namespace juv
