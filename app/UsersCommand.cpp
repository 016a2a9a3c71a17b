// Adding, changing and removing users, and listing them.
#include "app/UsersCommand.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "app/CompanyAccess.h"
#include "app/Passwords.h"
#include "app/UsageError.h"
#include "app/UsersFile.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

// The terminal's settings while echo is off, for a signal that ends the program then.
termios savedTerminal{};
// A signal handler may read this type while the main program is writing it.
volatile sig_atomic_t echoOff = 0;

// With the default action back in place, the raised signal ends the program as if it had not been
// caught, and the parent process sees that signal as the cause.
void RestoreTerminalAndDie(int signal) {
  if (echoOff)
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Echo off on the terminal while it lives; on again also when Ctrl-C ends the program.
class NoEcho {
 public:
  NoEcho() {
    // Must come first: the handler and the destructor both write savedTerminal back to the
    // terminal.
    if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
      throw UsageError(Tr("cannot read the terminal's settings"));
    // The handlers are in place before echo goes off, so there is no moment when Ctrl-C would
    // leave the terminal silent.
    previousInt_ = ::signal(SIGINT, RestoreTerminalAndDie);
    previousTerm_ = ::signal(SIGTERM, RestoreTerminalAndDie);
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The Enter key still shows as a line break, so the next prompt begins on its own line.
    quiet.c_lflag |= ECHONL;
    // Set before the terminal changes: a signal between the two steps merely restores settings
    // that are still in force.
    echoOff = 1;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  ~NoEcho() {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    // Cleared once echo is back and before the old handlers return; a signal in between ends the
    // program without touching the terminal.
    echoOff = 0;
    ::signal(SIGINT, previousInt_);
    ::signal(SIGTERM, previousTerm_);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  sighandler_t previousInt_;
  sighandler_t previousTerm_;
};

// A last line without a line break still counts; the error is for input that has nothing left. One
// trailing carriage return is dropped, so "abc\r\n" gives "abc".
std::string ReadLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line))
    throw UsageError(Tr("no password was given: standard input ended"));
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

std::string NewPassword(const UsersOptions& options, std::istream& in, std::ostream& err) {
  std::string password;
  if (options.passwordStdin) {
    password = ReadLine(in);
  } else {
    if (::isatty(STDIN_FILENO) == 0)
      throw UsageError(
          Tr("no terminal to read the password from: give it on standard input "
             "with --password-stdin"));
    // Lives to the end of this block, so echo also returns when a read fails or the passwords
    // differ.
    const NoEcho quiet;
    // Prompts go to `err`, apart from the list that ManageUsers writes to `out`. The flush shows
    // them although no line break follows.
    err << TrFormat("Password for {}: ", options.name) << std::flush;
    password = ReadLine(in);
    err << Tr("The same again: ") << std::flush;
    if (ReadLine(in) != password)
      throw UsageError(Tr("the two passwords differ; nothing was changed"));
  }
  CheckNewPassword(password);
  return password;
}

std::vector<UserAccount>::iterator FindUser(std::vector<UserAccount>& accounts,
                                            const std::string& name) {
  return std::find_if(accounts.begin(), accounts.end(),
                      [&name](const UserAccount& account) { return account.name == name; });
}

}  // namespace

// Loads all accounts, changes one in memory and writes all of them back. Any error raised on the
// way leaves before the save, with the file as it was. Only `add` may start without a file; the
// save then creates it.
void ManageUsers(const UsersOptions& options, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  std::error_code error;
  const bool exists = std::filesystem::exists(options.file, error);
  std::vector<UserAccount> accounts;
  if (exists)
    accounts = LoadUsersFile(options.file);
  else if (options.action != "add")
    throw UsageError(TrFormat("there is no users file {}", options.file));

  if (options.action == "list") {
    for (const UserAccount& account : accounts)
      out << fmt::format("{}\t{}\t{}\n", account.name, RoleName(account.role), account.companies);
    return;
  }
  // Comes after `list`, which needs no name.
  CheckUserName(options.name);
  const auto found = FindUser(accounts, options.name);
  if (options.action == "add") {
    if (found != accounts.end())
      throw UsageError(
          TrFormat("the user '{}' is already there; change the password with "
                   "nrw users passwd {}",
                   options.name, options.name));
    UserAccount account;
    account.name = options.name;
    // Called for its UsageError alone; the text is stored as given. Company list and role are
    // checked before the password is asked for, so a slip in them costs no typing.
    CompanyAccess::Parse(options.companies);
    account.companies = options.companies;
    account.role = ParseRole(options.role);
    account.passwordHash = HashPassword(NewPassword(options, in, err));
    accounts.push_back(std::move(account));
  } else {
    if (found == accounts.end())
      throw UsageError(TrFormat("there is no user '{}' in {}", options.name, options.file));
    // Whatever is not `list`, `add` or `passwd` reaches the erase below, so a new action needs a
    // branch of its own.
    if (options.action == "passwd")
      found->passwordHash = HashPassword(NewPassword(options, in, err));
    else
      accounts.erase(found);
  }
  SaveUsersFile(options.file, accounts);
}

}  // namespace nrw::app
