// The host's error classes. Every failure of the host layer and of the plug-in is raised as
// an Exception (or a class derived from it) whose UTF-8 message is shown to the user as is.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace nrw {

// The platform's general error class.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

// A text that is not a valid number or date where one is required.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The database refused or failed a statement, or lost the session. The parts say what
// happened to a program (its kind, the engine's code); what() tells a person, built from
// them in one place: "<engine>[ [<SQLSTATE>]]: <message>[ (<detail>)]\nSQL: <statement>".
class EDatabaseError : public Exception {
 public:
  enum class Engine { Sqlite, Postgres };
  enum class Kind {
    Failed,          // refused or failed: a syntax error, a missing table, a read-only file
    Cancelled,       // cancelled on the server by someone else than the run itself
    TimedOut,        // a statement timeout, or a wait for a lock given up
    ConnectionLost,  // the server went away or ended the session
  };
  struct Parts {
    Engine engine = Engine::Sqlite;
    Kind kind = Kind::Failed;
    int sqliteCode = 0;     // SQLite's extended result code; 0 for the other engine or none
    std::string sqlState;   // PostgreSQL's SQLSTATE; empty for the other engine or none
    std::string message;    // the database's own message, or the host's when it refused first
    std::string detail;     // the server's detail line, when it sent one
    std::string statement;  // the start of the statement (at most 200 bytes); empty: none
  };

  explicit EDatabaseError(Parts parts);
  // A statement the host refuses before the database sees it (`message` is the host's).
  static EDatabaseError Refused(Engine engine, std::string message, std::string statement);
  const Parts& Details() const noexcept { return parts_; }
  Kind GetKind() const noexcept { return parts_.kind; }

 private:
  Parts parts_;
};

}  // namespace nrw
