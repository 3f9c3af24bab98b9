#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times the web edition against reelview, run by run in turn: from choosing
a capture in headless chromium to its full gallery (every picture decoded
and kept by a picture store, its rows compressed or waiting to be, the cells
in view drawn), against `reelview --png DIR` of the same file natively;
the renderer's memory (each run in a fresh browser) and its longest frame
with a capture of 12,000 records; and the size of the site.

    tools/bench_web.py [RUNS] [--against SITE]
        (after tools/web.sh and a build in build/)

With --against, another build of the site (a copy of build-web/site made
before a change) runs in turn with this one, so that the two compare in one
run on the same machine. Each figure comes with the load average at its end.

The captures are those of the viewer benchmark (make_viewer_bench_files
--long): the first 200 pictures of LONG.CAP against `reelview --png -j 1`,
all 2,000 against `reelview --png` with its default threads, and SMALL.CAP
twice over (12,000 records of 128 bytes) for the memory.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "tests" / "web"))
import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

SITE = ROOT / "build-web" / "site"
BIN = ROOT / "build" / "bin"

# Notes the time of the file input's change, before the page's own handler
# runs, the time the page marks the file's section done (every picture kept)
# and the first frame after every cell in view holds its canvas; and the
# longest gap between two frames meanwhile.
TIMER = """
window.bench = {longestFrame: 0};
document.addEventListener('change', () => {
    bench.chosen = performance.now();
    let last = bench.chosen;
    const frame = (now) => {
        bench.longestFrame = Math.max(bench.longestFrame, now - last);
        last = now;
        if (!bench.drawn) {
            requestAnimationFrame(frame);
        }
    };
    requestAnimationFrame(frame);
}, true);
const drawn = () => [...document.querySelectorAll('.cell')].every((cell) =>
    cell.querySelector('canvas') || cell.getBoundingClientRect().top > innerHeight ||
    cell.getBoundingClientRect().bottom < 0);
const check = () => {
    if (document.querySelector('section.file[data-hardware]') && drawn()) {
        bench.done = bench.done || performance.now();
        requestAnimationFrame(() => { bench.drawn = performance.now(); });
    } else {
        requestAnimationFrame(check);
    }
};
requestAnimationFrame(check);
"""


def capture_of_first(source, count, target):
    """The first `count` records of `source` as a capture of their own."""
    report = json.loads(subprocess.run([str(BIN / "imgkind"), "--json", str(source)],
                                       stdout=subprocess.PIPE, check=True).stdout)
    end = report["records"][count]["offset"]
    target.write_bytes(source.read_bytes()[:end])


def native_ms(capture, jobs):
    with tempfile.TemporaryDirectory() as out:
        start = time.perf_counter()
        subprocess.run([str(BIN / "reelview"), "--png", out, *jobs, str(capture)],
                       stdout=subprocess.DEVNULL, check=True)
        return (time.perf_counter() - start) * 1000


def renderer_memory(driver_pid):
    """The memory of the renderer processes (the page and its workers) that
    the browser under chromedriver `driver_pid` runs, in bytes: their
    proportional set size, so that shared pages count once."""
    found = subprocess.run(["ps", "-eo", "pid=,ppid=,args="], stdout=subprocess.PIPE,
                           text=True).stdout
    processes = {}
    for line in found.splitlines():
        pid, ppid, args = (line.split(None, 2) + [""])[:3]
        processes[int(pid)] = (int(ppid), args)
    ours = {driver_pid}
    for _ in range(6):  # chromedriver, chromium, its zygotes, their children
        ours |= {pid for pid, (ppid, _) in processes.items() if ppid in ours}
    total = 0
    for pid in ours:
        if "--type=renderer" not in processes.get(pid, (0, ""))[1]:
            continue
        try:
            rollup = pathlib.Path(f"/proc/{pid}/smaps_rollup").read_text()
        except OSError:
            continue
        for field in rollup.splitlines():
            if field.startswith("Pss:"):
                total += int(field.split()[1]) * 1024
    return total


class PeakMemory:
    """Samples renderer_memory() every 50 ms until stop()."""

    def __init__(self, driver_pid):
        self.driver_pid = driver_pid
        self.peak = 0
        self.running = True
        self.thread = threading.Thread(target=self.sample)
        self.thread.start()

    def sample(self):
        while self.running:
            self.peak = max(self.peak, renderer_memory(self.driver_pid))
            time.sleep(0.05)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.peak


def page_run(chromium, site, capture, timeout=600):
    """One choice of `capture` on a freshly loaded page: (ms to done, ms to
    the frame drawn, longest frame in ms, pictures, peak renderer memory)."""
    driver = chromium.driver
    driver.get(site.address)
    chromium.wait(lambda: driver.find_element(By.ID, "status").text.startswith("Ready"))
    driver.execute_script(TIMER)
    memory = PeakMemory(chromium.driver.service.process.pid)
    try:
        chromium.open_files([capture])
        chromium.wait(lambda: driver.execute_script("return bench.drawn"), timeout)
    finally:
        peak = memory.stop()
    times = driver.execute_script("return bench")
    # (A site whose gallery has a cell for every picture gives no count.)
    pictures = int(driver.find_element(By.CSS_SELECTOR, "section.file").get_attribute(
        "data-pictures") or len(driver.find_elements(By.CSS_SELECTOR, ".cell")))
    return (times["done"] - times["chosen"], times["drawn"] - times["chosen"],
            times["longestFrame"], pictures, peak)


def load():
    return "load average %.1f %.1f %.1f" % os.getloadavg()


def compare(chromium, sites, capture, jobs, runs, label):
    native = []
    pages = {name: ([], [], []) for name in sites}
    for _ in range(runs):
        native.append(native_ms(capture, jobs))
        for name, site in sites.items():
            done, shown, frame, pictures, _ = page_run(chromium, site, capture)
            for figures, figure in zip(pages[name], (done, shown, frame)):
                figures.append(figure)
    native_median = statistics.median(native)
    print(f"{label}: {pictures} pictures, median of {runs} runs each, in turn ({load()}):")
    print(f"  reelview --png {' '.join(jobs) or '(default threads)'}:"
          f" {native_median:9.1f} ms")
    for name, (page, drawn, frames) in pages.items():
        print(f"  {name}, chosen to every picture kept: {statistics.median(page):9.1f} ms"
              f"  ({statistics.median(page) / native_median:.2f} x native)")
        print(f"  {name}, chosen to the gallery drawn:  {statistics.median(drawn):9.1f} ms"
              f"  ({statistics.median(drawn) / native_median:.2f} x native)")
        print(f"  {name}, longest frame meanwhile:      {statistics.median(frames):9.1f} ms")


def fresh_browser(folder):
    chromium = browser.Browser(folder)
    chromium.driver.set_window_rect(width=1280, height=900)
    return chromium


def memory(folder, sites, capture, runs, size):
    """Each run in a browser of its own: a renderer keeps some of what the
    pages before it freed, so that a run after others would count theirs."""
    figures = {name: ([], [], []) for name in sites}
    for _ in range(runs):
        for name, site in sites.items():
            chromium = fresh_browser(folder)
            try:
                done, _, frame, pictures, peak = page_run(chromium, site, capture)
            finally:
                chromium.close()
            for kept, figure in zip(figures[name], (done, frame, peak)):
                kept.append(figure)
    print(f"{capture.name}: {pictures} pictures of {size} bytes, median of {runs} runs each,"
          f" in turn ({load()}):")
    for name, (done, frames, peaks) in figures.items():
        print(f"  {name}: all kept in {statistics.median(done) / 1000:.1f} s, longest frame"
              f" {statistics.median(frames):.0f} ms, peak renderer memory"
              f" {statistics.median(peaks) / 1e6:.0f} MB (runs: "
              + ", ".join(f"{peak / 1e6:.0f}" for peak in peaks) + ")")


def site_size(folder):
    files = [path for path in folder.iterdir() if path.is_file()]
    size = sum(path.stat().st_size for path in files)
    return f"{size} bytes in {len(files)} files ({size / 1e6:.2f} MB before compression)"


def main():
    arguments = sys.argv[1:]
    against = None
    if "--against" in arguments:
        at = arguments.index("--against")
        against = pathlib.Path(arguments[at + 1]).resolve()
        del arguments[at:at + 2]
    runs = int(arguments[0]) if arguments else 5
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        subprocess.run([str(BIN / "make_viewer_bench_files"), "--long", str(folder)], check=True,
                       stdout=subprocess.DEVNULL)
        capture_of_first(folder / "LONG.CAP", 200, folder / "FIRST200.CAP")
        small = (folder / "SMALL.CAP").read_bytes()
        (folder / "RECORDS.CAP").write_bytes(small + small)
        sites = {"page": browser.Site(SITE)}
        if against:
            sites["against"] = browser.Site(against)
        try:
            chromium = fresh_browser(folder)
            try:
                compare(chromium, sites, folder / "FIRST200.CAP", ["-j", "1"], runs,
                        "FIRST200.CAP")
                compare(chromium, sites, folder / "LONG.CAP", [], runs, "LONG.CAP")
            finally:
                chromium.close()
            memory(folder, sites, folder / "RECORDS.CAP", runs, len(small + small))
        finally:
            for site in sites.values():
                site.close()
    print(f"site: {site_size(SITE)}")
    if against:
        print(f"against: {site_size(against)}")


if __name__ == "__main__":
    main()
