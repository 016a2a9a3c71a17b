// MontarSQLs: every statement text of one run, from the user's unit filters, the period and
// the grouping level. All texts are built first and only then stored, so a call that fails
// (an unknown level, a malformed filter) leaves the report object's texts as they were.
#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/Exception.h"
#include "statements/PartesSQL.h"
#include "statements/Statements.h"

void TkvrIndicadores::MontarSQLs(const std::string& ACodigoEmpresa, const std::string& ACodigoEstab,
                                 const std::string& AClassifOrgan, nrw::TDateTime ADataInicial,
                                 nrw::TDateTime ADataFinal) {
  using nrw::TnpqTypeInclusionEx;
  kvrSQL::ValidarNivelQuebra(FQuebra);

  // A malformed filter text is a bad entry of its item.
  const auto filtro = [this](const char* AItem, const std::string& AColuna,
                             const std::string& ATexto, TnpqTypeInclusionEx ATipo) {
    try {
      return kvrSQL::FiltroUnidade(AColuna, ATexto, ATipo);
    } catch (const nrw::EnParam&) {
      throw;
    } catch (const nrw::Exception& erro) {
      throw nrw::EnParam(GetParams().Param(AItem), erro.Message());
    }
  };

  kvrSQL::TPartesSQL p;
  p.Quebra = FQuebra;
  p.Filtros =
      filtro("pCodigoEmpresa", "fl.CodigoEmpresa", ACodigoEmpresa, TnpqTypeInclusionEx::Codigo) +
      filtro("pCodigoEstab", "fl.CodigoEstab", ACodigoEstab, TnpqTypeInclusionEx::Codigo) +
      filtro("pClassifOrgan", "fl.ClassifOrgan", AClassifOrgan, TnpqTypeInclusionEx::Classificacao);
  p.Cabecalhos = kvrSQL::CabecalhosQuebra(FQuebra);
  p.ComPeriodo = ADataInicial != 0 && ADataFinal != 0;
  p.Original = FCriterio == kCriterioOriginal;
  if (p.ComPeriodo)
    p.DataInicial = kvrSQL::LiteralData(ADataInicial);
  p.DataFinal = kvrSQL::LiteralData(ADataFinal);
  p.DataHoraFinal = kvrSQL::LiteralDataHora(ADataFinal);

  std::string adm = kvrSQL::SQLADM(p);
  std::string dem = kvrSQL::SQLDEM(p);
  std::string transfRecebidas = kvrSQL::SQLTransfRecebidas(p);
  std::string transfCedidas = kvrSQL::SQLTransfCedidas(p);
  std::string funcPrim = kvrSQL::SQLFUNCPRIM(p);
  std::string funUlt = kvrSQL::SQLFUNULT(p);
  std::string sexo = kvrSQL::SQLSEXO(p);
  std::string idade = kvrSQL::SQLIdade(p);
  std::string salarios = kvrSQL::SQLSalarios(p);
  std::string faixaSalarial = kvrSQL::SQLFaixaSalarial(p);
  std::string salarioMinimo = kvrSQL::SQLSalarioMinimo(p);
  std::string mesesComFolha = kvrSQL::SQLMesesComFolha(p);
  std::string horaFaltas = kvrSQL::SQLHoraFaltas(p);
  std::string horaExtras = kvrSQL::SQLHoraExtras(p);
  std::string socios = kvrSQL::SQLSocios(p);
  std::string eventoCustos = kvrSQL::SQLEventoCustos(p);
  // The statements over the calculation events are the longest of a run; month by month
  // their parts run side by side, so that none holds the run. The months of the corrected
  // figures are whole, so each month's restriction covers exactly that month's competences
  // of the period.
  const auto porMes = [&](std::string (*AMontar)(const kvrSQL::TPartesSQL&)) {
    std::vector<std::string> textos;
    if (p.Original || !p.ComPeriodo)
      return textos;
    const int meses = kvrPeriodo::MesesDoPeriodo(ADataInicial, ADataFinal);
    for (int k = 0; k < meses && k < kvrPeriodo::kMaximoDeMeses; ++k) {
      const nrw::TDateTime inicio = kvrPeriodo::InicioDoMes(ADataInicial, k);
      kvrSQL::TPartesSQL doMes = p;
      doMes.DataInicial = kvrSQL::LiteralData(inicio);
      doMes.DataHoraFinal = kvrSQL::LiteralDataHora(nrw::EndOfTheMonth(inicio));
      textos.push_back(AMontar(doMes));
    }
    return textos;
  };
  std::vector<std::string> salariosMeses = porMes(kvrSQL::SQLSalarios);
  std::vector<std::string> faixaSalarialMeses = porMes(kvrSQL::SQLFaixaSalarial);
  std::vector<std::string> horaFaltasMeses = porMes(kvrSQL::SQLHoraFaltas);
  std::vector<std::string> horaExtrasMeses = porMes(kvrSQL::SQLHoraExtras);
  std::vector<std::string> eventoCustosMeses = porMes(kvrSQL::SQLEventoCustos);
  std::vector<std::string> sociosMeses = porMes(kvrSQL::SQLSocios);
  std::string ferias = kvrSQL::SQLFerias(p);
  std::string afastamento = kvrSQL::SQLAfastamento(p);

  std::string quebra = kvrSQL::SQLQuebra(
      FQuebra,
      filtro("pCodigoEmpresa", "emp.CodigoEmpresa", ACodigoEmpresa, TnpqTypeInclusionEx::Codigo),
      filtro("pCodigoEstab", "e.CodigoEstab", ACodigoEstab, TnpqTypeInclusionEx::Codigo),
      filtro("pClassifOrgan", "o.ClassifOrgan", AClassifOrgan, TnpqTypeInclusionEx::Classificacao));

  FSQLADM = std::move(adm);
  FSQLDEM = std::move(dem);
  FSQLTransfRecebidas = std::move(transfRecebidas);
  FSQLTransfCedidas = std::move(transfCedidas);
  FSQLFUNCPRIM = std::move(funcPrim);
  FSQLFUNULT = std::move(funUlt);
  FSQLSEXO = std::move(sexo);
  FSQLIdade = std::move(idade);
  FSQLSalarios = std::move(salarios);
  FSQLFaixaSalarial = std::move(faixaSalarial);
  FSQLSalarioMinimo = std::move(salarioMinimo);
  FSQLMesesComFolha = std::move(mesesComFolha);
  FSQLHoraFaltas = std::move(horaFaltas);
  FSQLHoraExtras = std::move(horaExtras);
  FSQLSocios = std::move(socios);
  FSQLEventoCustos = std::move(eventoCustos);
  FSQLSalariosMeses = std::move(salariosMeses);
  FSQLFaixaSalarialMeses = std::move(faixaSalarialMeses);
  FSQLHoraFaltasMeses = std::move(horaFaltasMeses);
  FSQLHoraExtrasMeses = std::move(horaExtrasMeses);
  FSQLEventoCustosMeses = std::move(eventoCustosMeses);
  FSQLSociosMeses = std::move(sociosMeses);
  FSQLFerias = std::move(ferias);
  FSQLAfastamento = std::move(afastamento);
  FSQLQuebra = std::move(quebra);
}

std::span<const std::string> TkvrIndicadores::Execucoes(const std::string& ASQL,
                                                        const std::vector<std::string>& AMeses) {
  if (!AMeses.empty())
    return AMeses;
  return {&ASQL, 1};
}
