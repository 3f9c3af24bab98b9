#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The gdk-pixbuf loader as GTK programs meet it, against reelview's PNG
files: GdkPixbuf through Python's GObject bindings with a loader cache and
a file type database of its own in a temporary folder, the thumbnailer
(in a bubblewrap sandbox like GNOME's, where bwrap can make one), and the
bad files of the fuzz corpus.

    gdk_pixbuf_test.py BIN_DIR LOADER QUERY_LOADERS SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf, GLib  # noqa: E402

BIN, LOADER, QUERY_LOADERS, SOURCE = (os.path.abspath(path) for path in sys.argv[1:5])
SYSTEM_LOADERS = os.path.join(os.path.dirname(QUERY_LOADERS), '2.10.0', 'loaders')
FRAME_MICROSECONDS = 2_000_000


def run(*command, cwd=None, env=None, given=b''):
    done = subprocess.run(command, cwd=cwd, env=env, check=False, capture_output=True,
                          input=given)
    if done.returncode != 0:
        raise AssertionError('%s failed (%d): %s' % (' '.join(command), done.returncode,
                                                     done.stderr.decode(errors='replace')))
    return done


class Setup:
    """The samples, reelview's square-pixel PNG files of them, the fuzz
    corpus, a loader cache and a file type database."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        top = self.folder.name
        self.samples = os.path.join(top, 'samples')
        run(os.path.join(BIN, 'make_samples'), self.samples)
        self.corpus = os.path.join(top, 'corpus')
        run(os.path.join(BIN, 'make_fuzz_seeds'), self.corpus)
        self.pngs = os.path.join(top, 'png')
        run(os.path.join(BIN, 'reelview'), '--png', self.pngs, '--square-pixels',
            os.path.join(self.samples, 'FILM.CAP'))
        loaders = [os.path.join(SYSTEM_LOADERS, name) for name in sorted(os.listdir(SYSTEM_LOADERS))]
        self.cache = os.path.join(top, 'loaders.cache')
        with open(self.cache, 'wb') as cache:
            cache.write(run(QUERY_LOADERS, *loaders, LOADER).stdout)
        self.data = os.path.join(top, 'share')
        os.makedirs(os.path.join(self.data, 'mime', 'packages'))
        with open(os.path.join(SOURCE, 'desktop', 'vistaloom-utilities.xml'), 'rb') as xml, \
                open(os.path.join(self.data, 'mime', 'packages', 'vistaloom.xml'), 'wb') as copy:
            copy.write(xml.read())
        run('update-mime-database', os.path.join(self.data, 'mime'))
        self.env = dict(os.environ, GDK_PIXBUF_MODULE_FILE=self.cache,
                        XDG_DATA_DIRS=self.data + ':/usr/share')


SETUP = Setup()
os.environ.update(SETUP.env)


def png(number):
    return GdkPixbuf.Pixbuf.new_from_file(os.path.join(SETUP.pngs, '%02d.png' % number))


def rgb(pixbuf):
    """The pixels as rows of RGB bytes, whatever the row stride and alpha."""
    data = pixbuf.get_pixels()
    channels = pixbuf.get_n_channels()
    stride = pixbuf.get_rowstride()
    rows = []
    for y in range(pixbuf.get_height()):
        row = data[y * stride:y * stride + pixbuf.get_width() * channels]
        if channels == 4:
            row = bytes(b for i, b in enumerate(row) if i % 4 != 3)
        rows.append(bytes(row))
    return rows


class GdkPixbufLoader(unittest.TestCase):
    def test_a_capture_opens_at_its_first_picture_as_reelview_writes_it(self):
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(os.path.join(SETUP.samples, 'FILM.CAP'))
        self.assertEqual((pixbuf.get_width(), pixbuf.get_height()), (640, 480))
        self.assertEqual(rgb(pixbuf), rgb(png(1)))

    def test_the_pictures_of_a_capture_are_the_frames_of_an_animation(self):
        animation = GdkPixbuf.PixbufAnimation.new_from_file(
            os.path.join(SETUP.samples, 'FILM.CAP'))
        self.assertFalse(animation.is_static_image())
        self.assertEqual(rgb(animation.get_static_image()), rgb(png(1)))
        start = GLib.TimeVal()
        iterator = animation.get_iter(start)
        self.assertEqual(iterator.get_delay_time(), FRAME_MICROSECONDS // 1000)
        pictures = sorted(os.listdir(SETUP.pngs))
        self.assertEqual(len(pictures), 5)
        for number in range(1, len(pictures) + 2):
            with self.subTest(frame=number):
                expected = png((number - 1) % len(pictures) + 1)
                frame = iterator.get_pixbuf()
                self.assertEqual((frame.get_width(), frame.get_height()),
                                 (expected.get_width(), expected.get_height()))
                self.assertEqual(rgb(frame), rgb(expected))
                start.tv_sec += FRAME_MICROSECONDS // 1_000_000
                iterator.advance(start)

    def test_a_picture_file_is_a_still_image(self):
        run(os.path.join(BIN, 'reelsnip'), 'FILM.CAP', 'PIC', cwd=SETUP.samples, given=b'y')
        for number in range(1, 6):
            with self.subTest(picture=number):
                animation = GdkPixbuf.PixbufAnimation.new_from_file(
                    os.path.join(SETUP.samples, 'PIC%02d.PIC' % number))
                self.assertTrue(animation.is_static_image())
                self.assertEqual(rgb(animation.get_static_image()), rgb(png(number)))

    def test_bad_files_give_a_clear_error(self):
        corpus = os.path.join(SETUP.corpus, 'picture_file')
        bad = [name for name in sorted(os.listdir(corpus)) if name.startswith('bad_')]
        self.assertGreater(len(bad), 5)
        for name in bad:
            with self.subTest(file=name):
                with open(os.path.join(corpus, name), 'rb') as file:
                    data = file.read()
                loader = GdkPixbuf.PixbufLoader.new_with_type('vistaloom')
                try:
                    loader.write(data)
                    loader.close()
                    self.assertIsNotNone(loader.get_pixbuf())
                except GLib.Error as error:
                    self.assertTrue(error.message)
                    self.assertNotIn('did not give a reason', error.message)
                    if data:
                        self.assertEqual(error.domain, 'gdk-pixbuf-error-quark')

    def test_a_file_of_no_picture_says_what_reelview_says(self):
        loader = GdkPixbuf.PixbufLoader.new_with_type('vistaloom')
        with open(os.path.join(SETUP.samples, 'PHOTO.PCX'), 'rb') as file:
            loader.write(file.read())
        with self.assertRaises(GLib.Error) as raised:
            loader.close()
        self.assertEqual(raised.exception.message, 'Cannot display this picture format')


class Thumbnailer(unittest.TestCase):
    @staticmethod
    def thumbnail(command_prefix, source, output):
        run(*command_prefix, 'gdk-pixbuf-thumbnailer', '-s', '256', source, output,
            env=SETUP.env)

    def expected(self):
        return GdkPixbuf.Pixbuf.new_from_file_at_size(
            os.path.join(SETUP.pngs, '01.png'), 256, 256)

    def test_the_thumbnail_is_the_first_picture_at_its_display_aspect(self):
        with tempfile.TemporaryDirectory() as out:
            self.thumbnail([], os.path.join(SETUP.samples, 'FILM.CAP'),
                           os.path.join(out, 'thumb.png'))
            thumbnail = GdkPixbuf.Pixbuf.new_from_file(os.path.join(out, 'thumb.png'))
        self.assertEqual((thumbnail.get_width(), thumbnail.get_height()), (256, 192))
        self.assertEqual(rgb(thumbnail), rgb(self.expected()))

    def test_the_thumbnailer_needs_nothing_but_its_input_and_output(self):
        try:
            run('bwrap', '--ro-bind', '/', '/', 'true')
        except (OSError, AssertionError):
            self.skipTest('bwrap cannot make a sandbox here')
        with tempfile.TemporaryDirectory() as out:
            # As GNOME's thumbnail sandbox: the system read-only, no network,
            # no home, only the input file and the output folder.
            binds = ['--ro-bind', '/usr', '/usr', '--symlink', 'usr/lib', '/lib',
                     '--symlink', 'usr/lib64', '/lib64', '--symlink', 'usr/bin', '/bin',
                     '--ro-bind', '/etc/ld.so.cache', '/etc/ld.so.cache',
                     '--proc', '/proc', '--dev', '/dev', '--tmpfs', '/tmp',
                     '--ro-bind', os.path.dirname(LOADER), os.path.dirname(LOADER),
                     '--ro-bind', SETUP.cache, SETUP.cache,
                     '--ro-bind', SETUP.data, SETUP.data,
                     '--ro-bind', os.path.join(SETUP.samples, 'FILM.CAP'), '/tmp/input.cap',
                     '--bind', out, '/tmp/output',
                     '--unshare-all', '--die-with-parent', '--']
            libraries = os.path.dirname(os.path.dirname(LOADER))
            if libraries != os.path.dirname(LOADER):
                binds[binds.index('--unshare-all'):binds.index('--unshare-all')] = [
                    '--ro-bind', libraries, libraries]
            self.thumbnail(['bwrap', *binds], '/tmp/input.cap', '/tmp/output/thumb.png')
            thumbnail = GdkPixbuf.Pixbuf.new_from_file(os.path.join(out, 'thumb.png'))
        self.assertEqual(rgb(thumbnail), rgb(self.expected()))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
