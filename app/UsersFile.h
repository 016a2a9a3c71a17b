// The users file of `nrw serve --users FILE`, which `nrw users` manages: one JSON document
//   {"users": [{"name": "ana", "password": "$argon2id$...", "companies": "2",
//               "role": "analista"}, ...]}
// with each user's name, Argon2id password hash, the companies they may report on (a code
// list as the company filter takes it, or "*") and role: an `analista` runs reports and keeps
// presets of their own, an `administrador` also reads the audit trail. The file holds password
// hashes, so it is refused unless only its owner (the server's user, or root) can read or
// change it, and it is always written with mode 0600.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/CompanyAccess.h"

namespace nrw::app {

enum class UserRole { Analista, Administrador };

struct UserAccount {
  std::string name;
  std::string passwordHash;
  std::string companies;  // as written in the file
  UserRole role = UserRole::Analista;
};

// "analista", "administrador"; the parse raises UsageError for any other text.
const char* RoleName(UserRole role);
UserRole ParseRole(std::string_view text);

// Raises UsageError unless `name` is 1 to 64 lower-case letters, digits, '.', '_', '-' or '@',
// beginning with a letter or digit (a name is also a folder of presets).
void CheckUserName(std::string_view name);

// The accounts of the file at `path`, checked: its mode and owner, its form, every name,
// hash, company list and role. Raises UsageError naming the file and what is wrong.
std::vector<UserAccount> LoadUsersFile(const std::string& path);

// Writes the accounts as the new content of `path`, whole or not at all, with mode 0600.
void SaveUsersFile(const std::string& path, const std::vector<UserAccount>& accounts);

}  // namespace nrw::app
