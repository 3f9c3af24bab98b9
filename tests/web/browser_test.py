#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web edition in a real browser, against the programs themselves: the
report text against imgkind's, every canvas against the PNG files that
reelview --png writes for the same file and hardware, the downloads against
those files chunk by chunk, the split zip against the files reelsnip writes,
the gallery and the large view by keyboard alone, an accessibility audit
(axe-core), the page offline, and no request outside the site's own origin.

    browser_test.py SITE_FOLDER BIN_FOLDER [unittest arguments]
"""
import base64
import io
import json
import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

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


def png_chunks(data):
    """The file's chunks as (type, data), the image data as one inflated
    chunk: what must be the same in two files whose compression differs."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, image_data, at = [], b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0] == \
            zlib.crc32(kind + body), kind
        if kind == b"IDAT":
            if not image_data:
                chunks.append((kind, None))
            image_data += body
        else:
            chunks.append((kind, body))
        at += 12 + length
    return [(kind, zlib.decompress(image_data) if kind == b"IDAT" else body)
            for kind, body in chunks]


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
        """Waits until `count` files are shown on `hardware` (files that are
        no capture count too) and their cells near the view are drawn."""
        BROWSER.wait(lambda: len(self.driver.find_elements(
            By.CSS_SELECTOR, f"section.file[data-hardware='{hardware}'],"
                             "section.file[data-hardware='none']")) == count)
        BROWSER.wait(lambda: self.driver.execute_script("""
            return [...document.querySelectorAll('.cell')].every((cell) =>
                cell.querySelector('canvas') || cell.querySelector('[aria-disabled=true]') ||
                cell.getBoundingClientRect().top > 1.5 * innerHeight);"""))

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

    def test_the_capture_the_module_warms_up_with_has_every_kind_of_picture(self):
        # The page's first file runs as fast as the ones after it only for
        # the kinds of picture the warm-up showed.
        warm_up = pathlib.Path(SCRATCH.name) / "warm-up"
        warm_up.mkdir()
        (warm_up / "WARM-UP.CAP").write_bytes((SITE / "warm-up.cap").read_bytes())
        self.assertEqual(after_opening(run("imgkind", ["WARM-UP.CAP"], warm_up)),
                         after_opening(run("imgkind", ["FILM.CAP"], SAMPLES_DIR)))

    def assert_pictures_are_reelviews(self, name, hardware):
        """The file's canvases and messages are what reelview shows on
        `hardware`; gives the sizes of the pictures."""
        folder = pathlib.Path(SCRATCH.name) / f"png-{hardware}"
        printed = run("reelview", ["--hardware", hardware, "--png", str(folder), "--force", name],
                      SAMPLES_DIR)
        section = self.section(name)
        messages = "".join(self.text_of(pre) for pre in
                           section.find_elements(By.CLASS_NAME, "messages"))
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

    def box_of(self, element):
        return self.driver.execute_script("""
            const box = arguments[0].getBoundingClientRect();
            return [box.left, box.top, box.width, box.height];""", element)

    def view_keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def assert_view_shows(self, name, number):
        view = self.driver.find_element(By.ID, "viewer")
        canvas = view.find_element(By.TAG_NAME, "canvas")
        BROWSER.wait(lambda: canvas.get_attribute("data-picture") == str(number) and
                     canvas.get_attribute("data-file") == name)
        return canvas

    def test_gallery_and_large_view_fit_a_wide_window_and_a_phone(self):
        # 4:3 cells filling the width, the large view fitting the window with
        # crisp pixels, every control at least 24x24 CSS pixels.
        folder = pathlib.Path(SCRATCH.name) / "png-sizes"
        run("reelview", ["--png", str(folder), "--force", "FILM.CAP"], SAMPLES_DIR)
        shots = pathlib.Path(os.environ.get("REEL_WEB_SHOTS", SCRATCH.name))
        try:
            for width, height in ((1280, 900), (390, 844)):
                with self.subTest(f"{width}x{height}"):
                    self.driver.set_window_rect(width=width, height=height)
                    self.driver.get(SERVER.address)
                    BROWSER.wait(lambda: self.driver.find_element(By.ID, "status").text
                                 .startswith("Ready"))
                    self.open_samples(["FILM.CAP", "PHOTO.PCX"])
                    # The gallery in view: its five cells and their canvases.
                    self.driver.execute_script("arguments[0].scrollIntoView()",
                                               self.section("FILM.CAP").find_element(
                                                   By.CLASS_NAME, "pictures-head"))
                    BROWSER.wait(lambda: len(self.driver.find_elements(
                        By.CSS_SELECTOR, ".open-picture canvas")) == 5)
                    inner = self.driver.execute_script("return [innerWidth, innerHeight]")
                    cells = self.driver.find_elements(By.CSS_SELECTOR, ".open-picture")
                    self.assertEqual(len(cells), 5)
                    boxes = [self.box_of(cell) for cell in cells]
                    for box in boxes:
                        self.assertAlmostEqual(box[2] / box[3], 4 / 3, delta=0.02, msg=(box, inner))
                    rows = {}
                    for box in boxes:
                        rows.setdefault(round(box[1]), []).append(box)
                    first_row = rows[min(rows)]
                    # The first row fills the width but for the page's margins.
                    self.assertGreater(first_row[-1][0] + first_row[-1][2] - first_row[0][0],
                                       inner[0] - 80)
                    if width > 1000:
                        self.assertGreaterEqual(len(first_row), 4)
                    self.driver.save_screenshot(str(shots / f"web-grid-{width}.png"))
                    for control in self.driver.find_elements(
                            By.CSS_SELECTOR, "button, select, input, [role=button]"):
                        if control.is_displayed():
                            box = self.box_of(control)
                            self.assertGreaterEqual(min(box[2], box[3]), 24,
                                                    control.get_attribute("outerHTML")[:80])
                    cells[2].click()
                    canvas = self.assert_view_shows("FILM.CAP", 3)
                    style = self.driver.execute_script(
                        "return getComputedStyle(arguments[0]).imageRendering", canvas)
                    self.assertEqual(style, "pixelated")
                    box = self.box_of(canvas)
                    self.assertAlmostEqual(box[2] / box[3], 4 / 3, delta=0.02)
                    self.assertLessEqual(box[0] + box[2], inner[0] + 0.5)
                    self.assertLessEqual(box[1] + box[3], inner[1] + 0.5)
                    self.assertGreater(max(box[2] / inner[0], box[3] / inner[1]), 0.6)
                    self.assertTrue(browser.canvas_rgba(self.driver, canvas) ==
                                    png_rgba((folder / "03.png").read_bytes()))
                    self.driver.save_screenshot(str(shots / f"web-view-{width}.png"))
                    self.view_keys(Keys.ESCAPE)
                    BROWSER.wait(lambda: not self.driver.find_element(By.ID, "viewer")
                                 .is_displayed())
        finally:
            self.driver.set_window_rect(width=1200, height=900)

    def test_keyboard_alone_opens_steps_through_and_leaves_the_pictures(self):
        self.open_samples(["FILM.CAP"])
        active = lambda: self.driver.switch_to.active_element  # noqa: E731
        # Tab from the top of the page reaches the first picture's cell.
        self.driver.find_element(By.TAG_NAME, "body").click()
        for _ in range(12):
            self.view_keys(Keys.TAB)
            if "open-picture" in (active().get_attribute("class") or ""):
                break
        self.assertIn("picture 1 of 5", active().get_attribute("aria-label"))
        self.view_keys(Keys.ENTER)
        self.assert_view_shows("FILM.CAP", 1)
        self.view_keys(Keys.ARROW_LEFT)  # nothing before the first
        self.view_keys(Keys.ARROW_RIGHT)
        self.assert_view_shows("FILM.CAP", 2)
        self.view_keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assert_view_shows("FILM.CAP", 5)
        self.assertFalse(self.driver.find_element(By.CSS_SELECTOR, "#viewer .next").is_enabled())
        self.view_keys(Keys.ARROW_LEFT)
        self.assert_view_shows("FILM.CAP", 4)
        # The buttons, reached by Tab, do the same.
        back = self.driver.find_element(By.CSS_SELECTOR, "#viewer .previous")
        for _ in range(6):
            if active() == back:
                break
            self.view_keys(Keys.TAB)
        self.assertEqual(active(), back)
        self.view_keys(Keys.ENTER)
        self.assert_view_shows("FILM.CAP", 3)
        # A swipe to the left goes on.
        canvas = self.driver.find_element(By.CSS_SELECTOR, "#viewer canvas")
        ActionChains(self.driver).move_to_element(canvas).click_and_hold().move_by_offset(
            -150, 0).release().perform()
        self.assert_view_shows("FILM.CAP", 4)
        self.view_keys(Keys.ESCAPE)
        BROWSER.wait(lambda: not self.driver.find_element(By.ID, "viewer").is_displayed())
        self.assertIn("picture 4 of 5", active().get_attribute("aria-label"))

    def test_a_long_capture_keeps_few_cells_and_walks_as_a_grid(self):
        # 320 pictures: the sample capture 64 times over, enough for the
        # picture stores to be renewed on the way.
        film = (SAMPLES_DIR / "FILM.CAP").read_bytes()
        (SAMPLES_DIR / "LONG.CAP").write_bytes(film * 64)
        folder = pathlib.Path(SCRATCH.name) / "png-long"
        run("reelview", ["--png", str(folder), "--force", "LONG.CAP"], SAMPLES_DIR)
        try:
            self.open_samples(["LONG.CAP"])
            gallery = self.section("LONG.CAP").find_element(By.CLASS_NAME, "gallery")
            self.assertEqual(gallery.get_attribute("role"), "grid")
            self.assertEqual(gallery.get_attribute("aria-label"), "The pictures of LONG.CAP")
            columns = int(gallery.get_attribute("aria-colcount"))
            self.assertGreaterEqual(columns, 4)
            self.assertEqual(int(gallery.get_attribute("aria-rowcount")), -(-320 // columns))
            active = lambda: self.driver.switch_to.active_element  # noqa: E731

            def shown():
                """The numbers of the pictures whose cells are elements."""
                return self.driver.execute_script("""
                    return [...arguments[0].querySelectorAll('[role=gridcell]')]
                        .map((cell) => Number(cell.dataset.index) + 1);""", gallery)

            def cells_hold_their_pictures():
                """The cells that are elements: each in its row and column,
                each canvas reelview's picture; gives their numbers."""
                numbers = []
                for row in gallery.find_elements(By.CSS_SELECTOR, "[role=row]"):
                    index = int(row.get_attribute("aria-rowindex"))
                    for cell in row.find_elements(By.CSS_SELECTOR, "[role=gridcell]"):
                        number = (index - 1) * columns + int(cell.get_attribute("aria-colindex"))
                        self.assertIn(f"picture {number} of 320",
                                      cell.find_element(By.TAG_NAME, "button")
                                      .get_attribute("aria-label"))
                        numbers.append(number)
                for canvas in gallery.find_elements(By.TAG_NAME, "canvas"):
                    number = int(canvas.get_attribute("data-picture"))
                    self.assertIn(number, numbers)
                    self.assertTrue(browser.canvas_rgba(self.driver, canvas) == png_rgba(
                        (folder / f"{number:03}.png").read_bytes()), number)
                return numbers

            def labelled(number):
                BROWSER.wait(lambda: f"picture {number} of 320" in
                             (active().get_attribute("aria-label") or ""))
                # The focused cell is in view.
                box = self.box_of(active())
                self.assertTrue(box[1] >= -1 and box[1] + box[3] <= self.driver.execute_script(
                    "return innerHeight") + 1, (number, box))

            # Only the rows near the view are elements.
            first_cells = cells_hold_their_pictures()
            self.assertLess(len(first_cells), 100)
            self.assertEqual(first_cells[0], 1)
            # One Tab stop: Tab from the page's top reaches picture 1, the
            # next Tab leaves the grid for the split form.
            self.driver.find_element(By.TAG_NAME, "body").click()
            for _ in range(12):
                self.view_keys(Keys.TAB)
                if "open-picture" in (active().get_attribute("class") or ""):
                    break
            labelled(1)
            self.view_keys(Keys.TAB)
            self.assertIn("stem", active().get_attribute("class"))
            ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
                Keys.SHIFT).perform()
            labelled(1)
            self.view_keys(Keys.ARROW_UP)
            labelled(1)
            self.view_keys(Keys.ARROW_RIGHT)
            labelled(2)
            self.view_keys(Keys.ARROW_DOWN)
            labelled(2 + columns)
            self.view_keys(Keys.END)
            labelled(2 * columns)
            self.view_keys(Keys.HOME)
            labelled(columns + 1)
            self.view_keys(Keys.ARROW_LEFT)
            labelled(columns)
            self.view_keys(Keys.PAGE_DOWN)
            page_down = int(active().find_element(By.XPATH, "..").get_attribute("data-index")) + 1
            self.assertEqual(page_down % columns, 0)
            self.assertGreater(page_down, 2 * columns)
            self.view_keys(Keys.PAGE_UP)
            labelled(columns)
            ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.END).key_up(
                Keys.CONTROL).perform()
            labelled(320)
            last_cells = shown()
            self.assertIn(320, last_cells)
            self.assertNotIn(1, last_cells)
            self.view_keys(Keys.ARROW_DOWN)
            labelled(320)
            ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.HOME).key_up(
                Keys.CONTROL).perform()
            labelled(1)
            # Scrolled far off, the focused cell stays, and the keys go on
            # from it.
            focused = active()
            self.driver.execute_script("scrollTo(0, document.body.scrollHeight)")
            BROWSER.wait(lambda: gallery.find_elements(By.CSS_SELECTOR,
                                                       "canvas[data-picture='320']"))
            self.assertIn(320, cells_hold_their_pictures())
            self.assertEqual(active(), focused)
            self.view_keys(Keys.ARROW_RIGHT)
            labelled(2)
            # The large view goes over every picture, and back to the grid
            # on the cell of the last one shown.
            ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.END).key_up(
                Keys.CONTROL).perform()
            labelled(320)
            self.view_keys(Keys.ARROW_LEFT, Keys.ARROW_LEFT, Keys.ENTER)
            self.assert_view_shows("LONG.CAP", 318)
            self.view_keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
            canvas = self.assert_view_shows("LONG.CAP", 320)
            self.assertTrue(browser.canvas_rgba(self.driver, canvas) ==
                            png_rgba((folder / "320.png").read_bytes()))
            self.assertFalse(self.driver.find_element(By.CSS_SELECTOR,
                                                      "#viewer .next").is_enabled())
            for _ in range(319):
                self.view_keys(Keys.ARROW_LEFT)
            canvas = self.assert_view_shows("LONG.CAP", 1)
            self.assertTrue(browser.canvas_rgba(self.driver, canvas) ==
                            png_rgba((folder / "001.png").read_bytes()))
            self.view_keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
            self.assert_view_shows("LONG.CAP", 3)
            self.view_keys(Keys.ESCAPE)
            BROWSER.wait(lambda: not self.driver.find_element(By.ID, "viewer").is_displayed())
            labelled(3)
            self.assertIn(3, shown())
            # Every picture, kept before the stores were renewed or after.
            self.section("LONG.CAP").find_element(By.CLASS_NAME, "all-pictures").click()
            with zipfile.ZipFile(io.BytesIO(self.downloaded("LONG-pictures.zip"))) as pictures:
                self.assertEqual(pictures.namelist(),
                                 [png.name for png in sorted(folder.glob("*.png"))])
                for name in pictures.namelist():
                    expected = (folder / name).read_bytes()
                    self.assertEqual(png_chunks(pictures.read(name)), png_chunks(expected), name)
                    self.assertTrue(png_rgba(pictures.read(name)) == png_rgba(expected), name)
        finally:
            (SAMPLES_DIR / "LONG.CAP").unlink()

    def test_a_store_answers_for_pictures_asked_for_before_they_came(self):
        # The page holds what it asks of a store that is being renewed, so
        # that a question may reach a store before its picture: the PNG
        # file is still made from the compressed rows, the pixels from the
        # rows as they came, for a picture and for one the same as it.
        self.driver.set_script_timeout(20)
        answers = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const store = new Worker('store.js', { type: 'module' });
            const answers = {};
            store.onmessage = ({ data }) => {
                if (data.request) {
                    answers[data.request] = data.png ? Array.from(data.png) :
                        Array.from(new Uint8Array(data.pixels));
                    if (Object.keys(answers).length === 3) {
                        store.terminate();
                        done(answers);
                    }
                }
            };
            store.postMessage({ request: 1, key: 'a', png: [['Software', 'test']] });
            store.postMessage({ request: 2, key: 'a', pixels: true });
            store.postMessage({ request: 3, key: 'b', png: [['Software', 'test']] });
            const palette = new Uint8Array(48).map((_, i) => 16 * Math.floor(i / 3) + i % 3);
            // Two rows of three pixels, 4 bits each after the filter byte.
            const rows = new Uint8Array([0, 0x12, 0x30, 0, 0x45, 0x60]);
            store.postMessage({ keep: [{ key: 'a', width: 3, height: 2, palette, rows },
                                       { key: 'b', same: 'a' }] }, [rows.buffer]);
        """)
        rows = bytes([0, 0x12, 0x30, 0, 0x45, 0x60])
        for request in ("1", "3"):
            chunks = dict(png_chunks(bytes(answers[request])))
            self.assertEqual(chunks[b"IHDR"][:10], struct.pack(">IIBB", 3, 2, 4, 3))
            self.assertEqual(chunks[b"IDAT"], rows)
        colours = [1, 2, 3, 4, 5, 6]
        self.assertEqual(answers["2"], [value for colour in colours
                                        for value in (16 * colour, 16 * colour + 1,
                                                      16 * colour + 2, 255)])

    def test_downloads_are_the_files_reelview_writes_chunk_by_chunk(self):
        self.open_samples(["FILM.CAP"])
        folder = pathlib.Path(SCRATCH.name) / "png-downloads"
        run("reelview", ["--png", str(folder), "--force", "FILM.CAP"], SAMPLES_DIR)
        section = self.section("FILM.CAP")
        section.find_elements(By.CSS_SELECTOR, ".open-picture")[1].click()
        self.assert_view_shows("FILM.CAP", 2)
        self.driver.find_element(By.CSS_SELECTOR, "#viewer .download").click()
        downloaded = self.downloaded("FILM-02.png")
        expected = (folder / "02.png").read_bytes()
        self.assertEqual(png_chunks(downloaded), png_chunks(expected))
        self.assertTrue(png_rgba(downloaded) == png_rgba(expected))
        self.view_keys(Keys.ESCAPE)
        section.find_element(By.CLASS_NAME, "all-pictures").click()
        with zipfile.ZipFile(io.BytesIO(self.downloaded("FILM-pictures.zip"))) as pictures:
            self.assertEqual(pictures.namelist(), [png.name for png in sorted(folder.glob("*.png"))])
            for name in pictures.namelist():
                with self.subTest(name):
                    expected = (folder / name).read_bytes()
                    self.assertEqual(png_chunks(pictures.read(name)), png_chunks(expected))
                    self.assertTrue(png_rgba(pictures.read(name)) == png_rgba(expected))

    def test_files_that_are_no_capture_or_too_large_are_told_in_words(self):
        large = SAMPLES_DIR / "HUGE.CAP"
        with open(large, "wb") as sparse:
            sparse.truncate(1_200_000_000)
        try:
            self.open_samples(["PHOTO.PCX", "SCAN.TIF"])
            for name in ("PHOTO.PCX", "SCAN.TIF"):
                section = self.section(name)
                self.assertEqual(section.find_element(By.CLASS_NAME, "not-capture").text,
                                 "This is not a capture file. The page shows the pictures of "
                                 "Vistaloom Live! capture files (.CAP) and picture files (.PIC) "
                                 "only; the report above tells what the file holds.")
                self.assertFalse(section.find_element(By.CLASS_NAME, "split").is_displayed())
                self.assertEqual(section.find_elements(By.CLASS_NAME, "cell"), [])
            BROWSER.open_files([large])
            BROWSER.wait(lambda: self.section("HUGE.CAP").get_attribute("data-failed") == "yes")
            told = ("HUGE.CAP is 1.2 GB, more than this page can hold in the browser's memory "
                    "(up to 500 MB). Use the programs (imgkind, reelsnip, reelview) for files "
                    "that large.")
            self.assertEqual(self.section("HUGE.CAP").find_element(By.CLASS_NAME, "failure").text,
                             told)
            self.assertEqual(self.driver.find_element(By.ID, "status").text, told)
        finally:
            large.unlink()

    def axe_violations(self):
        """What axe-core finds on the page as it is, to WCAG 2.2 AA and its
        best practices: a list of (rule, [elements])."""
        axe = (SITE.parent / "npm" / "node_modules" / "axe-core" / "axe.min.js").read_text()
        self.driver.execute_script(axe)
        found = self.driver.execute_async_script("""
            const done = arguments[0];
            axe.run(document, {runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa',
                                         'best-practice']})
                .then((result) => done(JSON.stringify(result.violations.map((violation) =>
                    [violation.id, violation.nodes.map((node) => node.html)]))),
                      (error) => done(JSON.stringify([['axe failed', [String(error)]]])));
        """)
        return json.loads(found)

    def test_an_accessibility_audit_finds_nothing(self):
        with self.subTest("empty page"):
            self.assertEqual(self.axe_violations(), [])
        self.open_samples(["FILM.CAP", "PHOTO.PCX"])
        with self.subTest("gallery"):
            self.assertEqual(self.axe_violations(), [])
        section = self.section("FILM.CAP")
        field = section.find_element(By.CLASS_NAME, "stem")
        field.send_keys("holiday")
        section.find_element(By.CSS_SELECTOR, ".split button[type=submit]").click()
        BROWSER.wait(section.find_element(By.CLASS_NAME, "answers").is_displayed)
        with self.subTest("split form at its prompt"):
            self.assertEqual(self.axe_violations(), [])
        section.find_elements(By.CSS_SELECTOR, ".open-picture")[0].click()
        self.assert_view_shows("FILM.CAP", 1)
        with self.subTest("large view"):
            self.assertEqual(self.axe_violations(), [])

    def test_the_page_works_offline_after_the_first_visit(self):
        # The service worker keeps the site once it controls the page.
        self.driver.execute_async_script("""
            const done = arguments[0];
            navigator.serviceWorker.ready.then(() => {
                if (navigator.serviceWorker.controller) { done(); return; }
                navigator.serviceWorker.addEventListener('controllerchange', () => done());
            });""")
        manifest = self.driver.execute_async_script("""
            const done = arguments[0];
            fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())
                .then(done, (error) => done(String(error)));""")
        self.assertEqual(manifest["icons"][0]["src"], "favicon.svg")
        global SERVER
        address = SERVER.address
        SERVER.close()
        try:
            self.driver.get(address)
            BROWSER.wait(lambda: self.driver.find_element(By.ID, "status").text.startswith("Ready"))
            self.open_samples(["FILM.CAP"])
            self.assertEqual(len(self.section("FILM.CAP").find_elements(By.TAG_NAME, "canvas")), 5)
        finally:
            SERVER = browser.Site(SITE, address.rsplit(":", 1)[1].strip("/"))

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
        # (The workers' own requests, for the module, are not on this record.)
        self.assertIn(SERVER.address + "decoder.js", urls)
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
