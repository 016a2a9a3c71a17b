// Printing a parameter form as rows of "caption [value]" editors.
#include "app/FormCommand.h"

#include <algorithm>
#include <map>
#include <vector>

#include "nrw/DisplayText.h"

namespace nrw::app {

// Groups the items' editors by their top position, sorts each group from left to right, and prints
// two lines per group: the editors, then names with coordinates. Items without an editor are left
// out. ShowForm prepares the report and hands its parameters to PrintForm.
void PrintForm(TnpqPowerParam& params, const std::string& title, std::ostream& out) {
  // The map's key order prints the rows from top to bottom.
  std::map<int, std::vector<const TnFraControle*>> rows;
  for (const auto& item : params.Items()) {
    if (const TnFraControle* frame = params.EdFindFieldControl(item->Name()))
      rows[frame->Top()].push_back(frame);
  }
  out << title << '\n';
  for (auto& [top, frames] : rows) {
    // Stable, so editors with the same left position keep the order of Items().
    std::stable_sort(
        frames.begin(), frames.end(),
        [](const TnFraControle* a, const TnFraControle* b) { return a->Left() < b->Left(); });
    std::string editors, positions;
    for (const TnFraControle* frame : frames) {
      if (!editors.empty())
        editors += ' ';
      const std::string& caption = frame->Caption();
      editors += caption;
      if (!caption.empty() && caption.back() != ' ')
        editors += ' ';
      // The value is what was typed (-p): shown escaped, like the messages that repeat it.
      editors += "[" + EscapeControls(frame->Text()) + "]";
      positions += "  " + frame->Item().Name() + " (" + std::to_string(frame->Left()) + ", " +
                   std::to_string(top) + ")";
    }
    out << editors << '\n' << positions << '\n';
  }
}

void ShowForm(const FormOptions& options, std::ostream& out) {
  // Stays alive until the end, as report refers to an object it holds.
  PreparedReport prepared = PrepareReport(options);
  TnrwReport& report = *prepared.report;
  PrintForm(report.GetParams(), report.Definition().title, out);
}

}  // namespace nrw::app
