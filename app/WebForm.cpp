// Filling the report's form from a browser's values and running the plug-in's checks.
#include "app/WebForm.h"

#include <algorithm>
#include <map>

#include "app/ParameterEntry.h"
#include "app/ReportMessages.h"
#include "app/UsageError.h"
#include "nrw/DateTime.h"
#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

// A typing refusal reads "Caption (name): 'x' is not ..."; next to the item the caption is
// already shown.
std::string WithoutItemPrefix(const std::string& message, const std::string& item) {
  // For the item "from", "Start (from): 'x' is not a date" becomes "'x' is not a date". A message
  // without the marker is returned whole.
  const std::string marker = "(" + item + "): ";
  const size_t at = message.find(marker);
  return at == std::string::npos ? message : message.substr(at + marker.size());
}

}  // namespace

// The defaults are read back through Value, in the order of Items(). PresetValues pairs the two
// lists by index, so this order must be kept.
WebForm::WebForm(const std::string& name, TDateTime today, const LocaleSettings& locale)
    : open_(OpenForm(name, today, locale, /*webOrHttp=*/true)), locale_(locale) {
  for (const auto& item : open_.report->GetParams().Items())
    defaults_.emplace_back(item->Name(), Value(item->Name()));
}

std::string WebForm::Value(const std::string& name) const {
  const TnpqPowerParam& params = open_.report->GetParams();
  // The editor's text comes before the item's value, so text typed but not converted is what the
  // caller sees. An unknown name gives an empty string.
  if (const TnFraControle* frame = params.EdFindFieldControl(name))
    return frame->Text();
  const TnpqParamItem* item = params.Param(name);
  return item != nullptr ? item->AsString() : std::string();
}

// Both copies are written because they are read separately: Value prefers the editor, while
// PresetValues stores the item's own value. A name that is no item changes nothing.
void WebForm::Replace(const std::string& name, const std::string& value) {
  TnpqPowerParam& params = open_.report->GetParams();
  if (TnFraControle* frame = params.EdFindFieldControl(name))
    frame->SetText(value);
  if (TnpqParamItem* item = params.Param(name))
    item->SetAsString(value);
}

void WebForm::SetDefault(const std::string& name, const std::string& value) {
  Replace(name, value);
  for (auto& [item, defaultValue] : defaults_) {
    if (item == name)
      defaultValue = value;
  }
}

std::vector<FieldMessage> WebForm::Type(const FormValues& values) {
  TnpqPowerParam& params = open_.report->GetParams();
  for (const auto& [name, value] : values) {
    if (params.Param(name) == nullptr)
      throw UsageError(TrFormat("unknown parameter '{}'", ShownValue(name)));
  }
  std::vector<FieldMessage> refused;
  for (const auto& [name, value] : values) {
    // The try is inside the loop, so one refused value does not keep the following ones from being
    // typed, and the messages come in the order of `values`.
    try {
      TypeIntoEditor(*open_.form, params, {name, value}, locale_);
    } catch (const UsageError& error) {
      // The editor holds what was typed, as an editor on a screen would; the plug-in's
      // checks read it as its editor kind reads text it cannot convert.
      TnpqParamItem* item = params.Param(name);
      if (TnFraControle* frame = params.EdFindFieldControl(name))
        frame->SetText(value);
      else
        item->SetAsString(value);
      refused.push_back({item->Name(), WithoutItemPrefix(error.Message(), item->Name())});
    }
  }
  return refused;
}

std::optional<FieldMessage> WebForm::Leave(const std::string& name) {
  TnpqPowerParam& params = open_.report->GetParams();
  TnpqParamItem* item = params.Param(name);
  if (item == nullptr || params.EdFindFieldControl(name) == nullptr)
    throw UsageError(TrFormat("unknown parameter '{}'", ShownValue(name)));
  void* sender = &params.Form();
  try {
    // The item is marked as focused before the handlers run, and the mark is taken off on success
    // and in both handlers below, so a refusal does not leave it behind.
    params.SetFocusedItem(item);
    open_.form->DoParamEnter(sender, item);
    open_.form->DoParamExit(sender, item);
    params.SetFocusedItem(nullptr);
    return std::nullopt;
  } catch (const EnParam& error) {
    params.SetFocusedItem(nullptr);
    const TnpqParamItem* bound = error.Item();
    return FieldMessage{bound != nullptr ? bound->Name() : item->Name(),
                        ReportMessageInLanguage(error.Message())};
  } catch (const Exception& error) {
    params.SetFocusedItem(nullptr);
    return FieldMessage{item->Name(), ReportMessageInLanguage(error.Message())};
  }
}

std::optional<FieldMessage> WebForm::LeaveEvery() {
  TnpqPowerParam& params = open_.report->GetParams();
  for (const auto& item : params.Items()) {
    // Leave raises UsageError for an item without an editor, so such items have to be skipped
    // here.
    if (params.EdFindFieldControl(item->Name()) == nullptr)
      continue;
    if (std::optional<FieldMessage> refused = Leave(item->Name()))
      return refused;
  }
  return std::nullopt;
}

std::vector<std::vector<WebField>> WebForm::Rows() const {
  const TnpqPowerParam& params = open_.report->GetParams();
  // The exact Top is the key, and the map's ascending order puts the rows top to bottom. Editors
  // at 8, 8 and 40 make two rows; one at 9 would get a row of its own.
  std::map<int, std::vector<WebField>> byTop;
  for (const auto& item : params.Items()) {
    if (const TnFraControle* frame = params.EdFindFieldControl(item->Name()))
      byTop[frame->Top()].push_back({item.get(), frame->Caption(), frame->Text(), frame->Left()});
  }
  std::vector<std::vector<WebField>> rows;
  for (auto& [top, fields] : byTop) {
    // Stable, so editors with the same Left stay in form order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const WebField& a, const WebField& b) { return a.left < b.left; });
    rows.push_back(std::move(fields));
  }
  return rows;
}

FormValues WebForm::PresetValues() const {
  FormValues values;
  const auto& items = open_.report->GetParams().Items();
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    std::string value = item->AsString();
    // The comparison uses what the editor shows, as the defaults were recorded. A date cleared by
    // the user differs from a filled default, so it is kept as an empty value and skips the
    // conversion below.
    if (i < defaults_.size() && defaults_[i].second == Value(item->Name()))
      continue;
    // Dates are stored in ISO form so that the preset does not depend on the locale it was saved
    // under; FromPreset turns them back.
    if (item->Definition().editor == EditorKind::Date && !value.empty()) {
      TDateTime date = 0;
      try {
        date = StrToDate(value, locale_);
        value = FormatIsoDate(date);
      } catch (const EConvertError&) {
        // Kept as typed: loading it gives the same refusal again.
      }
    }
    values.emplace_back(item->Name(), std::move(value));
  }
  return values;
}

FormValues WebForm::FromPreset(const FormValues& values) const {
  FormValues shown;
  const TnpqPowerParam& params = open_.report->GetParams();
  for (const auto& [name, value] : values) {
    const TnpqParamItem* item = params.Param(name);
    // A preset may name an item the report does not have. It is dropped here because Type would
    // refuse the whole set for one unknown name.
    if (item == nullptr)
      continue;
    std::string text = value;
    TDateTime date = 0;
    // Text that is not an ISO date passes unchanged, so a date kept as typed by PresetValues
    // reaches the editor as it was.
    if (item->Definition().editor == EditorKind::Date && TryParseIsoDate(text, date))
      text = DateToStr(date, locale_);
    shown.emplace_back(item->Name(), std::move(text));
  }
  return shown;
}

PreparedReport WebForm::Release() {
  // The form object goes first, while the report and the plug-in are still held here. Afterwards
  // the other methods must not be called, since they work through the report just moved out.
  open_.form.reset();
  return {std::move(open_.plugin), std::move(open_.report)};
}

}  // namespace nrw::app
