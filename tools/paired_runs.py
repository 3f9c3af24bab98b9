#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Commands timed run by run side by side: in each round hyperfine runs every
command (in turn order, reversed every other round), so that a busy machine
slows all of them alike; the figures are medians over all runs, and each
command's ratio to the first (the floor) is the median of the ratios of the
rounds; beside them, the median of each round's processor time (user and
system), which a busy machine disturbs less. --shell runs the commands
through a shell whose own start hyperfine subtracts; for a start-up
measured through the same shell, run each as "sh -c '...'" without it. A
command written NAME=@COMMAND times itself: it prints its own seconds last
on its output ("... 1.234 s"), which is taken instead of its whole-process
time. With --floors N the first N commands are floors, and every command
after them is given its ratio to each.

Usage: paired_runs.py [--rounds N] [--runs R] [--shell] [--prepare CMD]
                      [--floors N] NAME=COMMAND...
"""
import argparse
import json
import re
import statistics
import subprocess
import sys
import tempfile


def hyperfine_round(commands, runs, shell, prepare):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        arguments = ["hyperfine", "--warmup", "1", "--runs", str(runs), "--style", "none",
                     "--export-json", out.name]
        if not shell:
            arguments.append("-N")
        if prepare:
            arguments += ["--prepare", prepare]
        for name, command in commands:
            arguments += ["-n", name, command]
        subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        results = json.load(open(out.name))["results"]
    return ({result["command"]: result["times"] for result in results},
            {result["command"]: result["user"] + result["system"] for result in results})


def self_timed_round(command, runs, prepare):
    times = []
    for _ in range(runs):
        if prepare:
            subprocess.run(prepare, shell=True, check=True)
        printed = subprocess.run(command, shell=True, check=True, capture_output=True, text=True)
        times.append(float(re.findall(r"([0-9.]+) s\s*$", printed.stdout)[-1]))
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--shell", action="store_true")
    parser.add_argument("--prepare")
    parser.add_argument("--floors", type=int, default=1)
    parser.add_argument("commands", nargs="+")
    options = parser.parse_args()
    commands = [tuple(text.split("=", 1)) for text in options.commands]
    times = {name: [] for name, _ in commands}
    floors = [name for name, _ in commands[:max(1, options.floors)]]
    ratios = {(name, floor): [] for name, _ in commands for floor in floors}
    cpu = {name: [] for name, _ in commands}
    for round_number in range(options.rounds):
        order = commands if round_number % 2 == 0 else commands[::-1]
        medians = {}
        timed = [(n, c) for n, c in order if not c.startswith("@")]
        got, cpu_used = (hyperfine_round(timed, options.runs, options.shell, options.prepare)
                         if timed else ({}, {}))
        for name, command in order:
            if command.startswith("@"):
                got[name] = self_timed_round(command[1:], options.runs, options.prepare)
        for name, seconds in cpu_used.items():
            cpu[name].append(seconds)
        for name, _ in commands:
            times[name] += got[name]
            medians[name] = statistics.median(got[name])
        for floor in floors:
            for name, _ in commands:
                ratios[(name, floor)].append(medians[name] / medians[floor])
    for place, (name, _) in enumerate(commands):
        used = f"cpu {statistics.median(cpu[name]) * 1000:9.2f} ms" if cpu[name] else " " * 16
        against = floors[:1] if place < len(floors) else floors
        told = "  ".join(
            f"{statistics.median(ratios[(name, floor)]):6.2f}x {floor} "
            f"(rounds {min(ratios[(name, floor)]):.2f}-{max(ratios[(name, floor)]):.2f})"
            for floor in against)
        print(f"{statistics.median(times[name]) * 1000:10.2f} ms  {told}  {used}  {name}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
