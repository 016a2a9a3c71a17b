// The in-memory table beside a plain std::map on a level-3 work table key (company,
// establishment, unit classification): one million inserts, one million full-key lookups,
// lookups that add to the found row, and a walk reading fields by position.
#include <fmt/format.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "nrw/ClientDataSet.h"

namespace {

// Times the same work on TnClientDataSet and on std::map, as pairs of benchmarks over the same
// million keys in the same orders. Keys gives the order of insertion and LookupKeys another for
// finding, both from fixed seeds, so each run repeats the same sequence. FilledTable and FilledMap
// build the data for the lookup and walk benchmarks before their timed loops. Amounts are 1.0 in
// the table and 100 hundredths in the map, so sums from the two sides can be compared.
constexpr int kRows = 1'000'000;

struct Key {
  int empresa;
  int estab;
  std::string classif;
};

// kRows distinct keys: 10 companies x 100 establishments x 1000 units, in random order.
const std::vector<Key>& Keys() {
  // A static local is built once, on the first call, and the reference stays valid for the rest of
  // the program.
  static const std::vector<Key> keys = [] {
    std::vector<Key> out;
    out.reserve(kRows);
    for (int e = 1; e <= 10; ++e) {
      for (int s = 1; s <= 100; ++s) {
        for (int u = 0; u < 1000; ++u) {
          // For u = 345 this gives "03.04.345". The last group alone tells the 1000 units of an
          // establishment apart, so the 10 x 100 x 1000 keys are distinct.
          out.push_back(Key{e, s, fmt::format("{:02}.{:02}.{:03}", u / 100, u / 10 % 10, u)});
        }
      }
    }
    std::shuffle(out.begin(), out.end(), std::mt19937(42));
    return out;
  }();
  return keys;
}

// The same keys in another random order, for the lookups.
const std::vector<Key>& LookupKeys() {
  static const std::vector<Key> keys = [] {
    // Shuffled again with another seed, so that lookups do not follow the order in which the rows
    // were inserted and their memory was handed out.
    std::vector<Key> out = Keys();
    std::shuffle(out.begin(), out.end(), std::mt19937(7));
    return out;
  }();
  return keys;
}

using Map = std::map<std::tuple<int, int, std::string>, int64_t>;

// The order of AddField sets the positions 0 to 3 that BM_TableWalk reads by number and the order
// of values in InsertRecord. A field added in between would shift both.
std::unique_ptr<nrw::TnClientDataSet> NewTable() {
  auto table = std::make_unique<nrw::TnClientDataSet>();
  table->AddField("CodigoEmpresa", nrw::TFieldType::Integer);
  table->AddField("CodigoEstab", nrw::TFieldType::Integer);
  table->AddField("ClassifOrgan", nrw::TFieldType::String, 25);
  table->AddField("Valor", nrw::TFieldType::Decimal);
  // The index covers the three key fields in the order in which FindKey is given its values, which
  // is also the order of the map's tuple. Valor is left out, so changing it does not move a row.
  table->SetIndexFieldNames("CodigoEmpresa;CodigoEstab;ClassifOrgan");
  table->CreateDataSet();
  return table;
}

std::unique_ptr<nrw::TnClientDataSet> FilledTable() {
  auto table = NewTable();
  for (const Key& k : Keys())
    table->InsertRecord({k.empresa, k.estab, k.classif, 1.0});
  return table;
}

Map FilledMap() {
  Map map;
  // 100 stands for the table's 1.0, counted in hundredths as AsHundredths returns it.
  for (const Key& k : Keys())
    map.emplace(std::tuple(k.empresa, k.estab, k.classif), 100);
  return map;
}

void BM_TableInsert(benchmark::State& state) {
  for (auto _ : state) {
    // Each iteration starts from a new empty table, so every insert is of a new key.
    auto table = NewTable();
    for (const Key& k : Keys())
      table->InsertRecord({k.empresa, k.estab, k.classif, 1.0});
    benchmark::DoNotOptimize(table->RecordCount());
    // Freeing a million rows is not part of inserting them, so the clock stops while the table is
    // destroyed.
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  // Counts rows, not iterations, so the report gives rows per second.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableInsert)->Unit(benchmark::kMillisecond);

void BM_MapInsert(benchmark::State& state) {
  for (auto _ : state) {
    // Held by pointer so that reset can destroy the map while the clock is stopped; a plain local
    // would be freed at the end of the scope, with the clock running.
    auto map = std::make_unique<Map>();
    for (const Key& k : Keys())
      map->emplace(std::tuple(k.empresa, k.estab, k.classif), 100);
    benchmark::DoNotOptimize(map->size());
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MapInsert)->Unit(benchmark::kMillisecond);

void BM_TableFindKey(benchmark::State& state) {
  auto table = FilledTable();
  // The field is looked up by name once, outside the timing. It reads whichever row is current, so
  // after each FindKey it gives the value of the row found.
  nrw::TnField valor = table->FieldByName("Valor");
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Key& k : LookupKeys()) {
      if (table->FindKey({k.empresa, k.estab, k.classif}))
        sum += valor.AsHundredths();
    }
    // With every key found the sum is 1,000,000 x 100 = 100,000,000 hundredths. One missing key
    // leaves it 100 short, and the benchmark reports an error instead of a time.
    if (sum != int64_t{kRows} * 100)
      state.SkipWithError("a key was not found");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableFindKey)->Unit(benchmark::kMillisecond);

void BM_MapFind(benchmark::State& state) {
  const Map map = FilledMap();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Key& k : LookupKeys()) {
      // Building the tuple copies classif, so that copy is part of the time measured.
      const auto found = map.find(std::tuple(k.empresa, k.estab, k.classif));
      if (found != map.end())
        sum += found->second;
    }
    if (sum != int64_t{kRows} * 100)
      state.SkipWithError("a key was not found");
    // Keeps the compiler from dropping the lookups as work without a result.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MapFind)->Unit(benchmark::kMillisecond);

// The accumulation of the aggregation steps: find the full key, add to Valor, post.
void BM_TableFindKeyAndAdd(benchmark::State& state) {
  auto table = FilledTable();
  nrw::TnField valor = table->FieldByName("Valor");
  for (auto _ : state) {
    for (const Key& k : LookupKeys()) {
      if (table->FindKey({k.empresa, k.estab, k.classif})) {
        // FindKey has made the row current, and the new value is written between Edit and Post, so
        // the time covers the whole cycle for each row.
        table->Edit();
        // The amounts grow from one iteration to the next: after n of them a row holds 1 + 1.25 n.
        // That is why no fixed sum is checked here.
        valor.SetFloat(valor.AsFloat() + 1.25);
        table->Post();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableFindKeyAndAdd)->Unit(benchmark::kMillisecond);

void BM_MapFindAndAdd(benchmark::State& state) {
  Map map = FilledMap();
  for (auto _ : state) {
    for (const Key& k : LookupKeys()) {
      const auto found = map.find(std::tuple(k.empresa, k.estab, k.classif));
      // 125 hundredths match the 1.25 added in the table's benchmark.
      if (found != map.end())
        found->second += 125;
    }
  }
  benchmark::DoNotOptimize(map.begin()->second);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MapFindAndAdd)->Unit(benchmark::kMillisecond);

// The copy loops and printers: walk in index order reading fields by position.
void BM_TableWalk(benchmark::State& state) {
  auto table = FilledTable();
  // Position 2, the classification string, is not read, so the walk times moving through rows and
  // reading numbers.
  nrw::TnField empresa = table->Fields(0), estab = table->Fields(1), valor = table->Fields(3);
  for (auto _ : state) {
    int64_t sum = 0;
    // First goes back to the start each time, since the walk before it left the table at its end.
    for (table->First(); !table->Eof(); table->Next())
      sum += empresa.AsInteger() + estab.AsInteger() + valor.AsHundredths();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableWalk)->Unit(benchmark::kMillisecond);

void BM_MapWalk(benchmark::State& state) {
  const Map map = FilledMap();
  for (auto _ : state) {
    int64_t sum = 0;
    // A std::map is walked in key order, company, then establishment, then classification, as the
    // table is by its index. Both walks add the same three numbers for each row.
    for (const auto& [key, value] : map)
      sum += std::get<0>(key) + std::get<1>(key) + value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MapWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
