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
//
// The renderers that lay the report out by its structure (pdf, html, xlsx, csv) read from
// the definition what each section is and what to call what they show:
//
//     "sections": [
//       {"number": 1, "role": "pageHeading", ...},
//       {"number": 10, "roles": {"grupo": "groupOpening", "total": "groupClosing"}, ...},
//       ...
//     ],
//     "groups": [
//       {"code": "nrwEmpresa", "name": "nrwEmpresaNome",
//        "codeCaption": "Empresa", "nameCaption": "Nome da Empresa"}, ...
//     ],
//     "captions": {
//       "author": "kvrIndicadores", "period": "Competência: {first} a {last}",
//       "emission": "Emissão: ",
//       "filters": [{"value": "nrwFiltroEmpresa", "label": "Empresas: "}, ...],
//       "columns": {"type": "Tipo", "title": "Indicador", "month": "Mês", "value": "Valor",
//                   "subtotal": "Subtotal"},
//       "periodColumn": {"value": "C15", "heading": "Total", "subheading": "Período"},
//       "totalsSheet": "Totais"
//     }
//
// "role" gives a section one role (SectionRole); "roles" gives a section that prints lines
// of several roles the role of each text its lines' nrwLinha value may hold. "groups" lists
// the levels of the report's grouping, outermost first: the named values holding a group's
// code and name on every line, and the captions of their data columns. "periodColumn"
// declares the column of figures of the whole period that a run may print after its months:
// the value that shows its text on a row, and its two heading lines. "totalsSheet" names the
// workbook's sheet of the data rows with the subtotals'. Every key of "captions" may be left
// out.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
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

// What a section's lines are to the renderers that lay the report out by its structure.
enum class SectionRole {
  None,           // laid out by the text renderer only
  PageHeading,    // printed by the host at the top of every page; its fields are the heading
  ColumnHeading,  // the report's title in its first field, a month's name in each other
  Rule,
  // A group's opening or closing line: its text in the first field, the group's level
  // (1 the outermost) in nrwNivel.
  GroupOpening,
  GroupClosing,
  // A row of figures: its title in the first field and one month in each other field, the
  // month values as plain numbers in nrwV1..., their kind in nrwTipo and nrwMedida. A
  // breakdown details the detail line before it; a subtotal totals the group of nrwNivel
  // (0: the whole report), and a subtotal's breakdown details the subtotal before it.
  Detail,
  Breakdown,
  Subtotal,
  SubtotalBreakdown,
};

struct SectionLayout {
  int number = 0;
  int height = 1;  // lines
  std::vector<FieldLayout> fields;
  SectionRole role = SectionRole::None;
  // A section of several roles: the role of each nrwLinha text (role is None then).
  std::vector<std::pair<std::string, SectionRole>> roles;
};

// One level of the report's grouping: the named values that hold a group's code and name
// on every line, and the captions of their data columns.
struct GroupLevel {
  std::string codeValue, nameValue;
  std::string codeCaption, nameCaption;
};

// A run's filter shown above the report when it is set: the label, then the named value.
struct FilterCaption {
  std::string value;
  std::string label;
};

// The column of the whole period's figures: the value that shows a row's figure as printed,
// and the column's heading, over its subheading. Empty when the report has none.
struct PeriodColumnCaption {
  std::string value;
  std::string heading, subheading;
};

// The texts the renderers print beside the report's own lines.
struct ReportCaptions {
  std::string author;    // of the document
  std::string period;    // "{first}" and "{last}" stand for the first and last month, MM/YYYY
  std::string emission;  // before the emission date
  std::vector<FilterCaption> filters;
  // The data columns after the groups' codes and names; the subtotal's is the last column
  // of the rows that hold the subtotals too.
  std::string typeColumn, titleColumn, monthColumn, valueColumn, subtotalColumn;
  PeriodColumnCaption periodColumn;
  std::string totalsSheet;  // empty: the workbook has no such sheet
};

// Levels of grouping a definition may declare: a spreadsheet folds rows at most 7 deep.
inline constexpr size_t kMaxGroupLevels = 6;

struct ReportDefinition {
  std::string name;
  std::string title;
  int pageHeight = 60;  // lines per page
  std::vector<ParamDef> parameters;
  std::map<int, SectionLayout> sections;
  std::vector<GroupLevel> groups;  // outermost first
  ReportCaptions captions;

  // Reads a definition; `today` resolves the date defaults. Raises Exception naming the
  // file and the problem for a missing, unreadable or malformed file.
  static ReportDefinition Load(const std::string& path, TDateTime today);
  const ParamDef* FindParameter(const std::string& name) const;  // case ignored
  const SectionLayout* FindSection(int number) const;            // nullptr when absent
  // The section the host prints at the top of every page: the one whose role is
  // PageHeading, or 1 when no section says.
  int PageHeadingSection() const;
};

}  // namespace nrw
