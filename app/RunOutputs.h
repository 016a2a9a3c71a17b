// The files of `nrw serve`'s finished runs. A run's report is written once, in every format
// the server offers, into a folder of its own inside the server's private folder; the report
// in memory is then let go, so finished runs cost disk, not memory, and a download streams
// its file. The private folder (mode 0700, in $TMPDIR or /tmp) is removed with everything in
// it when the server ends.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "nrw/Report.h"

namespace nrw::app {

struct ReportFormat {
  const char* extension;
  const char* format;  // as nrw run --format names it
  const char* label;
  const char* contentType;
};

// The formats offered for download, in the order the page lists them.
std::span<const ReportFormat> ReportFormats();
// nullptr for an extension that is none of them.
const ReportFormat* FindReportFormat(std::string_view extension);

// A folder only its owner can enter, removed with everything in it when the object ends.
class PrivateFolder {
 public:
  // Under $TMPDIR when it names a folder, else /tmp; raises Exception when it cannot be made.
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Writes `report` in every format into the new folder `folder` as report.EXT, in the locale
// current on the calling thread; raises Exception with the reason when a file cannot be
// written, leaving none of them.
void WriteRunOutputs(const TnrwReport& report, const std::string& folder);

// The path of a run's file in `folder`.
std::string RunOutputPath(const std::string& folder, const ReportFormat& format);

}  // namespace nrw::app
