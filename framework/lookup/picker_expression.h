#pragma once
// An xBase expression of a picker row, compiled once over the work areas of
// the calling thread's current table context: plain field names belong to
// the work area that counts as selected when the expression is evaluated,
// alias->field to any open work area. RECNO() and DELETED() read that same
// work area.
//
// Borrows the work areas: they must stay open while the expression is used.
// Thread safety: the thread whose work areas it reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/value.h"
#include "platform/table/expression.h"
#include "platform/table/work_area.h"

namespace juv {

class PickerExpression {
 public:
  PickerExpression() = default;
  PickerExpression(PickerExpression&&) noexcept = default;
  PickerExpression& operator=(PickerExpression&&) noexcept = default;

  // `selected`: the alias whose fields plain names read. An unknown alias,
  // field or function is an error naming the text.
  static plat::Result<PickerExpression> Compile(std::string_view text, std::string_view selected);

  // The value for the current records; nil when evaluation fails (a type
  // error in the data), so one odd record cannot stop the picker.
  plat::Value Evaluate() const;
  // The stored bytes of a C field named alone ("NAME", "RKUND->KURZ"), which
  // are its value, for copying without a Value; nullopt for any other
  // expression. Valid until that work area moves.
  std::optional<std::string_view> FieldText() const;
  const std::string& text() const { return expression_.text(); }

 private:
  struct FieldRef {
    plat::table::WorkArea* area = nullptr;  // not owned
    int position = 0;                       // from 1
  };
  class Record;

  plat::table::Expression expression_;
  std::vector<FieldRef> fields_;
  plat::table::WorkArea* selected_ = nullptr;  // not owned
  // The expression is one field alone: read without evaluating.
  std::optional<plat::table::ExprField> field_alone_;
};

}  // namespace juv
