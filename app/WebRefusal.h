// Refusing a web request: a status with a message for the person who sent it, as a page in
// the request's language, or as {"error": message} to a script that asks for JSON.
#pragma once

#include <httplib.h>

#include <string>

#include "app/WebTexts.h"
#include "nrw/Exception.h"

namespace nrw::app {

inline constexpr const char* kHtmlType = "text/html; charset=utf-8";
inline constexpr const char* kJsonType = "application/json; charset=utf-8";

// Raised by a route; its handler turns it into the response.
class HttpRefusal : public Exception {
 public:
  HttpRefusal(int status, std::string message) : Exception(std::move(message)), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

// "Not Found", in the language of the calling thread's messages.
std::string StatusTitle(int status);

void Refuse(const httplib::Request& request, httplib::Response& response, int status,
            const std::string& message, const WebTexts& texts);

}  // namespace nrw::app
