// The report's refusals of its items in the language of the one who reads them. The report
// writes its messages in Portuguese; the web front end shows each message it knows in the
// calling thread's language, through the catalogue (whose Portuguese is the report's own
// text), with the numbers the report put into it. A message it does not know is shown as the
// report wrote it. A malformed filter loses the column the statement filters: the person sees
// what is wrong with what they typed, next to the item they typed it in.
#pragma once

#include <string>

namespace nrw::app {

std::string ReportMessageInLanguage(const std::string& message);

}  // namespace nrw::app
