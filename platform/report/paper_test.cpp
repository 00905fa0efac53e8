#include "platform/report/paper.h"

#include <gtest/gtest.h>

#include <QSizeF>
#include <QString>

namespace plat::report {
namespace {

TEST(PaperTest, KeptPageSetupWinsOverTheForm) {
  const QPageSize form(QSizeF(210, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  struct Case {
    const char* setup;
    QPageSize::PageSizeId expected;  // Custom: the form's own size
  };
  const Case cases[] = {
      {"A5", QPageSize::A5}, {"Letter", QPageSize::Letter}, {"", QPageSize::Custom},
      {"Tapete", QPageSize::Custom}, {"Custom", QPageSize::Custom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    const QPageSize paper = PaperFromSetup(c.setup, form);
    if (c.expected == QPageSize::Custom) {
      EXPECT_TRUE(paper.isEquivalentTo(form));
    } else {
      EXPECT_EQ(paper.id(), c.expected);
    }
  }
}

}  // namespace
}  // namespace plat::report
