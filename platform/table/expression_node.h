#pragma once
// The compiled tree of an Expression (expression.h), shared by its parser
// (expression_parser.cpp), its evaluator (expression_evaluator.cpp) and the
// functions it calls (expression_functions.cpp). A tree is immutable once
// parsed; threads may share it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/value.h"
#include "platform/table/expression.h"

namespace plat::table {

enum class Op {
  kConst,
  kField,
  kNeg,
  kNot,
  kAnd,
  kOr,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kMod,
  kEq,
  kExactEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kContains,
  kCall,
};

enum class Fn {
  kUpper,
  kLower,
  kStr,
  kStrZero,
  kDtos,
  kDtoc,
  kSubstr,
  kLeft,
  kRight,
  kRtrim,
  kLtrim,
  kAlltrim,
  kPadr,
  kPadl,
  kVal,
  kIif,
  kDescend,
  kDeleted,
  kRecno,
  kEmpty,
  kLen,
  kStrtran,
  kReplicate,
  kStuff,
  kTransform,
};

struct ExprNode {
  Op op = Op::kConst;
  Value constant;
  ExprField field;
  Fn fn = Fn::kUpper;
  std::vector<std::unique_ptr<ExprNode>> args;
  // What STR() without a width makes of this node's number, fixed at
  // compile time (NumberFormOf): a field's own width; a computed number's
  // decimals, its width then set by its value (Evaluator::FormOf); VAL()'s
  // by the text it reads.
  Expression::NumberForm number;
  enum class Width : uint8_t { kFixed, kComputed, kRead };
  Width width = Width::kComputed;
  bool reads_text = false;   // a VAL() below sets the decimals
  int literal_decimals = 0;  // of a number literal: the digits written after the point
};

// Places before the point STR() gives a computed number (a value too wide
// for them takes twenty, ComputedDigits).
inline constexpr int kComputedDigits = 10;

// Texts an expression makes are bounded where they grow beyond their
// inputs: a + or - of two texts, a PADR()/PADL() that pads. A text the table
// holds (a memo may have megabytes) and whatever cuts, maps or searches it
// is never refused, or one long memo would make the table's index unusable.
inline bool JoinFits(size_t a, size_t b) { return a == 0 || b == 0 || a + b <= kMaxExprText; }
inline std::string TooLong(const std::string& what) {
  return what + " ergibt einen Text länger als " + std::to_string(kMaxExprText);
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The tree of `text`, its fields named through `resolver`; InvalidArgument
// naming the expression when it is no expression we evaluate.
Result<std::unique_ptr<ExprNode>> ParseExpression(std::string_view text,
                                                  const ExprResolver& resolver);
// Whether the text of `n` has one length for every record (Expression::
// FixedLength). Numbers count as fixed: STR() of a computed one may widen
// to twenty places, but a key cuts it to the length of the blank record's,
// as the other programs cut it.
bool FixedLengthOf(const ExprNode& n);

}  // namespace plat::table
