// Where nrw finds a plug-in (NAME.so) and its report definition (NAME.json): beside the
// executable first (NAME.so, reports/NAME.json: the build tree), then where the installed
// tree puts them relative to the executable (../lib/nrw/, ../share/nrw/reports/), then in
// the folders of NRW_PLUGIN_PATH and NRW_REPORT_PATH.
#pragma once

#include <string>

namespace nrw::app {

// The folder holding the running executable.
std::string ExecutableDir();

// Raises UsageError unless `name` is a plain report name (letters, digits, '_', '-', '.',
// not starting with '.'), so it can never reach outside the folders searched.
void CheckReportName(const std::string& name);

// Paths of an existing file; raise UsageError naming the folders searched.
std::string FindPlugin(const std::string& name);
std::string FindReportDefinition(const std::string& name);

// The folder of the message catalogues: locale/ beside the executable (the build tree),
// else ../share/locale from it (an installed nrw).
std::string FindMessageCatalogues();

}  // namespace nrw::app
