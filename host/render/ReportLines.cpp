// Reading the report lines of a document: one pass over each printed section's named values,
// picking the machine values by name (case ignored) and checking them as they are read.
#include "render/ReportLines.h"

#include <charconv>
#include <string_view>

#include "nrw/NameCompare.h"

namespace nrw::render {
namespace {

enum class Field {
  None,
  Linha,
  Nivel,
  Empresa,
  EmpresaNome,
  Estab,
  EstabNome,
  Unidade,
  UnidadeNome,
  Tipo,
  Titulo,
  Medida,
  Value,  // nrwV1..nrwV12
  Month,  // nrwMes1..nrwMes12
  PeriodoInicial,
  PeriodoFinal,
  Meses,
  FiltroEmpresa,
  FiltroEstab,
  FiltroClassifOrgan,
  Emissao,
  EmpresaCabecalho,
};

struct Named {
  Field field = Field::None;
  int column = 0;  // 0..11 for Value and Month
};

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

// "1".."12" -> 0..11, anything else -1.
int ColumnOf(std::string_view digits) {
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' ||
      number < 1 || number > kMaxMonths)
    return -1;
  return number - 1;
}

Named Classify(std::string_view name) {
  static constexpr std::pair<std::string_view, Field> kFields[] = {
      {"nrwLinha", Field::Linha},
      {"nrwNivel", Field::Nivel},
      {"nrwEmpresa", Field::Empresa},
      {"nrwEmpresaNome", Field::EmpresaNome},
      {"nrwEstab", Field::Estab},
      {"nrwEstabNome", Field::EstabNome},
      {"nrwUnidade", Field::Unidade},
      {"nrwUnidadeNome", Field::UnidadeNome},
      {"nrwTipo", Field::Tipo},
      {"nrwTitulo", Field::Titulo},
      {"nrwMedida", Field::Medida},
      {"nrwPeriodoInicial", Field::PeriodoInicial},
      {"nrwPeriodoFinal", Field::PeriodoFinal},
      {"nrwMeses", Field::Meses},
      {"nrwFiltroEmpresa", Field::FiltroEmpresa},
      {"nrwFiltroEstab", Field::FiltroEstab},
      {"nrwFiltroClassifOrgan", Field::FiltroClassifOrgan},
      {"nrwEmissao", Field::Emissao},
  };
  if (SameName(name, "pEmpresaCabecalho"))
    return {Field::EmpresaCabecalho};
  if (!StartsWithFolded(name, "nrw"))
    return {};
  for (const auto& [known, field] : kFields) {
    if (SameName(name, known))
      return {field};
  }
  if (StartsWithFolded(name, "nrwMes") && name.size() > 6) {
    const int column = ColumnOf(name.substr(6));
    if (column >= 0)
      return {Field::Month, column};
  }
  if (StartsWithFolded(name, "nrwV") && name.size() > 4) {
    const int column = ColumnOf(name.substr(4));
    if (column >= 0)
      return {Field::Value, column};
  }
  return {};
}

[[noreturn]] void Broken(const PrintedSection& section, std::string_view what,
                         std::string_view value) {
  throw Exception("page " + std::to_string(section.page) + ", section " +
                  std::to_string(section.section) + ": " + std::string(what) + " '" +
                  std::string(value) + "' is not valid");
}

int WholeNumber(const PrintedSection& section, std::string_view name, std::string_view text,
                int low, int high) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < low ||
      number > high)
    Broken(section, name, text);
  return number;
}

// A plain decimal: an optional minus, digits, optionally a point and more digits.
double PlainNumber(const PrintedSection& section, int column, std::string_view text) {
  size_t at = text.starts_with('-') ? 1 : 0;
  const size_t digitsStart = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    ++at;
  bool plain = at > digitsStart;
  if (plain && at < text.size() && text[at] == '.') {
    const size_t fractionStart = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    plain = at > fractionStart;
  }
  double number = 0;
  if (!plain || at != text.size() ||
      std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
    Broken(section, "nrwV" + std::to_string(column + 1), text);
  return number;
}

Month ParseMonth(const PrintedSection& section, std::string_view name, std::string_view text) {
  const auto part = [&](size_t at, size_t length, int low, int high) {
    int number = 0;
    const std::string_view digits = text.substr(at, length);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + length, number);
    if (error != std::errc() || end != digits.data() + length || number < low || number > high)
      Broken(section, name, text);
    return number;
  };
  if (text.size() != 7 || text[4] != '-')
    Broken(section, name, text);
  return {part(0, 4, 1, 9999), part(5, 2, 1, 12)};
}

// The named values of one section, as views into its snapshot.
struct SectionValues {
  std::string_view linha, nivel, tipo, titulo, medida, meses, empresaCabecalho;
  std::string_view periodoInicial, periodoFinal, filtroEmpresa, filtroEstab, filtroClassifOrgan,
      emissao;
  std::string_view empresa, empresaNome, estab, estabNome, unidade, unidadeNome;
  std::array<std::string_view, kMaxMonths> values, months;
};

SectionValues Collect(const PrintedSection& section) {
  SectionValues out;
  for (const auto& [name, value] : section.values) {
    const Named named = Classify(name);
    switch (named.field) {
      case Field::None:
        break;
      case Field::Linha:
        out.linha = value;
        break;
      case Field::Nivel:
        out.nivel = value;
        break;
      case Field::Empresa:
        out.empresa = value;
        break;
      case Field::EmpresaNome:
        out.empresaNome = value;
        break;
      case Field::Estab:
        out.estab = value;
        break;
      case Field::EstabNome:
        out.estabNome = value;
        break;
      case Field::Unidade:
        out.unidade = value;
        break;
      case Field::UnidadeNome:
        out.unidadeNome = value;
        break;
      case Field::Tipo:
        out.tipo = value;
        break;
      case Field::Titulo:
        out.titulo = value;
        break;
      case Field::Medida:
        out.medida = value;
        break;
      case Field::Value:
        out.values[named.column] = value;
        break;
      case Field::Month:
        out.months[named.column] = value;
        break;
      case Field::PeriodoInicial:
        out.periodoInicial = value;
        break;
      case Field::PeriodoFinal:
        out.periodoFinal = value;
        break;
      case Field::Meses:
        out.meses = value;
        break;
      case Field::FiltroEmpresa:
        out.filtroEmpresa = value;
        break;
      case Field::FiltroEstab:
        out.filtroEstab = value;
        break;
      case Field::FiltroClassifOrgan:
        out.filtroClassifOrgan = value;
        break;
      case Field::Emissao:
        out.emissao = value;
        break;
      case Field::EmpresaCabecalho:
        out.empresaCabecalho = value;
        break;
    }
  }
  return out;
}

RunInfo ReadRun(const PrintedSection& section, const SectionValues& values) {
  RunInfo run;
  run.firstMonth = values.periodoInicial;
  run.lastMonth = values.periodoFinal;
  run.companyFilter = values.filtroEmpresa;
  run.establishmentFilter = values.filtroEstab;
  run.unitFilter = values.filtroClassifOrgan;
  run.emission = values.emissao;
  const int count = WholeNumber(section, "nrwMeses", values.meses, 1, kMaxMonths);
  for (int column = 0; column < count; ++column)
    run.months.push_back(
        ParseMonth(section, "nrwMes" + std::to_string(column + 1), values.months[column]));
  return run;
}

Measure ReadMeasure(const PrintedSection& section, std::string_view text) {
  if (text == "contagem")
    return Measure::Count;
  if (text == "moeda")
    return Measure::Money;
  if (text == "horas")
    return Measure::Hours;
  Broken(section, "nrwMedida", text);
}

void TrimRight(std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
}

ReportLine ReadLine(const PrintedSection& section, const SectionValues& values, LineKind kind,
                    size_t months) {
  ReportLine line;
  line.kind = kind;
  line.group = {std::string(values.empresa), std::string(values.empresaNome),
                std::string(values.estab),   std::string(values.estabNome),
                std::string(values.unidade), std::string(values.unidadeNome)};
  if (line.group.company.empty())
    Broken(section, "nrwEmpresa", values.empresa);
  line.companyHeading = values.empresaCabecalho;
  line.title = values.titulo;
  TrimRight(line.title);
  if (!line.HasValues()) {
    line.level = WholeNumber(section, "nrwNivel", values.nivel, 1, 3);
    return line;
  }
  line.type = WholeNumber(section, "nrwTipo", values.tipo, 1, 99);
  line.measure = ReadMeasure(section, values.medida);
  for (size_t column = 0; column < months; ++column) {
    const std::string_view text = values.values[column];
    if (text.empty())
      continue;
    line.numbers[column] = PlainNumber(section, static_cast<int>(column), text);
    line.values[column] = text;
  }
  return line;
}

}  // namespace

int GroupKey::Depth() const {
  return !unit.empty() ? 3 : !establishment.empty() ? 2 : 1;
}

ReportLines ReadReportLines(const Document& document) {
  ReportLines out;
  bool haveRun = false;
  for (const PrintedSection& section : document.sections) {
    const SectionValues values = Collect(section);
    if (!haveRun) {
      out.run = ReadRun(section, values);
      haveRun = true;
    }
    // Section 1 is the page heading band: it repeats whatever line is about to print.
    if (section.section == 1 || values.linha.empty())
      continue;
    LineKind kind;
    if (values.linha == "grupo")
      kind = LineKind::Group;
    else if (values.linha == "total")
      kind = LineKind::Total;
    else if (values.linha == "indicador")
      kind = LineKind::Indicator;
    else if (values.linha == "detalhe")
      kind = LineKind::Detail;
    else
      Broken(section, "nrwLinha", values.linha);
    out.lines.push_back(ReadLine(section, values, kind, out.run.months.size()));
  }
  return out;
}

}  // namespace nrw::render
