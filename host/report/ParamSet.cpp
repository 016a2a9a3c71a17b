// The parameter set: its items, their editor frames on the form, and the free named values
// of the layout. Items and named values share one name space, items first.
#include <absl/container/flat_hash_map.h>

#include <algorithm>

#include "nrw/DisplayText.h"
#include "nrw/Messages.h"
#include "nrw/NameCompare.h"
#include "nrw/Report.h"
#include "nrw/Utf8.h"
#include "text/AbslText.h"

namespace nrw {

struct TnpqPowerParam::Frames {
  std::vector<std::unique_ptr<TnFraControle>> list;
};

// Names are ASCII identifiers compared regardless of case (SameName): folded, they are keys.
struct TnpqPowerParam::NameIndex {
  // Maps a folded name to a position in items_, as the map below does for values_. Removing or
  // reordering entries in those vectors would leave the stored positions pointing at the wrong
  // ones.
  absl::flat_hash_map<std::string, size_t> items;
  absl::flat_hash_map<std::string, size_t> values;
};

namespace {

std::string Folded(std::string_view name) {
  return std::string(FoldedName(name).View());
}

void CheckName(std::string_view name) {
  if (!TnpqPowerParam::IsValidName(name)) {
    throw Exception(TrFormat("Invalid value name (1 to {} characters): '{}'",
                             TnpqPowerParam::kMaxNameLength, ShownValue(name, 40)));
  }
}

}  // namespace

// The cheap byte count settles most short names; code points are counted only when the bytes
// exceed the limit. With a limit of 10, six two-byte letters take 12 bytes but still pass as 6
// characters.
bool TnpqPowerParam::IsValidName(std::string_view name) {
  // A text has no more characters than bytes.
  return !name.empty() &&
         (name.size() <= kMaxNameLength || CountCodePoints(name) <= kMaxNameLength);
}

TnpqParamItem::TnpqParamItem(ParamDef definition) : definition_(std::move(definition)) {}

TnpqPowerParam::TnpqPowerParam()
    : frames_(std::make_unique<Frames>()), names_(std::make_unique<NameIndex>()) {}

TnpqPowerParam::~TnpqPowerParam() = default;

// Throws on an invalid name or one that differs from an existing item's only by case. The returned
// reference survives later additions, because items_ holds pointers and the item itself does not
// move.
TnpqParamItem& TnpqPowerParam::AddItem(ParamDef definition) {
  CheckName(definition.name);
  std::string key = Folded(definition.name);
  if (names_->items.contains(key))
    throw Exception(TrFormat("Repeated parameter: '{}'", definition.name));
  // The size is read before the push, so it is the new item's position: with two items present,
  // the third gets 2.
  names_->items.emplace(std::move(key), items_.size());
  items_.push_back(std::make_unique<TnpqParamItem>(std::move(definition)));
  return *items_.back();
}

TnpqParamItem* TnpqPowerParam::Param(std::string_view name) const {
  return ItemOf(FoldedName(name));
}

// Expects a name already folded, which lets callers fold once and reuse the result for the values_
// lookup.
TnpqParamItem* TnpqPowerParam::ItemOf(std::string_view folded) const {
  const auto found = names_->items.find(ToAbsl(folded));
  return found == names_->items.end() ? nullptr : items_[found->second].get();
}

// Discards the old frames, so pointers obtained earlier from EdFindFieldControl become invalid. A
// supplied makeFrame must return a frame, since the result is used unchecked.
void TnpqPowerParam::BuildForm(const FrameFactory& makeFrame) {
  focused_ = nullptr;
  frames_->list.clear();
  int row = 0;
  for (const auto& item : items_) {
    std::unique_ptr<TnFraControle> frame =
        makeFrame ? makeFrame(*this, *item) : std::make_unique<TnFraControle>(*this, *item);
    frame->SetCaption(item->Definition().caption);
    frame->SetLeft(kFormLeft);
    // Rows count from 0, so the third item sits two row heights below kFormTop.
    frame->SetTop(kFormTop + kFormRowHeight * row);
    const int width = item->Definition().width;
    frame->SetWidth(width > 0 ? width : kDefaultEditorWidth);
    frames_->list.push_back(std::move(frame));
    ++row;
  }
}

// Returns null for an unknown name, for a free named value, and for every name until BuildForm has
// run.
TnFraControle* TnpqPowerParam::EdFindFieldControl(std::string_view name) const {
  for (const auto& frame : frames_->list) {
    if (SameName(frame->Item().Name(), name))
      return frame.get();
  }
  return nullptr;
}

// A valid but unknown name yields an empty string, just like a stored empty value; an invalid one
// throws.
std::string TnpqPowerParam::GetValues(std::string_view name) const {
  CheckName(name);
  const FoldedName folded(name);
  if (const TnpqParamItem* item = ItemOf(folded))
    return item->AsString();
  const auto found = names_->values.find(ToAbsl(folded));
  return found == names_->values.end() ? std::string() : values_[found->second].second;
}

void TnpqPowerParam::SetValues(std::string_view name, std::string_view value) {
  CheckName(name);
  const FoldedName folded(name);
  if (TnpqParamItem* item = ItemOf(folded)) {
    item->SetAsString(std::string(value));
    return;
  }
  if (const auto found = names_->values.find(ToAbsl(folded)); found != names_->values.end()) {
    // An existing entry is kept even when the new value is empty, so the positions in the index
    // stay right.
    values_[found->second].second = value;
    return;
  }
  // An empty value for an unknown name need not be stored, since GetValues returns empty for it
  // anyway.
  if (!value.empty()) {
    names_->values.emplace(std::string(folded.View()), values_.size());
    values_.emplace_back(std::string(name), std::string(value));
  }
}

std::vector<std::pair<std::string, std::string>> TnpqPowerParam::NonEmptyValues() const {
  std::vector<std::pair<std::string, std::string>> result;
  ForEachNonEmpty(
      [&](std::string_view name, std::string_view value) { result.emplace_back(name, value); });
  return result;
}

// Visits items in the order they were added, then free values in the order they were first set.
// The visitor must not add values, as growing values_ would break the loop.
void TnpqPowerParam::ForEachNonEmpty(
    const std::function<void(std::string_view, std::string_view)>& visit) const {
  for (const auto& item : items_) {
    if (!item->AsString().empty())
      visit(item->Name(), item->AsString());
  }
  for (const auto& [name, value] : values_) {
    if (!value.empty())
      visit(name, value);
  }
}

}  // namespace nrw
