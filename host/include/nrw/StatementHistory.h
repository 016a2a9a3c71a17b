// How long statements took in earlier runs, by their shape: the text with every literal and
// bound value left out, so that the statement of another period or of other codes, and each
// month's statement of one kind, share one entry. For each, the database's time and the
// time the run then spent on its rows, from which a run's read connections tell which
// statement to start first (Connection::SetStatementHistory). A front end keeps one for all
// its runs; nrw run keeps it in a file between runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nrw {

class StatementHistory {
 public:
  // Shapes kept at most; the one recorded longest ago goes first.
  static constexpr size_t kMaxShapes = 1024;

  struct Figures {
    double seconds = 0;      // the database's time on the statement
    double readSeconds = 0;  // the run's own time on its rows
    bool operator==(const Figures&) const = default;
  };
  struct Observed {
    std::string sql;
    Figures figures;
  };

  // The mean figures of the statements of this shape in the latest run that had one.
  std::optional<Figures> Find(std::string_view sql) const;
  // One run's statements: for each shape among them, their mean replaces what was known.
  void Record(const std::vector<Observed>& run);

  // A file of lines "SHAPE SECONDS READSECONDS" (SHAPE a hexadecimal hash of the shape). A
  // file that is missing, or a line that cannot be read, adds nothing.
  void Load(const std::string& path);
  // Writes a file beside `path` and renames it over; false when either fails.
  bool Save(const std::string& path) const;

  // The shape's hash: the text with each quoted text, number and list of them replaced by
  // one mark and runs of blanks by one blank (parameter names stay), hashed (FNV-1a, 64
  // bits; the same in every process).
  static uint64_t ShapeOf(std::string_view sql);

 private:
  struct Entry {
    Figures figures;
    std::list<uint64_t>::iterator age;
  };
  void Put(uint64_t shape, Figures figures);

  mutable std::mutex mutex_;
  std::unordered_map<uint64_t, Entry> entries_;
  std::list<uint64_t> ages_;  // oldest first
};

}  // namespace nrw
