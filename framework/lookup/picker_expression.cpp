#include "framework/lookup/picker_expression.h"

#include "platform/table/table_context.h"

namespace juv {

class PickerExpression::Record : public plat::table::ExprRecord {
 public:
  explicit Record(const PickerExpression& owner) : owner_(owner) {}
  plat::Value Field(int slot) const override {
    const FieldRef& ref = owner_.fields_[static_cast<size_t>(slot)];
    plat::Result<plat::Value> value = ref.area->Get(ref.position);
    return value.ok() ? std::move(*value) : plat::Value();
  }
  bool Deleted() const override { return owner_.selected_->deleted(); }
  uint32_t RecNo() const override { return owner_.selected_->recno(); }

 private:
  const PickerExpression& owner_;
};

plat::Result<PickerExpression> PickerExpression::Compile(std::string_view text,
                                                         std::string_view selected) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  PickerExpression compiled;
  compiled.selected_ = tables.Find(selected);
  if (compiled.selected_ == nullptr) {
    return plat::Status::NotFound("alias " + std::string(selected) + " is not open");
  }
  std::vector<FieldRef>& fields = compiled.fields_;
  plat::table::WorkArea* default_area = compiled.selected_;
  const plat::table::ExprResolver resolver =
      [&](std::string_view alias, std::string_view name) -> std::optional<plat::table::ExprField> {
    plat::table::WorkArea* area = alias.empty() ? default_area : tables.Find(alias);
    if (area == nullptr) return std::nullopt;
    const std::optional<int> position = area->FieldPosition(name);
    if (!position) return std::nullopt;
    const plat::table::FieldDescriptor& f = area->header().fields[*position - 1];
    fields.push_back({area, *position});
    return plat::table::ExprField{static_cast<int>(fields.size()) - 1, f.type, f.length,
                                  f.decimals};
  };
  plat::Result<plat::table::Expression> expression =
      plat::table::Expression::Compile(text, resolver);
  if (!expression.ok()) return expression.status();
  compiled.expression_ = std::move(*expression);
  compiled.field_alone_ = compiled.expression_.AsField();
  return compiled;
}

std::optional<std::string_view> PickerExpression::FieldText() const {
  if (!field_alone_ || field_alone_->type != 'C') return std::nullopt;
  const FieldRef& ref = fields_[static_cast<size_t>(field_alone_->slot)];
  return ref.area->FieldBytes(ref.position);
}

plat::Value PickerExpression::Evaluate() const {
  if (field_alone_) return Record(*this).Field(field_alone_->slot);
  if (expression_.empty()) return plat::Value();
  plat::Result<plat::Value> value = expression_.Evaluate(Record(*this));
  return value.ok() ? std::move(*value) : plat::Value();
}

}  // namespace juv
