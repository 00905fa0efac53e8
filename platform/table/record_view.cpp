#include "platform/table/record_view.h"

#include <string_view>

#include "platform/table/field_class.h"
#include "platform/table/field_codec.h"

namespace plat::table {
namespace {

// Stored bytes as a message shows them: control and high bytes as \xNN.
std::string ShownBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\') {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    }
  }
  return out;
}

// Out of line: the other types' path stays as short as it was.
[[gnu::noinline]] Result<Value> ReadMemo(const FieldDescriptor& f, std::string_view bytes,
                                         MemoFile* memo) {
  // The one rule every run reads a pointer by: one it cannot follow is
  // damage, named, never read as another block or as no memo.
  const MemoPointer pointer = ClassifyMemoPointer(f, bytes);
  if (pointer.cls != FieldClass::kValue) {
    const std::string file = memo != nullptr ? memo->file().path().string() + ": " : "";
    return Status::Corruption(file + "memo pointer \"" + ShownBytes(bytes) + "\" of field " +
                              f.name + " names no block");
  }
  if (pointer.block == 0 || memo == nullptr) return Value::MakeMemo(std::string());
  Result<std::string> text = memo->Read(pointer.block);
  if (!text.ok()) return text.status();
  return Value::MakeMemo(std::move(*text));
}

}  // namespace

Result<Value> RecordView::Get(int field) const {
  const FieldDescriptor& f = header_.fields[field];
  std::string_view bytes(bytes_.data() + f.offset, f.length);
  if (f.type != 'M') return DecodeField(f, bytes);
  return ReadMemo(f, bytes, memo_);
}

Value RecordView::Field(int slot) const {
  Result<Value> v = Get(slot);
  return v.ok() ? std::move(*v) : Value::MakeMemo(std::string());
}

ExprResolver FieldResolver(const DbfHeader& header, std::string alias) {
  for (char& c : alias) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return [&header, alias = std::move(alias)](std::string_view a,
                                             std::string_view name) -> std::optional<ExprField> {
    if (!a.empty() && a != alias && a != "FIELD" && a != "_FIELD") return std::nullopt;
    std::optional<int> index = header.FindField(name);
    if (!index) return std::nullopt;
    const FieldDescriptor& f = header.fields[*index];
    return ExprField{*index, f.type, f.length, f.decimals};
  };
}

}  // namespace plat::table
