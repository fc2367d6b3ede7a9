// Links under the game's file names. A player may keep a history or settings
// elsewhere through a link of their own (a shared history, say), but a link
// someone else planted in the game's folder must not make the game read or
// replace a file of theirs, or of root's: the kernel's rule for links in
// shared folders, applied everywhere. A link is followed when it belongs to
// the user running the game (or to root) and what it leads to has the same
// owner; a chain of links is followed hop by hop on the same terms.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/devices_internal.h"
#include "platform/file_calls.h"

namespace {

// As the kernel's own limit for a chain of links.
constexpr int longest_chain = 40;

std::string folder_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

bool refuse(const std::string& name, const std::string& why) {
  errno = EPERM;
  return file_failure(name, why + ": not followed");
}

}  // namespace

bool find_file_place(const std::string& name, file_place& place) {
  place = file_place{};
  std::string path = name;
  bool through_link = false;
  uid_t link_owner = 0;
  for (int hop = 0; hop <= longest_chain; ++hop) {
    struct stat about {};
    if (file_call::lstat(path, about) != 0) {
      if (errno != ENOENT) return file_failure(name, std::strerror(errno));
      if (through_link) return refuse(name, "a link to " + path + ", which does not exist");
      place.path = path;
      return true;
    }
    if (through_link && about.st_uid != link_owner)
      return refuse(name, "a link to " + path + ", of another owner than the link");
    if (!S_ISLNK(about.st_mode)) {
      place.path = path;
      place.exists = true;
      place.about = about;
      return true;
    }
    if (about.st_uid != ::geteuid() && about.st_uid != 0)
      return refuse(name,
                    through_link ? "a link through " + path + ", a link of another user" : "a link of another user");
    std::string text;
    if (!file_call::readlink(path, text)) return file_failure(name, std::strerror(errno));
    path = !text.empty() && text[0] == '/' ? text : folder_part(path) + text;
    through_link = true;
    link_owner = about.st_uid;
  }
  errno = ELOOP;
  return file_failure(name, std::strerror(ELOOP));
}
