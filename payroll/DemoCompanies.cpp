// Builds the companies of the demo payroll: a name and policy profile per company, a head
// office ("Matriz") and one to three branches ("Filial") in Brazilian towns, and the unit
// chart of each establishment (branches have no finance department of their own).
#include "payroll/DemoCompanies.h"

#include <algorithm>
#include <array>

#include "payroll/Random.h"

namespace payroll {

namespace {

constexpr uint64_t kStreamCompany = 1;

std::vector<DemoUnit> UnitsOf(bool headOffice) {
  std::vector<DemoUnit> units;
  for (const UnitTemplate& unit : UnitTemplates()) {
    if (unit.headquarters && !headOffice)
      continue;
    units.push_back({std::string(unit.classification), std::string(unit.description), unit.weight,
                     unit.operational});
  }
  return units;
}

}  // namespace

std::vector<DemoCompany> BuildCompanies(int companies, int employees, const DemoSpan& span,
                                        uint64_t seed) {
  std::vector<DemoCompany> result;
  std::vector<double> weights;
  const auto towns = Towns();
  for (int index = 0; index < companies; ++index) {
    Random random(seed, {kStreamCompany, static_cast<uint64_t>(index)});
    DemoCompany company;
    company.code = index + 1;
    company.profile = CompanyProfileOf(index);
    // One draw a statement: the order of a single expression's operands is the compiler's.
    const int age = static_cast<int>(random.Between(12, 35));
    company.founded = AddYears(span.Start(), -age) - static_cast<Day>(random.Between(0, 364));
    company.employees = 0;
    const int establishments = static_cast<int>(random.Between(2, 4));
    // Distinct towns: a random first town, then steps through the list.
    const size_t firstTown = static_cast<size_t>(random.Between(0, towns.size() - 1));
    const size_t step = static_cast<size_t>(random.Between(1, 5)) * 2 + 1;
    for (int e = 0; e < establishments; ++e) {
      const Town& town = towns[(firstTown + step * static_cast<size_t>(e)) % towns.size()];
      DemoEstablishment establishment;
      establishment.code = e + 1;
      establishment.name = std::string(e == 0 ? "Matriz - " : "Filial ") + std::string(town.name) +
                           "/" + std::string(town.state);
      establishment.weight = e == 0 ? 2.0 : 0.6 + random.Real();
      establishment.units = UnitsOf(e == 0);
      company.establishments.push_back(std::move(establishment));
    }
    weights.push_back(0.5 + random.Real());
    result.push_back(std::move(company));
  }

  // Share the contracts by weight, at least one each; the remainder goes to the first.
  double total = 0;
  for (double w : weights)
    total += w;
  int given = 0;
  for (size_t i = 0; i < result.size(); ++i) {
    const int spare = employees - companies;
    result[i].employees = 1 + static_cast<int>(spare * weights[i] / total);
    given += result[i].employees;
  }
  result.front().employees += employees - given;
  return result;
}

}  // namespace payroll
