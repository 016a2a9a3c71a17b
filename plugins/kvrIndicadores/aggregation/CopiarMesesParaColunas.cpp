// Copying a month-row scratch table into the records of a month-column work table.
#include "aggregation/CopiarMesesParaColunas.h"

#include <utility>

#include "aggregation/ColunasMes.h"
#include "nrw/Variant.h"

namespace agregacao {

// Turns month rows into month-column records in one forward pass, using positions the two
// Localizar functions look up beforehand. The copy keeps the key, type and extra value of the open
// record and compares each row with them, posting the record when they change. It relies on the
// source's index order: rows of one group that were not adjacent would end up in separate records.
PosicoesLinhasMes LocalizarLinhasMes(const nrw::TnClientDataSet& tabela, int quebra,
                                     const char* extra) {
  PosicoesLinhasMes posicoes;
  posicoes.chave = LocalizarChave(tabela, quebra);
  posicoes.tipo = tabela.FieldIndex("Tipo");
  posicoes.mes = tabela.FieldIndex("Mes");
  posicoes.valor = tabela.FieldIndex("Valor");
  if (extra != nullptr)
    posicoes.extra = tabela.FieldIndex(extra);
  return posicoes;
}

PosicoesColunasMes LocalizarColunasMes(const nrw::TnClientDataSet& tabela, int quebra,
                                       const char* extra) {
  PosicoesColunasMes posicoes;
  posicoes.chave = LocalizarChave(tabela, quebra);
  for (size_t i = 0; i < kColunasMes.size(); ++i)
    posicoes.meses[i] = tabela.FieldIndex(kColunasMes[i]);
  posicoes.tipo = tabela.FieldIndex("Tipo");
  if (extra != nullptr)
    posicoes.extra = tabela.FieldIndex(extra);
  return posicoes;
}

void CopiarMesesParaColunas(nrw::TnClientDataSet& origem, const PosicoesLinhasMes& linhas,
                            nrw::TnClientDataSet& destino, const PosicoesColunasMes& colunas) {
  ChaveGrupo chave, chaveRegistro;
  int tipoRegistro = 0;
  nrw::Variant extraRegistro;
  bool registroAberto = false;

  for (origem.First(); !origem.Eof(); origem.Next()) {
    chave.Ler(origem, linhas.chave);
    const int tipo = origem.Fields(linhas.tipo).AsInteger();
    // Without an extra field both sides of the comparison below hold a default Variant, so only
    // key and type separate records.
    nrw::Variant extra =
        linhas.extra >= 0 ? origem.Fields(linhas.extra).AsVariant() : nrw::Variant();

    if (!registroAberto || !(chave == chaveRegistro) || tipo != tipoRegistro ||
        !(extra == extraRegistro)) {
      if (registroAberto)
        destino.Post();
      destino.Append();
      registroAberto = true;
      // The swap hands the new key over without copying its text; the old key left in `chave` is
      // overwritten by the next Ler, which reads the same level.
      std::swap(chaveRegistro, chave);
      tipoRegistro = tipo;
      extraRegistro = std::move(extra);
      chaveRegistro.Gravar(destino, colunas.chave);
      destino.Fields(colunas.tipo).SetInteger(tipoRegistro);
      if (colunas.extra >= 0)
        destino.Fields(colunas.extra).SetVariant(extraRegistro);
    }

    const int mes = origem.Fields(linhas.mes).AsInteger();
    if (mes >= 1 && mes <= 12) {
      // The value is set, not added, so a second row for the same month would replace the first:
      // the source must already be summed. Mes 3 goes to meses[2].
      destino.Fields(colunas.meses[mes - 1])
          .SetHundredths(origem.Fields(linhas.valor).AsHundredths());
    }
  }
  // A record is otherwise posted only when the next one starts, so the last needs its own Post; an
  // empty source opens none.
  if (registroAberto)
    destino.Post();
}

}  // namespace agregacao
