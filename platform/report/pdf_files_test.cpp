#include "platform/report/pdf_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "platform/os/testing/file_size_limit.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/report/pdf_a3.h"

namespace plat::report {
namespace {

namespace fs = std::filesystem;

class PdfFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::EnsureApplication();
    sandbox_.MakeDirs("EXPORT");
    sandbox_.MakeDirs("home");
    sandbox_.Put("EXPORT/Anlage.txt", std::string(3000, 'a'));
    sandbox_.Put("EXPORT/factur-x.xml", "<xml/>");
    victim_ = sandbox_.Put("home/secret.txt", "untouched");
    MakePdf(Host("EXPORT/Rechnung.pdf"), "Rechnung");
    MakePdf(Host("EXPORT/Seite.pdf"), "Seite");
    original_ = os::testing::HostSandbox::Read(Host("EXPORT/Rechnung.pdf"));
  }

  fs::path Host(const std::string& relative) const { return sandbox_.root() / relative; }

  static void MakePdf(const fs::path& file, const char* text) {
    QPdfWriter writer(QString::fromStdString(file.string()));
    QPainter painter(&writer);
    painter.drawText(100, 100, QString::fromLatin1(text));
  }

  // The names in EXPORT other than the files SetUp made.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Host("EXPORT"))) {
      const std::string name = e.path().filename().string();
      if (name != "Anlage.txt" && name != "factur-x.xml" && name != "Rechnung.pdf" &&
          name != "Seite.pdf") {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  struct Writer {
    const char* name;
    std::function<Status(const fs::path& pdf)> run;
  };
  std::vector<Writer> Writers() const {
    const fs::path attachment = Host("EXPORT/Anlage.txt");
    const fs::path page = Host("EXPORT/Seite.pdf");
    HybridInvoice invoice;
    invoice.xml = Host("EXPORT/factur-x.xml");
    invoice.zugferd_version = "2.1";
    invoice.conformance_level = "EXTENDED";
    invoice.supplements = {attachment};
    return {
        {"AttachFilesToPdf",
         [=](const fs::path& pdf) { return AttachFilesToPdf(pdf, {attachment}); }},
        {"AppendPdfPages", [=](const fs::path& pdf) { return AppendPdfPages(pdf, page); }},
        {"MakeHybridInvoice", [=](const fs::path& pdf) { return MakeHybridInvoice(pdf, invoice); }},
    };
  }

  os::testing::HostSandbox sandbox_{"plat_report_files"};
  fs::path victim_;
  std::string original_;
};

TEST_F(PdfFilesTest, LinksPlantedUnderTheOldTemporaryNameAreNotFollowed) {
  const fs::path pdf = Host("EXPORT/Rechnung.pdf");
  const fs::path planted = Host("EXPORT/.Rechnung.pdf." + std::to_string(::getpid()) + ".tmp");
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    fs::create_symlink(victim_, planted);
    const Status s = w.run(pdf);
    EXPECT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(os::testing::HostSandbox::Read(victim_), "untouched");
    EXPECT_FALSE(fs::is_symlink(pdf));
    EXPECT_TRUE(LooksLikePdf(pdf));
    fs::remove(planted);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

TEST_F(PdfFilesTest, FileSizeLimitKeepsTheOriginalAndNamesTheFile) {
  const fs::path pdf = Host("EXPORT/Rechnung.pdf");
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    // 0: refused with the file's name; 1: answered success; 2: refused namelessly.
    const int result = os::testing::InChildWithFileSizeLimit(1000, [&] {
      const Status s = w.run(pdf);
      if (s.ok()) return 1;
      return s.message().find("Rechnung.pdf") != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(os::testing::HostSandbox::Read(pdf), original_);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace plat::report
