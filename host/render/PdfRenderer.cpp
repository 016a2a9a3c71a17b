// PDF of a printed document: A4 landscape pages drawn with cairo and laid out with pango in
// DejaVu Sans (embedded by cairo as font subsets). Each page carries the page heading (the
// texts, "Página N de M"), the report title, the period and the active filters, and the
// month heading over the table; the body is the report's lines as a table, the titles'
// column as wide as the longest title and one right-aligned column per month in tabular
// figures, then the period column where the run prints one, headed by the definition's
// captions. Group lines and subtotals are bold, rules come from the document. Pages end where the
// run asked for a page end and when a page is full; a page that continues a group repeats
// its opening lines, and one that continues a subtotal the closing line it follows. When
// twelve months do not fit the width at the body size, every size
// shrinks in proportion, so no value is ever clipped; fewer months make a narrower table.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "nrw/Render.h"
#include "nrw/Strings.h"
#include "render/CleanText.h"
#include "render/ReportLines.h"

namespace nrw {
namespace {

using render::LineKind;
using render::ReportLine;
using render::ReportLines;

constexpr double kPageWidth = 841.89;  // A4 landscape, points
constexpr double kPageHeight = 595.28;
constexpr double kMargin = 28.35;  // 10 mm
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kBodySize = 8;  // points, before any shrinking to fit the width
constexpr const char* kFamily = "DejaVu Sans";
constexpr const char* kContinued = " (continuação)";
constexpr const char* kNoLines = "Nenhuma linha a imprimir para os parâmetros informados.";

struct CairoSurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct GObjectFree {
  void operator()(void* o) const { g_object_unref(o); }
};
struct FontFree {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
struct AttrListFree {
  void operator()(PangoAttrList* a) const { pango_attr_list_unref(a); }
};
using FontPtr = std::unique_ptr<PangoFontDescription, FontFree>;

cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length) {
  auto& out = *static_cast<std::ostream*>(closure);
  out.write(reinterpret_cast<const char*>(data), length);
  return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

FontPtr Font(double size, bool bold) {
  FontPtr font(pango_font_description_new());
  pango_font_description_set_family(font.get(), kFamily);
  pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  return font;
}

// What the page shows of a text of the document: blanks around it removed, cleaned.
std::string Printable(std::string_view text) {
  return render::CleanText(StripBlanks(text));
}

enum class TextAlign { Left, Right };

// Text drawn and measured through one pango layout; widths of figures are kept by their
// shape (every digit the same width in a tabular font), so a long report measures few texts.
class TextPainter {
 public:
  explicit TextPainter(cairo_t* cairo) : cairo_(cairo), layout_(pango_cairo_create_layout(cairo)) {
    PangoContext* context = pango_layout_get_context(layout_.get());
    pango_cairo_context_set_resolution(context, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_layout_context_changed(layout_.get());
    std::unique_ptr<PangoAttrList, AttrListFree> attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(), pango_attr_font_features_new("tnum"));
    pango_layout_set_attributes(layout_.get(), attributes.get());
  }

  double Width(std::string_view text, const PangoFontDescription* font) {
    std::string key = ShapeKey(text);
    key += pango_font_description_get_weight(font) == PANGO_WEIGHT_BOLD ? 'B' : 'R';
    key += std::to_string(pango_font_description_get_size(font));
    const auto found = widths_.find(key);
    if (found != widths_.end())
      return found->second;
    Set(text, font);
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    widths_.emplace(std::move(key), width);
    return width;
  }

  // Draws `text` with its top at y; aligned right, `x` is where it ends.
  void Draw(std::string_view text, const PangoFontDescription* font, double x, double y,
            TextAlign align = TextAlign::Left) {
    if (text.empty())
      return;
    const double left = align == TextAlign::Right ? x - Width(text, font) : x;
    Set(text, font);
    cairo_move_to(cairo_, left, y);
    pango_cairo_show_layout(cairo_, layout_.get());
  }

 private:
  void Set(std::string_view text, const PangoFontDescription* font) {
    pango_layout_set_font_description(layout_.get(), font);
    pango_layout_set_text(layout_.get(), text.data(), static_cast<int>(text.size()));
  }

  static std::string ShapeKey(std::string_view text) {
    std::string key(text);
    bool figures = true;
    for (char& c : key) {
      if (c >= '0' && c <= '9')
        c = '0';
      else if (c != '.' && c != ',' && c != ':' && c != '-' && c != ' ')
        figures = false;
    }
    return figures ? key : std::string(text);
  }

  cairo_t* cairo_;
  std::unique_ptr<PangoLayout, GObjectFree> layout_;
  std::unordered_map<std::string, double> widths_;
};

// Sizes of one rendering, all proportional to the body size.
struct Metrics {
  double scale = 1;
  double size = kBodySize;
  double rowHeight = 0, groupHeight = 0, ruleHeight = 0, indent = 0, pad = 0;
  double titleColumn = 0, valueColumn = 0;
  FontPtr regular, bold, small, heading, title;

  void SetScale(double s) {
    scale = s;
    size = kBodySize * s;
    rowHeight = size * 1.5;
    groupHeight = size * 1.7;
    ruleHeight = size * 0.6;
    indent = size * 1.2;
    pad = size * 1.0;
    regular = Font(size, false);
    bold = Font(size, true);
    small = Font(size * 0.85, false);
    heading = Font(size * 1.1, false);
    title = Font(size * 1.6, true);
  }
};

struct Page {
  size_t begin = 0, end = 0;      // lines [begin, end)
  std::vector<size_t> continued;  // opening lines repeated at the top
};

class PdfReport {
 public:
  PdfReport(const ReportLines& report, const ReportDefinition& definition,
            const PrintOptions& options, std::ostream& out)
      : report_(report),
        period_(definition.captions.periodColumn),
        surface_(
            cairo_pdf_surface_create_for_stream(&WriteToStream, &out, kPageWidth, kPageHeight)),
        cairo_(cairo_create(surface_.get())),
        text_(cairo_.get()) {
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE,
                                   Printable(report.title).c_str());
    if (!definition.captions.author.empty())
      cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_AUTHOR,
                                     Printable(definition.captions.author).c_str());
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "nrw");
    if (!options.created.empty())
      cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                     options.created.c_str());
  }

  void Render() {
    FitColumns();
    Paginate();
    for (size_t p = 0; p < pages_.size(); ++p)
      DrawPage(p);
    cairo_surface_finish(surface_.get());
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
      throw Exception(std::string("cannot write the PDF: ") +
                      cairo_status_to_string(cairo_surface_status(surface_.get())));
  }

 private:
  // The value columns: one per month, and the period column where the run prints one.
  size_t Columns() const { return report_.months.size() + (report_.periodColumn ? 1 : 0); }

  // Column widths at the body size, then one scale for everything if they are too wide.
  void FitColumns() {
    m_.SetScale(1);
    double titles = 0, values = 0;
    for (const ReportLine& line : report_.lines) {
      if (line.HasFigures()) {
        const double indent = line.breakdown ? m_.indent : 0;
        const PangoFontDescription* font = FontOf(line);
        titles = std::max(titles, indent + text_.Width(Printable(line.title), font));
        for (const render::Cell& cell : line.cells)
          values = std::max(values, text_.Width(Printable(cell.text), font));
        values = std::max(values, text_.Width(Printable(line.total.text), font));
      }
    }
    for (const std::string_view name : report_.monthNames)
      values = std::max(values, text_.Width(Printable(name), m_.bold.get()));
    if (report_.periodColumn) {
      values = std::max(values, text_.Width(Printable(period_.heading), m_.bold.get()));
      values = std::max(values, text_.Width(Printable(period_.subheading), m_.small.get()));
    }
    const double titleColumn = titles + m_.pad;
    const double valueColumn = values + m_.pad;
    const double width = titleColumn + valueColumn * static_cast<double>(Columns());
    if (width > kContentWidth)
      m_.SetScale(kContentWidth / width);
    m_.titleColumn = titleColumn * m_.scale;
    m_.valueColumn = valueColumn * m_.scale;
  }

  double TableWidth() const {
    return std::min(kContentWidth,
                    m_.titleColumn + m_.valueColumn * static_cast<double>(Columns()));
  }

  const PangoFontDescription* FontOf(const ReportLine& line) const {
    return line.kind == LineKind::Subtotal ? m_.bold.get() : m_.regular.get();
  }

  double HeightOf(const ReportLine& line) const {
    switch (line.kind) {
      case LineKind::Rule:
        return m_.ruleHeight;
      case LineKind::GroupOpening:
      case LineKind::GroupClosing:
        return m_.groupHeight;
      default:
        return m_.rowHeight;
    }
  }

  // Top of the body: page heading, title, period and filters, month heading.
  double BodyTop() const {
    double y = kMargin + m_.size * 1.1 * 1.6 + m_.size * 1.6 * 1.5;
    if (!report_.period.empty() || !report_.filters.empty())
      y += m_.size * 1.5;
    y += m_.size * 0.5 + m_.rowHeight * (report_.months.empty() ? 1 : 1.8) + m_.ruleHeight;
    return y;
  }

  // A group line that begins the opening lines of a group.
  bool OpensBlock(size_t i) const {
    const std::vector<ReportLine>& lines = report_.lines;
    if (lines[i].kind != LineKind::GroupOpening)
      return false;
    for (size_t j = i; j-- > 0;) {
      if (lines[j].kind != LineKind::Rule)
        return lines[j].kind != LineKind::GroupOpening;
    }
    return true;
  }

  // Drops the opening lines of groups of `level` and finer: a group of that level begins or
  // ends, and the coarser groups it belongs to stay open.
  void CloseLevels(std::vector<size_t>& open, int level) const {
    std::erase_if(open, [&](size_t j) { return report_.lines[j].level >= level; });
  }

  void Paginate() {
    const double bottom = kPageHeight - kMargin;
    const double top = BodyTop();
    const std::vector<ReportLine>& lines = report_.lines;
    std::vector<size_t> open;  // opening lines of the group being printed
    // The closing line whose subtotal is being printed; kNoLine when none is.
    constexpr size_t kNoLine = static_cast<size_t>(-1);
    size_t subtotalOf = kNoLine;
    Page page;
    double y = top;
    for (size_t i = 0; i < lines.size(); ++i) {
      const ReportLine& line = lines[i];
      if (line.kind == LineKind::GroupClosing)
        subtotalOf = i;
      else if (line.kind != LineKind::Subtotal && line.kind != LineKind::Rule)
        subtotalOf = kNoLine;
      double needed = HeightOf(line);
      if (OpensBlock(i)) {
        CloseLevels(open, line.level);
        // The opening lines stay with the group's first row.
        for (size_t j = i + 1; j < lines.size(); ++j) {
          needed += HeightOf(lines[j]);
          if (lines[j].kind != LineKind::GroupOpening && lines[j].kind != LineKind::Rule)
            break;
        }
      }
      if (i != page.begin && (line.pageEndBefore || y + needed > bottom)) {
        page.end = i;
        pages_.push_back(std::move(page));
        page = Page();
        page.begin = i;
        page.continued = open;
        if (line.kind == LineKind::Subtotal && subtotalOf != kNoLine)
          page.continued.push_back(subtotalOf);
        y = top + m_.groupHeight * static_cast<double>(page.continued.size());
      }
      if (line.kind == LineKind::GroupOpening)
        open.push_back(i);
      if (line.kind == LineKind::GroupClosing)
        CloseLevels(open, line.level);
      if (!(line.kind == LineKind::Rule && i == page.begin))
        y += HeightOf(line);
    }
    page.end = lines.size();
    pages_.push_back(std::move(page));
  }

  void DrawRule(double y, double width, double thickness) {
    cairo_set_line_width(cairo_.get(), thickness);
    cairo_move_to(cairo_.get(), kMargin, y);
    cairo_line_to(cairo_.get(), kMargin + width, y);
    cairo_stroke(cairo_.get());
  }

  void DrawHeading(size_t pageIndex, const ReportLine* first) {
    const double right = kMargin + kContentWidth;
    double y = kMargin;
    const std::vector<std::string> none;
    const std::vector<std::string>& heading =
        first != nullptr ? report_.headings[first->heading] : none;
    const std::string left = heading.empty() ? std::string() : Printable(heading.front());
    std::string rightText;
    for (size_t i = 1; i < heading.size(); ++i)
      rightText += Printable(heading[i]) + "     ";
    rightText += "Página " + std::to_string(pageIndex + 1) + " de " + std::to_string(pages_.size());
    text_.Draw(left, m_.heading.get(), kMargin, y);
    text_.Draw(rightText, m_.heading.get(), right, y, TextAlign::Right);
    y += m_.size * 1.1 * 1.6;
    text_.Draw(Printable(report_.title), m_.title.get(), kMargin, y);
    y += m_.size * 1.6 * 1.5;
    if (!report_.period.empty() || !report_.filters.empty()) {
      std::string line = Printable(report_.period);
      for (const std::string& filter : report_.filters)
        line += (line.empty() ? "" : "     ") + Printable(filter);
      text_.Draw(line, m_.heading.get(), kMargin, y);
      y += m_.size * 1.5;
    }
    y += m_.size * 0.5;
    const double width = TableWidth();
    DrawRule(y, width, 0.8);
    y += m_.size * 0.35;
    for (size_t k = 0; k < report_.months.size(); ++k) {
      const double columnRight = ColumnRight(k);
      text_.Draw(Printable(report_.monthNames[k]), m_.bold.get(), columnRight, y, TextAlign::Right);
      text_.Draw(std::to_string(report_.months[k].year), m_.small.get(), columnRight,
                 y + m_.rowHeight * 0.8, TextAlign::Right);
    }
    if (report_.periodColumn) {
      const double columnRight = ColumnRight(report_.months.size());
      text_.Draw(Printable(period_.heading), m_.bold.get(), columnRight, y, TextAlign::Right);
      text_.Draw(Printable(period_.subheading), m_.small.get(), columnRight, y + m_.rowHeight * 0.8,
                 TextAlign::Right);
    }
    y += m_.rowHeight * (report_.months.empty() ? 1 : 1.8);
    DrawRule(y - m_.size * 0.2, width, 0.8);
  }

  void DrawGroupLine(const ReportLine& line, double y, const char* suffix) {
    const double x = kMargin + m_.indent * static_cast<double>(std::max(0, line.level - 1));
    text_.Draw(Printable(line.title) + suffix, m_.bold.get(), x,
               y + (m_.groupHeight - m_.rowHeight) / 2 + m_.size * 0.2);
  }

  // Where the text of value column k ends.
  double ColumnRight(size_t k) const {
    return kMargin + m_.titleColumn + m_.valueColumn * static_cast<double>(k + 1) - m_.pad / 2;
  }

  void DrawRow(const ReportLine& line, double y) {
    if (line.kind == LineKind::Detail) {
      // Main rows on a light band, so the breakdowns under them read as theirs.
      cairo_set_source_rgb(cairo_.get(), 0.93, 0.95, 0.97);
      cairo_rectangle(cairo_.get(), kMargin, y, TableWidth(), m_.rowHeight);
      cairo_fill(cairo_.get());
      cairo_set_source_rgb(cairo_.get(), 0, 0, 0);
    }
    const double x = kMargin + (line.breakdown ? m_.indent : 0);
    const double top = y + m_.size * 0.2;
    const PangoFontDescription* font = FontOf(line);
    text_.Draw(Printable(line.title), font, x, top);
    for (size_t k = 0; k < line.cells.size(); ++k)
      text_.Draw(Printable(line.cells[k].text), font, ColumnRight(k), top, TextAlign::Right);
    if (report_.periodColumn)
      text_.Draw(Printable(line.total.text), font, ColumnRight(line.cells.size()), top,
                 TextAlign::Right);
  }

  void DrawPage(size_t pageIndex) {
    const Page& page = pages_[pageIndex];
    cairo_set_source_rgb(cairo_.get(), 0, 0, 0);
    const ReportLine* first = page.begin < page.end ? &report_.lines[page.begin] : nullptr;
    DrawHeading(pageIndex, first);
    double y = BodyTop();
    if (report_.lines.empty())
      text_.Draw(kNoLines, m_.regular.get(), kMargin, y);
    for (const size_t at : page.continued) {
      DrawGroupLine(report_.lines[at], y, kContinued);
      y += m_.groupHeight;
    }
    const double width = TableWidth();
    for (size_t i = page.begin; i < page.end; ++i) {
      const ReportLine& line = report_.lines[i];
      switch (line.kind) {
        case LineKind::Rule:
          if (i != page.begin)
            DrawRule(y + m_.ruleHeight / 2, width, 0.4);
          break;
        case LineKind::GroupOpening:
        case LineKind::GroupClosing:
          DrawGroupLine(line, y, "");
          break;
        default:
          DrawRow(line, y);
      }
      if (!(line.kind == LineKind::Rule && i == page.begin))
        y += HeightOf(line);
    }
    cairo_show_page(cairo_.get());
  }

  const ReportLines& report_;
  const PeriodColumnCaption& period_;
  std::unique_ptr<cairo_surface_t, CairoSurfaceFree> surface_;
  std::unique_ptr<cairo_t, CairoFree> cairo_;
  TextPainter text_;
  Metrics m_;
  std::vector<Page> pages_;
};

}  // namespace

void RenderPdf(const Document& document, const ReportDefinition& definition,
               const PrintOptions& options, std::ostream& out) {
  const ReportLines report = render::ReadReportLines(document, definition);
  PdfReport pdf(report, definition, options, out);
  pdf.Render();
}

}  // namespace nrw
