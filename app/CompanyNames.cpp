// Reading the company names.
#include "app/CompanyNames.h"

#include "app/RunDatabase.h"
#include "nrw/Connection.h"

namespace nrw::app {
namespace {

// Keeps the payroll's company list in memory and filters it for each caller's access. The list is
// read again once it is this old, counted from the start of the last read. A failed read drops the
// list, so the next call tries again at once without waiting out the interval.
constexpr std::chrono::minutes kReadEvery{10};

}  // namespace

std::vector<AllowedCompany> CompanyNames::Allowed(const CompanyAccess& access) {
  // Held during the database read too, so callers arriving together wait for one read instead of
  // each starting their own.
  const std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!companies_ || now - read_ >= kReadEvery) {
    read_ = now;
    try {
      std::vector<std::pair<int64_t, std::string>> companies;
      const std::unique_ptr<Connection> connection =
          OpenRunDatabase(database_, "", std::make_shared<StopToken>());
      TnQueryPtr rows = connection->Execute(
          "SELECT CodigoEmpresa, NomeEmpresa FROM Empresa ORDER BY CodigoEmpresa", {});
      for (; !rows->Eof(); rows->Next())
        companies.emplace_back(rows->AsInteger(0), rows->AsString(1));
      companies_ = std::move(companies);
    } catch (const std::exception&) {
      companies_.reset();
    }
  }
  std::vector<AllowedCompany> allowed;
  // Without a list, the access's own text, such as "1-3;5", becomes a single entry with an empty
  // name.
  if (!companies_)
    return {{access.Text(), {}}};
  for (const auto& [code, name] : *companies_) {
    if (access.Allows(code))
      allowed.push_back({std::to_string(code), name});
  }
  return allowed;
}

}  // namespace nrw::app
