// Refusal pages and their titles.
#include "app/WebRefusal.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/WebPages.h"
#include "nrw/Messages.h"

namespace nrw::app {

// Turns an HTTP status into a short translated title and answers a refused request with it. Refuse
// puts StatusTitle's words after the number as the page's title, while a JSON answer carries the
// message alone; WebServer.cpp also uses StatusTitle as the message when a status has no text of
// its own.
std::string StatusTitle(int status) {
  switch (status) {
    case 400:
      return Tr("Bad Request");
    case 401:
      return Tr("Unauthorized");
    case 403:
      return Tr("Forbidden");
    case 404:
      return Tr("Not Found");
    case 405:
      return Tr("Method Not Allowed");
    case 408:
      return Tr("Request Timeout");
    case 409:
      return Tr("Conflict");
    case 413:
      return Tr("Payload Too Large");
    case 414:
      return Tr("URI Too Long");
    case 415:
      return Tr("Unsupported Media Type");
    case 422:
      return Tr("Unprocessable Content");
    case 429:
      return Tr("Too Many Requests");
    case 500:
      return Tr("Internal Server Error");
    case 503:
      return Tr("Service Unavailable");
    default:
      // Statuses without a case of their own: 410 becomes "Bad Request", 502 "Server Error".
      return status < 500 ? Tr("Bad Request") : Tr("Server Error");
  }
}

void Refuse(const httplib::Request& request, httplib::Response& response, int status,
            const std::string& message, const WebTexts& texts) {
  response.status = status;
  if (request.get_header_value("Accept").find("application/json") != std::string::npos) {
    response.set_content(nlohmann::json{{"error", message}}.dump(), kJsonType);
    return;
  }
  response.set_content(
      RenderMessagePage(texts, fmt::format("{} {}", status, StatusTitle(status)), message),
      kHtmlType);
}

}  // namespace nrw::app
