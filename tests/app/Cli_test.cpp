// The nrw command line as a person uses it: help texts and refused options.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "NrwProcess.h"
#include "nrw/Version.h"

namespace nrwtest {
namespace {

// Runs the program as a separate process and checks its exit status and its two output streams.
// Text that was asked for, help or version, goes to standard output with status 0; a refused
// command line gives status 2, a message on standard error and nothing on standard output.
TEST(NrwCommandLine, HelpListsEveryCommandAndOption) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> listed;
  } cases[] = {
      {{"--help"}, {"run", "form", "demo-db"}},
      {{"run", "--help"},
       {"--report", "--db", "-p,--param", "--locale", "--format", "-o,--output", "--trace-sql",
        "--today"}},
      {{"form", "--help"}, {"--report", "-p,--param", "--locale", "--today", "--web"}},
      {{"demo-db", "--help"},
       {"-o,--output", "--employees", "--companies", "--seed", "--from", "--to", "--force"}},
  };
  for (const auto& c : cases) {
    // Names the command in a failure; front() needs at least one argument, which each row has.
    SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const ProcessResult result = RunNrw(c.arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    // Looks for each name anywhere in the text, so the layout of the help may change freely.
    for (const std::string& option : c.listed)
      EXPECT_NE(result.out.find(option), std::string::npos) << option << "\n" << result.out;
  }
}

TEST(NrwCommandLine, VersionIsTheProjectVersion) {
  const ProcessResult result = RunNrw({"--version"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "nrw " + std::string(nrw::kVersion) + "\n");
  EXPECT_TRUE(std::regex_match(std::string(nrw::kVersion), std::regex(R"(\d+(\.\d+){1,3})")))
      << nrw::kVersion;
}

// Covers a missing command, an unknown one, missing required options, an unknown option and values
// an option does not accept.
TEST(NrwCommandLine, MalformedCommandLinesEndWithStatus2) {
  const std::vector<std::string> cases[] = {
      {},
      {"print"},
      {"run"},  // --db is required
      {"run", "--db", "x.db", "--bogus"},
      {"run", "--db", "x.db", "--format", "pdf"},
      {"demo-db"},  // -o is required
      {"demo-db", "-o", "x.db", "--employees", "many"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const ProcessResult result = RunNrw(arguments);
    EXPECT_EQ(result.status, 2) << testing::PrintToString(arguments);
    EXPECT_EQ(result.err.rfind("nrw: ", 0), 0u) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

}  // namespace
}  // namespace nrwtest
