// The statement times of earlier runs, by shape, and the file nrw run keeps them in.
#include "nrw/StatementHistory.h"

#include <unistd.h>  // getpid

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace nrw {
namespace {

bool IdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// One mark for a literal; a list of literals ("?, ?, ?") is one mark too, so that a filter
// of three codes and one of thousands share a shape.
void AppendMark(std::string& shape) {
  // Looks back over "?", a comma and spaces. For "in (1, 2)" the shape is "in (?, " when the 2
  // arrives; it is cut back to "in (?", whose mark then stands for both literals.
  size_t end = shape.size();
  while (end > 0 && shape[end - 1] == ' ')
    --end;
  if (end > 0 && shape[end - 1] == ',') {
    size_t before = end - 1;
    while (before > 0 && shape[before - 1] == ' ')
      --before;
    if (before > 0 && shape[before - 1] == '?') {
      shape.resize(before);
      return;
    }
  }
  shape += '?';
}

// Literals become marks, runs of white space become one space, and space at either end is dropped.
// Letter case is kept, so texts differing only in case have different shapes.
std::string Shape(std::string_view sql) {
  std::string shape;
  shape.reserve(sql.size());
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == '\'') {
      // Stops on the closing quote, which the ++i after the loop passes. A doubled quote is
      // stepped over, so 'it''s' is one literal; an unclosed one takes the rest of the text.
      for (++i; i < sql.size(); ++i) {
        if (sql[i] == '\'') {
          if (i + 1 < sql.size() && sql[i + 1] == '\'')
            ++i;
          else
            break;
        }
      }
      ++i;
      AppendMark(shape);
      continue;
    }
    // A digit after an identifier character belongs to a name: "t1" stays as it is, while "= 3.14"
    // becomes "= ?".
    if (std::isdigit(static_cast<unsigned char>(c)) != 0 &&
        (i == 0 || !IdentifierChar(sql[i - 1]))) {
      while (i < sql.size() &&
             (std::isdigit(static_cast<unsigned char>(sql[i])) != 0 || sql[i] == '.'))
        ++i;
      AppendMark(shape);
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i])) != 0)
        ++i;
      if (!shape.empty())
        shape += ' ';
      continue;
    }
    shape += c;
    ++i;
  }
  while (!shape.empty() && shape.back() == ' ')
    shape.pop_back();
  return shape;
}

}  // namespace

// Save writes these hashes to the file, so a change to the hash or to Shape leaves the figures
// saved earlier unfindable.
uint64_t StatementHistory::ShapeOf(std::string_view sql) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : Shape(sql)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::optional<StatementHistory::Figures> StatementHistory::Find(std::string_view sql) const {
  const uint64_t shape = ShapeOf(sql);
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(shape);
  if (found == entries_.end())
    return std::nullopt;
  return found->second.figures;
}

// The caller holds mutex_. A shape already known is taken out and added again as the newest, so
// ages_ and entries_ hold the same shapes and the ones dropped over the limit are those put
// longest ago.
void StatementHistory::Put(uint64_t shape, Figures figures) {
  const auto found = entries_.find(shape);
  if (found != entries_.end()) {
    ages_.erase(found->second.age);
    entries_.erase(found);
  }
  ages_.push_back(shape);
  entries_.emplace(shape, Entry{figures, std::prev(ages_.end())});
  while (entries_.size() > kMaxShapes) {
    entries_.erase(ages_.front());
    ages_.pop_front();
  }
}

void StatementHistory::Record(const std::vector<Observed>& run) {
  struct Sum {
    Figures figures;
    int count = 0;
  };
  // Statements of one shape are averaged within the run: two that took 2 and 4 seconds are
  // recorded as 3, which replaces the earlier figure instead of blending with it. Summing before
  // the lock keeps the hashing outside it.
  std::map<uint64_t, Sum> sums;
  for (const Observed& statement : run) {
    Sum& sum = sums[ShapeOf(statement.sql)];
    sum.figures.seconds += statement.figures.seconds;
    sum.figures.readSeconds += statement.figures.readSeconds;
    ++sum.count;
  }
  const std::lock_guard lock(mutex_);
  for (const auto& [shape, sum] : sums)
    Put(shape, {sum.figures.seconds / sum.count, sum.figures.readSeconds / sum.count});
}

void StatementHistory::Load(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  const std::lock_guard lock(mutex_);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    uint64_t shape = 0;
    Figures figures{-1, -1};
    // A line that does not parse or has a negative figure is skipped, and a file that cannot be
    // opened gives no lines. Lines are put in file order, oldest first as Save writes them, so
    // ages survive a round trip.
    if (fields >> std::hex >> shape >> std::dec >> figures.seconds >> figures.readSeconds &&
        figures.seconds >= 0 && figures.readSeconds >= 0)
      Put(shape, figures);
  }
}

bool StatementHistory::Save(const std::string& path) const {
  // The text goes to a file of this process's own beside the target and is then renamed over it,
  // so a failed write leaves the earlier history in place and two processes saving at once do not
  // mix their lines.
  const std::string written = path + "." + std::to_string(::getpid());
  {
    std::ofstream out(written, std::ios::trunc);
    const std::lock_guard lock(mutex_);
    for (const uint64_t shape : ages_) {
      const Figures& figures = entries_.at(shape).figures;
      out << std::hex << shape << std::dec << ' ' << figures.seconds << ' ' << figures.readSeconds
          << '\n';
    }
    // The flush brings out write errors before the rename; a stream that never opened fails here
    // too. The enclosing block closes the file before it is renamed.
    if (!out.flush()) {
      std::remove(written.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(written, path, error);
  if (error)
    std::remove(written.c_str());
  return !error;
}

}  // namespace nrw
