#pragma once
// The pre-run of the SQL export: rebuilds QSKUND and QRKUND, one row per
// contact of the tagged contact memos APARTNER of SKUND and RKUND, so that
// the export writes the contacts as tables of their own. Contacts are
// numbered "01", "02", ... within their account in memo order; a contact
// without any value takes no number.
//
// Both target tables are opened EXCLUSIVE and emptied first, so a second
// run gives the same tables; SKUND and RKUND are only read.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"

namespace juv::sqlexport {

JobSpec ContactSplitSpec();

class SQLEX__APARTNER_Class : public BatchJob {
 public:
  SQLEX__APARTNER_Class() : BatchJob(ContactSplitSpec()) {}
  void DivInits() override;
  void Verarbeitung() override;
};

// The menu function of "~4 !1! DBF zu SQL: Vorlauf Ansprechpartner!".
void WIN_DBF_TO_SQL_ANSPRECHPARTNER();

}  // namespace juv::sqlexport
