// The host's error classes. Every failure of the host layer and of the plug-in is raised as
// an Exception (or a class derived from it) whose UTF-8 message is shown to the user as is.
#pragma once

#include <exception>
#include <string>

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

// The database refused a statement; the message carries the database's own message and
// the start of the statement.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace nrw
