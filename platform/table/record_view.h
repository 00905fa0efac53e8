#pragma once
// One record's bytes seen as field values: what Get() answers and what key
// and FOR expressions read. Slots are field indexes.
// Borrows the header, the bytes and the memo file: they must outlive the
// view. One thread.

#include <string>

#include "platform/base/result.h"
#include "platform/table/dbf_header.h"
#include "platform/table/expression.h"
#include "platform/table/memo_file.h"

namespace plat::table {

class RecordView : public ExprRecord {
 public:
  RecordView(const DbfHeader& header, const std::string& bytes, MemoFile* memo, uint32_t recno)
      : header_(header), bytes_(bytes), memo_(memo), recno_(recno) {}

  // A memo that cannot be read is an error here; Field() answers "" then.
  Result<Value> Get(int field) const;

  Value Field(int slot) const override;
  const std::string& bytes() const { return bytes_; }
  const DbfHeader& header() const { return header_; }
  bool Deleted() const override { return !bytes_.empty() && bytes_[0] == '*'; }
  uint32_t RecNo() const override { return recno_; }

 private:
  const DbfHeader& header_;
  const std::string& bytes_;
  MemoFile* memo_;
  uint32_t recno_;
};

// Resolves plain field names and `alias`->field of the table's own alias.
ExprResolver FieldResolver(const DbfHeader& header, std::string alias);

}  // namespace plat::table
