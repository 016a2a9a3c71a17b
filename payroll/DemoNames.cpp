// Name lists of the demo payroll. Units are classified hierarchically ("01", "01.02",
// "01.02.001"); employees are placed in the units with a weight, the upper levels holding
// the management.
#include "payroll/DemoNames.h"

#include <array>
#include <string>

namespace payroll {

namespace {

// Same flags as CompanyProfile, but with a string_view name, so that the table below can be
// constexpr; CompanyProfileOf makes the std::string. The three flags are adjacent bools filled by
// position, so swapping two in a row still compiles.
struct CompanyBase {
  std::string_view name;
  bool payrollPis, collectiveHolidays, extendedMaternity;
};

// A row's position is the company index, and the array's size, deduced from the rows, is the
// period after which CompanyProfileOf starts again. Adding a row therefore changes the profiles
// from index 8 upwards. The last two flags steer the draws: collective holidays in DrawHolidays,
// the length of maternity and paternity leave in DrawLeaves.
constexpr std::array kCompanies = {
    CompanyBase{"Cooperativa Agroindustrial Vale Verde", true, true, false},
    CompanyBase{"Metalúrgica Serra Azul Ltda", false, true, true},
    CompanyBase{"Comercial Santa Luzia de Alimentos S.A.", false, false, true},
    CompanyBase{"Transportes Rodoviários Horizonte Ltda", false, false, false},
    CompanyBase{"Construtora Pedra Branca Ltda", false, true, false},
    CompanyBase{"Têxtil Rio Claro S.A.", false, true, true},
    CompanyBase{"Laboratório Farmacêutico Bom Jesus Ltda", false, false, true},
    CompanyBase{"Distribuidora Ponte Nova Ltda", false, false, false},
};

// The size is deduced, so a town can be added without changing a count; callers see the new length
// through the span.
constexpr std::array kTowns = {
    Town{"São Paulo", "SP"},      Town{"Campinas", "SP"},         Town{"Ribeirão Preto", "SP"},
    Town{"Belo Horizonte", "MG"}, Town{"Uberlândia", "MG"},       Town{"Contagem", "MG"},
    Town{"Curitiba", "PR"},       Town{"Londrina", "PR"},         Town{"Maringá", "PR"},
    Town{"Porto Alegre", "RS"},   Town{"Caxias do Sul", "RS"},    Town{"Joinville", "SC"},
    Town{"Florianópolis", "SC"},  Town{"Goiânia", "GO"},          Town{"Rio Verde", "GO"},
    Town{"Salvador", "BA"},       Town{"Feira de Santana", "BA"}, Town{"Recife", "PE"},
    Town{"Fortaleza", "CE"},      Town{"Rio de Janeiro", "RJ"},   Town{"Niterói", "RJ"},
    Town{"Vitória", "ES"},        Town{"Campo Grande", "MS"},     Town{"Cuiabá", "MT"},
};

// Each parent stands before its children, and the operational flag covers exactly the branch "02".
// A unit below a head-office unit is itself head-office only, so leaving those rows out elsewhere
// orphans no child. The weights add up to 0.92, and to 0.83 without the four head-office rows:
// they are proportions to each other, not fractions of 1.
constexpr std::array kUnits = {
    UnitTemplate{"01", "Diretoria e Administração", 0.02, false, false},
    UnitTemplate{"01.01", "Financeiro", 0.01, false, true},
    UnitTemplate{"01.01.001", "Contas a Pagar", 0.03, false, true},
    UnitTemplate{"01.01.002", "Contas a Receber", 0.03, false, true},
    UnitTemplate{"01.02", "Recursos Humanos", 0.01, false, false},
    UnitTemplate{"01.02.001", "Departamento Pessoal", 0.03, false, false},
    UnitTemplate{"01.02.002", "Recrutamento e Seleção", 0.02, false, true},
    UnitTemplate{"02", "Operações", 0.01, true, false},
    UnitTemplate{"02.01", "Produção", 0.02, true, false},
    UnitTemplate{"02.01.001", "Linha de Produção", 0.26, true, false},
    UnitTemplate{"02.01.002", "Manutenção Industrial", 0.07, true, false},
    UnitTemplate{"02.01.003", "Controle de Qualidade", 0.05, true, false},
    UnitTemplate{"02.02", "Logística", 0.01, true, false},
    UnitTemplate{"02.02.001", "Expedição", 0.09, true, false},
    UnitTemplate{"02.02.002", "Almoxarifado", 0.05, true, false},
    UnitTemplate{"03", "Comercial", 0.01, false, false},
    UnitTemplate{"03.01", "Vendas", 0.02, false, false},
    UnitTemplate{"03.01.001", "Vendas Internas", 0.07, false, false},
    UnitTemplate{"03.01.002", "Vendas Externas", 0.05, false, false},
    UnitTemplate{"03.02", "Atendimento ao Cliente", 0.06, false, false},
};

// The size is written out here, unlike in the tables above. One name too many does not compile,
// but one too few leaves an empty string_view at the end, which could be drawn as a blank name;
// change the count together with the list.
constexpr std::array<std::string_view, 48> kMaleNames = {
    "José",    "João",     "Antônio",   "Francisco", "Carlos",  "Paulo",   "Pedro",    "Lucas",
    "Luiz",    "Marcos",   "Luís",      "Gabriel",   "Rafael",  "Daniel",  "Marcelo",  "Bruno",
    "Eduardo", "Felipe",   "Raimundo",  "Rodrigo",   "Manoel",  "Mateus",  "André",    "Fernando",
    "Fábio",   "Leonardo", "Gustavo",   "Guilherme", "Leandro", "Tiago",   "Anderson", "Ricardo",
    "Márcio",  "Jorge",    "Sebastião", "Alexandre", "Roberto", "Edson",   "Diego",    "Vitor",
    "Sérgio",  "Cláudio",  "Matheus",   "Thiago",    "Geraldo", "Adriano", "Luciano",  "Júlio"};

constexpr std::array<std::string_view, 48> kFemaleNames = {
    "Maria",    "Ana",       "Francisca", "Antônia",   "Adriana", "Juliana", "Márcia",
    "Fernanda", "Patrícia",  "Aline",     "Sandra",    "Camila",  "Amanda",  "Bruna",
    "Jéssica",  "Letícia",   "Júlia",     "Luciana",   "Vanessa", "Mariana", "Gabriela",
    "Vera",     "Vitória",   "Larissa",   "Cláudia",   "Beatriz", "Luana",   "Rita",
    "Sônia",    "Renata",    "Eliane",    "Josefa",    "Simone",  "Natália", "Cristiane",
    "Carla",    "Débora",    "Rosângela", "Jaqueline", "Rosa",    "Daniela", "Aparecida",
    "Marlene",  "Terezinha", "Raimunda",  "Andréia",   "Fabiana", "Lúcia"};

// As with the first names, the count of 60 has to match the list.
constexpr std::array<std::string_view, 60> kSurnames = {
    "Silva",      "Santos",     "Oliveira", "Souza",     "Rodrigues", "Ferreira", "Alves",
    "Pereira",    "Lima",       "Gomes",    "Costa",     "Ribeiro",   "Martins",  "Carvalho",
    "Almeida",    "Lopes",      "Soares",   "Fernandes", "Vieira",    "Barbosa",  "Rocha",
    "Dias",       "Nascimento", "Andrade",  "Moreira",   "Nunes",     "Marques",  "Machado",
    "Mendes",     "Freitas",    "Cardoso",  "Ramos",     "Gonçalves", "Santana",  "Teixeira",
    "Araújo",     "Moura",      "Batista",  "Campos",    "Correia",   "Monteiro", "Pinto",
    "Cavalcanti", "Farias",     "Castro",   "Miranda",   "Barros",    "Duarte",   "Reis",
    "Cunha",      "Azevedo",    "Borges",   "Tavares",   "Brito",     "Pires",    "Medeiros",
    "Fonseca",    "Queiroz",    "Xavier",   "Magalhães"};

}  // namespace

// The index counts from 0 and may exceed the table. With eight rows, index 3 gives the fourth name
// unchanged, index 8 the first name with " 2", and index 17 the second name with " 3" (17 % 8 = 1,
// 17 / 8 + 1 = 3).
CompanyProfile CompanyProfileOf(int index) {
  const CompanyBase& base = kCompanies[static_cast<size_t>(index) % kCompanies.size()];
  std::string name(base.name);
  // The first pass through the table gets no number, so numbering starts at 2 and names stay
  // distinct.
  if (index >= static_cast<int>(kCompanies.size()))
    name += " " + std::to_string(index / static_cast<int>(kCompanies.size()) + 1);
  // Aggregate initialisation by position: the order must follow the fields of CompanyProfile.
  return {name, base.payrollPis, base.collectiveHolidays, base.extendedMaternity};
}

// The spans returned here and below view constexpr tables of static storage, so they stay valid
// for the whole run and nothing is copied.
std::span<const Town> Towns() {
  return kTowns;
}
// Returns every row, the head-office ones included; leaving those out for other establishments is
// up to the caller.
std::span<const UnitTemplate> UnitTemplates() {
  return kUnits;
}
std::span<const std::string_view> MaleFirstNames() {
  return kMaleNames;
}
std::span<const std::string_view> FemaleFirstNames() {
  return kFemaleNames;
}
std::span<const std::string_view> Surnames() {
  return kSurnames;
}

}  // namespace payroll
