// The pieces of sign-in without a server: company lists and the filter a user's run gets, the
// users file and what it refuses, password hashes, sessions ending when idle and sign-in locks
// on a clock the test moves, and the report's refusals in the reader's language.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "app/CompanyAccess.h"
#include "app/Passwords.h"
#include "app/ReportMessages.h"
#include "app/UsageError.h"
#include "app/UsersFile.h"
#include "app/WebSessions.h"
#include "nrw/Messages.h"
#include "support/TemporaryFolder.h"

namespace nrw::app {
namespace {

TEST(CompanyAccess, ARunsFilterIsWhatWasAskedCutDownToTheUsersCompanies) {
  const struct {
    const char* allowed;
    const char* asked;
    std::optional<std::string> limited;  // nullopt: nothing of it is theirs
  } cases[] = {
      {"*", "", ""},
      {"*", "1-3;7", "1-3;7"},
      {"2", "", "2"},
      {"2", "1-3", "2"},
      {"2", "3, 2 ,1", "2"},
      {"2", "1;3", std::nullopt},
      {"1-10", "5-20", "5-10"},
      {"1-10;20-30", "8-25", "8-10;20-25"},
      {"1-10;20-30", "", "1-10;20-30"},
      {"3;1;2", "2-9", "2;3"},
      {"5", "05", "5"},
      {"1-3", "4-9", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.allowed) + " / " + c.asked);
    EXPECT_EQ(CompanyAccess::Parse(c.allowed).Limit(c.asked), c.limited);
  }
  EXPECT_EQ(CompanyAccess::Parse(" 3;1-2;7-8;9 ").Text(), "1-3;7-9");
  EXPECT_EQ(CompanyAccess::Parse("*").Text(), "*");
  EXPECT_TRUE(CompanyAccess::Parse("2;5-6").Allows(6));
  EXPECT_FALSE(CompanyAccess::Parse("2;5-6").Allows(4));
  for (const char* malformed : {"", " ", "x", "1;;2", "3-1", "1-", "-1", "1.5", "*;2", "+2"}) {
    SCOPED_TRACE(malformed);
    EXPECT_THROW(CompanyAccess::Parse(malformed), UsageError);
  }
  // A malformed filter asked by a limited user is refused; by an unlimited one it goes to the
  // report, which refuses it next to its item.
  EXPECT_THROW(CompanyAccess::Parse("2").Limit("2;x"), UsageError);
  EXPECT_EQ(CompanyAccess::Everything().Limit("2;x"), "2;x");
}

TEST(Passwords, Argon2idHashesVerifyOnlyTheirPassword) {
  const std::string hash = HashPassword("correct horse");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_NE(HashPassword("correct horse"), hash) << "a fresh salt each time";
  EXPECT_TRUE(VerifyPassword(hash, "correct horse"));
  for (const char* wrong : {"correct hors", "correct horse ", "Correct horse", ""})
    EXPECT_FALSE(VerifyPassword(hash, wrong)) << wrong;
  // Nothing but an Argon2id hash verifies, however it is written.
  for (const char* other : {"correct horse", "", "$argon2i$v=19$m=4096,t=3,p=1$c2FsdHNhbHQ$aGFzaA",
                            "5f4dcc3b5aa765d61d8327deb882cf99"})
    EXPECT_FALSE(VerifyPassword(other, "correct horse")) << other;

  for (const char* weak : {"", "1234567", "sete\tsete", "with\nnewline"})
    EXPECT_THROW(CheckNewPassword(weak), UsageError) << weak;
  EXPECT_NO_THROW(CheckNewPassword("çãoçãoçã"));  // eight characters, more bytes
  EXPECT_THROW(CheckNewPassword(std::string(kMaxPasswordLength + 1, 'a')), UsageError);
  EXPECT_EQ(RandomSecretHex(32).size(), 64u);
  EXPECT_NE(RandomSecretHex(32), RandomSecretHex(32));
}

class UsersFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMessageCatalogueFolder(NRW_BIN_DIR "/locale"); }
  void Write(const std::string& content, mode_t mode = 0600) {
    std::ofstream(path_) << content;
    ASSERT_EQ(chmod(path_.c_str(), mode), 0);
  }
  nrwtest::TemporaryFolder folder_;
  const std::string path_ = folder_.File("users.json");
};

TEST_F(UsersFileTest, AccountsAreWrittenWholeWithMode0600AndReadBack) {
  const std::string hash = HashPassword("senha-secreta");
  const std::vector<UserAccount> accounts = {
      {"ana", hash, "2", UserRole::Analista},
      {"chefe.rh@grupo", hash, "*", UserRole::Administrador}};
  SaveUsersFile(path_, accounts);
  struct stat status {};
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  const std::vector<UserAccount> read = LoadUsersFile(path_);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].name, "chefe.rh@grupo");
  EXPECT_EQ(read[1].passwordHash, hash);
  EXPECT_EQ(read[1].companies, "*");
  EXPECT_EQ(read[1].role, UserRole::Administrador);
  // Written again over a file that was 0400, it is 0600 and nothing is left beside it.
  ASSERT_EQ(chmod(path_.c_str(), 0400), 0);
  SaveUsersFile(path_, {accounts[0]});
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(LoadUsersFile(path_).size(), 1u);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"users.json"});
}

TEST_F(UsersFileTest, AFileThatIsNotAUsersFileIsRefusedWithWhatIsWrong) {
  const std::string hash = HashPassword("senha-secreta");
  const auto user = [](const std::string& name, const std::string& password,
                       const std::string& companies, const std::string& role) {
    return "{\"name\": \"" + name + "\", \"password\": \"" + password + "\", \"companies\": \"" +
           companies + "\", \"role\": \"" + role + "\"}";
  };
  const struct {
    std::string content;
    const char* message;
  } cases[] = {
      {"not json", "deve ser um objeto JSON"},
      {"{\"users\": {}}", "deve ser um objeto JSON"},
      {"{\"users\": [{\"name\": \"ana\"}]}", "cada usuário precisa de um texto \"password\""},
      {"{\"users\": [" + user("Ana", hash, "2", "analista") + "]}", "nome de usuário inválido"},
      {"{\"users\": [" + user("../x", hash, "2", "analista") + "]}", "nome de usuário inválido"},
      {"{\"users\": [" + user("ana", "senha-secreta", "2", "analista") + "]}",
       "não é um hash Argon2id"},
      {"{\"users\": [" + user("ana", "5f4dcc3b5aa765d61d8327deb882cf99", "2", "analista") + "]}",
       "não é um hash Argon2id"},
      {"{\"users\": [" + user("ana", hash, "2-x", "analista") + "]}", "não é um código de empresa"},
      {"{\"users\": [" + user("ana", hash, "", "analista") + "]}", "lista de empresas está vazia"},
      {"{\"users\": [" + user("ana", hash, "2", "gerente") + "]}", "papel desconhecido"},
      {"{\"users\": [" + user("ana", hash, "2", "analista") + ", " +
           user("ana", hash, "3", "analista") + "]}",
       "aparece duas vezes"},
  };
  const ThreadMessageLanguage portuguese("pt-BR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    Write(c.content);
    try {
      LoadUsersFile(path_);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_NE(error.Message().find(path_), std::string::npos) << error.Message();
      EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
    }
  }
  EXPECT_THROW(LoadUsersFile(folder_.File("missing.json")), UsageError);
  EXPECT_THROW(LoadUsersFile(folder_.Path()), UsageError);
}

TEST(WebSessions, ASessionEndsAfterItsIdleTimeOrAtSignOutAndItsIdIsNotKept) {
  WebSessions::Clock::time_point now{};
  WebSessions sessions(std::chrono::minutes(30), [&now] { return now; });
  const std::string ana = sessions.Open("ana");
  const std::string bia = sessions.Open("bia");
  EXPECT_EQ(ana.size(), 64u);
  ASSERT_TRUE(sessions.Use(ana));
  EXPECT_EQ(sessions.Use(ana)->user, "ana");
  EXPECT_NE(sessions.Use(ana)->serial, sessions.Use(bia)->serial);
  // Used within its idle time, a session lives on; left alone longer, it ends.
  now += std::chrono::minutes(29);
  EXPECT_TRUE(sessions.Use(ana));
  now += std::chrono::minutes(29);
  EXPECT_TRUE(sessions.Use(ana));
  EXPECT_FALSE(sessions.Use(bia));
  EXPECT_FALSE(sessions.Use(ana.substr(0, 63) + (ana.back() == '0' ? "1" : "0")));
  EXPECT_FALSE(sessions.Use(""));
  sessions.Close(ana);
  EXPECT_FALSE(sessions.Use(ana));
  const std::string again = sessions.Open("ana");
  const std::string other = sessions.Open("ana");
  sessions.CloseEvery("ana");
  EXPECT_FALSE(sessions.Use(again));
  EXPECT_FALSE(sessions.Use(other));
}

TEST(SignInLocks, FiveFailuresInARowLockANameForAMinute) {
  SignInLocks::Clock::time_point now{};
  SignInLocks locks([&now] { return now; });
  for (int failure = 1; failure <= 4; ++failure)
    EXPECT_FALSE(locks.Failed("ana")) << failure;
  EXPECT_FALSE(locks.Locked("ana"));
  EXPECT_TRUE(locks.Failed("ana"));
  EXPECT_TRUE(locks.Locked("ana"));
  EXPECT_FALSE(locks.Locked("bia"));
  now += std::chrono::seconds(59);
  EXPECT_TRUE(locks.Locked("ana"));
  now += std::chrono::seconds(1);
  EXPECT_FALSE(locks.Locked("ana"));
  // After the minute it counts from nothing again; a success wipes the count.
  for (int failure = 1; failure <= 4; ++failure)
    EXPECT_FALSE(locks.Failed("ana"));
  locks.Succeeded("ana");
  for (int failure = 1; failure <= 4; ++failure)
    EXPECT_FALSE(locks.Failed("ana"));
  EXPECT_FALSE(locks.Locked("ana"));
}

TEST(ReportMessages, TheReportsRefusalsAreShownInTheReadersLanguage) {
  SetMessageCatalogueFolder(NRW_BIN_DIR "/locale");
  const struct {
    const char* report;
    const char* english;
  } cases[] = {
      {"A Faixa Etária 1 não pode ser superior a Faixa 2!",
       "Age band limit 1 cannot be greater than limit 2!"},
      {"A Faixa Salarial 7 não pode ser negativa!", "Salary band limit 7 cannot be negative!"},
      {"As Faixas Etárias iniciais não podem ser inferiores que as finais anteriores!",
       "An age band cannot start below the end of the band before it!"},
      {"As Competências Inicial e Final devem estar compreendidas entre 12 meses!",
       "The initial and final months must lie within 12 months!"},
      {"A Competência Final não pode ser anterior à Competência Inicial!",
       "The final month cannot be before the initial month!"},
      {"Uma mensagem que o relatório ainda não tinha.",
       "Uma mensagem que o relatório ainda não tinha."},
      {"A Faixa Etária x não pode ser negativa!", "A Faixa Etária x não pode ser negativa!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    {
      const ThreadMessageLanguage english("en-US");
      EXPECT_EQ(ReportMessageInLanguage(c.report), c.english);
    }
    const ThreadMessageLanguage portuguese("pt-BR");
    EXPECT_EQ(ReportMessageInLanguage(c.report), c.report);
  }
  // A malformed filter loses the statement's column, in either language.
  {
    const ThreadMessageLanguage english("en-US");
    EXPECT_EQ(ReportMessageInLanguage("Invalid filter on fl.CodigoEstab: \"x\" is not a code."),
              "This is not a valid filter: \"x\" is not a code.");
  }
  const ThreadMessageLanguage portuguese("pt-BR");
  EXPECT_EQ(ReportMessageInLanguage("Filtro inválido em fl.CodigoEstab: \"x\" não é um código."),
            "Filtro inválido: \"x\" não é um código.");
}

}  // namespace
}  // namespace nrw::app
