#include "pc/dos/host_directory_medium.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <utility>

#include "pc/dos/critical_error.h"

namespace pc {

HostDirectoryMedium::HostDirectoryMedium(const std::filesystem::path& root,
                                         const std::string& label, bool writeProtected,
                                         uint8_t drive)
    : root_(HostRoot::Hold(root, !writeProtected)),
      label_(label.substr(0, kVolumeLabelLength)),
      description_(root.string()),
      writeProtected_(writeProtected),
      drive_(drive) {}

template <class Call>
auto HostDirectoryMedium::OnView(Call call) -> decltype(call(std::declval<StagedView&>())) {
  try {
    return call(root_->view());
  } catch (const HostDiskFailure& failure) {
    throw DiskFault{drive_, DiskFaultCode::GeneralFailure, failure.area, failure.write};
  }
}

bool HostDirectoryMedium::Reaches(const DosPath& path, const std::string& directory) {
  struct stat info;
  if (stat(directory.c_str(), &info) != 0) return false;
  return OnView([&](StagedView& view) { return view.Reaches(path, info.st_dev, info.st_ino); });
}

std::optional<std::string> HostDirectoryMedium::CanonicalDirectory(const DosPath& path) {
  std::optional<HostPath> below =
      OnView([&](StagedView& view) { return view.HostDirectoryOf(path); });
  if (!below) return std::nullopt;
  // No link is ever followed below the root, which is canonical itself.
  std::string directory = root();
  for (const std::string& name : *below) directory += (directory.back() == '/' ? "" : "/") + name;
  return directory;
}

DosResult<std::optional<ScannedEntry>> HostDirectoryMedium::Scan(const DosPath& directory,
                                                                 size_t from,
                                                                 const NameFilter& wanted,
                                                                 const EntryFilter& accepted) {
  return OnView([&](StagedView& view) { return view.Scan(directory, from, wanted, accepted); });
}

DosResult<std::optional<ScannedEntry>> HostDirectoryMedium::FindName(const DosPath& directory,
                                                                     const std::string& dosName,
                                                                     const EntryFilter& accepted) {
  return OnView([&](StagedView& view) { return view.FindName(directory, dosName, accepted); });
}

DosResult<MediumEntry> HostDirectoryMedium::Stat(const DosPath& path) {
  return OnView([&](StagedView& view) { return view.Stat(path); });
}

DosResult<std::unique_ptr<MediumFile>> HostDirectoryMedium::Open(const DosPath& path, bool write) {
  // A file on a write-protected disk opens for writing as on DOS; its first write is refused.
  DosResult<std::shared_ptr<FileContent>> content =
      OnView([&](StagedView& view) { return view.Open(path, write && !writeProtected_); });
  if (!content.ok()) return content.error();
  return std::unique_ptr<MediumFile>(
      new StagedFile(std::move(*content), writeProtected_, drive_, root_->dataCalls()));
}

DosResult<std::unique_ptr<MediumFile>> HostDirectoryMedium::Create(const DosPath& path) {
  if (writeProtected_) return DosError::WriteProtected;
  DosResult<std::shared_ptr<FileContent>> content =
      OnView([&](StagedView& view) { return view.Create(path); });
  if (!content.ok()) return content.error();
  return std::unique_ptr<MediumFile>(
      new StagedFile(std::move(*content), false, drive_, root_->dataCalls()));
}

DosStatus HostDirectoryMedium::Delete(const DosPath& path) {
  if (writeProtected_) return DosError::WriteProtected;
  return OnView([&](StagedView& view) { return view.Delete(path); });
}

DosStatus HostDirectoryMedium::Rename(const DosPath& from, const DosPath& to) {
  if (writeProtected_) return DosError::WriteProtected;
  return OnView([&](StagedView& view) { return view.Rename(from, to); });
}

DosStatus HostDirectoryMedium::MakeDirectory(const DosPath& path) {
  if (writeProtected_) return DosError::WriteProtected;
  return OnView([&](StagedView& view) { return view.MakeDirectory(path); });
}

DosStatus HostDirectoryMedium::RemoveDirectory(const DosPath& path) {
  if (writeProtected_) return DosError::WriteProtected;
  if (path.empty()) return DosError::AccessDenied;
  return OnView([&](StagedView& view) { return view.RemoveDirectory(path); });
}

DosStatus HostDirectoryMedium::SetAttributes(const DosPath& path, uint8_t attributes) {
  if (writeProtected_) return DosError::WriteProtected;
  return OnView(
      [&](StagedView& view) { return view.SetReadOnly(path, attributes & kAttrReadOnly); });
}

DosResult<MediumSpace> HostDirectoryMedium::Space() {
  // What the stage's writer makes takes room too.
  root_->stage()->Settle();
  struct statvfs fs;
  if (root_->fd() < 0 || fstatvfs(root_->fd(), &fs) != 0) return DosError::PathNotFound;
  return MediumSpace{uint64_t(fs.f_blocks) * fs.f_frsize, uint64_t(fs.f_bavail) * fs.f_frsize};
}

uint64_t HostDirectoryMedium::BytesInUse() {
  try {
    return root_->view().BytesInUse();
  } catch (const HostDiskFailure&) {
    return 0;
  }
}

}  // namespace pc
