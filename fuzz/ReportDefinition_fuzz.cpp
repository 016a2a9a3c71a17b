// Report definitions from any file: read, or refused with Exception naming the problem;
// never another error, a crash or a hang.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "nrw/DateTime.h"
#include "nrw/Exception.h"
#include "nrw/ReportDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The definition is read by name; a memory file gives it one without touching the disk.
  static const int fd = memfd_create("definition.json", 0);
  FUZZ_CHECK(fd >= 0, "memfd_create");
  FUZZ_CHECK(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size),
             "writing the memory file");
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  static const nrw::TDateTime today = nrw::EncodeDate(2026, 1, 15);
  try {
    const nrw::ReportDefinition definition = nrw::ReportDefinition::Load(path, today);
    for (const nrw::ParamDef& parameter : definition.parameters)
      FUZZ_CHECK(definition.FindParameter(parameter.name) != nullptr, parameter.name);
  } catch (const nrw::Exception&) {
  }
  return 0;
}
