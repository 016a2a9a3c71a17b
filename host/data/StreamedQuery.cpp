// Reading a worker's result block by block. Only the current block is held here; the
// channel holds at most its bound more.
#include "data/StreamedQuery.h"

#include <utility>

#include "data/CellValues.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw {

StreamedQuery::StreamedQuery(std::shared_ptr<ResultChannel> channel)
    : channel_(std::move(channel)) {
  names_ = channel_->WaitForNames();
  Fetch();
}

StreamedQuery::~StreamedQuery() {
  if (!eof_)
    channel_->Cancel();
}

void StreamedQuery::Fetch() {
  row_ = 0;
  block_ = RowBlock{};
  while (true) {
    std::optional<RowBlock> next;
    try {
      next = channel_->Pop();
    } catch (...) {
      eof_ = true;
      throw;
    }
    if (!next) {
      eof_ = true;
      return;
    }
    if (next->rowCount > 0) {
      block_ = std::move(*next);
      return;
    }
  }
}

void StreamedQuery::Next() {
  if (eof_)
    return;
  moved_ = true;
  if (++row_ < block_.rowCount)
    return;
  Fetch();
}

void StreamedQuery::First() {
  if (moved_)
    throw Exception(Tr("A streaming result cannot return to its first row (use CDS to buffer it)"));
}

const std::string& StreamedQuery::FieldName(int index) const {
  if (index < 0 || index >= FieldCount())
    throw Exception(TrFormat("Field index {} out of range", index));
  return names_[index];
}

const Variant& StreamedQuery::Cell(int index) const {
  if (index < 0 || index >= FieldCount())
    throw Exception(TrFormat("Field index {} out of range", index));
  if (eof_)
    throw Exception(TrFormat("Field '{}' read past the end of the result", names_[index]));
  return block_.cells[row_ * names_.size() + index];
}

bool StreamedQuery::IsNull(int index) const {
  return Cell(index).IsEmpty();
}

int64_t StreamedQuery::AsInteger(int index) const {
  return CellAsInteger(Cell(index), names_[index]);
}

double StreamedQuery::AsFloat(int index) const {
  return CellAsFloat(Cell(index), names_[index]);
}

std::string StreamedQuery::AsString(int index) const {
  return Cell(index).AsString();
}

TDateTime StreamedQuery::AsDateTime(int index) const {
  return CellAsDateTime(Cell(index), names_[index]);
}

Variant StreamedQuery::AsVariant(int index) const {
  return Cell(index);
}

}  // namespace nrw
