// A report definition (reports/NAME.json): the parameter items with their editors, captions
// and defaults, the page height and the layout of the numbered sections.
#pragma once

#include <map>
#include <string>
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
  int width = 0;  // editor width in pixels
};

enum class Align { Left, Right, Center };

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

  // Reads a definition; `today` resolves the date defaults. Raises Exception with the
  // file name for a missing or malformed file.
  static ReportDefinition Load(const std::string& path, TDateTime today);
  const ParamDef* FindParameter(const std::string& name) const;  // case ignored
};

}  // namespace nrw
