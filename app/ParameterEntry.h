// Filling a report's parameter form from the command line as a person would: the items
// start with their defaults, each -p value is typed into its item's editor (checked by the
// editor's kind), then the focus leaves every item in form order, which lets the plug-in
// validate. Every refusal is a UsageError naming the item.
#pragma once

#include <string>
#include <vector>

#include "nrw/BaseDll.h"
#include "nrw/Locale.h"
#include "nrw/Report.h"

namespace nrw::app {

struct ParameterAssignment {
  std::string name;
  std::string value;
};

// "Competência Inicial (pDataInicial)", or the name alone for an item without caption.
std::string Describe(const TnpqParamItem& item);

// "NAME=VALUE" (the value may be empty or hold '='); raises UsageError otherwise.
ParameterAssignment ParseAssignment(const std::string& text);

// Gives every item its default; date defaults in the locale's short date form.
void FillDefaults(TnpqPowerParam& params, const LocaleSettings& locale);

// Types `assignment.value` into the editor of its item. Integer editors take a whole
// number; date editors a date in the locale's short form or as YYYY-MM-DD, stored in the
// short form; choice editors one of their values. Unknown items are refused.
void TypeIntoEditor(TnrwBaseDll& form, TnpqPowerParam& params,
                    const ParameterAssignment& assignment, const LocaleSettings& locale);

// Moves the focus into and out of every item with an editor, in form order, so the
// plug-in's DoParamExit sees each. An error it raises becomes a UsageError; an EnParam
// names its item's caption and name.
void LeaveEveryItem(TnrwBaseDll& form, TnpqPowerParam& params);

}  // namespace nrw::app
