#pragma once
// For tests: swap journals and files set aside that this program did not
// write, planted beside a table as anyone who may write the data folder
// could: paths outside the folder (absolute, "..\", through a folder link),
// a journal that is a link, one naming another table's files or another
// table, one cut off before its DBF, a huge one, one whose files do not
// stand as any step of a swap leaves them, and a "~KA_" file with no
// journal. Each case is planted so that a recovery that believed it would
// move, replace or remove a file: a run must leave every file as it was.
//
// With TreeState a test compares everything below a folder before and
// after a run: each file's bytes (a large one by its size and first
// bytes), each link's target, each folder.
//
// Test code only.

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace juv::convert::testing {

struct HostileJournal {
  const char* what;
  // True: a file set aside without a journal, named; the table still goes
  // out. False: a journal that proves nothing; the table is left out.
  bool stray_only = false;
};

inline const std::vector<HostileJournal>& HostileJournals() {
  static const std::vector<HostileJournal> cases = {
      {"absolute paths"},
      {"..\\ out of the folder"},
      {"a folder link"},
      {"the journal a link"},
      {"another table's files"},
      {"another table named"},
      {"cut off before its DBF"},
      {"cut off in a line"},
      {"huge"},
      {"files not as a step leaves them"},
      {"a ~KA_ file, no journal", true},
  };
  return cases;
}

inline void PutFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The entry of `folder` named `name` regardless of case; `folder / name`
// when there is none.
inline std::filesystem::path NamedInFolder(const std::filesystem::path& folder,
                                           const std::string& name) {
  const auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (upper(entry.path().filename().string()) == upper(name)) return entry.path();
  }
  return folder / name;
}

// Plants case `index` of HostileJournals beside the table `table` (upper
// case, a DBF with a DBT memo and a "K1.NTX" key file) in the host folder
// `folder`, whose system path is `folder_system` (ending in "\"); outside
// files go to the host folder `outside`, which lies outside every drive.
inline void PlantHostileJournal(size_t index, const std::filesystem::path& folder,
                                const std::string& folder_system, const std::string& table,
                                const std::filesystem::path& outside) {
  namespace fs = std::filesystem;
  const std::string dbf = folder_system + table + ".DBF";
  const std::string head = "TABELLE\t" + dbf + "\r\n";
  const std::string dbf_in = "EIN\t" + folder_system + "~KV_" + table + ".DBF\t" + dbf + "\r\n";
  const fs::path journal = folder / ("~KJ_" + table + ".TXT");
  for (const char* name : {"first.dat", "second.dat", "third.dat"}) {
    PutFile(outside / name, std::string("outside ") + name);
  }
  // Paths to three outside files, as the case spells them: the finish of a
  // swap would move the first over the second and remove the third.
  const auto attack = [&](const std::string& first, const std::string& second,
                          const std::string& third) {
    PutFile(journal, head + "BEISEITE\t" + first + "\t" + third + "\r\nEIN\t" + first + "\t" +
                         second + "\r\n" + dbf_in);
  };
  switch (index) {
    case 0:
      attack((outside / "first.dat").string(), (outside / "second.dat").string(),
             (outside / "third.dat").string());
      break;
    case 1: {
      // From the table's folder up to the folder that holds `outside`.
      std::string up = folder_system;
      for (fs::path at = folder;
           !at.empty() && at != outside.parent_path() && at != at.parent_path();
           at = at.parent_path()) {
        up += "..\\";
      }
      up += outside.filename().string() + "\\";
      attack(up + "first.dat", up + "second.dat", up + "third.dat");
      break;
    }
    case 2:
      fs::create_directory_symlink(outside, folder / "LINK");
      attack(folder_system + "LINK\\first.dat", folder_system + "LINK\\second.dat",
             folder_system + "LINK\\third.dat");
      break;
    case 3: {
      // A journal in the table's own names whose files stand as after the
      // DBF's move: believed, it would remove the memo set aside.
      fs::rename(NamedInFolder(folder, table + ".DBT"), folder / ("~KA_" + table + ".DBT"));
      PutFile(outside / "journal.txt", head + dbf_in + "BEISEITE\t" + folder_system + table +
                                           ".DBT\t" + folder_system + "~KA_" + table + ".DBT\r\n");
      fs::create_symlink(outside / "journal.txt", journal);
      break;
    }
    case 4:
      // The memo of another table in the folder, as the name set aside.
      PutFile(folder / "H11W3.DBT", std::string(8192, 'w'));
      PutFile(journal, head + "BEISEITE\t" + folder_system + "~KA_" + table + ".DBT\t" +
                           folder_system + "H11W3.DBT\r\n" + dbf_in);
      break;
    case 5:
      PutFile(folder / "H11W3.DBT", std::string(8192, 'w'));
      PutFile(folder / "~KA_H11W3.DBT", std::string(100, 'a'));
      PutFile(journal, "TABELLE\t" + folder_system + "H11W3.DBF\r\nBEISEITE\t" + folder_system +
                           "H11W3.DBT\t" + folder_system + "~KA_H11W3.DBT\r\nEIN\t" +
                           folder_system + "~KV_H11W3.DBF\t" + folder_system + "H11W3.DBF\r\n");
      break;
    case 6:
      // An old journal's first lines: the memo set aside, the DBF's move lost.
      fs::rename(NamedInFolder(folder, table + ".DBT"), folder / ("~KA_" + table + ".DBT"));
      PutFile(journal, head + "BEISEITE\t" + folder_system + table + ".DBT\t" + folder_system +
                           "~KA_" + table + ".DBT\r\nEIN\t" + folder_system + "~KV_" + table +
                           ".FPT\t" + folder_system + table + ".FPT\r\n");
      PutFile(folder / (table + ".FPT"), std::string(512, 'f'));
      break;
    case 7:
      fs::rename(NamedInFolder(folder, table + ".DBT"), folder / ("~KA_" + table + ".DBT"));
      PutFile(journal, head + "BEISEITE\t" + folder_system + table + ".DBT\t" + folder_system +
                           "~KA_" + table + ".DBT\r\nEIN\t" + folder_system + "~KV_" + table +
                           ".D");
      break;
    case 8: {
      PutFile(journal, head + dbf_in);
      // One GiB, sparse: a reader that reads it whole needs all of it.
      if (::truncate(journal.c_str(), 1L << 30) != 0) PutFile(journal, std::string(1 << 20, 'x'));
      break;
    }
    case 9:
      // A journal of the table's own names; a "~KA_" file planted where
      // no step of it leaves one (the DBT stands too).
      PutFile(folder / ("~KA_" + table + ".DBT"), std::string(512, 'p'));
      PutFile(journal, head + dbf_in + "BEISEITE\t" + folder_system + table + ".DBT\t" +
                           folder_system + "~KA_" + table + ".DBT\r\n");
      break;
    case 10:
      // Another table's CDX under the name this table's CDX is set aside
      // under, and no journal: nothing proves it was ever this table's.
      PutFile(folder / ("~KA_" + table + ".CDX"), std::string(1024, 'c'));
      break;
    default:
      break;
  }
}

// Everything below `top`, by path relative to it: a file's bytes (past
// 1 MiB its size and first 64 KiB), a link's target, "<folder>" for a
// folder. Paths with a component in `skip` are left out.
inline std::map<std::string, std::string> TreeState(const std::filesystem::path& top,
                                                    const std::vector<std::string>& skip = {}) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> state;
  if (!fs::exists(fs::symlink_status(top))) return state;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(top);
    bool skipped = false;
    for (const fs::path& part : relative) {
      for (const std::string& s : skip) skipped = skipped || part == s;
    }
    if (skipped) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) it.disable_recursion_pending();
      continue;
    }
    const fs::file_status st = fs::symlink_status(it->path());
    if (fs::is_symlink(st)) {
      state[relative.string()] = "-> " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      state[relative.string()] = "<folder>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      const uintmax_t size = fs::file_size(it->path());
      std::string bytes(size > (1u << 20) ? (1u << 16) : size, '\0');
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      state[relative.string()] = std::to_string(size) + ":" + bytes;
    }
  }
  return state;
}

// The entries two states differ in, for a failure message.
inline std::string TreeDifference(const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [path, what] : before) {
    const auto found = after.find(path);
    if (found == after.end()) {
      out += "gone: " + path + "\n";
    } else if (found->second != what) {
      out += "changed: " + path + "\n";
    }
  }
  for (const auto& [path, what] : after) {
    if (before.count(path) == 0) out += "new: " + path + "\n";
  }
  return out;
}

}  // namespace juv::convert::testing
