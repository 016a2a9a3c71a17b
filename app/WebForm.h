// The parameter form as the web front end fills it: one request's copy of the report's form
// (EhWebOrHttp true), the values the browser sent typed into its editors, and the plug-in's
// checks as the focus leaves one item or every item in form order. A refusal is a message
// placed next to an item: the item an EnParam is bound to, otherwise the item left; in the
// calling thread's language (ReportMessages.h).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ReportForm.h"
#include "nrw/Locale.h"

namespace nrw::app {

struct FieldMessage {
  std::string item;  // the item it is shown next to
  std::string message;
};

// One editor of the form as laid out.
struct WebField {
  const TnpqParamItem* item = nullptr;
  std::string caption;  // the frame's caption
  std::string text;     // what the editor shows
  int left = 0;
};

using FormValues = std::vector<std::pair<std::string, std::string>>;

class WebForm {
 public:
  // Opens the form of report `name` with its defaults. `locale` must be current on the
  // calling thread while the object is used.
  WebForm(const std::string& name, TDateTime today, const LocaleSettings& locale);

  // Types `values` (item name, text) into their editors. A name that is no item raises
  // UsageError and nothing is typed. A value its editor refuses (a date that is not one, a
  // choice not offered) is kept as typed and gives a message for its item.
  std::vector<FieldMessage> Type(const FormValues& values);

  // The focus enters and leaves `item`: the plug-in's refusal, if any. UsageError for a
  // name that is no item with an editor.
  std::optional<FieldMessage> Leave(const std::string& item);
  // Every item with an editor, in form order, stopping at the first refusal.
  std::optional<FieldMessage> LeaveEvery();

  // What the item's editor shows (its value, for an item without one).
  std::string Value(const std::string& item) const;
  // Puts `value` into the item and its editor, as if typed and accepted.
  void Replace(const std::string& item, const std::string& value);
  // The same, and `value` is the item's default from now on (PresetValues).
  void SetDefault(const std::string& item, const std::string& value);

  // Rows of editors, top to bottom, each left to right.
  std::vector<std::vector<WebField>> Rows() const;

  // The values of the items that differ from their defaults, dates as YYYY-MM-DD, for a
  // preset: an item left alone (a date that defaults to today) takes its default when the
  // preset is loaded another day.
  FormValues PresetValues() const;
  // A preset's values as the editors show them (dates in the locale's short form).
  FormValues FromPreset(const FormValues& values) const;

  TnrwReport& Report() { return *open_.report; }
  // Hands over the report with its filled form and its module, for a run.
  PreparedReport Release();

 private:
  OpenReportForm open_;
  LocaleSettings locale_;
  FormValues defaults_;  // every item's value when the form opened
};

}  // namespace nrw::app
