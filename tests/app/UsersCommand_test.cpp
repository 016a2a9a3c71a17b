// `nrw users`: adding, listing, changing and removing the users of nrw serve, passwords only
// from standard input or a terminal, and what it refuses.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "NrwProcess.h"
#include "app/Passwords.h"
#include "app/UsersFile.h"

namespace nrwtest {
namespace {

// One shell script per step runs in the temporary folder, so the relative name u.json lands there.
// The commands are chained with &&, so a refusal anywhere ends the script with a status that is
// not 0 and the ASSERT on it stops the test.
TEST(UsersCommand, UsersAreAddedListedChangedAndRemoved) {
  const TemporaryFolder folder;
  // The two passwords end differently, one in a line feed and one in CR LF, and both are verified
  // below without their line ending. The scripts also put --users before and after the action, so
  // both orders have to be accepted.
  const ProcessResult added = RunShell(
      "printf 'senha-da-ana\\n' | \"$NRW\" users --users u.json add ana --companies 2 "
      "--password-stdin && printf 'senha-do-chefe\\r\\n' | \"$NRW\" users add chefe --users u.json "
      "--companies '*' --role administrador --password-stdin && \"$NRW\" users --users u.json list",
      folder.Path());
  ASSERT_EQ(added.status, 0) << added.err;
  // The first user was added without --role, so analista here is the default role.
  EXPECT_EQ(added.out, "ana\tanalista\t2\nchefe\tadministrador\t*\n");
  struct stat status {};
  ASSERT_EQ(stat(folder.File("u.json").c_str(), &status), 0);
  // The mask keeps the set-id and sticky bits as well as the permission bits, so the mode must be
  // exactly 0600: the owner reads and writes, nobody else does.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  std::vector<nrw::app::UserAccount> accounts = nrw::app::LoadUsersFile(folder.File("u.json"));
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_TRUE(nrw::app::VerifyPassword(accounts[0].passwordHash, "senha-da-ana"));
  EXPECT_TRUE(nrw::app::VerifyPassword(accounts[1].passwordHash, "senha-do-chefe"));
  // Both passwords contain this word, so one search shows that neither was stored as plain text.
  EXPECT_EQ(ReadFile(folder.File("u.json")).find("senha"), std::string::npos);

  const ProcessResult changed = RunShell(
      "printf 'outra-senha-9\\n' | \"$NRW\" users --users u.json passwd ana --password-stdin && "
      "\"$NRW\" users --users u.json remove chefe && \"$NRW\" users --users u.json list",
      folder.Path());
  ASSERT_EQ(changed.status, 0) << changed.err;
  // A new password leaves the role and the companies of the user as they were.
  EXPECT_EQ(changed.out, "ana\tanalista\t2\n");
  accounts = nrw::app::LoadUsersFile(folder.File("u.json"));
  EXPECT_TRUE(nrw::app::VerifyPassword(accounts[0].passwordHash, "outra-senha-9"));
  EXPECT_FALSE(nrw::app::VerifyPassword(accounts[0].passwordHash, "senha-da-ana"));
}

// Each case must end with status 2, name its reason on standard error and leave the file as it
// was. The comparison is of the whole content, so even a rewrite of the same users with a new hash
// would show.
TEST(UsersCommand, BadUsersAndPasswordsAreRefusedAndChangeNothing) {
  const TemporaryFolder folder;
  ASSERT_EQ(RunShell("printf 'senha-da-ana\\n' | \"$NRW\" users --users u.json add ana "
                     "--companies 2 --password-stdin",
                     folder.Path())
                .status,
            0);
  const std::string before = ReadFile(folder.File("u.json"));
  const struct {
    const char* script;
    // A fragment to be found in standard error, not the whole text.
    const char* message;
  } cases[] = {
      {"printf 'senha-longa\\n' | \"$NRW\" users --users u.json add ana --companies 3 "
       "--password-stdin",
       "o usuário 'ana' já existe"},
      {"printf 'curta\\n' | \"$NRW\" users --users u.json add bia --companies 3 --password-stdin",
       "no mínimo 8 caracteres"},
      {"printf '' | \"$NRW\" users --users u.json add bia --companies 3 --password-stdin",
       "a entrada padrão terminou"},
      {"\"$NRW\" users --users u.json add bia --companies 3 < /dev/null",
       "não há terminal de onde ler a senha"},
      {"printf 'senha-longa\\n' | \"$NRW\" users --users u.json add Bia --companies 3 "
       "--password-stdin",
       "nome de usuário inválido"},
      {"printf 'senha-longa\\n' | \"$NRW\" users --users u.json add bia --companies 3-1 "
       "--password-stdin",
       "intervalo de empresas invertido"},
      {"printf 'senha-longa\\n' | \"$NRW\" users --users u.json add bia --companies 3 --role chefe "
       "--password-stdin",
       "--role"},
      {"\"$NRW\" users --users u.json remove bia", "não há o usuário 'bia'"},
      {"printf 'senha-longa\\n' | \"$NRW\" users --users u.json passwd bia --password-stdin",
       "não há o usuário 'bia'"},
      {"\"$NRW\" users --users other.json list", "não há arquivo de usuários other.json"},
      // A password never comes from the command line.
      {"\"$NRW\" users --users u.json add bia --companies 3 --password senha-longa", "--password"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ProcessResult result = RunShell(c.script, folder.Path());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Compared after each script, not once at the end, so the trace names the case that changed
    // the file.
    EXPECT_EQ(ReadFile(folder.File("u.json")), before);
  }
  // No temporary file stays behind, and listing other.json did not create it.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"u.json"});
}

}  // namespace
}  // namespace nrwtest
