// A report definition (reports/NAME.json): the parameter items with their editors, captions
// and defaults, the page height and the layout of the numbered sections.
//
// The file is one JSON object:
//
//   {
//     "name": "kvrIndicadores",
//     "title": "Indicadores Econômicos e Sociais",
//     "pageHeight": 60,
//     "parameters": [
//       {"name": "pQuebra", "caption": "Quebra", "editor": "choice", "default": "1",
//        "choices": [{"value": "1", "text": "Empresa"}, ...]},
//       {"name": "pDataInicial", "caption": "Competência Inicial", "editor": "date",
//        "default": "{year-1}-01-01", "width": 100},
//       ...
//     ],
//     "sections": [
//       {"number": 11, "height": 1,
//        "fields": [{"name": "C1", "width": 38}, {"name": "C2", "width": 12, "align": "right"},
//                   ...]},
//       ...
//     ]
//   }
//
// "editor" is one of "text", "integer", "date", "choice", "interval"; "default" (text, or
// a whole number for an integer editor), "width" (pixels), "choices" (choice editors only),
// "height" (default 1), "align" ("left", "right", "center"; default "left") and "label"
// may be left out. "name" defaults to the file's stem, "title" to empty text.
//
// Date defaults are written as ISO dates, "YYYY-MM-DD", in which the year may be a token
// counted from the day the definition is loaded: "{year}", "{year-N}", "{year+N}"; the whole
// default may also be "{today}". Load resolves them, so ParamDef::defaultValue of a date
// item always holds an ISO date (or empty text). The parameter items store dates in the
// current locale's short date form, the form their editors read: the host converts a date
// default (DateToStr of the parsed ISO date) when it fills the items.
//
// A field names the value it shows. Two names are the layout's own rather than values:
// kPageNumberField shows the number of the page the section is on, kRuleField fills its
// width with '-'.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "nrw/DateTime.h"

namespace nrw {

enum class EditorKind { Text, Integer, Date, Choice, Interval };

struct ChoiceDef {
  std::string value;  // stored text, e.g. "1"
  std::string text;   // shown text, e.g. "Empresa"
};

struct ParamDef {
  std::string name;
  std::string caption;
  EditorKind editor = EditorKind::Text;
  std::string defaultValue;  // already resolved (dates in ISO form)
  std::vector<ChoiceDef> choices;
  int width = 0;  // editor width in pixels; 0: the form's default
};

enum class Align { Left, Right, Center };

inline constexpr std::string_view kPageNumberField = "#page";
inline constexpr std::string_view kRuleField = "#rule";

struct FieldLayout {
  std::string name;  // named value shown in this place
  int width = 0;     // characters in the text renderer
  Align align = Align::Left;
  std::string label;  // fixed text printed before the value, if any
};

struct SectionLayout {
  int number = 0;
  int height = 1;  // lines
  std::vector<FieldLayout> fields;
};

struct ReportDefinition {
  std::string name;
  std::string title;
  int pageHeight = 60;  // lines per page
  std::vector<ParamDef> parameters;
  std::map<int, SectionLayout> sections;

  // Reads a definition; `today` resolves the date defaults. Raises Exception naming the
  // file and the problem for a missing, unreadable or malformed file.
  static ReportDefinition Load(const std::string& path, TDateTime today);
  const ParamDef* FindParameter(const std::string& name) const;  // case ignored
  const SectionLayout* FindSection(int number) const;            // nullptr when absent
};

}  // namespace nrw
