#include "framework/business/documents/document_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/base/program_end.h"
#include "framework/util/file_ops.h"
#include "platform/base/thread_settings.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_file.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr const char* kFolder = R"(F:\ALLGEM\DATEN\)";
constexpr const char* kTable = R"(F:\ALLGEM\DATEN\SABDOK.DBF)";

class DocumentStoreTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;  // as the main thread runs
    plat::CurrentSettings().deleted_hidden = true;
    plat::os::SetTestClock({.date = plat::Date::FromYmd(2026, 12, 17), .hour = 10});
    std::filesystem::create_directories(root_ / "F/ALLGEM/PROT");
    oMainWindow().User_ID = "HUB";
    oMainWindow().cPfad_RBAUF0_Dokumente = R"(F:\DOK\LIZENZ\)";
    oMainWindow().cPfad_VBAUF0_Dokumente = R"(F:\DOK\VERANST\)";
    oMainWindow().cPfad_SBAUF1_Dokumente = R"(F:\DOK\LEIH\)";
    MakeTable(kTable, {{"QUELLE_AB", 'C', 1},
                       {"BESTAUFTNR", 'C', 7},
                       {"LFDNR", 'C', 3},
                       {"INFO_KURZ", 'C', 40},
                       {"USER_ID", 'C', 10},
                       {"EXTENSION", 'C', 4},
                       {"DATUM", 'D', 8},
                       {"INFO_MEMO", 'M', 10}});
    MakeNtx(kTable, R"(F:\ALLGEM\DATEN\SABDOKK1.NTX)", "QUELLE_AB+BESTAUFTNR+LFDNR");
    Open();
  }
  void TearDown() override {
    (void)Tables().CloseAll();
    plat::os::ClearTestClock();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  static void Open() { ASSERT_TRUE(JUV_USE("SABDOK", "SABDOK", {"SABDOKK1"}, "SHARED", kFolder)); }

  // A file below C:\TEMP\ with some content; returns its system path.
  std::string Source(const std::string& name, const std::string& text = "x") {
    std::ofstream(root_ / "C/TEMP" / name, std::ios::binary) << text;
    return R"(C:\TEMP\)" + name;
  }

  bool Add(const std::string& letter, const std::string& number, const std::string& file,
           const std::string& kurz = "Vertrag") {
    return ADD_LEIHDOK_TO_AUFTRAG({.alias = "SABDOK",
                                   .source_file = Source(file, file),
                                   .letter = letter,
                                   .number = number,
                                   .info_kurz = kurz});
  }

  // Every visible row as "R3076518001 PDF|kurz|user|memo" in key order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    plat::table::WorkArea* area = Tables().Find("SABDOK");
    if (area == nullptr || !area->SetOrder(1).ok() || !area->GoTop().ok()) return rows;
    while (!area->eof()) {
      auto text = [&](const char* f) { return plat::xbase::Trim(area->Get(f)->AsString()); };
      rows.push_back(text("QUELLE_AB") + text("BESTAUFTNR") + text("LFDNR") + " " +
                     text("EXTENSION") + "|" + text("INFO_KURZ") + "|" + text("USER_ID") + "|" +
                     text("INFO_MEMO"));
      if (!area->Skip(1).ok()) break;
    }
    return rows;
  }
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const std::string& row : Rows()) keys.push_back(row.substr(0, row.find('|')));
    return keys;
  }

  // The message boxes shown, without status line and busy light.
  std::vector<TestResponder::Shown> Meldungen() const {
    std::vector<TestResponder::Shown> boxes;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind == BoxKind::kMeldung) boxes.push_back(s);
    }
    return boxes;
  }

  std::string ErrorLog() {
    std::ifstream in(root_ / "F/ALLGEM/PROT" / std::string(kErrorLogFile), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  plat::ThreadSettings saved_settings_;
};

TEST_F(DocumentStoreTest, DocumentFolderOfAnOrder) {
  struct Case {
    const char* letter;
    const char* number;
    const char* folder;
  };
  const Case cases[] = {
      {"R", "3076518", R"(F:\DOK\LIZENZ\3076000ff\)"},
      {"R", "0000000", R"(F:\DOK\LIZENZ\)"},  // value 0: no sub-folder
      {"R", "ABC1234", R"(F:\DOK\LIZENZ\)"},
      {"X", "1234567", R"(F:\DOK\LEIH\1234000ff\)"},  // X shares A's folder
      {"Z", "3076518", R"(3076000ff\)"},              // unknown letter
      {"E", "3076518", R"(3076000ff\)"},              // member not configured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letter) + c.number);
    EXPECT_EQ(JUV_GET_DOC_PFAD(c.letter, c.number), c.folder);
  }
}

TEST_F(DocumentStoreTest, AddStoresFileAndRowUnderTheNextNumber) {
  ASSERT_TRUE(Add("R", "3076518", "Scan.PDF"));
  ASSERT_TRUE(Add("R", "3076518", "Brief.docx", "Brief"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "R3076518001 PDF|Vertrag|HUB|Originaldatei:\r\nC:\\TEMP\\Scan.PDF",
                        "R3076518002 docx|Brief|HUB|Originaldatei:\r\nC:\\TEMP\\Brief.docx"}));
  EXPECT_EQ(HostNames("F/DOK/LIZENZ/3076000ff"),
            (std::vector<std::string>{"R3076518001.PDF", "R3076518002.docx"}));
  EXPECT_TRUE(plat::os::FileExists(R"(C:\TEMP\Scan.PDF)"));  // not asked to delete it
  plat::table::WorkArea* area = Tables().Find("SABDOK");
  ASSERT_TRUE(area->GoTop().ok());
  EXPECT_EQ(area->Get("DATUM")->AsDate(), plat::Date::FromYmd(2026, 12, 17));
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(DocumentStoreTest, AddTakesNumberAfterTheHighestAndOwnMemoAndUser) {
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(Add("V", "4180925", "a.pdf"));
  // Delete 003: its gap is not filled.
  plat::table::WorkArea* area = Tables().Find("SABDOK");
  ASSERT_TRUE(*area->Seek(plat::Value("V4180925003")));
  ASSERT_TRUE(*area->LockRecord());
  ASSERT_TRUE(area->Delete().ok());
  ASSERT_TRUE(area->Unlock().ok());
  oMainWindow().User_ID = "   ";
  oMainWindow().PORT_ID = "WS07";
  ASSERT_TRUE(ADD_LEIHDOK_TO_AUFTRAG({.alias = "SABDOK",
                                      .source_file = Source("tmp.pdf"),
                                      .delete_source = true,
                                      .letter = "V",
                                      .number = "4180925",
                                      .info_kurz = "Programm",
                                      .info_memo = "Notiz"}));
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows.back(), "V4180925008 pdf|Programm|WS07|Notiz");
  EXPECT_FALSE(plat::os::FileExists(R"(C:\TEMP\tmp.pdf)"));
  oMainWindow().PORT_ID = " ";
  ASSERT_TRUE(Add("V", "4180925", "b.pdf"));
  EXPECT_EQ(Rows().back().substr(0, 25), "V4180925009 pdf|Vertrag|?");
}

TEST_F(DocumentStoreTest, AddRefusesBadCallsAndLogsThem) {
  Source("Brief.docxx");
  Source("OHNEPUNKT");
  struct Case {
    std::string file;
    std::string letter;
    std::string first_line;
  };
  const Case cases[] = {
      {R"(C:\TEMP\FEHLT.PDF)", "R", "Quelldatei existiert nicht:"},
      {R"(C:\TEMP\Brief.docxx)", "R", "Dateityp ungültig:"},
      {R"(C:\TEMP\OHNEPUNKT)", "R", "Dateityp ungültig:"},
      {R"(C:\TEMP\Brief.docxx)", "R", "Dateityp ungültig:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    responder_.AnswerKey(kKeyReturn);
    EXPECT_FALSE(ADD_LEIHDOK_TO_AUFTRAG(
        {.alias = "SABDOK", .source_file = c.file, .letter = c.letter, .number = "3076518"}));
    const std::vector<std::string> lines = Meldungen().back().lines;
    EXPECT_EQ(lines.front(), c.first_line);
    EXPECT_EQ(lines.back(), "FUNCTION Add_LeihDok_to_Auftrag");
    EXPECT_EQ(Meldungen().back().picture, kPictureError);
  }
  // Letters outside the table, or without their folder, are refused too;
  // without messages only the error log hears of it.
  for (const char* letter : {"Z", "E"}) {
    EXPECT_FALSE(ADD_LEIHDOK_TO_AUFTRAG({.alias = "SABDOK",
                                         .source_file = Source("ok.pdf"),
                                         .letter = letter,
                                         .number = "3076518",
                                         .show_messages = false}));
    EXPECT_NE(ErrorLog().find(std::string("Dokumentenordner fehlt für Quelle: ") + letter),
              std::string::npos);
  }
  EXPECT_EQ(Meldungen().size(), 4u);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(std::filesystem::exists(root_ / "F/DOK"));
}

TEST_F(DocumentStoreTest, AddRefusesTheThousandthDocument) {
  plat::table::WorkArea* area = Tables().Find("SABDOK");
  ASSERT_TRUE(area->AppendBlank().ok());
  ASSERT_TRUE(area->Put("QUELLE_AB", "R").ok());
  ASSERT_TRUE(area->Put("BESTAUFTNR", "3076518").ok());
  ASSERT_TRUE(area->Put("LFDNR", "999").ok());
  ASSERT_TRUE(area->Unlock().ok());
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(Add("R", "3076518", "x.pdf"));
  EXPECT_EQ(Meldungen().back().lines[0],
            "Fehler beim Ermittlen der nächsten freien Dokumenten-Nummer: 1000");
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(DocumentStoreTest, FailedCopyLeavesNoRowAndKeepsTheSource) {
  // A folder where the document file belongs: the copy cannot replace it.
  std::filesystem::create_directories(root_ / "F/DOK/LIZENZ/3076000ff/R3076518001.PDF");
  EXPECT_FALSE(ADD_LEIHDOK_TO_AUFTRAG({.alias = "SABDOK",
                                       .source_file = Source("tmp.PDF"),
                                       .delete_source = true,
                                       .letter = "R",
                                       .number = "3076518",
                                       .show_messages = false}));
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(plat::os::FileExists(R"(C:\TEMP\tmp.PDF)"));
  EXPECT_NE(ErrorLog().find("Fehler beim Archivieren der Datei:C:\\TEMP\\tmp.PDF"),
            std::string::npos);
}

// A table write failing from some point on, as on a disk that went bad:
// "true" only when the row is stored, and never a row without its file.
TEST_F(DocumentStoreTest, FailedRowWriteIsNeverReportedAsStored) {
  int refused = 0;
  for (int n = 1; n < 40; ++n) {
    SCOPED_TRACE(n);
    (void)Tables().CloseAll();
    TearDown();
    SetUp();
    const std::string source = Source("neu.PDF");
    bool stored = false;
    bool ended = false;
    if (responder_.pending() == 0) responder_.AnswerKey(kKeyReturn);  // "Fehler SatzNeu"
    plat::table::TableFile::FailNthWrite(n);
    try {
      stored = ADD_LEIHDOK_TO_AUFTRAG({.alias = "SABDOK",
                                       .source_file = source,
                                       .letter = "R",
                                       .number = "3076518",
                                       .info_kurz = "Neu",
                                       .show_messages = false});
    } catch (const ProgramEnd&) {
      ended = true;  // the append itself failed
    }
    (void)Tables().CloseAll();  // what could not be written is lost here
    plat::table::TableFile::FailNthWrite(0);
    Open();
    const std::vector<std::string> keys = Keys();
    const bool row = std::find(keys.begin(), keys.end(), "R3076518001 PDF") != keys.end();
    const bool file = plat::os::FileExists(R"(F:\DOK\LIZENZ\3076000ff\R3076518001.PDF)");
    if (stored) {
      EXPECT_TRUE(row);
      EXPECT_TRUE(file);
      break;  // later failures come after the work is done
    }
    EXPECT_FALSE(file && !row);
    if (!ended) {
      ++refused;
      EXPECT_NE(ErrorLog().find("Fehler beim Schreiben in SABDOK!"), std::string::npos);
    }
  }
  EXPECT_GT(refused, 0);
}

TEST_F(DocumentStoreTest, AStrayFileIsNeverOverwritten) {
  std::filesystem::create_directories(root_ / "F/DOK/LIZENZ/3076000ff");
  std::ofstream(root_ / "F/DOK/LIZENZ/3076000ff/R3076518001.PDF") << "stray";
  ASSERT_TRUE(Add("R", "3076518", "neu.PDF"));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"R3076518002 PDF"}));
  std::ifstream stray(root_ / "F/DOK/LIZENZ/3076000ff/R3076518001.PDF");
  std::string text;
  stray >> text;
  EXPECT_EQ(text, "stray");
}

// Two workstations adding to one order at the same time.
TEST_F(DocumentStoreTest, TwoProcessesNeverShareANumberOrAFile) {
  (void)Tables().CloseAll();
  for (int i = 0; i < 40; ++i) Source("p" + std::to_string(i) + ".pdf", std::to_string(i));
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        plat::table::ContextScope own;  // the child's own open files and locks
        if (!JUV_USE("SABDOK", "SABDOK", {"SABDOKK1"}, "SHARED", kFolder)) ::_exit(2);
        for (int i = 0; i < 20; ++i) {
          const std::string file = R"(C:\TEMP\p)" + std::to_string(p * 20 + i) + ".pdf";
          if (!ADD_LEIHDOK_TO_AUFTRAG({.alias = "SABDOK",
                                       .source_file = file,
                                       .letter = "R",
                                       .number = "3076518",
                                       .show_messages = false})) {
            code = 3;
          }
        }
      } catch (...) {
        code = 4;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  Open();
  const std::vector<std::string> keys = Keys();
  ASSERT_EQ(keys.size(), 40u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 40u);
  EXPECT_EQ(keys.front(), "R3076518001 pdf");
  EXPECT_EQ(keys.back(), "R3076518040 pdf");
  EXPECT_EQ(HostNames("F/DOK/LIZENZ/3076000ff").size(), 40u);
  // Every file holds one of the sources, each source exactly once.
  std::set<std::string> contents;
  for (const std::string& name : HostNames("F/DOK/LIZENZ/3076000ff")) {
    std::ifstream in(root_ / "F/DOK/LIZENZ/3076000ff" / name);
    std::string text;
    in >> text;
    contents.insert(text);
  }
  EXPECT_EQ(contents.size(), 40u);
}

class DocumentRunTest : public DocumentStoreTest {
 protected:
  void SetUp() override {
    DocumentStoreTest::SetUp();
    ASSERT_TRUE(Add("R", "3076518", "eins.PDF", "Eins"));
    ASSERT_TRUE(Add("R", "3076518", "zwei.txt", "Zwei"));
    ASSERT_TRUE(Add("R", "3076518", "drei.PDF", "Drei"));
    ASSERT_TRUE(Add("V", "4180925", "v1.PDF", "V1"));
    ASSERT_TRUE(Add("V", "4180925", "v2.PDF", "V2"));
  }
};

TEST_F(DocumentRunTest, MoveAppendsAfterTheTargetsDocuments) {
  ASSERT_TRUE(JUV_DEL_CHANGE_VAUFTRAG_DOC("SABDOK", "R3076518", "V4180925", "MOVE"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "V4180925001 PDF|V1|HUB|Originaldatei:\r\nC:\\TEMP\\v1.PDF",
                        "V4180925002 PDF|V2|HUB|Originaldatei:\r\nC:\\TEMP\\v2.PDF",
                        "V4180925003 PDF|Eins|HUB|Originaldatei:\r\nC:\\TEMP\\eins.PDF",
                        "V4180925004 txt|Zwei|HUB|Originaldatei:\r\nC:\\TEMP\\zwei.txt",
                        "V4180925005 PDF|Drei|HUB|Originaldatei:\r\nC:\\TEMP\\drei.PDF"}));
  EXPECT_TRUE(HostNames("F/DOK/LIZENZ/3076000ff").empty());
  EXPECT_EQ(HostNames("F/DOK/VERANST/4180000ff"),
            (std::vector<std::string>{"V4180925001.PDF", "V4180925002.PDF", "V4180925003.PDF",
                                      "V4180925004.txt", "V4180925005.PDF"}));
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(DocumentRunTest, CopyKeepsTheSourceAndNotesWhereFrom) {
  ASSERT_TRUE(JUV_DEL_CHANGE_VAUFTRAG_DOC("SABDOK", "V4180925", "A0000017", "COPY"));
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0],
            "A0000017001 PDF|V1|HUB|kopiert von: V4180925\r\nOriginaldatei:\r\nC:\\TEMP\\v1.PDF");
  EXPECT_EQ(rows[1].substr(0, 18), "A0000017002 PDF|V2");
  EXPECT_EQ(HostNames("F/DOK/LEIH/0000000ff"),
            (std::vector<std::string>{"A0000017001.PDF", "A0000017002.PDF"}));
  EXPECT_EQ(HostNames("F/DOK/VERANST/4180000ff").size(), 2u);
}

TEST_F(DocumentRunTest, DeleteRemovesFilesAndRowsAndReportsAMissingFile) {
  std::filesystem::remove(root_ / "F/DOK/LIZENZ/3076000ff/R3076518002.txt");
  responder_.AnswerKey(kKeyReturn);
  ASSERT_TRUE(JUV_DEL_CHANGE_VAUFTRAG_DOC("SABDOK", "R3076518", {}, "DELETE"));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"V4180925001 PDF", "V4180925002 PDF"}));
  EXPECT_TRUE(HostNames("F/DOK/LIZENZ/3076000ff").empty());
  ASSERT_EQ(Meldungen().size(), 1u);
  EXPECT_EQ(Meldungen()[0].title, " Fehler Dokument löschen/verschieben");
  EXPECT_EQ(Meldungen()[0].lines[1], R"(F:\DOK\LIZENZ\3076000ff\R3076518002.txt)");
  EXPECT_NE(ErrorLog().find("Fehlerhafter Datensatz wird gelöscht."), std::string::npos);
}

// Every table write failing from the start of a run: the run stops with
// its message and false, and no row is left whose file is gone.
TEST_F(DocumentRunTest, FailedRowWriteStopsTheRun) {
  struct Case {
    const char* action;
    std::optional<std::string_view> target;
  };
  const Case cases[] = {{"MOVE", "V4180925"}, {"DELETE", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    (void)Tables().CloseAll();
    TearDown();
    SetUp();
    responder_.AnswerKey(kKeyReturn);  // the write failure
    plat::table::TableFile::FailNthWrite(1);
    const bool done = JUV_DEL_CHANGE_VAUFTRAG_DOC("SABDOK", "R3076518", c.target, c.action);
    plat::table::TableFile::FailNthWrite(0);
    EXPECT_FALSE(done);
    ASSERT_FALSE(Meldungen().empty());
    EXPECT_EQ(Meldungen().back().lines[0], "Fehler beim Schreiben in SABDOK!");
    if (std::string_view(c.action) == "MOVE") {
      for (const std::string& key : Keys()) {
        const std::string file = JUV_GET_DOC_PFAD(key.substr(0, 1), key.substr(1, 7)) +
                                 key.substr(0, 11) + "." + key.substr(12);
        EXPECT_TRUE(plat::os::FileExists(file)) << file;
      }
    }
  }
}

TEST_F(DocumentRunTest, RefusedCallsChangeNothing) {
  struct Case {
    const char* source;
    std::optional<std::string_view> target;
    std::optional<std::string_view> action;
    const char* message;
  };
  const Case cases[] = {
      {"R3076518", "R3076518", "MOVE",
       "Aufruf JUV_Del_Change_VAuftrag_Doc() mit ungültigem Ziel: R3076518!"},
      {"R3076518", "R3076518", "COPY",
       "Aufruf JUV_Del_Change_VAuftrag_Doc() mit ungültigem Ziel: R3076518!"},
      // Without an action nothing is deleted.
      {"R3076518",
       {},
       {},
       "Aufruf JUV_Del_Change_VAuftrag_Doc() mit ungültigem Action-Parameter: NIL!"},
      {"R3076518", "V4180925", "move",
       "Aufruf JUV_Del_Change_VAuftrag_Doc() mit ungültigem Action-Parameter: move!"},
      {"R3076518", "E4180925", "COPY",
       "Aufruf JUV_Del_Change_VAuftrag_Doc() mit ungültigem Ziel: E!"},
      {"Y3076518", "V4180925", "COPY",
       "Aufruf JUV_Del_Change_VAuftrag_Doc() mit ungültiger Quelle!"},
  };
  const std::vector<std::string> before = Rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    responder_.AnswerKey(kKeyReturn);
    EXPECT_FALSE(JUV_DEL_CHANGE_VAUFTRAG_DOC("SABDOK", c.source, c.target, c.action));
    EXPECT_EQ(Meldungen().back().lines[0], c.message);
    EXPECT_EQ(Rows(), before);
  }
  EXPECT_EQ(HostNames("F/DOK/LIZENZ/3076000ff").size(), 3u);
  // An order without documents: nothing to check, nothing to do.
  EXPECT_TRUE(JUV_DEL_CHANGE_VAUFTRAG_DOC("SABDOK", "R1111111", {}, "XYZ"));
}

TEST_F(DocumentRunTest, TargetPast999IsRefusedBeforeAnyChange) {
  plat::table::WorkArea* area = Tables().Find("SABDOK");
  ASSERT_TRUE(area->AppendBlank().ok());
  ASSERT_TRUE(area->Put("QUELLE_AB", "V").ok());
  ASSERT_TRUE(area->Put("BESTAUFTNR", "4180925").ok());
  ASSERT_TRUE(area->Put("LFDNR", "998").ok());
  ASSERT_TRUE(area->Unlock().ok());
  const std::vector<std::string> before = Rows();
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_DEL_CHANGE_VAUFTRAG_DOC("SABDOK", "R3076518", "V4180925", "MOVE"));
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(HostNames("F/DOK/LIZENZ/3076000ff").size(), 3u);
}

TEST_F(DocumentRunTest, GivingUpOnALockEndsTheRunWithFalse) {
  // Another program holds a row of the order.
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const std::filesystem::path host = plat::os::HostPath(kTable);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    plat::table::OpenOptions options;
    options.path = host;
    auto other = plat::table::WorkArea::Open(options);
    char ok = other.ok() && (*other)->Goto(1).ok() && *(*other)->LockRecord() ? 1 : 0;
    (void)!::write(ready[1], &ok, 1);
    char c;
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  responder_.AnswerKey(kKeyEsc);
  EXPECT_FALSE(JUV_DEL_CHANGE_VAUFTRAG_DOC("SABDOK", "R3076518", {}, "DELETE"));
  ::close(done[1]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(Meldungen().back().lines[0], "Konflikt SatzSperre(SABDOK)!");
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_EQ(HostNames("F/DOK/LIZENZ/3076000ff").size(), 3u);
}

}  // namespace
}  // namespace juv
