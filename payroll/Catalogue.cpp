// The demo payroll's catalogues. Structure codes are dotted: 01 earnings (01.01.08 and
// 01.01.09 overtime), 02 deductions (02.05 and 02.07 absences), 03 informative figures,
// 97 holidays (97.07 holiday totals), 98 charges (98.02 INSS, 98.03 IRRF, 98.04 FGTS,
// 98.05 PIS), 99 payslip totals.
#include "payroll/Catalogue.h"

#include <array>

namespace payroll {

namespace {

constexpr std::array kEvents = {
    EventDefinition{5002, "Salário base", "01.01.01.01", 1},
    EventDefinition{5004, "Bolsa-auxílio de estágio", "01.01.01.03", 1},
    EventDefinition{5005, "Pró-labore", "01.01.02.01", 4},
    EventDefinition{5010, "Adicional noturno", "01.01.05.01", 2},
    EventDefinition{5011, "Gratificação de função", "01.01.03.01", 1},
    EventDefinition{5012, "Adicional de insalubridade", "01.01.04.01", 1},
    EventDefinition{5015, "Salário mínimo vigente", "03.01.01", 20},
    EventDefinition{5020, "Líquido a receber", "99.01.04", 99},
    EventDefinition{5021, "Total de proventos", "99.01.01", 99},
    EventDefinition{5022, "Total de vantagens", "99.01.02", 99},
    EventDefinition{5023, "Total de descontos", "99.01.03", 99},
    EventDefinition{5030, "Horas extras 50%", "01.01.08.01", 2},
    EventDefinition{5031, "Horas extras 100%", "01.01.08.02", 2},
    EventDefinition{5032, "Horas extras noturnas 50%", "01.01.09.01", 2},
    EventDefinition{5033, "Horas extras noturnas 100%", "01.01.09.02", 2},
    EventDefinition{5040, "Salário-família", "01.02.01.01", 18},
    EventDefinition{5050, "Faltas injustificadas (horas)", "02.05.01.01", 3},
    EventDefinition{5051, "Atrasos", "02.05.02.01", 3},
    EventDefinition{5052, "Faltas (dias)", "02.07.01.01", 3},
    EventDefinition{5053, "DSR sobre faltas", "02.07.01.02", 3},
    EventDefinition{5054, "Saídas antecipadas", "02.07.02.01", 3},
    EventDefinition{5060, "Vale-transporte", "02.01.01.01", 5},
    EventDefinition{5061, "Plano de saúde - coparticipação", "02.02.01.01", 5},
    EventDefinition{5062, "Vale-refeição - desconto", "02.02.02.01", 5},
    EventDefinition{5070, "INSS", "98.02.01", 10},
    EventDefinition{5071, "INSS sobre férias", "98.02.02", 10},
    EventDefinition{5072, "INSS sobre 13º salário", "98.02.03", 10},
    EventDefinition{5073, "INSS contribuinte individual", "98.02.04", 10},
    EventDefinition{5074, "INSS empresa (patronal)", "98.02.05", 10},
    EventDefinition{5075, "RAT/FAP e terceiros", "98.02.06", 10},
    EventDefinition{5080, "IRRF", "98.03.01", 11},
    EventDefinition{5081, "IRRF sobre férias", "98.03.02", 11},
    EventDefinition{5082, "IRRF sobre 13º salário", "98.03.03", 11},
    EventDefinition{5083, "IRRF sobre pró-labore", "98.03.04", 11},
    EventDefinition{5084, "IRRF sobre PLR", "98.03.05", 11},
    EventDefinition{5085, "IRRF sobre rescisão", "98.03.06", 11},
    EventDefinition{5090, "FGTS", "98.04.01", 82},
    EventDefinition{5095, "PIS sobre folha de pagamento", "98.05.01", 83},
    EventDefinition{5101, "Férias", "97.01.01", 1},
    EventDefinition{5102, "1/3 constitucional de férias", "97.01.02", 1},
    EventDefinition{5103, "Abono pecuniário", "97.02.01", 1},
    EventDefinition{5104, "1/3 sobre abono pecuniário", "97.02.02", 1},
    EventDefinition{5105, "Média de horas extras em férias", "97.03.01", 1},
    EventDefinition{5107, "Total bruto de férias", "97.07.01", 99},
    EventDefinition{5108, "Líquido de férias", "97.07.02", 99},
};

// The array's length is deduced from its entries, so a row can be added without changing a count,
// but each row has to name its type for the deduction to work. The numbers in front run from 1 to
// 6 without gaps; the last field is 1 for types 1 to 4 and 0 for types 5 and 6.
constexpr std::array kContractTypes = {
    ContractTypeDefinition{1, "CLT - prazo indeterminado", 1},
    ContractTypeDefinition{2, "CLT - contrato de experiência", 1},
    ContractTypeDefinition{3, "CLT - prazo determinado", 1},
    ContractTypeDefinition{4, "Jovem aprendiz", 1},
    ContractTypeDefinition{5, "Estágio", 0},
    ContractTypeDefinition{6, "Sócio (pró-labore)", 0},
};

// The last field is text, which keeps its leading zero, and is not the number in front: situation
// 1 carries "03" and situation 2 carries "01", so one cannot stand in for the other.
constexpr std::array kSituations = {
    SituationDefinition{1, "Auxílio-doença (doença não ocupacional)", "03"},
    SituationDefinition{2, "Acidente de trabalho", "01"},
    SituationDefinition{3, "Licença-maternidade", "17"},
    SituationDefinition{4, "Licença-paternidade", "19"},
    SituationDefinition{5, "Licença não remunerada", "21"},
    SituationDefinition{6, "Aviso prévio trabalhado (informativo)", "99"},
};

}  // namespace

// The span refers to an array with static storage, so it and pointers to its elements stay valid
// as long as the program runs. It carries the length itself, and callers see an added row without
// a change here.
std::span<const EventDefinition> Events() {
  return kEvents;
}
std::span<const ContractTypeDefinition> ContractTypes() {
  return kContractTypes;
}
std::span<const SituationDefinition> Situations() {
  return kSituations;
}

}  // namespace payroll
