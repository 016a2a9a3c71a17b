#!/usr/bin/env bash
# `nrw demo-db --db postgresql://...`: the same rows as the SQLite demo of the same options,
# a database holding other tables refused unless forced (and those tables kept when forced),
# the payroll tables themselves refused unless forced, statistics gathered.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

database=nrw_demo_$$
psql "$NRW_TEST_PG" -qc "create database $database"
trap 'psql "$NRW_TEST_PG" -qc "drop database if exists $database"; cleanup' EXIT
uri=${NRW_TEST_PG/\/nrw\?//$database?}
psql "$uri" -qc "create table other (keep text); insert into other values ('mine')"

demo=(--employees 60 --companies 2 --seed 11 --from 2024-10 --to 2025-03)
status=0
"$nrw" demo-db --db "$uri" "${demo[@]}" 2>"$scratch/err.txt" || status=$?
[ "$status" = 2 ] || fail "a database with other tables: status $status, expected 2"
grep -q "outras tabelas (other)" "$scratch/err.txt" || fail "unclear refusal: $(cat "$scratch/err.txt")"
[ "$(psql "$uri" -Atc "select count(*) from information_schema.tables where table_schema = 'public'")" = 1 ] ||
  fail "the refused load created tables"

"$nrw" demo-db --db "$uri" --force "${demo[@]}"
[ "$(psql "$uri" -Atc 'select keep from other')" = mine ] || fail "--force touched another table"

status=0
"$nrw" demo-db --db "$uri" "${demo[@]}" 2>"$scratch/err.txt" || status=$?
[ "$status" = 2 ] || fail "a database with the payroll tables: status $status, expected 2"
grep -q "tabelas da folha" "$scratch/err.txt" || fail "unclear refusal: $(cat "$scratch/err.txt")"

"$nrw" demo-db -o "$scratch/demo.db" "${demo[@]}"
# Every table: its row count, and the totals of its money columns to the cent.
checks=(
  "select count(*) from Empresa"
  "select count(*) from ESTAB"
  "select count(*) from Organograma"
  "select count(*) from TipoContrato"
  "select count(*), sum(CodigoFuncContr), count(DataNasc), count(DataDem), min(DataAdm) from Funcionario"
  "select count(*), max(DataTransf), count(distinct ClassifOrgan) from FuncLocal"
  "select count(*), min(Compet), max(Compet) from PeriodoCalculo"
  "select count(*), max(DataLocal) from FuncPerCalculo"
  "select count(*) from Evento"
  "select count(*), cast(round(sum(ValorEvento) * 100) as bigint), cast(round(sum(ReferEvento) * 100) as bigint) from CalculoEvento"
  "select count(*), max(DataInicialFerias) from ReciboFerias"
  "select count(*), cast(round(sum(ValorEvento) * 100) as bigint) from FeriasEvento"
  "select count(*) from Situacao"
  "select count(*), count(DataTermino), max(DataAfast) from Afastamento"
)
for check in "${checks[@]}"; do
  on_sqlite=$(sqlite3 -separator '|' "$scratch/demo.db" "$check")
  on_pg=$(psql "$uri" -Atc "$check")
  [ "$on_sqlite" = "$on_pg" ] || fail "$check: SQLite $on_sqlite, PostgreSQL $on_pg"
done
[ "$(psql "$uri" -Atc "select count(*) from pg_stats where tablename = 'calculoevento'")" -gt 0 ] ||
  fail "no statistics after the load"
echo "demo-db on PostgreSQL: ${#checks[@]} tables equal to SQLite's; refusals and --force as expected"
