// The nrw command line: subcommands run, form, demo-db and serve, and the exit status of each
// outcome (0 done, 1 a failed run, 2 a bad option or parameter).
#pragma once

#include <ostream>

namespace nrw::app {

int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace nrw::app
