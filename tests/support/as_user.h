// Runs a part of a test as another user: in a forked child that drops to
// that user's ids, so that what the system allows and refuses (links,
// modes, owners) is that user's. The tests run as root; without root there
// is nobody to become, and such a test is skipped.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

struct test_user {
  uid_t uid = 0;
  gid_t gid = 0;
};

inline test_user root_user() { return {0, 0}; }

inline test_user nobody_user() {
  const passwd* entry = ::getpwnam("nobody");
  return entry != nullptr ? test_user{entry->pw_uid, entry->pw_gid} : test_user{65534, 65534};
}

// Someone who is neither `user` nor root: the owner of what was planted.
inline test_user stranger_to(const test_user& user) { return user.uid == 0 ? nobody_user() : test_user{1, 1}; }

// What `part` answers ("" for all well) when run as `user`; a child that
// dies says so.
inline std::string run_as(const test_user& user, const std::function<std::string()>& part) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string answer;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
        ::setresuid(user.uid, user.uid, user.uid) != 0)
      answer = "cannot become user " + std::to_string(user.uid);
    else
      try {
        answer = part();
      } catch (...) {
        answer = "an exception";
      }
    std::size_t written = 0;
    while (written < answer.size()) {
      const ssize_t w = ::write(pipe_ends[1], answer.data() + written, answer.size() - written);
      if (w <= 0) break;
      written += static_cast<std::size_t>(w);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer += " (the child ended abnormally)";
  return answer;
}

// The users a test of permissions runs as: root and nobody.
inline const test_user (&both_users())[2] {
  static const test_user users[2] = {root_user(), nobody_user()};
  return users;
}
