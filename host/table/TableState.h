// The state behind one TnClientDataSet: its field definitions, its index, the current row
// and the edit state machine.
//
// States: Browse, Append (a new row, not yet in the index) and Edit (the current row; it
// leaves the index, with its old key, the first time a key field changes). Posting puts a
// pending row back into the index and returns to Browse. The current row is held both as
// its address and as a B-tree iterator; the iterator is trusted only while the tree has
// not changed since it was taken, and found again from the row (O(log n)) otherwise.
// Internal to the host library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/ClientDataSet.h"
#include "table/FieldConversions.h"
#include "table/RowIndex.h"
#include "table/TableRows.h"

namespace nrw {

struct TnClientDataSet::Impl {
  enum class State { Browse, Append, Edit };

  std::vector<rows::FieldDef> fields;
  std::string indexNames;
  std::vector<rows::KeyPart> key;
  std::vector<int> keyFields;
  std::unique_ptr<rows::RowStore> store;
  rows::RowTree tree{rows::RowOrder{&key}};

  rows::Row current = nullptr;
  rows::RowTree::iterator position;
  uint64_t positionVersion = 0;
  uint64_t treeVersion = 1;
  State state = State::Browse;
  bool detached = false;  // the edited row left the tree when its key was changed
  bool eof = true;
  uint64_t nextSequence = 1;

  void CheckActive() const;
  const rows::FieldDef& Field(int index) const;
  // Position of the field named `name` (any case), -1 when there is none.
  int Find(std::string_view name) const;

  // Makes the row at `at` current. (Inline with the next one: walking calls them per row.)
  void Place(rows::RowTree::iterator at) {
    position = at;
    positionVersion = treeVersion;
    current = at->row;
    eof = false;
  }
  // Brings `position` up to date with `current` after the tree changed.
  void EnsurePosition() {
    if (positionVersion != treeVersion) {
      position = tree.find(rows::Entry{rows::HeadOf(current, key), current});
      positionVersion = treeVersion;
    }
  }
  // Puts `row` into the index as the last of its key and makes it current.
  void Insert(rows::Row row);
  // Stores a row being appended or edited and returns to browsing.
  void PostPending();

  void WriteNumber(const rows::FieldDef& field, int64_t value);
  void WriteText(const rows::FieldDef& field, std::string_view value);
  void Write(const rows::FieldDef& field, const rows::SlotValue& value);

 private:
  rows::Row WritableRow(const rows::FieldDef& field);
  void BeforeKeyChange();
};

}  // namespace nrw
