/*
 * Turns a name the game asks for into the path to use on disk, trying the cheap exact check before
 * reading the folder. A match in other case is stored in a map shared between calls, which answers
 * later when the folder has no match left.
 */
#include "platform/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

namespace {

// From the name asked for to the path found, folder included; exact hits add nothing.
std::map<std::string, std::string> found_before;

char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_but_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

bool exists(const std::string& name) {
  struct stat about {};
  // lstat, so a link leading nowhere still counts as existing.
  return ::lstat(name.c_str(), &about) == 0;
}

// The entry of the name's folder that differs from it only in letter case, or "".
std::string other_case_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  // Keeps the slash: "a/B.Dat" gives "a/" and "B.Dat". The folder's own case must match.
  const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string wanted = name.substr(folder.size());
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return std::string();
  std::string found;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string candidate = entry->d_name;
    // readdir promises no order, so the smallest match is kept.
    if (same_but_case(candidate, wanted) && (found.empty() || candidate < found)) found = candidate;
  }
  ::closedir(listing);
  return found.empty() ? found : folder + found;
}

}  // namespace

std::string name_on_disk(const std::string& name) {
  if (name.empty() || exists(name)) return name;
  if (const std::string other = other_case_of(name); !other.empty()) {
    found_before[name] = other;
    return other;
  }
  const auto remembered = found_before.find(name);
  return remembered == found_before.end() ? name : remembered->second;
}

void forget_names_on_disk() { found_before.clear(); }
