# SPDX-License-Identifier: MIT
"""The web edition in Debian's chromium, headless, driven by selenium: the
site served on 127.0.0.1 by tools/serve_web.py, downloads into a folder of
the caller's, and every request the page makes on record."""
import base64
import json
import os
import pathlib
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class Site:
    """The built site folder served on 127.0.0.1 until close(), on `port`
    or on any free one."""

    def __init__(self, folder, port="0"):
        self.process = subprocess.Popen(
            [sys.executable, str(ROOT / "tools" / "serve_web.py"), str(folder), port],
            stdout=subprocess.PIPE, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address.startswith("http://127.0.0.1:"):
            self.close()
            raise RuntimeError(f"the site server did not start: {self.address!r}")

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()


class Browser:
    """Headless chromium on a fresh profile, downloads into `downloads`."""

    def __init__(self, downloads):
        self.profile = tempfile.TemporaryDirectory(prefix="reel-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1200,900",
                     f"--user-data-dir={self.profile.name}"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        options.add_experimental_option("prefs", {
            "download.default_directory": str(downloads),
            "download.prompt_for_download": False,
        })
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": str(downloads)})

    def close(self):
        self.driver.quit()
        self.profile.cleanup()

    def wait(self, condition, timeout=30):
        return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
            lambda driver: condition())

    def open_files(self, paths):
        chooser = self.driver.find_element(By.ID, "files")
        chooser.send_keys("\n".join(str(path) for path in paths))

    def requested_urls(self):
        """Every URL the page asked for since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def console_errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE"]


def canvas_rgba(driver, canvas):
    """The canvas's pixels as bytes, 4 per pixel."""
    text = driver.execute_script("""
        const canvas = arguments[0];
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return btoa(text);
    """, canvas)
    return base64.b64decode(text)
