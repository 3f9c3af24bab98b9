#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Python module and its Pillow plug-in against reelview's PNG files, on
every sample and every hardware: every pixel and palette entry equal, the
frames of a capture, info, and the bad files of the fuzz corpus.

    python_test.py BIN_DIR PYTHON_PACKAGE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

BIN, PACKAGE = (os.path.abspath(path) for path in sys.argv[1:3])
sys.path.insert(0, PACKAGE)

from PIL import Image  # noqa: E402

import vistaloom  # noqa: E402
import vistaloom.pillow  # noqa: E402

NOT_SHOWN = 'Cannot display this picture with your\ngraphics hardware.'


def run(*command, cwd=None, given=b''):
    done = subprocess.run(command, cwd=cwd, check=False, capture_output=True, input=given)
    if done.returncode != 0:
        raise AssertionError('%s failed: %s' % (' '.join(command), done.stderr.decode()))
    return done


class Samples:
    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = self.folder.name
        run(os.path.join(BIN, 'make_samples'), self.path)
        run(os.path.join(BIN, 'reelsnip'), 'FILM.CAP', 'PIC', cwd=self.path, given=b'y')
        self.names = ['FILM.CAP'] + ['PIC%02d.PIC' % n for n in range(1, 6)]
        self.corpus = os.path.join(self.path, 'corpus')
        run(os.path.join(BIN, 'make_fuzz_seeds'), self.corpus)

    def pngs(self, name, hardware):
        out = os.path.join(self.path, 'png-%s-%s' % (name, hardware))
        if not os.path.exists(out):
            # The exit status tells of pictures the hardware refused.
            subprocess.run([os.path.join(BIN, 'reelview'), '--hardware', hardware, '--png', out,
                            name], cwd=self.path, check=False, capture_output=True)
        if not os.path.exists(out):
            return []
        return [os.path.join(out, png) for png in sorted(os.listdir(out))]


SAMPLES = Samples()


def indexed(image):
    """Pixels and palette of a mode P image, the palette cut to its colours."""
    colours = len(image.getpalette()) // 3
    return image.tobytes(), bytes(image.getpalette()[:3 * colours])


class PillowPlugin(unittest.TestCase):
    def tearDown(self):
        vistaloom.pillow.VistaloomImageFile.hardware = vistaloom.DEFAULT_HARDWARE

    def test_every_frame_is_reelviews_picture_on_every_hardware(self):
        for hardware in vistaloom.HARDWARE:
            vistaloom.pillow.VistaloomImageFile.hardware = hardware
            for name in SAMPLES.names:
                with self.subTest(file=name, hardware=hardware):
                    pngs = SAMPLES.pngs(name, hardware)
                    try:
                        image = Image.open(os.path.join(SAMPLES.path, name))
                    except OSError as error:
                        # The first picture is refused on this hardware.
                        self.assertEqual(str(error), NOT_SHOWN)
                        if name.endswith('.PIC'):
                            self.assertEqual(pngs, [])
                        continue
                    with image:
                        self.assertEqual(image.format, 'VISTALOOM')
                        shown = []
                        for frame in range(image.n_frames):
                            try:
                                image.seek(frame)
                            except OSError as error:
                                self.assertEqual(str(error), NOT_SHOWN)
                                continue
                            self.assertEqual(image.mode, 'P')
                            shown.append((indexed(image), image.info.copy()))
                    self.assertEqual(len(shown), len(pngs))
                    for (pixels, info), png_path in zip(shown, pngs):
                        with Image.open(png_path) as png:
                            self.assertEqual(pixels, indexed(png))
                            self.assertEqual(str(info['record_offset']),
                                             png.info['Record offset'])
                            self.assertEqual(info['picture_mode'], png.info['Picture mode'])
                        self.assertEqual(info['display_aspect'], (4, 3))

    def test_a_capture_opens_at_its_first_picture_and_seeks(self):
        image = Image.open(os.path.join(SAMPLES.path, 'FILM.CAP'))
        self.addCleanup(image.close)
        self.assertEqual((image.n_frames, image.is_animated), (5, True))
        self.assertEqual((image.tell(), image.size, image.mode), (0, (640, 200), 'P'))
        image.seek(3)
        self.assertEqual((image.tell(), image.size), (3, (320, 200)))
        self.assertEqual(len(image.getpalette()), 3 * 256)
        image.seek(0)
        self.assertEqual(image.size, (640, 200))
        with self.assertRaises(EOFError):
            image.seek(5)

    def test_bad_files_give_a_clear_error(self):
        corpus = os.path.join(SAMPLES.corpus, 'picture_file')
        for name in sorted(os.listdir(corpus)):
            if not name.startswith('bad_'):
                continue
            with self.subTest(file=name):
                try:
                    with Image.open(os.path.join(corpus, name)) as image:
                        for frame in range(getattr(image, 'n_frames', 1)):
                            image.seek(frame)
                            image.load()
                except (Image.UnidentifiedImageError, OSError) as error:
                    self.assertTrue(str(error))


class Module(unittest.TestCase):
    def test_the_screen_is_unsquared_with_its_aspect(self):
        film = vistaloom.File(os.path.join(SAMPLES.path, 'FILM.CAP'))
        self.assertEqual(len(film), film.record_count)
        screen = film.screen(1)
        self.assertEqual((screen.width, screen.height, screen.colour_count),
                         (640, 350, 16))
        self.assertEqual(len(screen.pixels), 640 * 350)
        self.assertEqual(len(screen.palette), 3 * 16)
        self.assertEqual(screen.display_aspect, (4, 3))
        square = film.screen(1, square_pixels=True)
        self.assertEqual((square.width, square.height), (640, 480))

    def test_bytes_and_descriptors_open_the_same_file(self):
        path = os.path.join(SAMPLES.path, 'FILM.CAP')
        with open(path, 'rb') as file:
            data = file.read()
            file.seek(0)
            from_fd = vistaloom.File.from_fd(file.fileno())
        expected = vistaloom.File(path).screen(4).pixels
        for film in (vistaloom.File.from_bytes(data), from_fd):
            self.assertEqual(film.screen(4).pixels, expected)

    def test_failures_are_exceptions_with_the_text(self):
        with self.assertRaises(vistaloom.Error) as raised:
            vistaloom.File(os.path.join(SAMPLES.path, 'missing.cap'))
        self.assertIn('No such file or directory', str(raised.exception))
        with self.assertRaises(vistaloom.Error) as raised:
            vistaloom.File(os.path.join(SAMPLES.path, 'PHOTO.PCX'))
        self.assertEqual(str(raised.exception), 'Cannot display this picture format')
        film = vistaloom.File(os.path.join(SAMPLES.path, 'FILM.CAP'))
        with self.assertRaises(vistaloom.NotShown) as raised:
            film.screen(4, hardware='ega')
        self.assertEqual(str(raised.exception), NOT_SHOWN)
        with self.assertRaises(IndexError):
            film.screen(5)
        with self.assertRaises(ValueError):
            film.screen(0, hardware='mono')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
