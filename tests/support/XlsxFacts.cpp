// Reading a workbook's parts: the zip archive through libzip, each XML part through libxml2,
// walked by local element names (the parts' namespaces are fixed by the format).
#include "support/XlsxFacts.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace nrwtest {
namespace {

using nlohmann::json;

// The archive is opened for reading, so it is discarded rather than closed: nothing is written
// back, and the source it owns is released with it.
struct ZipFree {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct XmlFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlFree>;

class Archive {
 public:
  // The source is laid over the caller's buffer without a copy (the 0 tells libzip not to free
  // it), so `bytes` must outlive this object. ReadXlsxFacts keeps to that: its archive ends before
  // it returns.
  explicit Archive(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr)
      throw std::runtime_error("xlsx: cannot read the bytes");
    archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive_) {
      // A successful open hands the source over to the archive; after a failed one it still
      // belongs to this code.
      zip_source_free(source);
      throw std::runtime_error(std::string("xlsx: not a zip archive: ") +
                               zip_error_strerror(&error));
    }
    zip_error_fini(&error);
  }

  bool Has(const std::string& name) const {
    return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0;
  }

  // Unpacks a whole part into memory and parses it. The tree no longer needs the text, but the
  // node pointers that Root, Child and Children return point into the tree, so callers keep the
  // XmlDocument in a local while they use them.
  XmlDocument Part(const std::string& name) const {
    zip_stat_t stat;
    if (zip_stat(archive_.get(), name.c_str(), 0, &stat) != 0)
      throw std::runtime_error("xlsx: no part " + name);
    std::string text(static_cast<size_t>(stat.size), '\0');
    zip_file_t* file = zip_fopen(archive_.get(), name.c_str(), 0);
    if (file == nullptr)
      throw std::runtime_error("xlsx: cannot open " + name);
    const zip_int64_t read = zip_fread(file, text.data(), text.size());
    zip_fclose(file);
    // A short read and the -1 of a failed one both differ from the size, so neither gets to the
    // parser.
    if (read != static_cast<zip_int64_t>(text.size()))
      throw std::runtime_error("xlsx: cannot read " + name);
    // NONET keeps the parser off the network, and NOERROR keeps its messages off stderr: a null
    // document is how a bad part shows.
    XmlDocument document(xmlReadMemory(text.data(), static_cast<int>(text.size()), name.c_str(),
                                       nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR));
    if (!document)
      throw std::runtime_error("xlsx: " + name + " is not well-formed XML");
    return document;
  }

 private:
  std::unique_ptr<zip_t, ZipFree> archive_;
};

// False for null and for text nodes, so whitespace between elements is passed over. libxml2 keeps
// the prefix apart from node->name, so "dc:title" matches "title".
bool Named(const xmlNode* node, std::string_view name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE &&
         name == reinterpret_cast<const char*>(node->name);
}

// Looks one level down, in document order. A null parent gives an empty list, so calls such as
// Children(Child(root, "numFmts"), "numFmt") need no check when the outer element is absent.
std::vector<const xmlNode*> Children(const xmlNode* node, std::string_view name) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* child = node == nullptr ? nullptr : node->children; child != nullptr;
       child = child->next) {
    if (Named(child, name))
      found.push_back(child);
  }
  return found;
}

const xmlNode* Child(const xmlNode* node, std::string_view name) {
  const std::vector<const xmlNode*> found = Children(node, name);
  return found.empty() ? nullptr : found.front();
}

// An attribute by its local name (r:id is "id"); nullptr when absent.
std::unique_ptr<std::string> Attribute(const xmlNode* node, std::string_view name) {
  // Unlike Children, this needs a real element: `node` is dereferenced unchecked.
  for (const xmlAttr* attribute = node->properties; attribute != nullptr;
       attribute = attribute->next) {
    if (name != reinterpret_cast<const char*>(attribute->name))
      continue;
    xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
    // An attribute that is present but empty gives an empty string, not nullptr, so AttributeOr
    // falls back just for absent ones.
    auto text =
        std::make_unique<std::string>(value == nullptr ? "" : reinterpret_cast<char*>(value));
    xmlFree(value);
    return text;
  }
  return nullptr;
}

std::string AttributeOr(const xmlNode* node, std::string_view name,
                        const std::string& fallback = {}) {
  const auto value = Attribute(node, name);
  return value ? *value : fallback;
}

// libxml2 returns a copy that must go back through xmlFree. A null node gives empty text, which
// ReadCell relies on for a text cell without a value.
std::string TextOf(const xmlNode* node) {
  xmlChar* text = xmlNodeGetContent(node);
  std::string result = text == nullptr ? "" : reinterpret_cast<char*>(text);
  xmlFree(text);
  return result;
}

const xmlNode* Root(const XmlDocument& document) {
  return xmlDocGetRootElement(document.get());
}

// Targets of a part's relationships by id, as paths inside the archive.
std::map<std::string, std::string> Relationships(const Archive& archive, const std::string& part) {
  // "xl/worksheets/sheet1.xml" has its relationships in "xl/worksheets/_rels/sheet1.xml.rels". A
  // part without that file has none, and the map stays empty.
  const size_t slash = part.rfind('/');
  const std::string folder = part.substr(0, slash + 1);
  const std::string path = folder + "_rels/" + part.substr(slash + 1) + ".rels";
  std::map<std::string, std::string> targets;
  if (!archive.Has(path))
    return targets;
  const XmlDocument rels = archive.Part(path);
  for (const xmlNode* relationship : Children(Root(rels), "Relationship")) {
    std::string target = AttributeOr(relationship, "Target");
    // A leading slash counts from the archive's root, and names in the archive have no such slash;
    // other targets are relative to the part's folder.
    if (target.starts_with('/')) {
      target.erase(0, 1);
    } else {
      // Each "../" takes one folder off the base: from "xl/worksheets/", "../tables/table1.xml"
      // leaves "xl/" and becomes "xl/tables/table1.xml".
      std::string base = folder;
      while (target.starts_with("../")) {
        target.erase(0, 3);
        base.pop_back();
        base.erase(base.rfind('/') + 1);
      }
      target = base + target;
    }
    targets[AttributeOr(relationship, "Id")] = target;
  }
  return targets;
}

// The format codes that a workbook may name by number alone, as openpyxl knows them.
const std::map<int, std::string>& BuiltInFormats() {
  static const std::map<int, std::string> formats = {
      {0, "General"},    {1, "0"},          {2, "0.00"},         {3, "#,##0"},
      {4, "#,##0.00"},   {9, "0%"},         {10, "0.00%"},       {11, "0.00E+00"},
      {12, "# ?/?"},     {13, "# ?\?/?\?"}, {14, "mm-dd-yy"},    {15, "d-mmm-yy"},
      {16, "d-mmm"},     {17, "mmm-yy"},    {18, "h:mm AM/PM"},  {19, "h:mm:ss AM/PM"},
      {20, "h:mm"},      {21, "h:mm:ss"},   {22, "m/d/yy h:mm"}, {45, "mm:ss"},
      {46, "[h]:mm:ss"}, {47, "mmss.0"},    {48, "##0.0E+0"},    {49, "@"},
  };
  return formats;
}

// Whether a number format shows a date or a time: a d, m, y, h or s outside quoted text,
// brackets and escapes, in its first section.
bool IsDateFormat(std::string_view format) {
  format = format.substr(0, format.find(';'));
  for (size_t at = 0; at < format.size(); ++at) {
    const char c = format[at];
    if (c == '"') {
      // Stops on the closing quote, which the loop's ++at then steps past. Without the min, a
      // missing quote would leave npos, and ++at would wrap it to 0 and start the scan again.
      at = std::min(format.find('"', at + 1), format.size());
    } else if (c == '[') {
      at = std::min(format.find(']', at + 1), format.size());
    } else if (c == '\\' || c == '_') {
      // The character after a backslash is literal, and the one after an underscore gives just its
      // width, so "0\d" is not a date.
      ++at;
    } else if (std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

struct CellStyle {
  std::string format;
  bool bold = false;
};

// The result is in the order of the cellXfs entries, because a cell's "s" attribute is an index
// into that list.
std::vector<CellStyle> ReadStyles(const Archive& archive) {
  const XmlDocument styles = archive.Part("xl/styles.xml");
  const xmlNode* root = Root(styles);
  std::map<int, std::string> formats = BuiltInFormats();
  // Added over the built-in codes, so the workbook's own code wins where both have the same
  // number.
  for (const xmlNode* format : Children(Child(root, "numFmts"), "numFmt"))
    formats[std::stoi(AttributeOr(format, "numFmtId"))] = AttributeOr(format, "formatCode");
  std::vector<bool> boldFonts;
  for (const xmlNode* font : Children(Child(root, "fonts"), "font")) {
    // A bare <b/> means bold, hence the default of "1".
    const xmlNode* bold = Child(font, "b");
    boldFonts.push_back(bold != nullptr && AttributeOr(bold, "val", "1") != "0");
  }
  std::vector<CellStyle> styleList;
  for (const xmlNode* xf : Children(Child(root, "cellXfs"), "xf")) {
    const int formatId = std::stoi(AttributeOr(xf, "numFmtId", "0"));
    const size_t fontId = std::stoul(AttributeOr(xf, "fontId", "0"));
    const auto found = formats.find(formatId);
    if (found == formats.end())
      throw std::runtime_error("xlsx: unknown number format " + std::to_string(formatId));
    styleList.push_back({found->second, fontId < boldFonts.size() && boldFonts[fontId]});
  }
  return styleList;
}

// Cells refer to these strings by position, so an entry without text still takes its place in the
// list.
std::vector<std::string> ReadSharedStrings(const Archive& archive) {
  std::vector<std::string> strings;
  if (!archive.Has("xl/sharedStrings.xml"))
    return strings;
  const XmlDocument shared = archive.Part("xl/sharedStrings.xml");
  for (const xmlNode* item : Children(Root(shared), "si")) {
    std::string text;
    // An entry holds either one plain text or several formatted runs, whose texts are joined.
    if (const xmlNode* plain = Child(item, "t"))
      text = TextOf(plain);
    for (const xmlNode* run : Children(item, "r"))
      text += TextOf(Child(run, "t"));
    strings.push_back(std::move(text));
  }
  return strings;
}

// "BC12" -> 55, the column of a cell reference counted from 1.
int ColumnOf(std::string_view reference) {
  int column = 0;
  // Stops at the row digits. For "BC12", B gives 2, then C gives 2 * 26 + 3 = 55.
  for (const char c : reference) {
    if (c < 'A' || c > 'Z')
      break;
    column = column * 26 + (c - 'A' + 1);
  }
  return column;
}

// The inverse of ColumnOf. The letters have no zero digit, hence the column - 1: 55 gives 54 % 26
// = 2, "C", then 54 / 26 = 2 gives "B", so "BC".
std::string LetterOf(int column) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

// A serial day of the 1900 date system as openpyxl shows it: "2025-12-01T00:00:00".
std::string IsoDateTime(double serial) {
  using namespace std::chrono;
  // The whole part counts days and the fraction is the time: 45992.5 is 2025-12-01 at 43200
  // seconds, 12:00:00.
  const auto days = static_cast<int>(std::floor(serial));
  const auto seconds = static_cast<int>(std::lround((serial - days) * 86400));
  // The count starts at 1899-12-30 because the 1900 system includes a 29 February 1900 that never
  // was; serials from 61 (1900-03-01) on then fall on the right day.
  const year_month_day date{sys_days{year{1899} / December / 30} + std::chrono::days{days}};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// Text without a point or exponent stays a 64-bit integer, so large whole numbers keep all their
// digits; "0.5" and "1E-3" become doubles.
json NumberOf(const std::string& text) {
  if (text.find_first_of(".eE") == std::string::npos)
    return std::stoll(text);
  return std::stod(text);
}

// Returns null for a cell with neither value nor formula, such as one that carries just a style;
// ReadSheet leaves those out.
json ReadCell(const xmlNode* cell, const std::vector<CellStyle>& styles,
              const std::vector<std::string>& strings) {
  const std::string type = AttributeOr(cell, "t", "n");
  // Both attributes may be absent: the type is then a number and the style the first one.
  const CellStyle& style = styles.at(std::stoul(AttributeOr(cell, "s", "0")));
  const xmlNode* valueNode = Child(cell, "v");
  json value;
  std::string kind = "n";
  if (type == "s") {
    kind = "s";
    value = strings.at(std::stoul(TextOf(valueNode)));
  } else if (type == "str" || type == "inlineStr") {
    kind = "s";
    value = type == "str" ? TextOf(valueNode) : TextOf(Child(Child(cell, "is"), "t"));
  } else if (type == "b") {
    kind = "b";
    value = TextOf(valueNode) == "1";
  } else if (valueNode != nullptr) {
    value = NumberOf(TextOf(valueNode));
    // The file stores a date as a plain number; the cell's number format is what tells the two
    // apart.
    if (IsDateFormat(style.format)) {
      kind = "d";
      value = IsoDateTime(value.get<double>());
    }
  }
  const xmlNode* formula = Child(cell, "f");
  // A formula without a cached value must not be dropped as an empty cell, so it gets empty text.
  if (formula != nullptr && value.is_null())
    value = "";
  if (value.is_null())
    return value;
  json read = json::array(
      {ColumnOf(AttributeOr(cell, "r")), kind, std::move(value), style.format, style.bold});
  if (formula != nullptr)
    read.push_back("=" + TextOf(formula));
  return read;
}

json ReadSheet(const Archive& archive, const std::string& name, const std::string& part,
               const std::vector<CellStyle>& styles, const std::vector<std::string>& strings) {
  const XmlDocument document = archive.Part(part);
  const xmlNode* root = Root(document);
  json sheet = {{"name", name}, {"freeze", nullptr}, {"summaryBelow", nullptr}};
  for (const xmlNode* view : Children(Child(root, "sheetViews"), "sheetView")) {
    const xmlNode* pane = Child(view, "pane");
    // A pane may also just split the window; "freeze" then stays null.
    if (pane != nullptr && AttributeOr(pane, "state") == "frozen")
      sheet["freeze"] = AttributeOr(pane, "topLeftCell");
  }
  if (const xmlNode* outline = Child(Child(root, "sheetPr"), "outlinePr")) {
    // Null means the sheet has no outlinePr element; where there is one without the attribute, the
    // default is true.
    const std::string below = AttributeOr(outline, "summaryBelow", "1");
    sheet["summaryBelow"] = below != "0" && below != "false";
  }
  json rows = json::array();
  for (const xmlNode* row : Children(Child(root, "sheetData"), "row")) {
    json cells = json::array();
    for (const xmlNode* cell : Children(row, "c")) {
      json read = ReadCell(cell, styles, strings);
      if (!read.is_null())
        cells.push_back(std::move(read));
    }
    const int level = std::stoi(AttributeOr(row, "outlineLevel", "0"));
    // A row without cells is kept if it has an outline level, so that grouping can be checked on
    // blank rows too.
    if (!cells.empty() || level != 0)
      rows.push_back(
          {{"row", std::stoi(AttributeOr(row, "r"))}, {"level", level}, {"cells", cells}});
  }
  sheet["rows"] = std::move(rows);
  json widths = json::object();
  for (const xmlNode* column : Children(Child(root, "cols"), "col")) {
    // A col element can span several columns, but its width is listed under the first: min 2, max
    // 4 gives an entry for "B" alone.
    if (const auto width = Attribute(column, "width"))
      widths[LetterOf(std::stoi(AttributeOr(column, "min")))] = std::stod(*width);
  }
  sheet["widths"] = std::move(widths);
  json tables = json::array();
  const std::map<std::string, std::string> targets = Relationships(archive, part);
  for (const xmlNode* tablePart : Children(Child(root, "tableParts"), "tablePart")) {
    // The sheet holds just a relationship id for each table; the name, range and columns are in
    // the table's own part.
    const XmlDocument table = archive.Part(targets.at(AttributeOr(tablePart, "id")));
    const xmlNode* tableRoot = Root(table);
    json columns = json::array();
    for (const xmlNode* column : Children(Child(tableRoot, "tableColumns"), "tableColumn"))
      columns.push_back(AttributeOr(column, "name"));
    tables.push_back({{"name", AttributeOr(tableRoot, "name")},
                      {"ref", AttributeOr(tableRoot, "ref")},
                      {"filter", Child(tableRoot, "autoFilter") != nullptr},
                      {"columns", std::move(columns)}});
  }
  sheet["tables"] = std::move(tables);
  return sheet;
}

// A property the workbook does not state stays null, as do all three when the part is missing.
json ReadProperties(const Archive& archive) {
  json properties = {{"title", nullptr}, {"creator", nullptr}, {"created", nullptr}};
  if (!archive.Has("docProps/core.xml"))
    return properties;
  const XmlDocument core = archive.Part("docProps/core.xml");
  const xmlNode* root = Root(core);
  for (const char* name : {"title", "creator", "created"}) {
    if (const xmlNode* node = Child(root, name)) {
      std::string text = TextOf(node);
      // The creation time ends in the UTC mark "Z"; without it the text has the same form as
      // IsoDateTime's.
      if (std::string_view(name) == "created" && text.ends_with('Z'))
        text.pop_back();
      properties[name] = text;
    }
  }
  return properties;
}

}  // namespace

// Styles and shared strings belong to the whole workbook, so they are read once, before the sheets
// whose cells point into them. Sheets come in the order of workbook.xml, each found through its
// relationship id rather than a guessed file name.
json ReadXlsxFacts(const std::string& bytes) {
  const Archive archive(bytes);
  const std::vector<CellStyle> styles = ReadStyles(archive);
  const std::vector<std::string> strings = ReadSharedStrings(archive);
  const XmlDocument workbook = archive.Part("xl/workbook.xml");
  const std::map<std::string, std::string> targets = Relationships(archive, "xl/workbook.xml");
  json facts = {{"sheets", json::array()}, {"properties", ReadProperties(archive)}};
  for (const xmlNode* sheet : Children(Child(Root(workbook), "sheets"), "sheet")) {
    facts["sheets"].push_back(ReadSheet(archive, AttributeOr(sheet, "name"),
                                        targets.at(AttributeOr(sheet, "id")), styles, strings));
  }
  return facts;
}

}  // namespace nrwtest
