# SPDX-License-Identifier: MIT
"""Vistaloom Live! capture and picture files as the DOS display path shows
them, on a simulated PC of the time.

    >>> import vistaloom
    >>> film = vistaloom.File("FILM.CAP")
    >>> len(film)
    5
    >>> screen = film.screen(1, hardware="ega")
    >>> screen.width, screen.height, screen.colour_count, screen.display_aspect
    (640, 350, 16, (4, 3))

`import vistaloom.pillow` lets Pillow open the files too.
"""
from ._vistaloom import (DEFAULT_HARDWARE, HARDWARE, Error, File, NotShown, Screen,
                         __version__)

__all__ = ['DEFAULT_HARDWARE', 'HARDWARE', 'Error', 'File', 'NotShown', 'Screen',
           '__version__']
