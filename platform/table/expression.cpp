#include "platform/table/expression.h"

#include <memory>

#include "platform/base/thread_settings.h"
#include "platform/table/expression_evaluator.h"
#include "platform/table/expression_node.h"

namespace plat::table {

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Result<Expression> Expression::Compile(std::string_view text, const ExprResolver& resolver) {
  Expression e;
  e.text_ = std::string(text);
  e.ansi_ = CurrentSettings().charset_ansi;
  Result<std::unique_ptr<ExprNode>> root = ParseExpression(text, resolver);
  if (!root.ok()) return root.status();
  e.fixed_length_ = FixedLengthOf(**root);
  e.root_ = std::shared_ptr<const ExprNode>(std::move(*root));
  return e;
}

std::optional<Expression::FieldText> Expression::AsFieldText() const {
  if (!root_) return std::nullopt;
  const ExprNode* n = root_.get();
  bool upper = false;
  if (n->op == Op::kCall && n->fn == Fn::kUpper && n->args.size() == 1) {
    upper = true;
    n = n->args[0].get();
  }
  if (n->op != Op::kField || n->field.type != 'C') return std::nullopt;
  return FieldText{n->field.slot, upper, ansi_};
}

Expression::NumberForm Expression::Number() const { return root_ ? root_->number : NumberForm{}; }

std::optional<ExprField> Expression::AsField() const {
  if (!root_ || root_->op != Op::kField) return std::nullopt;
  return root_->field;
}

Result<Value> Expression::Evaluate(const ExprRecord& record) const {
  if (!root_) return Status::InvalidArgument("leerer Ausdruck");
  Evaluator ev(record, text_, ansi_);
  return ev.Eval(*root_);
}

}  // namespace plat::table
