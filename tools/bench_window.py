#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures of reelview's window under Xvfb with a window manager (evilwm),
full screen at 1366x768:

  - key to new screen: the time from a Right key sent (XTest) to the first
    change of the screen, over PRESSES pictures of 640x480 256 colours,
    with the picture fitted to the screen (1024x768 of scaled pixels) and at
    one screen pixel per picture pixel (the 1 key): median and worst;
  - the grid of 2,000 pictures (make_viewer_bench_files --long): the time
    from the t key until the title says every small picture is made, and
    the peak memory of the process (VmHWM).

    tools/bench_window.py [build folder] [presses]
"""
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build')
PRESSES = int(sys.argv[2]) if len(sys.argv) > 2 else 200

x11 = ctypes.CDLL('libX11.so.6')
xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int),
                ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int),
                ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int)]


ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


class Screen:
    def __init__(self, name):
        self.display = x11.XOpenDisplay(name.encode())
        if not self.display:
            sys.exit('cannot open display ' + name)
        self.root = x11.XDefaultRootWindow(self.display)

    def strip(self, y):
        """The bytes of line y of the screen."""
        pointer = x11.XGetImage(self.display, self.root, 0, y, 1366, 1, ALL_PLANES, Z_PIXMAP)
        image = XImage.from_address(pointer)
        data = ctypes.string_at(image.data, image.bytes_per_line)
        x11.XFree(image.data)
        x11.XFree(pointer)
        return data

    def key(self, name):
        code = x11.XKeysymToKeycode(self.display, x11.XStringToKeysym(name.encode()))
        xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        x11.XFlush(self.display)


def start_display(folder):
    read, write = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1366x768x24',
                               '-nolisten', 'tcp'], pass_fds=[write],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b''
    while not number.endswith(b'\n'):
        number += os.read(read, 1)
    os.close(read)
    name = ':' + number.decode().strip()
    manager = subprocess.Popen(['evilwm', '-display', name, '-fn', 'fixed'],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    return server, manager, name


def title_of(name):
    found = subprocess.run(['xdotool', 'search', '--class', 'reelview', 'getwindowname'],
                           env=dict(os.environ, DISPLAY=name), capture_output=True, text=True)
    return found.stdout.strip().splitlines()[-1] if found.stdout.strip() else ''


def wait_for_title(name, start, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if title_of(name).startswith(start):
            return True
        time.sleep(0.005)
    return False


def key_to_screen(name, screen, capture, actual_size):
    viewer = subprocess.Popen([os.path.join(BUILD, 'bin', 'reelview'), capture],
                              env=dict(os.environ, DISPLAY=name), stdout=subprocess.DEVNULL)
    wait_for_title(name, os.path.basename(capture) + ' - 1/')
    screen.key('f')
    time.sleep(1)
    screen.key('i')  # no status line: only the picture changes
    if actual_size:
        screen.key('1')
    time.sleep(0.5)
    times = []
    for _ in range(PRESSES):
        before = screen.strip(384)
        start = time.perf_counter()
        screen.key('Right')
        while screen.strip(384) == before:
            if time.perf_counter() - start > 10:
                sys.exit('the screen did not change')
        times.append(time.perf_counter() - start)
    screen.key('q')
    viewer.wait()
    return times


def grid(name, screen, capture):
    viewer = subprocess.Popen([os.path.join(BUILD, 'bin', 'reelview'), '--hardware', 'vga',
                               capture], env=dict(os.environ, DISPLAY=name),
                              stdout=subprocess.DEVNULL)
    wait_for_title(name, 'LONG.CAP - 1/')
    # reelview has become reelview-window under the same process id.
    start = time.perf_counter()
    screen.key('t')
    end = start + 600
    while title_of(name) != 'reelview - 2000 pictures' and time.perf_counter() < end:
        time.sleep(0.005)
    elapsed = time.perf_counter() - start
    with open('/proc/%d/status' % viewer.pid) as status:
        peak = [line.split()[1] for line in status if line.startswith('VmHWM')][0]
    screen.key('q')
    viewer.wait()
    return elapsed, int(peak)


def main():
    scratch = tempfile.mkdtemp()
    server, manager, name = start_display(scratch)
    try:
        subprocess.run([os.path.join(BUILD, 'bin', 'make_viewer_bench_files'), scratch],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run([os.path.join(BUILD, 'bin', 'make_viewer_bench_files'), '--long', scratch],
                       check=True, stdout=subprocess.DEVNULL)
        # Ten different pictures, one after another as often as the presses need.
        ten = open(os.path.join(scratch, 'TEN.CAP'), 'rb').read()
        capture = os.path.join(scratch, 'MANY.CAP')
        with open(capture, 'wb') as many:
            many.write(ten * (PRESSES // 10 + 2))
        screen = Screen(name)
        for label, actual in (('fitted 1024x768', False), ('one pixel a pixel', True)):
            times = key_to_screen(name, screen, capture, actual)
            print('key to new screen, %s: median %.1f ms, worst %.1f ms over %d presses' %
                  (label, 1000 * statistics.median(times), 1000 * max(times), len(times)))
        elapsed, peak = grid(name, screen, os.path.join(scratch, 'LONG.CAP'))
        print('grid of 2,000 pictures: every small picture made in %.2f s; peak memory %d KB' %
              (elapsed, peak))
    finally:
        manager.terminate()
        server.terminate()
        shutil.rmtree(scratch)


if __name__ == '__main__':
    main()
