// The lines of a --trace-sql file as JSON, and the trace without what depends on the machine
// (how long each statement took and on which connection), for comparing two runs' traces.
#pragma once

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace nrwtest {

inline std::vector<nlohmann::ordered_json> TraceLines(const std::string& trace) {
  std::vector<nlohmann::ordered_json> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
    lines.push_back(nlohmann::ordered_json::parse(line));
  return lines;
}

inline std::string WithoutTimes(const std::string& trace) {
  std::string kept;
  for (nlohmann::ordered_json line : TraceLines(trace)) {
    for (const char* field : {"wait_ms", "run_ms", "connection"})
      line.erase(field);
    kept += line.dump() + "\n";
  }
  return kept;
}

}  // namespace nrwtest
