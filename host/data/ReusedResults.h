// The results a connection keeps inside one read transaction, by statement text and bound
// values, for a repeated statement to be answered without running again. Lives from
// BeginRead to EndRead; results still being read hold it weakly. When the kept results
// would take more than their total, the oldest make room.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/BufferedQuery.h"
#include "nrw/Connection.h"

namespace nrw {

// A statement as it is run: its text and each value bound by its name (without ':').
struct StatementKey {
  std::string sql;
  std::vector<std::pair<std::string, Variant>> params;
};

StatementKey MakeStatementKey(const std::string& sql,
                              const std::vector<std::pair<std::string, Variant>>& params);
// True when the database would receive the same text and the same values.
bool SameStatement(const StatementKey& a, const StatementKey& b);

class ReusedResults {
 public:
  explicit ReusedResults(ResultReuseLimits limits) : limits_(limits) {}

  const ResultReuseLimits& limits() const { return limits_; }

  // The rows kept for the statement, null when none are.
  std::shared_ptr<const ResultRows> Find(const StatementKey& key) const;
  // Keeps the complete rows of a statement, `bytes` as counted while recording them,
  // dropping the oldest kept results while the total would be passed.
  void Keep(StatementKey key, std::shared_ptr<const ResultRows> rows, size_t bytes);

 private:
  struct Kept {
    StatementKey key;
    std::shared_ptr<const ResultRows> rows;
    size_t bytes;
  };
  using KeptList = std::list<Kept>;

  KeptList::const_iterator FindKept(const StatementKey& key) const;
  void DropOldest();

  ResultReuseLimits limits_;
  KeptList kept_;  // oldest first
  std::unordered_multimap<std::string_view, KeptList::const_iterator> bySql_;
  size_t keptBytes_ = 0;
};

}  // namespace nrw
