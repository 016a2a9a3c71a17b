// GenerateDemoDatabase: checks the options, builds the demo payroll in a temporary file
// beside the target (tables, rows, then indexes and statistics) and moves it into place
// only when it is complete. The rows are made part by part (DemoPayrollParts) on several
// threads and inserted by this one as they come.
// The file depends on nothing but the options, whatever the number of threads: every
// random number comes from the seed, the rows go in in one order, the page size is fixed,
// nothing records a time.
#include "payroll/DemoDatabase.h"

#include <fcntl.h>
#include <malloc.h>  // malloc_trim
#include <stdio.h>   // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>  // std::generic_category: strerror shares one buffer between threads
#include <vector>

#include "nrw/Exception.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"
#include "payroll/DemoCompanies.h"
#include "payroll/DemoParts.h"
#include "payroll/DemoPayrollParts.h"
#include "payroll/DemoRows.h"
#include "payroll/DemoTableWriter.h"
#include "payroll/Schema.h"
#include "payroll/SqliteWriter.h"

namespace payroll {

using nrw::Tr;
using nrw::TrFormat;

namespace {

constexpr int kMaxCompanies = 999;
constexpr int kMaxEmployees = 10'000'000;
constexpr int kMaxMonths = 600;

}  // namespace

void CheckDemoOptions(const DemoOptions& options) {
  if (options.companies < 1 || options.companies > kMaxCompanies)
    throw EDemoOptions(TrFormat("the number of companies must be from 1 to {}", kMaxCompanies));
  if (options.employees < options.companies || options.employees > kMaxEmployees)
    throw EDemoOptions(
        TrFormat("the number of employees must be from the number of companies ({}) to {}",
                 options.companies, kMaxEmployees));
  auto validMonth = [](int year, int month) {
    return year >= 1950 && year <= 2100 && month >= 1 && month <= 12;
  };
  if (!validMonth(options.firstYear, options.firstMonth) ||
      !validMonth(options.lastYear, options.lastMonth))
    throw EDemoOptions(Tr("invalid month (years 1950 to 2100, months 1 to 12)"));
  const int months = Competence::Of(options.lastYear, options.lastMonth).index -
                     Competence::Of(options.firstYear, options.firstMonth).index + 1;
  if (months < 1)
    throw EDemoOptions(Tr("the first month cannot be after the last"));
  if (months > kMaxMonths)
    throw EDemoOptions(TrFormat("at most {} months can be generated", kMaxMonths));
}

namespace {

// The temporary file: removed when the generation does not complete.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    // A short name of its own: a target name as long as the file system allows still
    // leaves room for it.
    std::string pattern = (target.parent_path() / ".nrw-demo-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
      throw nrw::Exception(TrFormat("cannot create a temporary file in {}: {}",
                                    target.parent_path().string(),
                                    std::generic_category().message(errno)));
    fchmod(fd, 0644);  // mkstemp makes it private; the database is an ordinary file
    close(fd);
    path_ = pattern;
  }
  ~TemporaryFile() {
    if (!path_.empty())
      std::remove(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

void FlushToDisk(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0 || fsync(fd) != 0) {
    const int error = errno;
    if (fd >= 0)
      close(fd);
    throw nrw::Exception(
        TrFormat("cannot write {}: {}", path, std::generic_category().message(error)));
  }
  close(fd);
}

// Moves the finished file into place; without `replace`, fails if the target exists.
void MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
  int rc;
  if (replace) {
    rc = std::rename(from.c_str(), to.c_str());
  } else {
    rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without RENAME_NOREPLACE: link() refuses an existing name too.
      rc = link(from.c_str(), to.c_str());
      if (rc == 0)
        unlink(from.c_str());
    }
  }
  if (rc != 0) {
    if (errno == EEXIST)
      throw nrw::Exception(TrFormat("{} already exists (--force replaces it)", to));
    throw nrw::Exception(
        TrFormat("cannot write {}: {}", to, std::generic_category().message(errno)));
  }
}

void Generate(const DemoOptions& options, const std::string& path) {
  const SchemaParts schema = SplitSchema(SqliteSchemaDdl());
  SqliteWriter db(path);
  // The page cache stays small: the index sorts take that much memory per sorting thread.
  db.Exec(
      "PRAGMA page_size = 4096; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
      "PRAGMA locking_mode = EXCLUSIVE; PRAGMA cache_size = -32768; PRAGMA threads = 4;");
  for (const std::string& statement : schema.tables)
    db.Exec(statement);
  {
    DemoTableWriter writer(db);
    db.Exec("BEGIN");
    MakeDemoRows(options, writer);
    writer.Flush();
    db.Exec("COMMIT");
  }
  // The row blocks were freed in the arenas of the threads that made them; hand that memory
  // back before the index sorts take theirs.
  malloc_trim(0);
  // Each sorting thread holds up to a page cache's worth of keys, and one more list fills
  // while they write theirs: a smaller cache keeps the sorts' peak well under the rows'.
  db.Exec("PRAGMA cache_size = -16384");
  for (const std::string& statement : schema.indexes)
    db.Exec(statement);
  // Whole statistics, not a sample: sampled ones take the payroll of one company to be a
  // thousand rows, and the planner then reads every calculation of a period before its
  // employees, which makes the cost statements twice as slow.
  db.Exec("ANALYZE");
  db.Close();
}

}  // namespace

void MakeDemoRows(const DemoOptions& options, DemoRowSink& sink,
                  const std::function<void(size_t written, size_t parts)>& progress) {
  const DemoSpan span{Competence::Of(options.firstYear, options.firstMonth),
                      Competence::Of(options.lastYear, options.lastMonth)};
  DemoRows rows(sink);
  rows.WriteCatalogues();
  std::vector<DemoCompany> companies =
      BuildCompanies(options.companies, options.employees, span, options.seed);
  for (const DemoCompany& company : companies)
    rows.WriteCompany(company);
  const DemoPayrollParts parts(options, span, std::move(companies));
  const size_t count = parts.Count();
  MakePartsInOrder(
      count, options.threads, [&parts](size_t part, DemoRowSink& into) { parts.Make(part, into); },
      sink,
      [&](size_t part) {
        if (progress)
          progress(part + 1, count);
      });
}

void WriteDemoDatabase(const DemoOptions& options, const std::string& path) {
  CheckDemoOptions(options);
  Generate(options, path);
}

void GenerateDemoDatabase(const DemoOptions& options) {
  if (options.path.empty())
    throw EDemoOptions(Tr("no database file given"));
  CheckDemoOptions(options);
  const std::filesystem::path target = std::filesystem::absolute(options.path);
  std::error_code error;
  const auto status = std::filesystem::symlink_status(target, error);
  if (std::filesystem::is_directory(status))
    throw nrw::Exception(TrFormat("cannot write {}: it is a folder", options.path));
  if (std::filesystem::exists(status) && !options.force)
    throw nrw::Exception(TrFormat("{} already exists (--force replaces it)", options.path));
  if (!std::filesystem::is_directory(target.parent_path()))
    throw nrw::Exception(TrFormat("cannot write {}: folder {} not found", options.path,
                                  target.parent_path().string()));

  TemporaryFile temporary(target);
  Generate(options, temporary.path());
  FlushToDisk(temporary.path());
  MoveIntoPlace(temporary.path(), target.string(), options.force);
  temporary.Release();
}

}  // namespace payroll
