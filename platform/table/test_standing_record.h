#pragma once
// The record a work area stands on, as a key or FOR expression reads it:
// tests evaluate an order's key for the current record with it.
// `area` must outlive it; one thread.

#include <cstdint>

#include "platform/table/expression.h"
#include "platform/table/work_area.h"

namespace plat::table {

class StandingRecord : public ExprRecord {
 public:
  explicit StandingRecord(WorkArea& area) : area_(area) {}
  Value Field(int slot) const override {
    Result<Value> v = area_.Get(slot + 1);
    return v.ok() ? *v : Value();
  }
  bool Deleted() const override { return area_.deleted(); }
  uint32_t RecNo() const override { return area_.recno(); }

 private:
  WorkArea& area_;
};

}  // namespace plat::table
