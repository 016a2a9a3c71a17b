// The parameter set: its items, their editor frames on the form, and the free named values
// of the layout. Items and named values share one name space, items first.
#include <algorithm>

#include "nrw/DisplayText.h"
#include "nrw/Messages.h"
#include "nrw/NameCompare.h"
#include "nrw/Report.h"
#include "nrw/Utf8.h"

namespace nrw {

struct TnpqPowerParam::Frames {
  std::vector<std::unique_ptr<TnFraControle>> list;
};

namespace {

void CheckName(std::string_view name) {
  if (!TnpqPowerParam::IsValidName(name)) {
    throw Exception(TrFormat("Invalid value name (1 to {} characters): '{}'",
                             TnpqPowerParam::kMaxNameLength, ShownValue(name, 40)));
  }
}

}  // namespace

bool TnpqPowerParam::IsValidName(std::string_view name) {
  return !name.empty() && CountCodePoints(name) <= kMaxNameLength;
}

TnpqParamItem::TnpqParamItem(ParamDef definition) : definition_(std::move(definition)) {}

TnpqPowerParam::TnpqPowerParam() : frames_(std::make_unique<Frames>()) {}

TnpqPowerParam::~TnpqPowerParam() = default;

TnpqParamItem& TnpqPowerParam::AddItem(ParamDef definition) {
  CheckName(definition.name);
  if (Param(definition.name) != nullptr)
    throw Exception(TrFormat("Repeated parameter: '{}'", definition.name));
  items_.push_back(std::make_unique<TnpqParamItem>(std::move(definition)));
  return *items_.back();
}

TnpqParamItem* TnpqPowerParam::Param(std::string_view name) const {
  for (const auto& item : items_) {
    if (SameName(item->Name(), name))
      return item.get();
  }
  return nullptr;
}

void TnpqPowerParam::BuildForm(const FrameFactory& makeFrame) {
  focused_ = nullptr;
  frames_->list.clear();
  int row = 0;
  for (const auto& item : items_) {
    std::unique_ptr<TnFraControle> frame =
        makeFrame ? makeFrame(*this, *item) : std::make_unique<TnFraControle>(*this, *item);
    frame->SetCaption(item->Definition().caption);
    frame->SetLeft(kFormLeft);
    frame->SetTop(kFormTop + kFormRowHeight * row);
    const int width = item->Definition().width;
    frame->SetWidth(width > 0 ? width : kDefaultEditorWidth);
    frames_->list.push_back(std::move(frame));
    ++row;
  }
}

TnFraControle* TnpqPowerParam::EdFindFieldControl(std::string_view name) const {
  for (const auto& frame : frames_->list) {
    if (SameName(frame->Item().Name(), name))
      return frame.get();
  }
  return nullptr;
}

std::string TnpqPowerParam::GetValues(std::string_view name) const {
  CheckName(name);
  if (const TnpqParamItem* item = Param(name))
    return item->AsString();
  for (const auto& [valueName, value] : values_) {
    if (SameName(valueName, name))
      return value;
  }
  return {};
}

void TnpqPowerParam::SetValues(std::string_view name, std::string_view value) {
  CheckName(name);
  if (TnpqParamItem* item = Param(name)) {
    item->SetAsString(std::string(value));
    return;
  }
  for (auto& [valueName, stored] : values_) {
    if (SameName(valueName, name)) {
      stored = value;
      return;
    }
  }
  if (!value.empty())
    values_.emplace_back(std::string(name), std::string(value));
}

std::vector<std::pair<std::string, std::string>> TnpqPowerParam::NonEmptyValues() const {
  std::vector<std::pair<std::string, std::string>> result;
  result.reserve(items_.size() + values_.size());
  for (const auto& item : items_) {
    if (!item->AsString().empty())
      result.emplace_back(item->Name(), item->AsString());
  }
  for (const auto& entry : values_) {
    if (!entry.second.empty())
      result.push_back(entry);
  }
  return result;
}

}  // namespace nrw
