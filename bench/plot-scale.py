#!/usr/bin/env python3
"""Plots what bench/scale.sh measured: run and replay time, and the run's peak memory,
against the number of employees, one colour per engine and criterion of the figures; the
sizes and the times on logarithmic axes, the memory from zero.

    plot-scale.py SCALE.TSV OUT.PNG
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")  # no display: the file only
import matplotlib.pyplot as plt  # noqa: E402


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    rows = list(csv.DictReader(open(argv[0], encoding="utf-8"), delimiter="\t"))
    series = sorted({(row["engine"], row["criterion"]) for row in rows})
    colours = ("tab:blue", "tab:orange", "tab:green", "tab:red", "tab:purple", "tab:brown")
    figure, (times, memory) = plt.subplots(1, 2, figsize=(12, 5))
    for (engine, criterion), colour in zip(series, colours):
        own = sorted((r for r in rows if (r["engine"], r["criterion"]) == (engine, criterion)),
                     key=lambda r: int(r["employees"]))
        name = f"{engine}, criterion {criterion}"
        employees = [int(r["employees"]) for r in own]
        times.plot(employees, [float(r["run_s"]) for r in own], "o-", color=colour,
                   label=f"nrw run, {name}")
        replayed = [r for r in own if r["replay_s"]]  # a size may be measured without one
        times.plot([int(r["employees"]) for r in replayed],
                   [float(r["replay_s"]) for r in replayed], "s--", color=colour,
                   label=f"replay, {name}")
        memory.plot(employees, [float(r["peak_mib"]) for r in own], "o-", color=colour,
                    label=f"nrw run, {name}")
    for axis, title, unit in ((times, "Time", "seconds"), (memory, "Peak memory", "MiB")):
        axis.set_xscale("log")
        axis.set_title(title)
        axis.set_xlabel("employees")
        axis.set_ylabel(unit)
        axis.grid(True, which="both", alpha=0.3)
    times.legend(fontsize=7, loc="upper left")
    memory.legend(fontsize=7, loc="lower right")  # clear of the 128 MiB line
    times.set_yscale("log")
    memory.set_ylim(bottom=0, top=max(160, memory.get_ylim()[1]))
    memory.axhline(128, color="grey", linestyle=":", linewidth=1)
    memory.annotate("128 MiB", (memory.get_xlim()[0], 128), fontsize=8, color="grey",
                    xytext=(4, 3), textcoords="offset points")
    figure.suptitle("Level-3 run of twelve months, demo payrolls of ten companies, "
                    "SQLite and PostgreSQL")
    figure.tight_layout()
    figure.savefig(argv[1], dpi=100)


if __name__ == "__main__":
    main(sys.argv[1:])
