// Kept results by statement. Bound values match only when the database would receive the
// same value: the same kind and the same bits (1, 1.0 and a date-time of 1 differ).
#include "data/ReusedResults.h"

#include <bit>  // std::bit_cast
#include <cstdint>
#include <iterator>  // std::prev

#include "data/NamedParameters.h"

namespace nrw {
namespace {

bool SameValue(const Variant& a, const Variant& b) {
  if (a.kind() != b.kind())
    return false;
  switch (a.kind()) {
    case Variant::Kind::Empty:
      return true;
    case Variant::Kind::Integer:
      return a.AsInteger() == b.AsInteger();
    case Variant::Kind::Number:
      // Comparing bits separates 0.0 from -0.0, which == would call equal, and lets a NaN match
      // another with the same bits.
      return std::bit_cast<uint64_t>(a.AsFloat()) == std::bit_cast<uint64_t>(b.AsFloat());
    case Variant::Kind::DateTime:
      return std::bit_cast<uint64_t>(a.AsDateTime()) == std::bit_cast<uint64_t>(b.AsDateTime());
    case Variant::Kind::Text:
      return a.AsString() == b.AsString();
  }
  return false;
}

// Pairs are compared by position, so the same bindings given in another order do not match; that
// costs only a missed reuse.
bool SameParams(const std::vector<std::pair<std::string, Variant>>& a,
                const std::vector<std::pair<std::string, Variant>>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != b[i].first || !SameValue(a[i].second, b[i].second))
      return false;
  }
  return true;
}

}  // namespace

StatementKey MakeStatementKey(const std::string& sql,
                              const std::vector<std::pair<std::string, Variant>>& params) {
  StatementKey key{sql, {}};
  key.params.reserve(params.size());
  // Dropping the ':' makes ":id" and "id" the same key.
  for (const auto& [name, value] : params)
    key.params.emplace_back(std::string(BareParameterName(name)), value);
  return key;
}

bool SameStatement(const StatementKey& a, const StatementKey& b) {
  return a.sql == b.sql && SameParams(a.params, b.params);
}

ReusedResults::KeptList::const_iterator ReusedResults::FindKept(const StatementKey& key) const {
  const auto [first, last] = bySql_.equal_range(key.sql);
  for (auto found = first; found != last; ++found) {
    if (SameParams(found->second->key.params, key.params))
      return found->second;
  }
  return kept_.end();
}

// The returned pointer shares ownership, so a reader's rows survive DropOldest.
std::shared_ptr<const ResultRows> ReusedResults::Find(const StatementKey& key) const {
  const auto found = FindKept(key);
  return found == kept_.end() ? nullptr : found->rows;
}

// The list must not be empty. Statements with one text and different values share a key in bySql_,
// so the entry is found by its iterator. It goes before the list node, because its string_view key
// points into that node's text.
void ReusedResults::DropOldest() {
  const auto oldest = kept_.begin();
  const auto [first, last] = bySql_.equal_range(oldest->key.sql);
  for (auto entry = first; entry != last; ++entry) {
    if (entry->second == oldest) {
      bySql_.erase(entry);
      break;
    }
  }
  keptBytes_ -= oldest->bytes;
  kept_.pop_front();
}

void ReusedResults::Keep(StatementKey key, std::shared_ptr<const ResultRows> rows, size_t bytes) {
  // Two readings of the same statement may both finish; the first kept one serves.
  if (bytes > limits_.maxTotalBytes || FindKept(key) != kept_.end())
    return;
  // With a total of 100, kept results of 50 and 30 and a new one of 40, dropping the 50 is enough:
  // 30 + 40 fits. Age is the order of keeping; Find does not renew it.
  while (keptBytes_ + bytes > limits_.maxTotalBytes)
    DropOldest();
  kept_.push_back(Kept{std::move(key), std::move(rows), bytes});
  keptBytes_ += bytes;
  // The index key must view the text inside the list node, which stays in place while other nodes
  // come and go; `key` itself has been moved from.
  bySql_.emplace(kept_.back().key.sql, std::prev(kept_.end()));
}

}  // namespace nrw
