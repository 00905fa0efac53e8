#pragma once
// The evaluation of an Expression's tree over one record: operators and
// comparisons (expression_evaluator.cpp), the functions it calls
// (expression_functions.cpp). One Evaluator per evaluation, on the calling
// thread; it borrows the record and the expression's text.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/value.h"
#include "platform/table/expression.h"
#include "platform/table/expression_node.h"

namespace plat::table {

class Evaluator {
 public:
  Evaluator(const ExprRecord& record, const std::string& text, bool ansi)
      : record_(record), text_(text), ansi_(ansi) {}

  Result<Value> Eval(const ExprNode& n) {
    Value v = Run(n);
    if (!error_.empty()) return Status::InvalidArgument("Ausdruck " + text_ + ": " + error_);
    return v;
  }

 private:
  Value Fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return Value();
  }

  // A text may grow to kMaxExprText beyond what the record holds: its
  // fields (a record is never longer than that) and the memos read so far,
  // each counted once. So a key over a memo another program wrote at any
  // length is made whenever its result fits, and a text that only repeats
  // itself still ends near the record's own size.
  size_t Longest() const { return kMaxExprText + held_; }
  bool Joins(size_t a, size_t b) const { return a == 0 || b == 0 || a + b <= Longest(); }
  std::string BeyondLongest(const std::string& what) const {
    return what + " ergibt einen Text länger als " + std::to_string(Longest());
  }
  void Hold(int slot, const Value& memo) {
    if (!memo.IsChar() || memo.AsString().empty()) return;
    if (std::find(memo_slots_.begin(), memo_slots_.end(), slot) != memo_slots_.end()) return;
    memo_slots_.push_back(slot);
    held_ += memo.AsString().size();
  }

  Value Run(const ExprNode& n);
  Value Compare(Op op, const Value& a, const Value& b);

  // The width and decimals STR() gives `value`, the number of node `n`
  // (NumberFormOf).
  Expression::NumberForm FormOf(const ExprNode& n, double value);
  // The decimals node `n`'s number carries for this record.
  int DecimalsOf(const ExprNode& n);

  Value Call(const ExprNode& n);
  // STRTRAN, REPLICATE and STUFF, which take up to five arguments. Where
  // they make a text longer than their inputs, it is bounded as a + is.
  Value Edit(const ExprNode& n);

  const ExprRecord& record_;
  const std::string& text_;
  bool ansi_;  // case mapping of code page 1252, else of OEM 858
  std::string error_;
  size_t held_ = 0;              // bytes of the memos read, each once
  std::vector<int> memo_slots_;  // the memos counted in held_
};

}  // namespace plat::table
