// The columns of the report as data, shared by the workbook's data sheet and the CSV file:
// one row per group, line of figures and month.
#pragma once

#include <string_view>
#include <vector>

#include "nrw/ReportDefinition.h"

namespace nrw::render {

// Each group level's code and name, outermost first, then the type, the title, the month
// and the value, with the definition's captions.
inline std::vector<std::string_view> DataColumns(const ReportDefinition& definition) {
  std::vector<std::string_view> columns;
  for (const GroupLevel& group : definition.groups) {
    columns.push_back(group.codeCaption);
    columns.push_back(group.nameCaption);
  }
  const ReportCaptions& captions = definition.captions;
  for (const std::string* caption :
       {&captions.typeColumn, &captions.titleColumn, &captions.monthColumn, &captions.valueColumn})
    columns.push_back(*caption);
  return columns;
}

}  // namespace nrw::render
