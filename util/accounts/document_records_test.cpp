#include "util/accounts/document_records.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/table_events.h"
#include "util/accounts/accounts_test_fixture.h"

namespace juv {
namespace {

using plat::Value;

class DocumentRecordsTest : public AccountsTest {
 protected:
  StoreResult Store(const std::string& konto, const std::string& source) {
    return StoreDocument("XKUDOK", konto, kFolder, source, DocumentTypeOf(source).extension);
  }
};

TEST(DocumentTypeTest, RefusesExecutableTypesRegardlessOfCase) {
  struct Case {
    const char* path;
    bool refused;
    const char* extension;
  };
  constexpr Case kCases[] = {
      {R"(C:\IN\setup.exe)", true, ""},
      {R"(C:\IN\Setup.Exe)", true, ""},
      {R"(C:\IN\run.bat)", true, ""},
      {R"(C:\IN\x.js)", true, ""},
      {R"(C:\IN\x.jse)", true, ""},
      {R"(C:\IN\run.sh)", true, ""},
      {R"(C:\IN\start.desktop)", true, ""},
      {R"(C:\IN\tool.AppImage)", true, ""},
      {R"(C:\IN\x.json)", false, "json"},
      {R"(C:\IN\bericht.pdf)", false, "pdf"},
      {R"(C:\IN\Bericht.PDF)", false, "PDF"},
      {R"(C:\IN\notes.html5x)", false, "TXT"},
      {R"(C:\IN\readme)", false, "TXT"},
      {R"(C:\my.docs\readme)", false, "TXT"},
      {R"(C:\a.b\x)", false, "TXT"},
      {R"(C:\IN\punkt.)", false, "TXT"},
      // Names as Windows opens them: trailing blanks and points fall away.
      {"C:\\IN\\x.sh ", true, ""},
      {"C:\\IN\\x.exe ", true, ""},
      {"C:\\IN\\x.EXE. . ", true, ""},
      {"C:\\IN\\x.bat...", true, ""},
      {"C:\\IN\\bericht.pdf  ", false, "pdf"},
      {"C:\\IN\\ . ", false, "TXT"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const DocumentType type = DocumentTypeOf(c.path);
    EXPECT_EQ(type.refused, c.refused);
    if (!c.refused) {
      EXPECT_EQ(type.extension, c.extension);
      EXPECT_EQ(type.as_text, std::string(c.extension) == "TXT");
    }
  }
}

TEST(DocumentTypeTest, NumbersHaveSevenDigits) {
  EXPECT_EQ(DocumentNumber(43), "0000043");
  EXPECT_EQ(DocumentFile(R"(F:\D\)", "0000042", "pdf "), R"(F:\D\0000042.pdf)");
}

TEST_F(DocumentRecordsTest, FirstImportIntoAnEmptyTableTakesNumberOne) {
  OpenCallerTables();
  const StoreResult r = Store("1000001", SourceFile("bericht.pdf", "PDF-Bytes"));
  ASSERT_EQ(r.outcome, StoreOutcome::kStored);
  EXPECT_EQ(r.dok_nr, "0000001");
  EXPECT_EQ(r.target, std::string(kFolder) + "0000001.pdf");
  EXPECT_EQ(ReadHost(StoredHost("0000001.pdf")), "PDF-Bytes");
  EXPECT_FALSE(Executable(StoredHost("0000001.pdf")));
  // Committed with number and account, and locked for the stamps.
  plat::table::WorkArea* area = Tables().Find("XKUDOK");
  EXPECT_TRUE(area->record_locked(r.recno));
  EXPECT_FALSE(area->file_locked());
  StampImported("XKUDOK", "pdf", R"(C:\TEMP\IN\bericht.pdf)");
  ASSERT_TRUE(CommitAndUnlock("XKUDOK"));
  ASSERT_TRUE(Seek("XKUDOK", 1, "0000001"));
  EXPECT_EQ(Text("XKUDOK", "KONTO"), "1000001");
  EXPECT_EQ(Text("XKUDOK", "EXTENSION"), "pdf ");
  EXPECT_EQ(Text("XKUDOK", "USER_ID"), "AB ");
  EXPECT_EQ(Field("XKUDOK", "DATUM").AsDate(), plat::os::Today());
  EXPECT_EQ(Text("XKUDOK", "INFO_MEMO"), "Originaldatei:\r\nC:\\TEMP\\IN\\bericht.pdf");
}

TEST_F(DocumentRecordsTest, ExecutableSourceIsStoredWithoutExecuteBit) {
  OpenCallerTables();
  const std::string source = SourceFile("skript.txt", "#!/bin/sh\n");
  std::filesystem::permissions(
      root_ / "C/TEMP/IN/skript.txt",
      std::filesystem::perms::owner_all | std::filesystem::perms::group_exec);
  ASSERT_EQ(Store("1000001", source).outcome, StoreOutcome::kStored);
  EXPECT_FALSE(Executable(StoredHost("0000001.txt")));
}

TEST_F(DocumentRecordsTest, NumbersAreGlobalAndKeepTheExtensionsCase) {
  MakeSkudok({Document("0000007", "1000002", "B", "pdf")});
  OpenCallerTables();
  const StoreResult r = Store("1000001", SourceFile("Bericht.PDF"));
  ASSERT_EQ(r.outcome, StoreOutcome::kStored);
  EXPECT_EQ(r.dok_nr, "0000008");
  EXPECT_TRUE(std::filesystem::exists(StoredHost("0000008.PDF")));
}

TEST_F(DocumentRecordsTest, FileAlreadyInTheFolderIsPassedOverAndKeepsItsBytes) {
  { std::ofstream(StoredHost("0000001.pdf"), std::ios::binary) << "alt"; }
  OpenCallerTables();
  const StoreResult r = Store("1000001", SourceFile("bericht.pdf", "neu"));
  ASSERT_EQ(r.outcome, StoreOutcome::kStored);
  EXPECT_EQ(r.dok_nr, "0000002");
  EXPECT_EQ(ReadHost(StoredHost("0000001.pdf")), "alt");
  EXPECT_EQ(ReadHost(StoredHost("0000002.pdf")), "neu");
}

TEST_F(DocumentRecordsTest, LastNumberIsGivenAndThenRefused) {
  MakeSkudok({Document("9999998", "1000002", "B", "pdf")});
  OpenCallerTables();
  const StoreResult last = Store("1000001", SourceFile("a.pdf"));
  ASSERT_EQ(last.outcome, StoreOutcome::kStored);
  EXPECT_EQ(last.dok_nr, "9999999");
  ASSERT_TRUE(CommitAndUnlock("XKUDOK"));
  const StoreResult refused = Store("1000001", SourceFile("b.pdf"));
  EXPECT_EQ(refused.outcome, StoreOutcome::kNumbersExhausted);
  EXPECT_EQ(refused.number, 10000000);
  EXPECT_FALSE(Tables().Find("XKUDOK")->file_locked());
  EXPECT_EQ(*Tables().Find("XKUDOK")->RecordCount(), 2u);
}

TEST_F(DocumentRecordsTest, FailedCopyLeavesNoRecordAndTheNumberIsFreeAgain) {
  OpenCallerTables();
  // The source vanished between the choice and the copy.
  const StoreResult r = Store("1000001", R"(C:\TEMP\IN\weg.pdf)");
  EXPECT_EQ(r.outcome, StoreOutcome::kCopyFailed);
  EXPECT_FALSE(Seek("XKUDOK", 1, "0000001"));
  EXPECT_FALSE(Tables().Find("XKUDOK")->record_locked(r.recno));
  const StoreResult next = Store("1000001", SourceFile("da.pdf"));
  ASSERT_EQ(next.outcome, StoreOutcome::kStored);
  EXPECT_EQ(next.dok_nr, "0000001");
}

TEST_F(DocumentRecordsTest, FileLockHeldElsewhereEndsTheImportUnwritten) {
  OpenCallerTables();
  plat::table::OpenOptions other;
  other.path = plat::os::HostPath(kSkudok);
  other.mode = plat::table::ShareMode::kShared;
  other.alias = "ANDERER";
  const int selected = Tables().current();
  ASSERT_TRUE(Tables().Use(other).ok());
  ASSERT_TRUE(*Tables().Find("ANDERER")->LockFile());
  (void)Tables().Select(selected);
  EXPECT_EQ(Store("1000001", SourceFile("a.pdf")).outcome, StoreOutcome::kBusy);
  EXPECT_EQ(*Tables().Find("XKUDOK")->RecordCount(), 0u);
}

// The new record passes from the file lock to its own lock without a moment
// free: another workstation's file lock, tried just as the import gives up
// its own, must not come between them.
TEST_F(DocumentRecordsTest, FileLockTakenElsewhereAsTheImportReleasesItsOwnWaits) {
  OpenCallerTables();
  plat::table::OpenOptions other;
  other.path = plat::os::HostPath(kSkudok);
  other.mode = plat::table::ShareMode::kShared;
  other.alias = "ANDERER";
  const int selected = Tables().current();
  ASSERT_TRUE(Tables().Use(other).ok());
  plat::table::WorkArea* elsewhere = Tables().Find("ANDERER");
  (void)Tables().Select(selected);
  int tries = 0;
  bool got_elsewhere = false;
  plat::table::SetTableEventHook([&](const plat::table::TableEvent& e) {
    if (e.kind != plat::table::TableEventKind::kLocksReleased || tries++ > 0) return;
    plat::Result<bool> got = elsewhere->LockFile();
    got_elsewhere = got.ok() && *got;
  });
  const StoreResult r = Store("1000001", SourceFile("a.pdf", "A"));
  plat::table::SetTableEventHook({});
  EXPECT_FALSE(got_elsewhere);  // the new record's lock stood in the way
  ASSERT_EQ(r.outcome, StoreOutcome::kStored);
  EXPECT_TRUE(Tables().Find("XKUDOK")->record_locked(r.recno));
  EXPECT_EQ(ReadHost(StoredHost("0000001.pdf")), "A");
  (void)elsewhere->Unlock();
}

TEST_F(DocumentRecordsTest, FindsOnlyDocumentsOfTheAccount) {
  MakeSkudok({Document("0000001", "1000001", "A", "pdf"),
              Document("0000002", "1000002", "B", "pdf"),
              Document("0000042", "1000001", "C", "txt")});
  OpenCallerTables();
  EXPECT_TRUE(FindAccountDocument("XKUDOK", "1000001", "42"));
  EXPECT_EQ(Text("XKUDOK", "DOK_NR"), "0000042");
  EXPECT_FALSE(FindAccountDocument("XKUDOK", "1000001", "0000002"));
  EXPECT_FALSE(FindAccountDocument("XKUDOK", "1000001", "       "));
}

TEST_F(DocumentRecordsTest, PickerCoversTheAccountsKeyRange) {
  const JuvDbInfoArgs args = DocumentPickerArgs("XKUDOK", "1000001", "  42");
  EXPECT_EQ(args.Datei, "XKUDOK");
  EXPECT_EQ(args.KeyNr, 2);
  EXPECT_EQ(args.SKey.AsString(), "10000010000042");
  EXPECT_EQ(args.MinKey.AsString(), "10000010000000");
  EXPECT_EQ(args.MaxKey.AsString(), "10000019999999");
  ASSERT_EQ(args.aFelder.size(), 5u);
  EXPECT_EQ(args.aFelder[0].heading, "Dok.Nr.");
  EXPECT_EQ(args.aFelder[4].heading, "Datum");
  EXPECT_EQ(DocumentPickerArgs("XKUDOK", "1000001", "       ").SKey.AsString(), "10000010000000");
}

// Two workstations import at the same moment: each gets numbers of its own
// and every number its own file.
TEST_F(DocumentRecordsTest, TwoProcessesImportingAtOnceGetDistinctNumbers) {
  constexpr int kEach = 15;
  for (int i = 0; i < kEach; ++i) {
    (void)SourceFile("a" + std::to_string(i) + ".pdf", "A" + std::to_string(i));
    (void)SourceFile("b" + std::to_string(i) + ".pdf", "B" + std::to_string(i));
  }
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      ::close(go[1]);
      char byte;
      (void)::read(go[0], &byte, 1);  // both start together
      int failures = 0;
      {
        plat::table::ContextScope own;
        if (!OEFFNEN(kCallerRow)) ::_exit(90);
        const std::string prefix = c == 0 ? "a" : "b";
        for (int i = 0; i < kEach; ++i) {
          const std::string source = R"(C:\TEMP\IN\)" + prefix + std::to_string(i) + ".pdf";
          // Busy writes nothing and is asked again, as the user would: a
          // stalled disk may hold the other's lock past the wait.
          StoreResult r;
          for (int attempt = 0; attempt < 10; ++attempt) {
            r = Store(c == 0 ? "1000001" : "1000002", source);
            if (r.outcome != StoreOutcome::kBusy) break;
            std::fprintf(stderr, "child %d import %d: busy\n", c, i);
          }
          const bool committed = r.outcome == StoreOutcome::kStored && CommitAndUnlock("XKUDOK");
          if (!committed) {
            ++failures;
            std::fprintf(stderr, "child %d import %d: outcome %d number %s\n", c, i,
                         static_cast<int>(r.outcome), r.dok_nr.c_str());
          }
        }
      }
      ::_exit(failures);
    }
  }
  ::close(go[0]);
  ::close(go[1]);  // end of file: both read at once
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  OpenCallerTables();
  std::set<std::string> numbers;
  plat::table::WorkArea* area = Tables().Find("XKUDOK");
  ASSERT_TRUE(area->SetOrder(1).ok());
  ASSERT_TRUE(area->GoTop().ok());
  std::set<std::string> contents;
  while (!area->eof()) {
    const std::string nr = Text("XKUDOK", "DOK_NR");
    EXPECT_TRUE(numbers.insert(nr).second) << nr;
    // A numbered record without its document is a lost import.
    EXPECT_TRUE(std::filesystem::exists(StoredHost(nr + ".pdf"))) << nr;
    contents.insert(ReadHost(StoredHost(nr + ".pdf")));
    ASSERT_TRUE(area->Skip(1).ok());
  }
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(contents.size(), 2u * kEach);  // every file its own source's bytes
}

}  // namespace
}  // namespace juv
