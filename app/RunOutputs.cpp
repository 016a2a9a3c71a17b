// Writing and placing the files of finished runs.
#include "app/RunOutputs.h"

#include <sys/stat.h>  // mkdir
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>  // std::generic_category: strerror shares one buffer between threads
#include <vector>

#include "app/OutputFile.h"
#include "app/ReportOutput.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

namespace fs = std::filesystem;

// The one table behind lookup, writing and offering: WriteRunOutputs renders a file for each row,
// so a new row adds a file to every run. The first two fields can differ, as in "txt" and "text":
// the first names the file, the second is what RenderReport is given.
constexpr ReportFormat kFormats[] = {
    {"pdf", "pdf", "PDF (.pdf)", "application/pdf"},
    {"xlsx", "xlsx", "Excel (.xlsx)",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"csv", "csv", "CSV (.csv)", "text/csv; charset=utf-8"},
    {"html", "html", "HTML (.html)", "text/html; charset=utf-8"},
    {"txt", "text", "Texto (.txt)", "text/plain; charset=utf-8"},
    {"jsonl", "jsonl", "JSON Lines (.jsonl)", "application/x-ndjson; charset=utf-8"},
};

}  // namespace

std::span<const ReportFormat> ReportFormats() {
  return kFormats;
}

// Matches exactly, case included and without a dot: "pdf" is found, "PDF" and ".pdf" are not. The
// pointer leads into the static table, so it stays valid.
const ReportFormat* FindReportFormat(std::string_view extension) {
  for (const ReportFormat& format : kFormats) {
    if (extension == format.extension)
      return &format;
  }
  return nullptr;
}

PrivateFolder::PrivateFolder() {
  const char* temporary = std::getenv("TMPDIR");
  std::error_code error;
  // A relative TMPDIR is passed over, and the error_code overload makes an unreadable one count as
  // no folder instead of throwing.
  const std::string parent =
      temporary != nullptr && temporary[0] == '/' && fs::is_directory(temporary, error) ? temporary
                                                                                        : "/tmp";
  // mkdtemp replaces the six X in place, so the string must be writable and holds the real path
  // afterwards.
  std::string pattern = (fs::path(parent) / "nrw-serve-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw Exception(TrFormat("cannot create a private folder in {}: {}", parent,
                             std::generic_category().message(errno)));
  path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string RunOutputPath(const std::string& folder, const ReportFormat& format) {
  return (fs::path(folder) / (std::string("report.") + format.extension)).string();
}

void WriteRunOutputs(const TnrwReport& report, const std::string& folder) {
  // mkdir also fails when the folder exists, so each run needs a fresh name under an existing
  // parent.
  if (::mkdir(folder.c_str(), 0700) != 0)
    throw Exception(TrFormat("cannot create the folder {}: {}", folder,
                             std::generic_category().message(errno)));
  // Every format is rendered before CommitAll is reached, so an exception from a later format
  // leaves with none of the files committed.
  std::vector<std::unique_ptr<OutputFile>> files;
  for (const ReportFormat& format : kFormats) {
    files.push_back(std::make_unique<OutputFile>(RunOutputPath(folder, format)));
    RenderReport(format.format, report, files.back()->Stream());
  }
  std::vector<OutputFile*> all;
  for (const auto& file : files)
    all.push_back(file.get());
  CommitAll(all);
}

}  // namespace nrw::app
