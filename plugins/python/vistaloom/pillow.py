# SPDX-License-Identifier: MIT
"""A Pillow plug-in for capture and picture files: importing it is enough.

    >>> import vistaloom.pillow
    >>> from PIL import Image
    >>> image = Image.open("FILM.CAP")
    >>> image.n_frames, image.mode, image.size
    (5, 'P', (640, 200))
    >>> image.seek(1); image.info["picture_mode"], image.info["display_aspect"]
    ('640x350 16 colours', (4, 3))

Each frame is a record's screen as the display path shows it on
`VistaloomImageFile.hardware` (the default hardware, `ati`, shows every
kind): mode P with the exact palette, the pixels unsquared; `info` holds
`record_offset`, `picture_mode` and `display_aspect`. A picture the
hardware refuses raises OSError with the program's message, at open for
the first one and at seek() for the others.
"""
from PIL import Image, ImageFile, ImagePalette

from ._vistaloom import DEFAULT_HARDWARE, Error, File

FORMAT = 'VISTALOOM'
# Bytes 1 and 2 of every record: the kind of record.
KINDS = (b'\x84\xc1', b'\x85\xc1', b'\x86\xc1')


def _accept(prefix):
    return prefix[1:3] in KINDS


class VistaloomImageFile(ImageFile.ImageFile):
    format = FORMAT
    format_description = 'Vistaloom Live! capture or picture'
    hardware = DEFAULT_HARDWARE

    def _open(self):
        try:
            self._capture = File.from_bytes(self.fp.read())
        except Error as error:
            raise SyntaxError(str(error)) from error
        self.n_frames = len(self._capture)
        self.is_animated = self.n_frames > 1
        self._frame = None
        self._show(0)

    def seek(self, frame):
        if not self._seek_check(frame):
            return
        self._show(frame)

    def tell(self):
        return self._frame

    def _show(self, frame):
        try:
            screen = self._capture.screen(frame, self.hardware)
        except Error as error:
            raise OSError(str(error)) from error
        self._frame = frame
        self._size = (screen.width, screen.height)
        self._set_mode('P')
        self.im = Image.frombytes('P', self._size, screen.pixels).im
        self.palette = ImagePalette.raw('RGB', screen.palette)
        self.tile = []
        self.info['record_offset'] = screen.record_offset
        self.info['picture_mode'] = screen.mode
        self.info['display_aspect'] = screen.display_aspect

    def _set_mode(self, mode):
        if hasattr(self, '_mode'):
            self._mode = mode  # Pillow 10 and later
        else:
            self.mode = mode


Image.register_open(FORMAT, VistaloomImageFile, _accept)
Image.register_extensions(FORMAT, ['.cap', '.pic'])
Image.register_mime(FORMAT, 'image/x-vistaloom-capture')
