// Recording a streamed result while its reader walks it. Every read goes to the streamed
// result itself, so the first reader sees exactly what the database answers; the recording
// takes each row's values once, as it arrives, and is freed the moment it cannot be kept.
#include "data/RecordingQuery.h"

#include <utility>

namespace nrw {

RecordingQuery::RecordingQuery(TnQueryPtr source, const std::shared_ptr<ReusedResults>& keeper,
                               StatementKey key)
    : ForwardedQuery(std::move(source)),
      keeper_(keeper),
      limits_(keeper->limits()),
      key_(std::move(key)),
      rows_(std::make_unique<ResultRows>()) {
  const int count = source_->FieldCount();
  rows_->names.reserve(count);
  for (int i = 0; i < count; ++i) {
    rows_->names.push_back(source_->FieldName(i));
    bytes_ += rows_->names.back().size();
  }
  Record();
}

void RecordingQuery::Next() {
  const bool wasAtEnd = source_->Eof();
  try {
    source_->Next();
  } catch (...) {
    StopRecording();
    throw;
  }
  if (!wasAtEnd) {
    moved_ = true;
    Record();
  }
}

void RecordingQuery::First() {
  source_->First();
  // A source that can go back would be walked again; the recording would not follow.
  if (moved_)
    StopRecording();
}

bool RecordingQuery::Locate(const std::vector<Variant>& values) {
  StopRecording();
  return source_->Locate(values);
}

void RecordingQuery::Record() {
  if (!rows_)
    return;
  if (source_->Eof()) {
    if (auto keeper = keeper_.lock())
      keeper->Keep(std::move(key_), std::shared_ptr<const ResultRows>(std::move(rows_)), bytes_);
    StopRecording();
    return;
  }
  if (rows_->rowCount >= limits_.maxRows) {
    StopRecording();
    return;
  }
  const int count = FieldCount();
  for (int i = 0; i < count; ++i) {
    Variant value = source_->AsVariant(i);
    bytes_ += sizeof(Variant);
    if (value.kind() == Variant::Kind::Text)
      bytes_ += value.AsString().size();
    rows_->cells.push_back(std::move(value));
  }
  ++rows_->rowCount;
  if (bytes_ > limits_.maxBytes)
    StopRecording();
}

}  // namespace nrw
