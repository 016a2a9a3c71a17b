// The names of the payroll's companies, for the form of a user limited to some of them: read
// from the database's Empresa table when first asked and again after ten minutes, so a new
// company shows without a restart. Names only decorate codes: a database that cannot be read
// leaves the codes alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CompanyAccess.h"
#include "app/WebPages.h"

namespace nrw::app {

class CompanyNames {
 public:
  explicit CompanyNames(std::string database) : database_(std::move(database)) {}

  // The companies of the payroll that `access` allows, in code order, with their names; when
  // the table cannot be read, the allowed codes as one entry without a name.
  std::vector<AllowedCompany> Allowed(const CompanyAccess& access);

 private:
  const std::string database_;
  std::mutex mutex_;
  std::optional<std::vector<std::pair<int64_t, std::string>>> companies_;
  std::chrono::steady_clock::time_point read_;
};

}  // namespace nrw::app
