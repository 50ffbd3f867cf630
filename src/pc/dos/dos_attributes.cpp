#include "pc/dos/dos_attributes.h"

#include <iterator>
#include <vector>

namespace pc {

namespace {

bool StartsWith(const std::string& key, const std::string& top) {
  return key.compare(0, top.size(), top) == 0;
}

// Keys below top sort after it but not next to it ("A0" comes between "A" and "A\X"), so a walk
// over the keys that start with top must skip the ones that are not below it.
bool IsAtOrBelow(const std::string& key, const std::string& top) {
  return key == top || (key.size() > top.size() && StartsWith(key, top) && key[top.size()] == '\\');
}

}  // namespace

uint8_t AttributeTable::Attributes(const Medium* medium, const DosPath& path,
                                   const MediumEntry& entry) const {
  uint8_t own = medium->keptAttributes(entry.directory) | kAttrDirectory;
  // Until a program sets them, the other bits are what the medium reports by default.
  uint8_t others = entry.attributes;
  // Most media have nothing set: their entries' paths need not be spelled out.
  auto first = stored_.lower_bound({medium, std::string()});
  if (first != stored_.end() && first->first.first == medium) {
    auto it = stored_.find({medium, JoinDosPath(path)});
    if (it != stored_.end()) others = it->second;
  }
  return (entry.attributes & own) | (others & ~own & kAttrSettable);
}

void AttributeTable::Set(const Medium* medium, const DosPath& path, uint8_t attributes,
                         bool directory) {
  stored_[{medium, JoinDosPath(path)}] =
      attributes & kAttrSettable & ~medium->keptAttributes(directory);
}

void AttributeTable::MarkWritten(const Medium* medium, const DosPath& path) {
  auto it = stored_.find({medium, JoinDosPath(path)});
  if (it != stored_.end()) it->second |= kAttrArchive;
}

void AttributeTable::Forget(const Medium* medium, const DosPath& path) {
  std::string top = JoinDosPath(path);
  for (auto it = stored_.lower_bound({medium, top});
       it != stored_.end() && it->first.first == medium && StartsWith(it->first.second, top);)
    it = IsAtOrBelow(it->first.second, top) ? stored_.erase(it) : std::next(it);
}

void AttributeTable::Move(const Medium* medium, const DosPath& from, const DosPath& to) {
  std::string top = JoinDosPath(from);
  std::string target = JoinDosPath(to);
  std::vector<std::pair<std::string, uint8_t>> moved;
  for (auto it = stored_.lower_bound({medium, top});
       it != stored_.end() && it->first.first == medium && StartsWith(it->first.second, top);) {
    if (!IsAtOrBelow(it->first.second, top)) {
      ++it;
      continue;
    }
    moved.emplace_back(target + it->first.second.substr(top.size()), it->second);
    it = stored_.erase(it);
  }
  Forget(medium, to);
  for (auto& [key, bits] : moved) stored_[{medium, key}] = bits;
}

}  // namespace pc
