// Appending audit lines with one write each, and reading the last ones back.
#include "app/AuditTrail.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>  // std::generic_category: strerror shares one buffer between threads

#include "app/UsageError.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

using nlohmann::ordered_json;

// How far from its end the file is read for the entries shown.
constexpr std::streamoff kTailBytes = 1024 * 1024;

std::string IsoTime(AuditTrail::Clock::time_point time) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}Z",
                     std::chrono::time_point_cast<std::chrono::seconds>(time), milliseconds);
}

}  // namespace

std::string DefaultAuditPath(const std::string& usersFile) {
  return (std::filesystem::path(usersFile).parent_path() / "nrw-audit.jsonl").string();
}

AuditTrail::AuditTrail(std::string path, std::function<Clock::time_point()> now)
    : path_(std::move(path)), now_(std::move(now)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd_ < 0)
    throw UsageError(TrFormat("cannot open the audit file {}: {}", path_,
                              std::generic_category().message(errno)));
}

AuditTrail::~AuditTrail() {
  if (fd_ >= 0)
    ::close(fd_);
}

void AuditTrail::Record(const std::string& event, const std::string& user,
                        const std::string& address, const ordered_json& details) {
  ordered_json line;
  line["time"] = IsoTime(now_());
  line["event"] = event;
  line["user"] = user.empty() ? ordered_json(nullptr) : ordered_json(user);
  line["address"] = address;
  for (const auto& [name, value] : details.items())
    line[name] = value;
  // Text that is not UTF-8 (a name typed into the sign-in form is checked, but nothing is
  // trusted here) is written replaced rather than failing the line.
  const std::string text = line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
  const std::lock_guard lock(mutex_);
  // One write of the whole line: with O_APPEND it lands whole at the end of the file.
  const ssize_t written = ::write(fd_, text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size()))
    std::cerr << "nrw: "
              << TrFormat(
                     "cannot write the audit file {}: {}", path_,
                     written < 0 ? std::generic_category().message(errno) : Tr("the disk is full"))
              << '\n'
              << std::flush;
}

std::vector<ordered_json> AuditTrail::Last(size_t count) const {
  std::ifstream in(path_, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::streamoff start = std::max<std::streamoff>(0, size - kTailBytes);
  in.seekg(start);
  std::string line;
  if (start > 0)
    std::getline(in, line);  // most likely cut
  std::vector<ordered_json> entries;
  while (std::getline(in, line)) {
    ordered_json entry = ordered_json::parse(line, nullptr, false);
    if (entry.is_object())
      entries.push_back(std::move(entry));
  }
  std::reverse(entries.begin(), entries.end());
  if (entries.size() > count)
    entries.resize(count);
  return entries;
}

}  // namespace nrw::app
