// Portuguese names for the demo payroll: companies, establishment towns, organisational
// units and people.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace payroll {

struct CompanyProfile {
  std::string name;
  bool payrollPis;          // pays PIS on its payroll (a cooperative)
  bool collectiveHolidays;  // grants collective holidays at the end of the year
  bool extendedMaternity;   // Empresa Cidadã: 180 days of maternity leave
};
// Profile of the company with the given index (0 for the first); names repeat with a
// number after the first eight.
CompanyProfile CompanyProfileOf(int index);

struct Town {
  std::string_view name;
  std::string_view state;
};
std::span<const Town> Towns();

// One unit of the organisational chart of an establishment.
struct UnitTemplate {
  std::string_view classification;
  std::string_view description;
  double weight;      // share of the establishment's employees placed in it
  bool operational;   // production and logistics: overtime, night shifts, unhealthy work
  bool headquarters;  // only in the head office (matriz)
};
std::span<const UnitTemplate> UnitTemplates();

std::span<const std::string_view> MaleFirstNames();
std::span<const std::string_view> FemaleFirstNames();
std::span<const std::string_view> Surnames();

}  // namespace payroll
