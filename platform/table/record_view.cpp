#include "platform/table/record_view.h"

#include <string_view>

#include "platform/table/field_codec.h"

namespace plat::table {

Result<Value> RecordView::Get(int field) const {
  const FieldDescriptor& f = header_.fields[field];
  std::string_view bytes(bytes_.data() + f.offset, f.length);
  if (f.type != 'M') return DecodeField(f, bytes);
  const uint32_t block = DecodeMemoBlock(f, bytes);
  if (block == 0 || memo_ == nullptr) return Value::MakeMemo(std::string());
  Result<std::string> text = memo_->Read(block);
  if (!text.ok()) return text.status();
  return Value::MakeMemo(std::move(*text));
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
