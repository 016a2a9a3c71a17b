// `nrw users --users FILE add|passwd|remove|list`: the users of `nrw serve --users FILE`. A
// password is read from the terminal without echo (twice, to catch a typing slip), or with
// --password-stdin as the first line of standard input; never from the command line.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace nrw::app {

struct UsersOptions {
  std::string file;
  std::string action;  // add, passwd, remove, list
  std::string name;
  std::string companies;
  std::string role = "analista";
  bool passwordStdin = false;
};

// Raises UsageError for a bad name, role, company list or password, an unknown user, a user
// that is already there, or a users file that cannot be used; Exception when it cannot be
// written.
void ManageUsers(const UsersOptions& options, std::istream& in, std::ostream& out,
                 std::ostream& err);

}  // namespace nrw::app
