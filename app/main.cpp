// nrw: the command-line host of report plug-ins.
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>  // std::generic_category: strerror shares one buffer between threads

#include "app/Cli.h"
#include "app/FileStreamBuffer.h"
#include "app/StopSignals.h"
#include "app/UsageError.h"
#include "nrw/Messages.h"

// A standard descriptor that was closed (`>&-`) would be taken by the next file opened, and
// the report written to standard output would land in it. Hold each with /dev/null instead,
// standard output read-only, so a write to it still fails as a write to a closed one does.
static void HoldClosedStandardDescriptors() {
  for (const int fd : {0, 1, 2}) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int held = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
      if (held >= 0 && held != fd) {
        dup2(held, fd);
        close(held);
      }
    }
  }
}

// The read connections pack their rows into blocks of some hundred KiB each, which the run
// frees on its own thread. glibc raises its threshold for giving an allocation a mapping of
// its own to the size of each mapped one freed, so after the first few blocks the later ones
// come from the arenas of the read threads, which keep the memory once it is freed: a run of
// 100 000 employees then peaks at about 150 MiB rather than 105, and is no faster for it. A
// fixed threshold (glibc's default value) keeps every such block mapped and gives it back
// when freed. Called first in main, before any thread is started.
static void KeepLargeBlocksMapped() {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // NOLINT(concurrency-mt-unsafe)
}

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  KeepLargeBlocksMapped();
  nrw::app::IgnoreWriteSignals();
  // Standard output through a buffer that remembers a failed write and its reason.
  nrw::app::FileStreamBuffer outputBuffer(STDOUT_FILENO,
                                          nrw::app::FileStreamBuffer::Ownership::Borrowed);
  std::ostream out(&outputBuffer);
  int status = nrw::app::Main(argc, argv, out, std::cerr);
  // What is still buffered must reach standard output, or the command failed.
  const int error = outputBuffer.Close(false);
  if (error != 0 && status == 0) {
    std::cerr << "nrw: "
              << nrw::TrFormat("cannot write the standard output: {}",
                               std::generic_category().message(error))
              << '\n';
    status = nrw::app::kStatusRunFailed;
  }
  return status;
}
