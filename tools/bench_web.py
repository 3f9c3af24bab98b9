#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times the web edition against reelview, side by side in one run: from
choosing FILM.CAP (the sample of tools/demo.sh) in headless chromium to its
last picture drawn, against `reelview --png DIR FILM.CAP` natively; and
gives the size of the site.

    tools/bench_web.py [RUNS]     (after tools/web.sh and a build in build/)
"""
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "tests" / "web"))
import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

SITE = ROOT / "build-web" / "site"
BIN = ROOT / "build" / "bin"

# Notes the time of the file input's change, before the page's own handler
# runs, and the time of the first frame after the file's pictures are all
# on their canvases (the page marks its section with the hardware then).
TIMER = """
window.benchTimes = {};
document.addEventListener('change', () => { benchTimes.chosen = performance.now(); }, true);
new MutationObserver(() => {
    if (document.querySelector("section.file[data-hardware]")) {
        benchTimes.done = performance.now();
        requestAnimationFrame(() => { benchTimes.drawn = performance.now(); });
    }
}).observe(document.getElementById('opened'), {subtree: true, attributes: true,
                                              attributeFilter: ['data-hardware']});
"""


def native_ms(samples, runs):
    times = []
    with tempfile.TemporaryDirectory() as out:
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([str(BIN / "reelview"), "--png", out, "--force", "FILM.CAP"],
                           cwd=samples, stdout=subprocess.DEVNULL, check=True)
            times.append((time.perf_counter() - start) * 1000)
    return times


def browser_ms(samples, runs):
    done, drawn = [], []
    with tempfile.TemporaryDirectory() as downloads:
        site = browser.Site(SITE)
        chromium = browser.Browser(pathlib.Path(downloads))
        try:
            driver = chromium.driver
            for _ in range(runs):
                driver.get(site.address)
                chromium.wait(lambda: driver.find_element(By.ID, "status").text.startswith("Ready"))
                driver.execute_script(TIMER)
                chromium.open_files([samples / "FILM.CAP"])
                chromium.wait(lambda: driver.execute_script("return benchTimes.drawn"))
                times = driver.execute_script("return benchTimes")
                done.append(times["done"] - times["chosen"])
                drawn.append(times["drawn"] - times["chosen"])
                pictures = len(driver.find_elements(By.TAG_NAME, "canvas"))
        finally:
            chromium.close()
            site.close()
    return done, drawn, pictures


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    with tempfile.TemporaryDirectory() as scratch:
        samples = pathlib.Path(scratch)
        subprocess.run([str(BIN / "make_samples"), str(samples)], check=True,
                       stdout=subprocess.DEVNULL)
        native = native_ms(samples, runs)
        done, drawn, pictures = browser_ms(samples, runs)
    size = sum(path.stat().st_size for path in SITE.iterdir())
    print(f"FILM.CAP, {pictures} pictures, median of {runs} runs each:")
    print(f"  reelview --png (native):                {statistics.median(native):7.1f} ms")
    print(f"  page, chosen to all canvases filled:    {statistics.median(done):7.1f} ms"
          f"  ({statistics.median(done) / statistics.median(native):.2f} x native)")
    print(f"  page, chosen to the next frame drawn:   {statistics.median(drawn):7.1f} ms"
          f"  ({statistics.median(drawn) / statistics.median(native):.2f} x native)")
    print(f"site: {size} bytes in {len(list(SITE.iterdir()))} files "
          f"({size / 1_000_000:.2f} MB before compression)")


if __name__ == "__main__":
    main()
