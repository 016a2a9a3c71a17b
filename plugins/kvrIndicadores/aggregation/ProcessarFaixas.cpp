// ProcessarFaixas: the headcount by age band (type 6, FSQLIdade into cdsFaixasid; the
// original figures only, the corrected ones are ProcessarQuadro's) and by salary band (type
// 9, FSQLFaixaSalarial into cdsFaixasSal). Every result row (one employee in one
// competence) is placed in the first band of its kind that holds it, or in no band (the
// empty key), counted per group, band and calendar month in a scratch month-row table, and
// copied into one band-table row per group and band key.
//
// A salary is counted in minimum wages: the original figures divide every salary by the
// minimum wage of the first row's company and competence; the corrected ones each by the
// one of its own company and competence (or the company's latest earlier one), and read
// their salaries month by month (FSQLFaixaSalarialMeses).
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/LimitesFaixas.h"
#include "aggregation/SalariosMinimos.h"
#include "aggregation/SomarNaLinha.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"
#include "nrw/Locale.h"
#include "statements/Statements.h"

namespace {

// The minimum wage of a company in a competence, 0 when there is none.
double BuscarValorEvento(int AEmpresa, nrw::TDateTime ACompet) {
  const std::string sql = kvrSQL::SQLValorEvento();
  nrw::TnQueryPtr resultado = nrw::ExecutarSQL(
      sql, {nrw::Variant::FromDateTime(ACompet), nrw::Variant(AEmpresa)}, true, true);
  const double valor =
      resultado->Eof() ? 0.0 : resultado->AsFloat(resultado->FieldIndex("ValorEvento"));
  nrw::DestruirSQL(resultado);
  return valor;
}

}  // namespace

void TkvrIndicadores::ProcessarFaixas(std::unique_ptr<nrw::TnClientDataSet>& ATabela, int ATipo) {
  const bool porIdade = ATipo == 6;
  const bool original = FCriterio == kCriterioOriginal;
  if (porIdade && !original)
    throw nrw::Exception("Com o critério corrigido as faixas etárias vêm de ProcessarQuadro.");
  std::optional<agregacao::SalariosMinimos> minimos;
  if (!porIdade && !original) {
    nrw::TnQueryPtr salarios = nrw::ExecutarSQL(FSQLSalarioMinimo, true, false);
    minimos.emplace(*salarios);
  }
  std::unique_ptr<nrw::TnClientDataSet> rascunho;
  CriarTabela(rascunho, ";Faixa;Mes;Tipo", 4);
  rascunho->CreateDataSet();
  CriarTabela(ATabela, ";Faixa;Tipo", 3);
  ATabela->CreateDataSet();

  const agregacao::PosicoesLinhasMes linhas =
      agregacao::LocalizarLinhasMes(*rascunho, FQuebra, "Faixa");
  agregacao::LimitesFaixas faixas(porIdade ? "pFaixaId" : "pFaixaSal",
                                  [this](std::string_view nome) { return RepParam(nome); });
  const nrw::TDateTime emissao = porIdade ? nrw::StrToDateDef(RepParam("pDataEmissao"), 0) : 0;
  const std::string semFaixa;
  bool referenciaLida = false;
  double referencia = 0;
  // The scratch index: key fields, Faixa, Mes, Tipo.
  const std::vector<int> posicoesIndice =
      agregacao::PosicoesDoIndice(linhas.chave, {linhas.extra, linhas.mes, linhas.tipo});
  std::vector<nrw::Variant> chave, grupo, grupoDaLinha;
  chave.reserve(posicoesIndice.size());
  // The rows come ordered by group: each group's counts per band and month are summed here
  // and added to the scratch table once, instead of one lookup in it per employee.
  std::map<std::pair<int, int>, double> contagens;  // (band or -1, month) -> employees
  const auto somarGrupo = [&] {
    for (const auto& [faixaMes, contagem] : contagens) {
      chave.assign(grupo.begin(), grupo.end());
      chave.emplace_back(faixaMes.first >= 0 ? faixas.Chave(faixaMes.first) : semFaixa);
      chave.emplace_back(faixaMes.second);
      chave.emplace_back(ATipo);
      agregacao::SomarNaLinha(*rascunho, chave, posicoesIndice, linhas.valor, contagem);
    }
    contagens.clear();
  };

  const auto acumular = [&](nrw::TnQuery& resultado) {
    if (resultado.Eof())
      return;
    const agregacao::PosicoesChave chaveD = agregacao::LocalizarChave(resultado, FQuebra);
    const int ixCompet = resultado.FieldIndex("Compet");
    const int ixDataNasc = porIdade ? resultado.FieldIndex("DataNasc") : -1;
    // A row counts one: a salary row is one employee in one competence, and the original
    // figures count an age row as one whatever its Valor.
    const int ixValor = porIdade ? -1 : resultado.FieldIndex("Valor");

    for (; !resultado.Eof(); resultado.Next()) {
      const nrw::TDateTime compet = resultado.AsDateTime(ixCompet);
      const int mes = nrw::MonthOf(compet);

      int faixa = -1;
      if (porIdade) {
        const int idade = nrw::TimeStampDiff(nrw::TnSQLTimeStampInterval::Year,
                                             resultado.AsDateTime(ixDataNasc), emissao);
        faixa = faixas.ClassificarIdade(idade);
      } else if (minimos) {
        const int empresa =
            chaveD.quebra != 0 ? static_cast<int>(resultado.AsInteger(chaveD.empresa)) : 0;
        const double minimo = minimos->Vigente(empresa, compet);
        // Without a minimum wage the ratio means nothing: such rows are counted in no band.
        if (minimo != 0)
          faixa = faixas.Classificar(resultado.AsFloat(ixValor) / minimo);
      } else {
        if (!referenciaLida) {
          const int empresa =
              chaveD.quebra != 0 ? static_cast<int>(resultado.AsInteger(chaveD.empresa)) : 0;
          referencia = BuscarValorEvento(empresa, compet);
          referenciaLida = true;
        }
        // Without a minimum wage the ratio means nothing: such rows are counted in no band.
        if (referencia != 0)
          faixa = faixas.Classificar(resultado.AsFloat(ixValor) / referencia);
      }

      grupoDaLinha.clear();
      agregacao::AcrescentarChave(grupoDaLinha, resultado, chaveD);
      if (grupoDaLinha != grupo) {
        somarGrupo();
        grupo.swap(grupoDaLinha);
      }
      contagens[{faixa, mes}] += 1.0;
    }
    somarGrupo();
  };
  if (porIdade) {
    nrw::TnQueryPtr resultado = nrw::ExecutarSQL(FSQLIdade, true, false);
    acumular(*resultado);
  } else {
    for (const std::string& texto : Execucoes(FSQLFaixaSalarial, FSQLFaixaSalarialMeses)) {
      nrw::TnQueryPtr resultado = nrw::ExecutarSQL(texto, true, false);
      acumular(*resultado);
    }
  }

  const agregacao::PosicoesColunasMes colunas =
      agregacao::LocalizarColunasMes(*ATabela, FQuebra, "Faixa");
  agregacao::CopiarMesesParaColunas(*rascunho, linhas, *ATabela, colunas);
  ATabela->First();
}
