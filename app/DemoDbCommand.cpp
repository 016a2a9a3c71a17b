// Checking the demo-db options and handing them to the generator (a SQLite file, or a
// PostgreSQL database).
#include "app/DemoDbCommand.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/DefaultJobs.h"
#include "app/OutputFile.h"
#include "app/ProgressBar.h"
#include "app/UsageError.h"
#include "nrw/Messages.h"
#include "nrw/Postgres.h"
#include "payroll/PostgresLoader.h"

namespace nrw::app {
namespace {

// Checks the demo-db options, copies them into the generator's own struct and writes the demo
// database either to PostgreSQL or to a SQLite file. The checks come before any data is made, and
// option errors leave as UsageError, whichever layer found them. The PostgreSQL branch returns on
// its own; the rest of MakeDemoDatabase serves the file, which is built aside and put in place at
// the end.
struct YearMonth {
  int year = 0, month = 0;
};

YearMonth ParseYearMonth(const std::string& text, const char* option) {
  YearMonth value;
  // Succeeds only when the whole stretch of count characters is a number, so "20x4" is refused.
  const auto digits = [&](size_t begin, size_t count, int& out) {
    const char* first = text.data() + begin;
    const auto [end, error] = std::from_chars(first, first + count, out);
    return error == std::errc() && end == first + count;
  };
  // The length is tested first, which keeps the later reads inside the text. from_chars would take
  // a minus sign, but the limits on year and month then refuse it, as in "2024--1".
  const bool valid = text.size() == 7 && text[4] == '-' && digits(0, 4, value.year) &&
                     digits(5, 2, value.month) && value.year >= 1900 && value.month >= 1 &&
                     value.month <= 12;
  if (!valid)
    throw UsageError(TrFormat("{}: '{}' is not a month YYYY-MM", option, text));
  return value;
}

}  // namespace

void MakeDemoDatabase(const DemoDbOptions& options) {
  const YearMonth from = ParseYearMonth(options.from, "--from");
  const YearMonth to = ParseYearMonth(options.to, "--to");
  // Months are compared on one running count: 2023-12 is 24288 and 2024-01 is 24289. The same
  // month for both ends is allowed.
  if (to.year * 12 + to.month < from.year * 12 + from.month)
    throw UsageError(TrFormat("--to {} is before --from {}", options.to, options.from));
  // The two tests are equal when both targets are given or neither is, so this one comparison
  // refuses both cases.
  if (options.output.empty() == options.database.empty())
    throw UsageError(Tr("give either -o FILE (SQLite) or --db postgresql://... (PostgreSQL)"));

  payroll::DemoOptions demo;
  demo.path = options.output;
  demo.employees = options.employees;
  demo.companies = options.companies;
  demo.seed = options.seed;
  demo.firstYear = from.year;
  demo.firstMonth = from.month;
  demo.lastYear = to.year;
  demo.lastMonth = to.month;
  demo.force = options.force;
  demo.threads = options.jobs > 0 ? options.jobs : DefaultJobs();
  // The generator's own exception type is translated so that Main ends with the usage status; the
  // same is done for the connection string and a database that is not empty.
  try {
    payroll::CheckDemoOptions(demo);
  } catch (const payroll::EDemoOptions& error) {
    throw UsageError(error.Message());
  }

  if (!options.database.empty()) {
    if (!IsPostgresConnectionString(options.database))
      throw UsageError(Tr("--db: not a PostgreSQL connection (postgresql://... or key=value)"));
    try {
      CheckPostgresConnectionString(options.database);
    } catch (const Exception& error) {
      throw UsageError(TrFormat("--db: {}", error.what()));
    }
    // The progress goes to a bar on standard error when it is a terminal.
    std::optional<ProgressBar> progress;
    if (ProgressBar::IsTerminal(stderr))
      progress.emplace(stderr);
    try {
      // The callback holds progress by reference, and without a terminal it does nothing.
      payroll::GenerateDemoPostgres(demo, options.database, [&progress](int done, int total) {
        if (progress)
          progress->Update(done, total);
      });
    } catch (const payroll::DatabaseNotEmpty& error) {
      throw UsageError(error.Message());
    }
    return;
  }

  OutputFile::CheckWritable(options.output);
  std::error_code error;
  // The error_code overload does not throw; if the path cannot be examined it returns false and
  // the work goes on.
  if (!options.force && std::filesystem::exists(options.output, error))
    throw UsageError(TrFormat("{} already exists (--force replaces it)", options.output));

  // Built in a temporary file, which an interruption or a failure removes.
  OutputFile output(options.output, OutputFile::ByName{});
  payroll::WriteDemoDatabase(demo, output.WritePath());
  // The file takes its final name only here, so an exception from the generator leaves the target
  // as it was.
  CommitAll({&output});
}

}  // namespace nrw::app
