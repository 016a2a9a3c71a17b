// `nrw form`: shows the parameter form as the plug-in laid it out, one line per row of
// the form (items sharing a top position read side by side), each item's name and
// position below its row.
#pragma once

#include <ostream>

#include "app/ReportForm.h"

namespace nrw::app {

void ShowForm(const FormOptions& options, std::ostream& out);

// The form of a prepared report, as ShowForm prints it.
void PrintForm(TnpqPowerParam& params, const std::string& title, std::ostream& out);

}  // namespace nrw::app
