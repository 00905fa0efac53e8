#pragma once
// Key and FOR expressions of index files: a compiled xBase expression,
// evaluated once per record.
// Supported: field names and alias->field, literals (numbers, "text",
// 'text', .T. .F.), + - * / %, comparisons = == != <> # < <= > >= $,
// .AND. .OR. .NOT. !, and the functions UPPER LOWER STR STRZERO DTOS DTOC
// SUBSTR LEFT RIGHT TRIM RTRIM LTRIM ALLTRIM PADR PADL VAL IIF IF DESCEND
// DELETED RECNO EMPTY LEN STRTRAN REPLICATE STUFF TRANSFORM.
// Whole numbers are computed exactly while they fit 64 bits, the rest
// through the double (platform/base/whole_number.h).
// Compile refuses an unknown function or field with a message that names it,
// so a table whose index cannot be evaluated is refused at open, not at the
// first write. Names are matched ignoring case. Messages are German (1252),
// the expression's text as its bytes: they reach the user as the reason an
// order of another program is kept (table_orders.h).
// String = follows SET EXACT of the calling thread (prefix match when off);
// == always compares exactly. Text compares by byte value.
// STR(n) of a numeric field takes the field's width and decimals, of a
// computed number the decimals of the computation (two for / and %) and ten
// digits before the point, twenty for a value too wide for ten
// (Expression::Number), of VAL() the layout of the text it read; a width
// of 0 is ten places; an exact whole number's own digits, any other number
// at most 16 significant digits. A computed number
// that its double scaled to the decimals shows as a half at 16 digits
// rounds away from zero (130.1*1.5 is 195.2 at one place). A number too
// wide, infinite or NaN gives asterisks, as in the runtime (keys only,
// never field values).
// UPPER and LOWER map case in the code page the tables are kept in, as the
// compiling thread's settings say (1252 when ANSI, else OEM 858): every
// program writing one index must compute the same key for "Müller".
// An Expression is immutable after Compile and may be shared by threads;
// evaluation reads its record through the ExprRecord it is given.
// Rooms: expression_parser.cpp (text to tree, expression_node.h),
// expression_evaluator.cpp (operators), expression_functions.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/value.h"

namespace plat::table {

// The longest text an expression may make beyond its inputs: the widest
// text field a record can hold (keys are far shorter). PADR()/PADL() that
// pads to more, or a + or - of two texts that gives more, is refused, at
// compile time when the widths are constants. At evaluation the memos the
// record gave (each once) add to it, so that joining a long memo with the
// record's fields is never refused. Texts the table holds (memos of
// megabytes) and what cuts, maps, trims or searches them never are.
// Counts and positions of any size are clamped, never converted blindly.
inline constexpr size_t kMaxExprText = 65535;
// The widest text of a number: STR() to more gives this many characters,
// and a numeric NTX key may be no wider.
inline constexpr size_t kMaxNumberText = 60;

// What a field name resolves to at compile time.
struct ExprField {
  int slot = 0;  // handed back to ExprRecord::Field
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

// Maps (alias, field) to a slot; alias is empty for a plain field name.
// nullopt: no such field.
using ExprResolver =
    std::function<std::optional<ExprField>(std::string_view alias, std::string_view field)>;

// The record an evaluation reads.
class ExprRecord {
 public:
  virtual ~ExprRecord() = default;
  virtual Value Field(int slot) const = 0;
  virtual bool Deleted() const = 0;
  virtual uint32_t RecNo() const = 0;
};

struct ExprNode;

class Expression {
 public:
  Expression();
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  static Result<Expression> Compile(std::string_view text, const ExprResolver& resolver);

  // A type error (text plus number, a function given the wrong type) is
  // InvalidArgument naming the expression.
  Result<Value> Evaluate(const ExprRecord& record) const;

  const std::string& text() const { return text_; }
  bool empty() const { return root_ == nullptr; }

  // A text (C) field, or UPPER() of one: the most common key, which hot
  // paths copy from the record bytes instead of evaluating.
  struct FieldText {
    int slot = 0;
    bool upper = false;
    bool ansi = true;  // upper case of code page 1252, else of OEM 858
  };
  std::optional<FieldText> AsFieldText() const;
  // A field name alone: what evaluating it gives is that field's value, so
  // readers of many records may fetch the field without the evaluator.
  std::optional<ExprField> AsField() const;
  // The width and decimals a numeric NTX made over the expression takes,
  // and STR() without a width gives its number where that is fixed: a
  // numeric field's own; a computed number ten digits before the point and
  // the decimals of the computation (BETRAG*2 over N10.2: 13 and 2), where
  // STR() widens a value of ten digits and more to twenty; VAL() ten
  // digits, where STR() takes the layout of the text. Meaningless for
  // others.
  struct NumberForm {
    int width = 10;
    int decimals = 0;
  };
  NumberForm Number() const;
  // Whether a text it gives has one length whatever the record: no memo, no
  // trim, STRTRAN() or IIF(), every width, count and position a constant.
  // Then the length of a blank record's key is that of every key.
  bool FixedLength() const { return fixed_length_; }

 private:
  std::string text_;
  bool ansi_ = true;  // the tables' code page at compile time: 1252, else 858
  bool fixed_length_ = false;
  std::shared_ptr<const ExprNode> root_;
};

}  // namespace plat::table
