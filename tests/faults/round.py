#!/usr/bin/env python3
"""A fault round: makes each hand-made fault of faults.txt in a copy of the
tree, builds it, runs ctest, and tells which faults the tests caught. A
fault in the page's scripts (under web/src) is assembled into the page
instead, with the module web/build.sh compiled, and tested by the page's
tests in Node and Chromium.

    tests/faults/round.py [--workers N] [--out FILE] [FAULTS]

Each worker has its own copy of the tracked files and its own build folder,
under a temporary folder removed at the end. A fault whose line is not in
the file is told as "no-apply", one that does not build as "no-build". The
slow script tests that compare with the shell's tools are left out. The
page's faults need build-web/ (web/build.sh) and web/node_modules.
"""
import argparse
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
LEFT_OUT = "AgreeWithTheShellsTools"


def read_faults(path):
    faults, fault = [], None
    for line in pathlib.Path(path).read_text().splitlines():
        if line.startswith("== "):
            fault = {"what": line[3:].strip()}
            faults.append(fault)
        elif fault is None or line.startswith("#") or not line.strip():
            continue
        elif line.startswith("@ "):
            fault["file"] = line[2:].strip()
        elif line.startswith("- "):
            fault["old"] = line[2:]
        elif line.startswith("+ "):
            fault["new"] = line[2:]
    return faults


def run(args, cwd, timeout=None):
    return subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=timeout)


def make_copy(into):
    files = run(["git", "ls-files", "-z"], ROOT).stdout.split("\0")
    for name in filter(None, files):
        target = into / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(ROOT / name, target)
    build = into / "build"
    # The page's packages and its compiled module, as they are, for the page's faults.
    if (ROOT / "web" / "node_modules").is_dir():
        (into / "web" / "node_modules").symlink_to(ROOT / "web" / "node_modules")
    if (ROOT / "build-web" / "web" / "dorvak-module.js").is_file():
        (into / "build-web" / "web").mkdir(parents=True, exist_ok=True)
        shutil.copy2(ROOT / "build-web" / "web" / "dorvak-module.js", into / "build-web" / "web" / "dorvak-module.js")
    configured = run(["cmake", "-S", ".", "-B", "build"], into)
    if configured.returncode != 0 or run(["cmake", "--build", "build", "-j", "4"], into).returncode != 0:
        sys.exit(f"the tree in {into} does not build as it is")
    return build


def apply(copy, fault):
    path = copy / fault["file"]
    lines = path.read_text().split("\n")
    at = [i for i, line in enumerate(lines) if line.strip() == fault["old"].strip()]
    if len(at) != 1:
        return None
    original = lines[at[0]]
    indent = original[: len(original) - len(original.lstrip())]
    lines[at[0]] = indent + fault["new"].strip()
    path.write_text("\n".join(lines))
    return original, at[0]


def undo(copy, fault, kept):
    path = copy / fault["file"]
    lines = path.read_text().split("\n")
    lines[kept[1]] = kept[0]
    path.write_text("\n".join(lines))


def try_page_fault(copy, fault):
    """Assembles the page of `copy` and runs its tests: "caught" when they fail."""
    web = copy / "web"
    assembled = run(["node", "assemble.mjs", "src", "node_modules/fflate/umd/index.js", "node_modules/fflate/LICENSE",
                     str(copy / "build-web" / "web" / "dorvak-module.js"), str(copy / "build-web" / "dorvak.html"),
                     str(copy / "packaging" / "notices" / "page.txt")], web)
    if assembled.returncode != 0:
        return "no-build", ""
    try:
        tested = run(["node", "--test", "--test-concurrency=1", "test/"], web, timeout=1200)
    except subprocess.TimeoutExpired:
        return "caught", "(the page's tests timed out)"
    failed = [line.split(" - ", 1)[1][:60] for line in tested.stdout.splitlines()
              if line.lstrip().startswith("not ok") and " - " in line]
    return ("caught", "; ".join(failed[:3]) + (" ..." if len(failed) > 3 else "")) if tested.returncode else ("missed", "")


def try_fault(copy, fault):
    kept = apply(copy, fault)
    if kept is None:
        return "no-apply", ""
    if fault["file"].startswith("web/src/"):
        try:
            return try_page_fault(copy, fault)
        finally:
            undo(copy, fault, kept)
    try:
        if run(["cmake", "--build", "build", "-j", "4"], copy).returncode != 0:
            return "no-build", ""
        try:
            tested = run(["ctest", "--test-dir", "build", "-j", "4", "--timeout", "60", "-E", LEFT_OUT], copy,
                         timeout=900)
        except subprocess.TimeoutExpired:
            return "caught", "(the suite timed out)"
        failed = [line.split(" - ")[1].split(" ")[0] for line in tested.stdout.splitlines()
                  if " - " in line and ("(Failed)" in line or "(Timeout)" in line or "(SEGFAULT)" in line
                                        or "(Subprocess aborted)" in line)]
        return ("caught", " ".join(failed[:4]) + (" ..." if len(failed) > 4 else "")) if tested.returncode else (
            "missed", "")
    finally:
        undo(copy, fault, kept)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("faults", nargs="?", default=str(pathlib.Path(__file__).with_name("faults.txt")))
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--out", default="-")
    options = parser.parse_args()
    faults = read_faults(options.faults)
    with tempfile.TemporaryDirectory(prefix="fault-round.") as scratch:
        copies = []
        for i in range(options.workers):
            copy = pathlib.Path(scratch) / str(i)
            make_copy(copy)
            copies.append(copy)
        # The page's tests must pass in a copy as it is, or every page fault would look caught.
        if any(fault.get("file", "").startswith("web/src/") for fault in faults):
            baseline, detail = try_page_fault(copies[0], {})
            if baseline != "missed":
                sys.exit(f"the page's tests do not pass in a copy of the tree as it is: {detail}")
        results = [None] * len(faults)

        def worker(k):
            for i in range(k, len(faults), options.workers):
                results[i] = try_fault(copies[k], faults[i])

        with concurrent.futures.ThreadPoolExecutor(options.workers) as pool:
            list(pool.map(worker, range(options.workers)))
    lines = [f"{result:8} {fault['what']}" + (f"  [{detail}]" if detail else "")
             for fault, (result, detail) in zip(faults, results)]
    counts = {name: sum(1 for r, _ in results if r == name) for name in ("caught", "missed", "no-build", "no-apply")}
    lines.append(" ".join(f"{name} {count}" for name, count in counts.items()))
    text = "\n".join(lines) + "\n"
    if options.out == "-":
        sys.stdout.write(text)
    else:
        pathlib.Path(options.out).write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
