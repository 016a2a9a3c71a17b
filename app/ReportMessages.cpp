// The report's known messages, each as a pattern of its text with {} where it puts a number.
#include "app/ReportMessages.h"

#include <fmt/args.h>

#include <string_view>
#include <vector>

#include "nrw/Messages.h"

namespace nrw::app {
namespace {

struct KnownMessage {
  const char* report;           // as the report writes it, "{}" for a whole number
  const char* (*translated)();  // the same in the catalogue, the numbers in the same order
};

// The English text of each is its message id; the Portuguese catalogue gives back the report's
// own words.
constexpr KnownMessage kKnown[] = {
    {"A Faixa Etária {} não pode ser negativa!",
     [] { return Tr("Age band limit {} cannot be negative!"); }},
    {"A Faixa Etária {} não pode ser superior a Faixa {}!",
     [] { return Tr("Age band limit {} cannot be greater than limit {}!"); }},
    {"As Faixas Etárias iniciais não podem ser inferiores que as finais anteriores!",
     [] { return Tr("An age band cannot start below the end of the band before it!"); }},
    {"A Faixa Salarial {} não pode ser negativa!",
     [] { return Tr("Salary band limit {} cannot be negative!"); }},
    {"A Faixa Salarial {} não pode ser superior a Faixa {}!",
     [] { return Tr("Salary band limit {} cannot be greater than limit {}!"); }},
    {"As Faixas Salariais iniciais não podem ser inferiores que as finais anteriores!",
     [] { return Tr("A salary band cannot start below the end of the band before it!"); }},
    {"A Competência Final não pode ser anterior à Competência Inicial!",
     [] { return Tr("The final month cannot be before the initial month!"); }},
    {"As Competências Inicial e Final devem estar compreendidas entre 12 meses!",
     [] { return Tr("The initial and final months must lie within 12 months!"); }},
};

// The numbers `message` holds where `pattern` has "{}", when the rest is the same.
bool Match(std::string_view pattern, std::string_view message, std::vector<std::string>& numbers) {
  numbers.clear();
  for (;;) {
    const size_t hole = pattern.find("{}");
    const std::string_view literal = pattern.substr(0, hole);
    if (message.substr(0, literal.size()) != literal)
      return false;
    message.remove_prefix(literal.size());
    if (hole == std::string_view::npos)
      return message.empty();
    pattern.remove_prefix(hole + 2);
    size_t digits = 0;
    while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9')
      ++digits;
    if (digits == 0)
      return false;
    numbers.emplace_back(message.substr(0, digits));
    message.remove_prefix(digits);
  }
}

// "Invalid filter on fl.CodigoEmpresa: "x" is not a code." in either language, as the host
// writes it: what follows the column.
bool FilterProblem(const std::string& message, std::string& problem) {
  const std::string_view format = Tr("Invalid filter on {}: {}");
  const size_t hole = format.find("{}");
  const size_t second = format.find("{}", hole + 2);
  if (hole == std::string_view::npos || second == std::string_view::npos)
    return false;
  const std::string_view before = format.substr(0, hole);
  const std::string_view between = format.substr(hole + 2, second - hole - 2);
  if (message.rfind(before, 0) != 0)
    return false;
  const size_t after = message.find(between, before.size());
  if (after == std::string::npos)
    return false;
  problem = message.substr(after + between.size());
  return true;
}

}  // namespace

std::string ReportMessageInLanguage(const std::string& message) {
  std::vector<std::string> numbers;
  for (const KnownMessage& known : kKnown) {
    if (!Match(known.report, message, numbers))
      continue;
    fmt::dynamic_format_arg_store<fmt::format_context> values;
    for (const std::string& number : numbers)
      values.push_back(number);
    try {
      return fmt::vformat(known.translated(), values);
    } catch (const fmt::format_error&) {
      return message;  // a translation that lost its holes
    }
  }
  std::string problem;
  if (FilterProblem(message, problem))
    return TrFormat("This is not a valid filter: {}", problem);
  return message;
}

}  // namespace nrw::app
