#include "support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pc/dos/host_root.h"
#include "pc/dos/image_journal.h"

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "instmenu-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests make files read-only; give write permission back so that removal succeeds.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void SettleDrives() {
  for (const pc::CommitResult& result : pc::HostRoot::CommitAll())
    if (!result.ok)
      throw std::runtime_error("a drive's changes were not committed: " + result.failure);
  for (const pc::CommitResult& result : pc::ImageJournal::CommitAll())
    if (!result.ok)
      throw std::runtime_error("an image's changes were not committed: " + result.failure);
}

std::filesystem::path TempDir::Write(const std::string& relative,
                                     const std::string& contents) const {
  SettleDrives();
  std::filesystem::path p = path_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << contents;
  return p;
}

std::string TempDir::Read(const std::string& relative) const {
  SettleDrives();
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool TempDir::Exists(const std::string& relative) const {
  SettleDrives();
  return std::filesystem::exists(path_ / relative);
}

}  // namespace testsupport
