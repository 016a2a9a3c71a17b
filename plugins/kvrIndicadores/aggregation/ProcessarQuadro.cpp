// ProcessarQuadro: the corrected figures' headcounts. The headcount statement (FSQLFUNULT)
// is executed at the close of the month before the period and of every month of it; each
// close's rows, the counted contracts in force by location, sex and birth date, give:
//   - type 4 of its month, and type 1 of the month after it (a month opens as the one
//     before it closed), into cdsPrincipal;
//   - the month's sex rows into cdsSexo (codes 1 and 2, and 0 for any other or none);
//   - the month's age bands into cdsFaixasid, the age in whole years at the close (no birth
//     date, or an age in no band: the no-band row).
// So the sex rows and the age rows of a month add up to its type 4, group by group.
#include <array>
#include <string>
#include <vector>

#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/LimitesFaixas.h"
#include "aggregation/SomarNaLinha.h"
#include "frame/Periodo.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"

namespace {

constexpr int kSexoNaoInformado = 0, kSexoMasculino = 1, kSexoFeminino = 2;
constexpr int kFaixas = 4;

// The counts of one group at one close, summed over its consecutive result rows.
struct ContagemDoGrupo {
  double total = 0;
  std::array<double, 3> porSexo{};             // by code 0, 1, 2
  std::array<double, kFaixas + 1> porFaixa{};  // bands 0 to 3, then no band

  void Zerar() { *this = ContagemDoGrupo(); }
};

}  // namespace

void TkvrIndicadores::ProcessarQuadro() {
  if (!cdsPrincipal)
    throw nrw::Exception("A tabela principal não foi criada.");
  cdsSexo.reset();
  cdsFaixasid.reset();

  std::unique_ptr<nrw::TnClientDataSet> dias, sexos, idades;
  CriarTabela(dias, ";Tipo;Mes", 2);
  dias->CreateDataSet();
  CriarTabela(sexos, ";tipo;sexo;mes", 2);
  sexos->AddField("Sexo", nrw::TFieldType::Integer);
  sexos->CreateDataSet();
  CriarTabela(idades, ";Faixa;Mes;Tipo", 4);
  idades->CreateDataSet();
  CriarTabela(cdsSexo, ";Tipo", 1);
  cdsSexo->AddField("Sexo", nrw::TFieldType::Integer);
  cdsSexo->CreateDataSet();
  CriarTabela(cdsFaixasid, ";Faixa;Tipo", 3);
  cdsFaixasid->CreateDataSet();

  const agregacao::PosicoesLinhasMes linhasDias =
      agregacao::LocalizarLinhasMes(*dias, FQuebra, nullptr);
  const agregacao::PosicoesLinhasMes linhasSexos =
      agregacao::LocalizarLinhasMes(*sexos, FQuebra, "Sexo");
  const agregacao::PosicoesLinhasMes linhasIdades =
      agregacao::LocalizarLinhasMes(*idades, FQuebra, "Faixa");
  const std::vector<int> indiceDias =
      agregacao::PosicoesDoIndice(linhasDias.chave, {linhasDias.tipo, linhasDias.mes});
  const std::vector<int> indiceSexos = agregacao::PosicoesDoIndice(
      linhasSexos.chave, {linhasSexos.tipo, linhasSexos.extra, linhasSexos.mes});
  const std::vector<int> indiceIdades = agregacao::PosicoesDoIndice(
      linhasIdades.chave, {linhasIdades.extra, linhasIdades.mes, linhasIdades.tipo});

  agregacao::LimitesFaixas faixas("pFaixaId",
                                  [this](std::string_view nome) { return RepParam(nome); });
  const std::string semFaixa;

  std::vector<nrw::Variant> grupo, chave;
  ContagemDoGrupo contagem;
  // Adds the counts of `grupo` at the close of calendar month `AMes` (0: the close before
  // the period, which only opens its first month) to the scratch tables; `AMesSeguinte` is
  // the month it opens (0: none in the period).
  const auto somar = [&](int AMes, int AMesSeguinte) {
    const auto naChave =
        [&](std::initializer_list<nrw::Variant> demais) -> std::vector<nrw::Variant>& {
      chave.assign(grupo.begin(), grupo.end());
      chave.insert(chave.end(), demais);
      return chave;
    };
    if (AMesSeguinte != 0)
      agregacao::SomarNaLinha(*dias, naChave({1, AMesSeguinte}), indiceDias, linhasDias.valor,
                              contagem.total);
    if (AMes == 0)
      return;
    agregacao::SomarNaLinha(*dias, naChave({4, AMes}), indiceDias, linhasDias.valor,
                            contagem.total);
    for (int sexo = 0; sexo < static_cast<int>(contagem.porSexo.size()); ++sexo) {
      if (contagem.porSexo[sexo] != 0)
        agregacao::SomarNaLinha(*sexos, naChave({5, sexo, AMes}), indiceSexos, linhasSexos.valor,
                                contagem.porSexo[sexo]);
    }
    for (int faixa = 0; faixa <= kFaixas; ++faixa) {
      if (contagem.porFaixa[faixa] == 0)
        continue;
      const std::string& rotulo = faixa < kFaixas ? faixas.Chave(faixa) : semFaixa;
      agregacao::SomarNaLinha(*idades, naChave({rotulo, AMes, 6}), indiceIdades, linhasIdades.valor,
                              contagem.porFaixa[faixa]);
    }
  };

  const int meses =
      std::min(kvrPeriodo::MesesDoPeriodo(ADataInicial, ADataFinal), kvrPeriodo::kMaximoDeMeses);
  for (int k = -1; k < meses; ++k) {
    const nrw::TDateTime inicio = kvrPeriodo::InicioDoMes(ADataInicial, k);
    const nrw::TDateTime fechamento = nrw::EndOfTheMonth(inicio);
    const int mes = k >= 0 ? nrw::MonthOf(inicio) : 0;
    const int mesSeguinte =
        k + 1 < meses ? nrw::MonthOf(kvrPeriodo::InicioDoMes(ADataInicial, k + 1)) : 0;
    nrw::TnQueryPtr resultado =
        nrw::ExecutarSQL(FSQLFUNULT, {nrw::Variant::FromDateTime(fechamento)}, true, true);
    if (resultado->Eof())
      continue;
    const agregacao::PosicoesChave chaveD = agregacao::LocalizarChave(*resultado, FQuebra);
    const int ixSexo = resultado->FieldIndex("Sexo");
    const int ixDataNasc = resultado->FieldIndex("DataNasc");
    const int ixValor = resultado->FieldIndex("Valor");

    std::vector<nrw::Variant> grupoDaLinha;
    bool primeira = true;
    for (; !resultado->Eof(); resultado->Next()) {
      grupoDaLinha.clear();
      agregacao::AcrescentarChave(grupoDaLinha, *resultado, chaveD);
      // The rows come ordered by group: each group's counts are added once.
      if (primeira || grupoDaLinha != grupo) {
        if (!primeira)
          somar(mes, mesSeguinte);
        primeira = false;
        grupo.swap(grupoDaLinha);
        contagem.Zerar();
      }
      const double valor = resultado->AsFloat(ixValor);
      contagem.total += valor;
      if (mes == 0)
        continue;
      // Through the variant, so that a code stored as text that is not a whole number fails.
      const int64_t sexo = resultado->AsVariant(ixSexo).AsInteger();
      contagem
          .porSexo[sexo == kSexoMasculino || sexo == kSexoFeminino ? sexo : kSexoNaoInformado] +=
          valor;
      int faixa = -1;
      if (!resultado->IsNull(ixDataNasc)) {
        const int idade = nrw::TimeStampDiff(nrw::TnSQLTimeStampInterval::Year,
                                             resultado->AsDateTime(ixDataNasc), fechamento);
        faixa = faixas.ClassificarIdade(idade);
      }
      contagem.porFaixa[faixa >= 0 ? faixa : kFaixas] += valor;
    }
    somar(mes, mesSeguinte);
  }

  agregacao::CopiarMesesParaColunas(
      *dias, linhasDias, *cdsPrincipal,
      agregacao::LocalizarColunasMes(*cdsPrincipal, FQuebra, nullptr));
  agregacao::CopiarMesesParaColunas(*sexos, linhasSexos, *cdsSexo,
                                    agregacao::LocalizarColunasMes(*cdsSexo, FQuebra, "Sexo"));
  agregacao::CopiarMesesParaColunas(*idades, linhasIdades, *cdsFaixasid,
                                    agregacao::LocalizarColunasMes(*cdsFaixasid, FQuebra, "Faixa"));
  cdsPrincipal->First();
  cdsSexo->First();
  cdsFaixasid->First();
}
