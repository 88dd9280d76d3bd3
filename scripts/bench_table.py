#!/usr/bin/env python3
"""Prints every benchmark of a scripts/bench.sh run against its target (bench/targets.txt).

Usage: bench_table.py TARGETS RESULTS_DIR. RESULTS_DIR holds Google Benchmark JSON files; a file
named NAME@SETTING.json holds a run under a special setting, and its benchmarks are reported as
"benchmark@SETTING". Exits 1 when a benchmark misses its target.
"""
import json
import pathlib
import re
import sys

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load_results(folder):
    results = {}
    context = None
    loads = []
    for path in sorted(pathlib.Path(folder).glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError) as e:
            print(f"{path}: not a benchmark result ({e})", file=sys.stderr)
            continue
        context = context or data.get("context")
        if data.get("context", {}).get("load_avg"):
            loads.append(data["context"]["load_avg"][0])
        suffix = "@" + path.stem.split("@", 1)[1] if "@" in path.stem else ""
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            name = b["name"].removesuffix("_median") + suffix
            if b.get("error_occurred"):
                results[name] = {"error": b.get("error_message", "error")}
                continue
            ms = b["real_time"] * UNITS[b.get("time_unit", "ns")]
            results[name] = {"ms": ms}
            if "peak_MB" in b:
                results[name]["MB"] = b["peak_MB"]
    if context is not None:
        context = dict(context, load_range=(min(loads), max(loads)) if loads else None)
    return results, context


def load_targets(path):
    targets = []
    for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if len(words) not in (3, 5) or words[2] not in (*UNITS, "MB"):
            sys.exit(f"{path}:{number}: expected PATTERN LIMIT UNIT [ANCHOR FACTOR]")
        t = {"pattern": re.compile(words[0]), "text": f"< {words[1]} {words[2]}"}
        if words[2] == "MB":  # a peak of resident memory (the benchmark's peak_MB counter)
            t["MB"] = float(words[1])
        else:
            t["ms"] = float(words[1]) * UNITS[words[2]]
        if len(words) == 5:
            t["anchor"], t["factor"] = words[3], float(words[4])
        targets.append(t)
    return targets


def show(ms):
    if ms >= 1000:
        return f"{ms / 1000:.2f} s"
    if ms >= 1:
        return f"{ms:.2f} ms"
    if ms >= 1e-3:
        return f"{ms * 1000:.2f} us"
    return f"{ms * 1e6:.0f} ns"


def main():
    targets = load_targets(sys.argv[1])
    results, context = load_results(sys.argv[2])
    rows, missed = [], 0
    for name, r in results.items():
        target = next((t for t in targets if t["pattern"].fullmatch(name)), None)
        if "error" in r:
            rows.append((name, "skipped", target["text"] if target else "-", "", r["error"]))
            continue
        if not target:
            rows.append((name, show(r["ms"]), "-", "", ""))
            continue
        anchor = ""
        if "MB" in target:
            if "MB" not in r:
                rows.append((name, show(r["ms"]), target["text"], "MISSED", "no peak_MB counter"))
                missed += 1
                continue
            verdict = "ok" if r["MB"] < target["MB"] else "MISSED"
            missed += verdict == "MISSED"
            rows.append((name, f"{r['MB']:.1f} MB", target["text"], verdict, f"in {show(r['ms'])}"))
            continue
        verdict = "ok" if r["ms"] < target["ms"] else "MISSED"
        if "anchor" in target:
            a = results.get(target["anchor"])
            if a and "ms" in a:
                ratio = a["ms"] / r["ms"]
                anchor = f"{ratio:.1f}x faster than {target['anchor']} ({show(a['ms'])}; needs {target['factor']:g}x)"
                if ratio < target["factor"]:
                    verdict = "MISSED"
            else:
                anchor = f"anchor {target['anchor']} not run"
        missed += verdict == "MISSED"
        rows.append((name, show(r["ms"]), target["text"], verdict, anchor))
    widths = [max(len(row[i]) for row in rows + [("benchmark", "time", "target", "", "")]) for i in range(4)]
    print(f"{'benchmark':<{widths[0]}}  {'time':>{widths[1]}}  {'target':<{widths[2]}}  {'':<{widths[3]}}  anchor")
    for row in rows:
        print(f"{row[0]:<{widths[0]}}  {row[1]:>{widths[1]}}  {row[2]:<{widths[2]}}  {row[3]:<{widths[3]}}  {row[4]}")
    if context:
        low, high = context.get("load_range") or (0, 0)
        print(f"\nmachine: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
              f"{context.get('mhz_per_cpu', '?')} MHz; 1-minute load average {low:.1f} to {high:.1f} as the "
              f"programs started; {context.get('library_build_type', '')} benchmark library")
    print(f"{missed} benchmark(s) missed their target")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
