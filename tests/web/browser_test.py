#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web edition in a real browser, against the programs themselves: the
report text against imgkind's, every canvas against the PNG files that
reelview --png writes for the same file and hardware, the split zip against
the files reelsnip writes, and no request outside the site's own origin.

    browser_test.py SITE_FOLDER BIN_FOLDER [unittest arguments]
"""
import base64
import io
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest
import zipfile

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import browser  # noqa: E402

SITE = BIN = None
SAMPLES = ("FILM.CAP", "PHOTO.PCX", "PHOTO.BMP", "SCAN.TIF")
HARDWARE = ("vga", "ega", "ati", "genoa", "hires", "cga")


def run(program, arguments, folder, answers=""):
    """What the program prints, as UTF-8 text, run in `folder`. Its exit
    status says how the run ended, refusals too; only a crash is a fault."""
    result = subprocess.run([str(BIN / program), *arguments], cwd=folder, input=answers.encode(),
                            stdout=subprocess.PIPE, env={**os.environ, "LC_ALL": "C.UTF-8"},
                            check=False)
    if result.returncode not in (0, 1, 2):
        raise subprocess.CalledProcessError(result.returncode, result.args)
    return result.stdout.decode()


def after_opening(printed):
    """A run's output after its banner line and the notice line below it."""
    banner_end = printed.index("\r\n") + 2
    return printed[printed.index("\r\n\n", banner_end) + 3:]


def png_rgba(data):
    with Image.open(io.BytesIO(data)) as image:
        return image.convert("RGBA").tobytes()


def setUpModule():
    global SAMPLES_DIR, SCRATCH, SERVER, BROWSER, DOWNLOADS
    SCRATCH = tempfile.TemporaryDirectory(prefix="reel-web-test-")
    SAMPLES_DIR = pathlib.Path(SCRATCH.name) / "samples"
    subprocess.run([str(BIN / "make_samples"), str(SAMPLES_DIR)], check=True,
                   stdout=subprocess.DEVNULL)
    DOWNLOADS = pathlib.Path(SCRATCH.name) / "downloads"
    DOWNLOADS.mkdir()
    SERVER = browser.Site(SITE)
    BROWSER = browser.Browser(DOWNLOADS)


def tearDownModule():
    BROWSER.close()
    SERVER.close()
    SCRATCH.cleanup()


class WebEdition(unittest.TestCase):
    def setUp(self):
        self.driver = BROWSER.driver
        self.driver.get(SERVER.address)
        BROWSER.wait(lambda: self.driver.find_element(By.ID, "status").text.startswith("Ready"))
        for stale in DOWNLOADS.iterdir():
            stale.unlink()

    def open_samples(self, names=SAMPLES):
        BROWSER.open_files([SAMPLES_DIR / name for name in names])
        self.wait_shown(len(names), "ati")

    def wait_shown(self, count, hardware):
        BROWSER.wait(lambda: len(self.driver.find_elements(
            By.CSS_SELECTOR, f"section.file[data-hardware='{hardware}']")) == count)

    def section(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, f"section.file[data-file='{name}']")

    def downloaded(self, name):
        # Chromium writes a download under a name of its own and gives it
        # its name when it is whole.
        path = DOWNLOADS / name
        BROWSER.wait(path.exists)
        return path.read_bytes()

    def text_of(self, element):
        return self.driver.execute_script("return arguments[0].textContent", element)

    def test_every_file_gets_the_report_imgkind_prints(self):
        self.open_samples()
        for name in SAMPLES:
            with self.subTest(name):
                expected = after_opening(run("imgkind", [name], SAMPLES_DIR))
                report = self.section(name).find_element(By.CLASS_NAME, "report")
                self.assertEqual(self.text_of(report), expected)

    def assert_pictures_are_reelviews(self, name, hardware):
        """The file's canvases and messages are what reelview shows on
        `hardware`; gives the sizes of the pictures."""
        folder = pathlib.Path(SCRATCH.name) / f"png-{hardware}"
        printed = run("reelview", ["--hardware", hardware, "--png", str(folder), "--force", name],
                      SAMPLES_DIR)
        section = self.section(name)
        messages = "".join(self.text_of(pre) for pre in
                           section.find_elements(By.CSS_SELECTOR, ".pictures pre"))
        self.assertEqual(messages, after_opening(printed))
        canvases = section.find_elements(By.TAG_NAME, "canvas")
        pngs = sorted(folder.glob("*.png"))
        self.assertEqual(len(canvases), len(pngs))
        sizes = set()
        for number, (canvas, png) in enumerate(zip(canvases, pngs), start=1):
            self.assertEqual(canvas.get_attribute("data-file"), name)
            self.assertEqual(canvas.get_attribute("data-picture"), str(number))
            with Image.open(png) as image:
                size = image.size
            self.assertEqual((int(canvas.get_attribute("width")),
                              int(canvas.get_attribute("height"))), size)
            self.assertTrue(browser.canvas_rgba(self.driver, canvas) == png_rgba(png.read_bytes()),
                            f"{hardware} picture {number}")
            sizes.add(size)
        for png in pngs:
            png.unlink()
        return sizes

    def test_pictures_are_reelviews_on_every_hardware_with_its_refusals(self):
        self.open_samples(["FILM.CAP"])
        select = Select(self.driver.find_element(By.ID, "hardware"))
        self.assertEqual(select.first_selected_option.get_attribute("value"), "ati")
        self.assertEqual([option.get_attribute("value") for option in select.options],
                         list(HARDWARE))
        shown_somewhere = set()
        for hardware in HARDWARE:
            with self.subTest(hardware):
                select.select_by_value(hardware)
                self.wait_shown(1, hardware)
                shown_somewhere |= self.assert_pictures_are_reelviews("FILM.CAP", hardware)
        # The sample holds every kind of picture, and some machine shows each.
        self.assertEqual(shown_somewhere, {(640, 200), (640, 350), (640, 480), (320, 200)})

    def test_a_dropped_file_opens_as_a_chosen_one(self):
        # A capture file cut short in the middle of its pictures.
        cut = (SAMPLES_DIR / "FILM.CAP").read_bytes()[:120000]
        (SAMPLES_DIR / "CUT.CAP").write_bytes(cut)
        self.driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const dropped = new DataTransfer();
            dropped.items.add(new File([bytes], 'CUT.CAP'));
            document.getElementById('drop').dispatchEvent(
                new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true}));
        """, base64.b64encode(cut).decode())
        self.wait_shown(1, "ati")
        report = self.section("CUT.CAP").find_element(By.CLASS_NAME, "report")
        self.assertEqual(self.text_of(report), after_opening(run("imgkind", ["CUT.CAP"],
                                                                 SAMPLES_DIR)))
        self.assertTrue(self.assert_pictures_are_reelviews("CUT.CAP", "ati"))

    def test_pictures_are_shown_four_by_three_with_crisp_pixels(self):
        self.open_samples(["FILM.CAP"])
        for canvas in self.section("FILM.CAP").find_elements(By.TAG_NAME, "canvas"):
            style = self.driver.execute_script("""
                const box = arguments[0].getBoundingClientRect();
                return [getComputedStyle(arguments[0]).imageRendering, box.width, box.height];
            """, canvas)
            self.assertEqual(style[0], "pixelated")
            self.assertAlmostEqual(style[1] / style[2], 4 / 3, places=2)

    def test_downloads_hold_the_pictures_reelview_writes(self):
        self.open_samples(["FILM.CAP"])
        folder = pathlib.Path(SCRATCH.name) / "png-downloads"
        run("reelview", ["--png", str(folder), "--force", "FILM.CAP"], SAMPLES_DIR)
        section = self.section("FILM.CAP")
        section.find_elements(By.CSS_SELECTOR, "button.png")[1].click()
        self.assertTrue(png_rgba(self.downloaded("FILM-02.png")) ==
                        png_rgba((folder / "02.png").read_bytes()))
        section.find_element(By.CLASS_NAME, "all-pictures").click()
        with zipfile.ZipFile(io.BytesIO(self.downloaded("FILM-pictures.zip"))) as pictures:
            self.assertEqual(pictures.namelist(), [png.name for png in sorted(folder.glob("*.png"))])
            for name in pictures.namelist():
                self.assertTrue(png_rgba(pictures.read(name)) ==
                                png_rgba((folder / name).read_bytes()), name)

    def test_split_asks_and_answers_as_reelsnip_does(self):
        # (stem, keys answered at the page's prompts, by its buttons or typed)
        cases = [("holiday", "y", "click"), ("holiday", "n", "click"), ("holiday", "xY", "type"),
                 ("holiday", "\x1b", "type"), ("pics\\x.cap", "", ""), ("a*b", "", ""),
                 ("abcdefghi", "", ""), ("", "", ""), ("Noël", "y", "click")]
        self.open_samples(["FILM.CAP"])
        section = self.section("FILM.CAP")
        for stem, keys, how in cases:
            with self.subTest(stem=stem, keys=keys, how=how):
                folder = pathlib.Path(tempfile.mkdtemp(dir=SCRATCH.name))
                (folder / "FILM.CAP").write_bytes((SAMPLES_DIR / "FILM.CAP").read_bytes())
                arguments = ["FILM.CAP", stem] if stem else ["FILM.CAP"]
                expected = after_opening(run("reelsnip", arguments, folder, keys))
                field = section.find_element(By.CLASS_NAME, "stem")
                field.clear()
                field.send_keys(stem)
                section.find_element(By.CSS_SELECTOR, ".split button[type=submit]").click()
                log = section.find_element(By.CLASS_NAME, "split-log")
                answers = section.find_element(By.CLASS_NAME, "answers")
                for key in keys:
                    BROWSER.wait(answers.is_displayed)
                    self.assertTrue(expected.startswith(self.text_of(log)))
                    if how == "click":
                        answers.find_element(By.CSS_SELECTOR, f"[data-key='{key}']").click()
                    else:  # to the prompt, which has the focus
                        ActionChains(self.driver).send_keys(
                            Keys.ESCAPE if key == "\x1b" else key).perform()
                BROWSER.wait(lambda: section.get_attribute("data-split") == "done")
                self.assertFalse(answers.is_displayed())
                self.assertEqual(self.text_of(log), expected)
                written = sorted(path for path in folder.rglob("*") if path.is_file()
                                 and path.name != "FILM.CAP")
                if written:
                    with zipfile.ZipFile(io.BytesIO(self.downloaded("FILM-split.zip"))) as split:
                        self.assertEqual(split.namelist(),
                                         [str(path.relative_to(folder)) for path in written])
                        for path in written:
                            self.assertTrue(split.read(str(path.relative_to(folder))) ==
                                            path.read_bytes(), path.name)
                    (DOWNLOADS / "FILM-split.zip").unlink()
                else:
                    self.assertEqual(list(DOWNLOADS.iterdir()), [])

    def test_nothing_leaves_the_origin(self):
        BROWSER.requested_urls()
        self.driver.get(SERVER.address)
        BROWSER.wait(lambda: self.driver.find_element(By.ID, "status").text.startswith("Ready"))
        self.open_samples()
        Select(self.driver.find_element(By.ID, "hardware")).select_by_value("vga")
        self.wait_shown(len(SAMPLES), "vga")
        urls = BROWSER.requested_urls()
        self.assertIn(SERVER.address + "reel.wasm", urls)
        self.assertEqual([url for url in urls if not url.startswith(SERVER.address)], [])
        # The page's own policy stops whatever would reach elsewhere, even a
        # server that answers: the same site on another port is another origin.
        elsewhere = browser.Site(SITE)
        try:
            outcome = self.driver.execute_async_script("""
                const [target, done] = arguments;
                const blocked = [];
                document.addEventListener('securitypolicyviolation',
                                          (event) => blocked.push(event.effectiveDirective));
                const image = new Image();
                const loaded = new Promise((resolve) => {
                    image.onload = () => resolve('loaded');
                    image.onerror = () => resolve('blocked');
                });
                image.src = target + 'favicon.svg';
                Promise.all([
                    fetch(target + 'index.html', {mode: 'no-cors'}).then(() => 'fetched',
                                                                          () => 'blocked'),
                    loaded,
                ]).then((results) => done([results, blocked.sort()]));
            """, elsewhere.address)
        finally:
            elsewhere.close()
        self.assertEqual(outcome, [["blocked", "blocked"], ["connect-src", "img-src"]])
        errors = BROWSER.console_errors()
        self.assertTrue(all(elsewhere.address[:-1] in error for error in errors), errors)


if __name__ == "__main__":
    SITE, BIN = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    if not (SITE / "index.html").exists():
        print(f"{SITE}: no web edition built there (tools/web.sh builds it)", file=sys.stderr)
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
