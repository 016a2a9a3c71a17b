// ProcessarIndicador: the monthly accumulation of an indicator without breakdown. It runs the
// type's statement, sums its rows per group, type and calendar month in a scratch month-row
// table (AcumularIndicador), and appends one cdsPrincipal record per group and type with the
// sums in the month columns. Types 7 and 20 also write the derived types 8 and 19.
//
// The figures of a moment come from a statement that takes that moment as pData. With the
// original figures those are the day headcounts, executed once, on the period's first
// month, their rows placed by admission month. With the corrected figures they are the open
// leaves, executed at every month's close, each execution's rows filling that month's
// column and told apart by their situation's kind; the corrected day headcounts are
// ProcessarQuadro's. The corrected transfer lines (21 and 22) go to cdsTransferencias.
// A statement over the calculation events runs month by month with the corrected figures
// (FSQLSalariosMeses): each month's rows are that month's rows of the whole period's.
//
// The corrected figures also keep, in cdsPartes, what the ratios and the subtotals read
// beside the printed lines: the salaried headcount of type 7 (Funcs), and at level 3 the
// transfers that change establishment too (EntreFiliais).
#include <algorithm>
#include <string>
#include <vector>

#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/SomarNaLinha.h"
#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "printing/CatalogoDeLinhas.h"

namespace {

// The moment of a month that a statement with pData is asked about.
enum class Momento { Nenhum, Inicio, Fim };

// What one indicator type reads from its statement.
struct LeituraDoTipo {
  const std::string* sql = nullptr;
  // Its texts of each month, where it has them (see TkvrIndicadores::Execucoes).
  const std::vector<std::string>* textosDosMeses = nullptr;
  const char* data = nullptr;   // column whose calendar month places the value (nullptr: the
                                // month of the execution)
  const char* valor = nullptr;  // column accumulated under the type
  int tipoDerivado = 0;         // 8 for type 7, 19 for type 20
  Momento momento = Momento::Nenhum;
  bool porMes = false;  // one execution per month of the period
  // The rows count under the type by their situation's kind (TipoSit): a kind of the sick
  // leaves and work accidents for type 14, any other for type 15.
  bool porSituacao = false;
  // The corrected figures' part kept from the same rows (0: none) and its column.
  int parte = 0;
  const char* valorDaParte = nullptr;
};

}  // namespace

void TkvrIndicadores::ProcessarIndicador(int ATipo) {
  const bool original = FCriterio == kCriterioOriginal;
  LeituraDoTipo leitura;
  switch (ATipo) {
    case 1:
    case 4:
      if (!original)
        throw nrw::Exception("Com o critério corrigido o indicador " + std::to_string(ATipo) +
                             " vem de ProcessarQuadro.");
      leitura = {ATipo == 1 ? &FSQLFUNCPRIM : &FSQLFUNULT,    nullptr,  "DataAdm", "Valor", 0,
                 ATipo == 1 ? Momento::Inicio : Momento::Fim, !original};
      break;
    case 2:
      leitura = {&FSQLADM, nullptr, "DataAdm", "Valor"};
      break;
    case 3:
      leitura = {&FSQLDEM, nullptr, "DataDem", "Valor"};
      break;
    case kvrCatalogo::kTipoTransferenciasRecebidas:
      leitura = {&FSQLTransfRecebidas, nullptr, "DataTransf", "Valor"};
      break;
    case kvrCatalogo::kTipoTransferenciasCedidas:
      leitura = {&FSQLTransfCedidas, nullptr, "DataTransf", "Valor"};
      break;
    case 7:
      leitura = {&FSQLSalarios, &FSQLSalariosMeses, "Compet", "Valor", 8};
      break;
    case 10:
      leitura = {&FSQLHoraFaltas, &FSQLHoraFaltasMeses, "Compet", "Horas"};
      break;
    case 11:
      leitura = {&FSQLHoraFaltas, &FSQLHoraFaltasMeses, "Compet", "Valor"};
      break;
    // The original figures put the money under 12 and the count of event rows under 13; the
    // corrected ones the employees under 12 and the money under 13.
    case 12:
      leitura = {&FSQLFerias, nullptr, "DataInicialFerias", original ? "Valor" : "CountFunc"};
      break;
    case 13:
      leitura = {&FSQLFerias, nullptr, "DataInicialFerias", original ? "CountFunc" : "Valor"};
      break;
    case 14:
    case 15:
      leitura = {&FSQLAfastamento, nullptr,  original ? "DataAfast" : nullptr,
                 "CountFunc",      0,        original ? Momento::Nenhum : Momento::Fim,
                 !original,        !original};
      break;
    case 16:
      leitura = {&FSQLHoraExtras, &FSQLHoraExtrasMeses, "Compet", "Horas"};
      break;
    case 17:
      leitura = {&FSQLHoraExtras, &FSQLHoraExtrasMeses, "Compet", "Valor"};
      break;
    case 20:
      leitura = {&FSQLSocios, &FSQLSociosMeses, "Compet", "Valor", 19};
      break;
    default:
      throw nrw::Exception("Indicador " + std::to_string(ATipo) + " não tem consulta própria.");
  }
  const bool transferencia = ATipo == kvrCatalogo::kTipoTransferenciasRecebidas ||
                             ATipo == kvrCatalogo::kTipoTransferenciasCedidas;
  if (original && transferencia)
    throw nrw::Exception("Indicador " + std::to_string(ATipo) + " não tem consulta própria.");
  nrw::TnClientDataSet* destino = transferencia ? cdsTransferencias.get() : cdsPrincipal.get();
  if (destino == nullptr)
    throw nrw::Exception(transferencia ? "A tabela das transferências não foi criada."
                                       : "A tabela principal não foi criada.");
  if (!original && ATipo == 7) {
    leitura.parte = kvrCatalogo::kParteFuncionariosComSalario;
    leitura.valorDaParte = "Funcs";
  }
  if (transferencia && FQuebra >= 3) {
    leitura.parte = ATipo == kvrCatalogo::kTipoTransferenciasRecebidas
                        ? kvrCatalogo::kParteRecebidasDeOutraFilial
                        : kvrCatalogo::kParteCedidasAOutraFilial;
    leitura.valorDaParte = "EntreFiliais";
  }
  if (leitura.parte != 0 && !cdsPartes)
    throw nrw::Exception("A tabela das partes não foi criada.");

  std::unique_ptr<nrw::TnClientDataSet> rascunho, rascunhoDaParte;
  CriarTabela(rascunho, ";Tipo;Mes", 2);
  rascunho->CreateDataSet();
  CriarTabela(rascunhoDaParte, ";Tipo;Mes", 2);
  rascunhoDaParte->CreateDataSet();
  const agregacao::PosicoesLinhasMes linhas =
      agregacao::LocalizarLinhasMes(*rascunho, FQuebra, nullptr);
  agregacao::PosicoesAcumulacao posicoes;
  posicoes.indice = agregacao::PosicoesDoIndice(linhas.chave, {linhas.tipo, linhas.mes});
  posicoes.valor = linhas.valor;

  // `AMesFixo`: the month column of every row, or 0 to place each row by its date column.
  const auto acumular = [&](nrw::TnQuery& resultado, int AMesFixo) {
    if (resultado.Eof())
      return;
    posicoes.resultado = agregacao::LocalizarChave(resultado, FQuebra);
    const int ixData = leitura.data != nullptr ? resultado.FieldIndex(leitura.data) : -1;
    const int ixTipoSit = leitura.porSituacao ? resultado.FieldIndex("TipoSit") : -1;
    const int ixValor = resultado.FieldIndex(leitura.valor);
    const int ixFuncs = leitura.tipoDerivado != 0 ? resultado.FieldIndex("Funcs") : -1;
    const int ixParte = leitura.parte != 0 ? resultado.FieldIndex(leitura.valorDaParte) : -1;
    for (; !resultado.Eof(); resultado.Next()) {
      if (leitura.porSituacao) {
        const bool auxilio = std::find(FTiposSitAuxilio.begin(), FTiposSitAuxilio.end(),
                                       resultado.AsString(ixTipoSit)) != FTiposSitAuxilio.end();
        if (auxilio != (ATipo == 14))
          continue;
      }
      const int mes = AMesFixo != 0 ? AMesFixo : nrw::MonthOf(resultado.AsDateTime(ixData));
      const double valor = resultado.AsFloat(ixValor);
      AcumularIndicador(*rascunho, resultado, posicoes, ATipo, mes, valor);
      if (leitura.tipoDerivado != 0) {
        const double funcs = static_cast<double>(resultado.AsInteger(ixFuncs));
        AcumularIndicador(*rascunho, resultado, posicoes, leitura.tipoDerivado, mes,
                          leitura.tipoDerivado == 8 ? valor / funcs : funcs);
      }
      // A part's row exists only where it counts something, as the lines' own rows do.
      if (ixParte >= 0 && resultado.AsFloat(ixParte) != 0)
        AcumularIndicador(*rascunhoDaParte, resultado, posicoes, leitura.parte, mes,
                          resultado.AsFloat(ixParte));
    }
  };
  const auto momentoDoMes = [&](nrw::TDateTime inicioDoMes) {
    return leitura.momento == Momento::Inicio ? inicioDoMes : nrw::EndOfTheMonth(inicioDoMes);
  };

  if (leitura.porMes) {
    const int meses = kvrPeriodo::MesesDoPeriodo(ADataInicial, ADataFinal);
    for (int k = 0; k < meses && k < kvrPeriodo::kMaximoDeMeses; ++k) {
      const nrw::TDateTime inicio = kvrPeriodo::InicioDoMes(ADataInicial, k);
      nrw::TnQueryPtr resultado = nrw::ExecutarSQL(
          *leitura.sql, {nrw::Variant::FromDateTime(momentoDoMes(inicio))}, true, true);
      acumular(*resultado, nrw::MonthOf(inicio));
    }
  } else if (leitura.momento != Momento::Nenhum) {
    nrw::TnQueryPtr resultado = nrw::ExecutarSQL(
        *leitura.sql,
        {nrw::Variant::FromDateTime(momentoDoMes(nrw::StartOfTheMonth(ADataInicial)))}, true, true);
    acumular(*resultado, 0);
  } else {
    static const std::vector<std::string> kSemMeses;
    for (const std::string& texto :
         Execucoes(*leitura.sql, leitura.textosDosMeses ? *leitura.textosDosMeses : kSemMeses)) {
      nrw::TnQueryPtr resultado = nrw::ExecutarSQL(texto, true, false);
      acumular(*resultado, 0);
    }
  }

  const agregacao::PosicoesColunasMes colunas =
      agregacao::LocalizarColunasMes(*destino, FQuebra, nullptr);
  agregacao::CopiarMesesParaColunas(*rascunho, linhas, *destino, colunas);
  destino->First();
  if (leitura.parte != 0) {
    agregacao::CopiarMesesParaColunas(*rascunhoDaParte, linhas, *cdsPartes,
                                      agregacao::LocalizarColunasMes(*cdsPartes, FQuebra, nullptr));
    cdsPartes->First();
  }
}

void TkvrIndicadores::AcumularIndicador(nrw::TnClientDataSet& AScratch, const nrw::TnQuery& AResult,
                                        const agregacao::PosicoesAcumulacao& APosicoes, int ATipo,
                                        int AMes, double AValor) {
  // One key list for every row of a run: only its values change.
  static thread_local std::vector<nrw::Variant> chave;
  chave.clear();
  agregacao::AcrescentarChave(chave, AResult, APosicoes.resultado);
  chave.emplace_back(ATipo);
  chave.emplace_back(AMes);
  agregacao::SomarNaLinha(AScratch, chave, APosicoes.indice, APosicoes.valor, AValor);
}
