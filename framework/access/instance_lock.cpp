#include "framework/access/instance_lock.h"

#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"

namespace juv {

plat::Result<InstanceLock> InstanceLock::Acquire(std::string_view home,
                                                 std::string_view program) {
  std::string folder(home);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  if (plat::os::OsStatus made = plat::os::MakeDirs(folder); !made.ok()) return made.ToStatus();
  const std::string path = folder + plat::xbase::AllTrim(program) + ".LCK";
  plat::Result<plat::table::TableFile> file =
      plat::table::TableFile::Create(plat::os::HostPath(path));
  if (!file.ok()) return file.status();
  return InstanceLock(std::move(file).value());
}

}  // namespace juv
