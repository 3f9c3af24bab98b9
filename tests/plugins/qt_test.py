#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Qt image plug-in through a QImageReader program, with QT_PLUGIN_PATH
in a temporary folder, against reelview's square-pixel PNG files: every
pixel and palette entry equal, imageCount() and jumpToImage() over a
capture, and the bad files of the fuzz corpus.

    qt_test.py BIN_DIR PLUGIN
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

BIN, PLUGIN = (os.path.abspath(path) for path in sys.argv[1:3])


def run(*command, cwd=None, env=None, given=b''):
    done = subprocess.run(command, cwd=cwd, env=env, check=False, capture_output=True,
                          input=given)
    if done.returncode != 0:
        raise AssertionError('%s failed: %s' % (' '.join(command), done.stderr.decode()))
    return done


class Setup:
    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = self.folder.name
        run(os.path.join(BIN, 'make_samples'), self.path)
        run(os.path.join(BIN, 'reelsnip'), 'FILM.CAP', 'PIC', cwd=self.path, given=b'y')
        run(os.path.join(BIN, 'make_fuzz_seeds'), os.path.join(self.path, 'corpus'))
        plugins = os.path.join(self.path, 'plugins', 'imageformats')
        os.makedirs(plugins)
        shutil.copy(PLUGIN, plugins)
        self.env = dict(os.environ, QT_PLUGIN_PATH=os.path.dirname(plugins),
                        QT_QPA_PLATFORM='offscreen')

    def read(self, source, prefix, check=True):
        command = [os.path.join(BIN, 'qt_read_pictures'), source, prefix]
        if check:
            return run(*command, cwd=self.path, env=self.env)
        return subprocess.run(command, cwd=self.path, env=self.env, check=False,
                              capture_output=True)


SETUP = Setup()


def indexed(path):
    with Image.open(path) as image:
        colours = len(image.getpalette()) // 3
        return image.mode, image.size, image.tobytes(), bytes(image.getpalette()[:3 * colours])


class QtImagePlugin(unittest.TestCase):
    def test_every_image_is_reelviews_square_picture(self):
        run(os.path.join(BIN, 'reelview'), '--png', 'png', '--square-pixels', 'FILM.CAP',
            cwd=SETUP.path)
        sources = [('FILM.CAP', range(1, 6))] + [('PIC%02d.PIC' % n, [n]) for n in range(1, 6)]
        for source, pictures in sources:
            with self.subTest(file=source):
                done = SETUP.read(source, 'qt-' + source)
                self.assertEqual(done.stdout.decode().split('\n')[:2],
                                 ['format vistaloom', 'count %d' % len(pictures)])
                for image, picture in enumerate(pictures, 1):
                    read = indexed(os.path.join(SETUP.path, 'qt-%s-%d.png' % (source, image)))
                    expected = indexed(os.path.join(SETUP.path, 'png', '%02d.png' % picture))
                    self.assertEqual(read[0], 'P')
                    self.assertEqual(read[1:], expected[1:])

    def test_the_content_decides_not_the_name(self):
        shutil.copy(os.path.join(SETUP.path, 'FILM.CAP'), os.path.join(SETUP.path, 'film.bin'))
        done = SETUP.read('film.bin', 'qt-bin')
        self.assertIn('count 5', done.stdout.decode())

    def test_bad_files_give_a_clear_error(self):
        corpus = os.path.join(SETUP.path, 'corpus', 'picture_file')
        for name in sorted(os.listdir(corpus)):
            if not name.startswith('bad_'):
                continue
            with self.subTest(file=name):
                source = os.path.join(SETUP.path, name + '.cap')
                shutil.copy(os.path.join(corpus, name), source)
                done = SETUP.read(source, 'qt-' + name, check=False)
                self.assertIn(done.returncode, (0, 1), done.stderr)
                if done.returncode == 1:
                    self.assertTrue(done.stderr.strip())


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
