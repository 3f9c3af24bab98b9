#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The include-graph check on small trees: a cycle between two files of one
folder fails, as does one between folders, and a tree without one passes."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(__file__), '..', '..', 'tools', 'include_graph.py')


def check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, includes in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w', encoding='utf-8') as text:
                text.writelines(f'#include "{include}"\n' for include in includes)
        return subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True,
                              check=False)


class IncludeGraphTest(unittest.TestCase):
    def test_two_sources_that_call_each_other_are_a_cycle(self):
        result = check({
            'display/driver.hpp': [], 'display/driver.cpp': ['display/driver.hpp', 'display/strips.hpp'],
            'display/strips.hpp': [], 'display/strips.cpp': ['display/strips.hpp', 'display/driver.hpp'],
        })
        self.assertEqual(result.returncode, 1)
        self.assertIn('cycle between files: display/driver (display/driver.cpp) -> '
                      'display/strips (display/strips.cpp) -> display/driver', result.stderr)

    def test_a_cycle_through_a_header_is_found(self):
        result = check({
            'split/run.hpp': ['split/state.hpp'], 'split/run.cpp': ['split/extract.hpp'],
            'split/state.hpp': [], 'split/extract.hpp': [],
            'split/extract.cpp': ['split/extract.hpp', 'split/run.hpp'],
        })
        self.assertEqual(result.returncode, 1)
        self.assertIn('cycle between files: split/extract', result.stderr)

    def test_a_cycle_between_folders_is_found(self):
        result = check({'apps/a.cpp': ['viewer/b.hpp'], 'viewer/b.hpp': [],
                        'viewer/b.cpp': ['apps/c.hpp'], 'apps/c.hpp': []})
        self.assertEqual(result.returncode, 1)
        self.assertIn('cycle between folders: apps -> viewer -> apps', result.stderr)

    def test_levelled_files_pass(self):
        result = check({
            'display/driver.hpp': [], 'display/driver.cpp': ['display/driver.hpp', 'display/strips.hpp',
                                                             'display/mode.hpp'],
            'display/strips.hpp': [], 'display/strips.cpp': ['display/strips.hpp', 'display/mode.hpp'],
            'display/mode.hpp': [], 'display/mode.cpp': ['display/mode.hpp'],
        })
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn('no cycle between folders or files', result.stdout)


if __name__ == '__main__':
    unittest.main()
