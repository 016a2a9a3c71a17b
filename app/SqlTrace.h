// The --trace-sql file: one JSON object per executed statement, in execution order,
// {"sql":"<exact text>","params":{"pData":"2024-03-01"}}, followed by how the statement went
// when its times are known: "wait_ms" (the run stood waiting for its rows), "run_ms" (the
// database worked on it), "rows" (it returned), "connection" (0 the run's own, which also
// answers from a kept result; 1.. its read connections) and "kept" (answered from a result
// kept earlier in the run).
#pragma once

#include <ostream>
#include <vector>

#include "nrw/Connection.h"

namespace nrw::app {

class SqlTraceWriter {
 public:
  explicit SqlTraceWriter(std::ostream& out) : out_(&out) {}
  void Write(const StatementTrace& statement);

 private:
  std::ostream* out_;
};

// The statements of a run as they are executed, kept until their times are complete (the
// read transaction ended) and then written in order.
class SqlTraceRecorder {
 public:
  void Add(const StatementTrace& statement) { statements_.push_back(statement); }
  void WriteTo(std::ostream& out) const;

 private:
  std::vector<StatementTrace> statements_;
};

}  // namespace nrw::app
