// Summing a month-column work table into a coarser level, through a scratch month-row table
// as the aggregation steps do (the sums, then CopiarMesesParaColunas): each month of each row
// is added to its coarser group's sum, and every sum is written once.
#include "aggregation/Consolidar.h"

#include <array>
#include <vector>

#include "aggregation/ChaveGrupo.h"
#include "aggregation/ColunasMes.h"
#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/SomasPorChave.h"
#include "nrw/Exception.h"
#include "nrw/NameCompare.h"

namespace agregacao {
namespace {

// Builds the coarser table from the source's own field definitions, sums the source's months in
// memory under coarser key, type, extra field and month, and writes the sums to a scratch table
// that CopiarMesesParaColunas turns into records. The key names stand in level order, so the first
// n of them are the key of level n and the loops over them simply stop at the level.
constexpr std::array<const char*, 3> kCamposDaChave = {"CodigoEmpresa", "CodigoEstab",
                                                       "ClassifOrgan"};

void CopiarCampo(nrw::TnClientDataSet& origem, nrw::TnClientDataSet& destino,
                 const std::string& nome) {
  const nrw::TnField campo = origem.Fields(origem.FieldIndex(nome));
  destino.AddField(campo.Name(), campo.DataType(), campo.Size());
}

bool EhCampoDaChave(const std::string& nome, int nivel) {
  for (int i = 0; i < nivel; ++i) {
    if (nrw::SameName(nome, kCamposDaChave[static_cast<size_t>(i)]))
      return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<nrw::TnClientDataSet> Consolidar(nrw::TnClientDataSet& AOrigem, int ADe, int APara,
                                                 const std::string& AIndice, const char* AExtra,
                                                 const std::function<int(int ATipo)>& ATipo) {
  // A negative ADe fails too, since APara would have to be both at least 0 and at most ADe. From 3
  // to 1 passes; from 1 to 2 raises, because a finer key cannot be had from a coarser table.
  if (APara < 0 || APara > ADe || ADe > 3)
    throw nrw::Exception("Consolidar do nível " + std::to_string(ADe) + " para o nível " +
                         std::to_string(APara) + ".");
  std::string chave;
  for (int i = 0; i < APara; ++i) {
    chave += i == 0 ? "" : ";";
    chave += kCamposDaChave[static_cast<size_t>(i)];
  }

  auto destino = std::make_unique<nrw::TnClientDataSet>();
  for (int i = 0; i < APara; ++i)
    CopiarCampo(AOrigem, *destino, kCamposDaChave[static_cast<size_t>(i)]);
  for (int i = 0; i < AOrigem.FieldCount(); ++i) {
    const std::string& nome = AOrigem.Fields(i).Name();
    // Tested against the source's level, not the target's: from level 3 to level 1, CodigoEstab
    // and ClassifOrgan are dropped, as one company row covers many of them.
    if (!EhCampoDaChave(nome, ADe))
      CopiarCampo(AOrigem, *destino, nome);
  }
  destino->SetIndexFieldNames(chave + AIndice);
  destino->CreateDataSet();

  nrw::TnClientDataSet rascunho;
  for (int i = 0; i < APara; ++i)
    CopiarCampo(AOrigem, rascunho, kCamposDaChave[static_cast<size_t>(i)]);
  if (AExtra != nullptr)
    CopiarCampo(AOrigem, rascunho, AExtra);
  rascunho.AddField("Tipo", nrw::TFieldType::Integer);
  rascunho.AddField("Mes", nrw::TFieldType::Integer);
  rascunho.AddField("Valor", nrw::TFieldType::Decimal);
  // Mes comes last so that the months of one group, type and extra value are adjacent;
  // CopiarMesesParaColunas starts a new record whenever one of those changes.
  rascunho.SetIndexFieldNames(chave + ";Tipo;" + (AExtra != nullptr ? AExtra : "") + ";Mes");
  rascunho.CreateDataSet();

  const PosicoesLinhasMes linhas = LocalizarLinhasMes(rascunho, APara, AExtra);
  const std::vector<int> indice =
      AExtra != nullptr ? PosicoesDoIndice(linhas.chave, {linhas.tipo, linhas.extra, linhas.mes})
                        : PosicoesDoIndice(linhas.chave, {linhas.tipo, linhas.mes});
  const PosicoesChave chaveDaOrigem = LocalizarChave(AOrigem, APara);
  const int ixTipo = AOrigem.FieldIndex("Tipo");
  const int ixExtra = AExtra != nullptr ? AOrigem.FieldIndex(AExtra) : -1;
  std::array<int, 12> ixMes{};
  for (size_t i = 0; i < kColunasMes.size(); ++i)
    ixMes[i] = AOrigem.FieldIndex(kColunasMes[i]);

  std::vector<nrw::Variant> valores;
  SomasPorChave somas;
  ChaveGrupo grupo;
  for (AOrigem.First(); !AOrigem.Eof(); AOrigem.Next()) {
    // Types that map to the same number are added together.
    const int tipo = ATipo(AOrigem.Fields(ixTipo).AsInteger());
    if (tipo == 0)
      continue;
    grupo.Ler(AOrigem, chaveDaOrigem);
    for (int mes = 1; mes <= 12; ++mes) {
      const nrw::TnField campo = AOrigem.Fields(ixMes[static_cast<size_t>(mes - 1)]);
      // An empty month adds no sum at all, which keeps its column empty instead of 0.
      if (campo.IsNull())
        continue;
      // The values must follow the order of `indice`: at level 2 with an extra field, company,
      // establishment, type, extra, month.
      valores.clear();
      if (APara >= 1)
        valores.emplace_back(grupo.empresa);
      if (APara >= 2)
        valores.emplace_back(grupo.estab);
      if (APara >= 3)
        valores.emplace_back(grupo.classif);
      valores.emplace_back(tipo);
      if (ixExtra >= 0)
        valores.push_back(AOrigem.Fields(ixExtra).AsVariant());
      valores.emplace_back(mes);
      somas.Somar(valores, campo.AsFloat());
    }
  }
  // The loop left the caller's table at its end; this puts it back on the first row, not on the
  // row it had before the call.
  AOrigem.First();
  somas.Gravar(rascunho, indice, linhas.valor);

  CopiarMesesParaColunas(rascunho, linhas, *destino, LocalizarColunasMes(*destino, APara, AExtra));
  destino->First();
  return destino;
}

}  // namespace agregacao
