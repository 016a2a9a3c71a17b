// Typing parameter values into the form's editors and leaving the items.
#include "app/ParameterEntry.h"

#include <algorithm>
#include <limits>

#include "app/UsageError.h"
#include "nrw/DateTime.h"
#include "nrw/DisplayText.h"
#include "nrw/Exception.h"
#include "nrw/Format.h"
#include "nrw/Messages.h"
#include "nrw/Strings.h"

namespace nrw::app {

// Turns NAME=VALUE texts into editor contents and then plays a user's visit to each item.
// ParseAssignment splits the text, TypeIntoEditor checks the value against the item's editor kind
// and stores it, and LeaveEveryItem fires the enter and exit events. FillDefaults writes every
// item, so it has to run before any value is typed. Bad input ends as a UsageError, mostly naming
// the item through Describe.
std::string Describe(const TnpqParamItem& item) {
  const std::string caption(StripBlanks(item.Definition().caption));
  return caption.empty() ? item.Name() : caption + " (" + item.Name() + ")";
}

namespace {

// Digits with an optional sign, blanks around: a whole number, perhaps out of range.
bool IsWrittenAsWholeNumber(const std::string& value) {
  const std::string_view trimmed = StripBlanks(value);
  // Index of the first digit. For "-5" it is 1 and the length 2 exceeds it; a lone "-" has length
  // 1 and fails.
  const size_t digits = !trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-') ? 1 : 0;
  return trimmed.size() > digits &&
         trimmed.find_first_not_of("0123456789", digits) == std::string_view::npos;
}

std::string AsWholeNumber(const TnpqParamItem& item, const std::string& value) {
  try {
    // Writing the parsed number back gives the editor one uniform spelling.
    return std::to_string(StrToInt(value));
  } catch (const EConvertError&) {
    // Conversion fails alike for text and for numbers too large for an int, so the spelling
    // decides the message: "3000000000" is out of range, "abc" is not a whole number.
    if (IsWrittenAsWholeNumber(value))
      throw UsageError(TrFormat("{}: '{}' is out of range (whole numbers from {} to {})",
                                Describe(item), ShownValue(value), std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max()));
    throw UsageError(TrFormat("{}: '{}' is not a whole number", Describe(item), ShownValue(value)));
  }
}

std::string AsDate(const TnpqParamItem& item, const std::string& value,
                   const LocaleSettings& locale) {
  TDateTime date = 0;
  // The ISO form is tried first, so it is accepted whatever the locale's own date format.
  if (!TryParseIsoDate(value, date)) {
    try {
      date = StrToDate(value, locale);
    } catch (const EConvertError&) {
      throw UsageError(TrFormat("{}: '{}' is not a date ({} or YYYY-MM-DD)", Describe(item),
                                ShownValue(value), locale.shortDateFormat));
    }
  }
  // Both accepted spellings end up in the locale's short format, the form FillDefaults also gives
  // ISO defaults.
  return DateToStr(date, locale);
}

std::string AsChoice(const TnpqParamItem& item, const std::string& value) {
  const std::vector<ChoiceDef>& choices = item.Definition().choices;
  // Matches the stored value exactly, including case, and not the text displayed for it.
  const auto found = std::find_if(choices.begin(), choices.end(),
                                  [&](const ChoiceDef& choice) { return choice.value == value; });
  if (found != choices.end())
    return value;
  // Lists each choice as its value with the display text in brackets, such as "1 (Monthly), 2
  // (Yearly)".
  std::string offered;
  for (const ChoiceDef& choice : choices) {
    offered += (offered.empty() ? "" : ", ") + choice.value;
    if (!choice.text.empty())
      offered += " (" + choice.text + ")";
  }
  throw UsageError(
      TrFormat("{}: '{}' is not one of {}", Describe(item), ShownValue(value), offered));
}

}  // namespace

ParameterAssignment ParseAssignment(const std::string& text) {
  const size_t equals = text.find('=');
  // Only the first '=' separates: "A=B=C" gives name A and value "B=C". "A=" is accepted with an
  // empty value, "=B" is refused for lack of a name.
  if (equals == std::string::npos || equals == 0)
    throw UsageError(TrFormat("parameter '{}' is not NAME=VALUE", ShownValue(text)));
  return {text.substr(0, equals), text.substr(equals + 1)};
}

void FillDefaults(TnpqPowerParam& params, const LocaleSettings& locale) {
  for (const auto& item : params.Items()) {
    std::string value = item->Definition().defaultValue;
    TDateTime date = 0;
    // Only date items are converted; a default that is not an ISO date is stored as it stands.
    if (item->Definition().editor == EditorKind::Date && TryParseIsoDate(value, date))
      value = DateToStr(date, locale);
    item->SetAsString(value);
  }
}

void TypeIntoEditor(TnrwBaseDll& form, TnpqPowerParam& params,
                    const ParameterAssignment& assignment, const LocaleSettings& locale) {
  TnpqParamItem* item = params.Param(assignment.name);
  if (item == nullptr)
    throw UsageError(TrFormat("unknown parameter '{}'", ShownValue(assignment.name)));
  std::string value = assignment.value;
  // Each check returns the text to store or raises UsageError, so a refused value never reaches
  // the item.
  switch (item->Definition().editor) {
    case EditorKind::Integer:
      value = AsWholeNumber(*item, value);
      break;
    case EditorKind::Date:
      value = AsDate(*item, value, locale);
      break;
    case EditorKind::Choice:
      value = AsChoice(*item, value);
      break;
    // Free text and intervals are passed on unchecked here.
    case EditorKind::Text:
    case EditorKind::Interval:
      break;
  }
  // The editor edits the item's value in place; an item without one takes it directly.
  if (TnFraControle* frame = params.EdFindFieldControl(item->Name()))
    frame->SetText(std::move(value));
  else
    item->SetAsString(std::move(value));
  // Runs after the value is stored, so that a handler reading the item sees the new one.
  form.DoParamChange(&params.Form(), item);
}

void LeaveEveryItem(TnrwBaseDll& form, TnpqPowerParam& params) {
  void* sender = &params.Form();
  for (const auto& item : params.Items()) {
    // An item without an editor cannot be entered or left, so it gets no events.
    if (params.EdFindFieldControl(item->Name()) == nullptr)
      continue;
    try {
      // Focus moves first, so that the handlers find this item focused, as when a user enters it.
      params.SetFocusedItem(item.get());
      form.DoParamEnter(sender, item.get());
      form.DoParamExit(sender, item.get());
    } catch (const EnParam& error) {
      // The error may be tied to another item than the one being left, or to none, so the name
      // comes from the error and not from the loop.
      const TnpqParamItem* bound = error.Item();
      throw UsageError(bound != nullptr ? Describe(*bound) + ": " + error.Message()
                                        : error.Message());
    } catch (const Exception& error) {
      throw UsageError(error.Message());
    }
  }
  params.SetFocusedItem(nullptr);
}

}  // namespace nrw::app
