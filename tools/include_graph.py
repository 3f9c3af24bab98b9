#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The include graph between the folders of the tree, from the sources'
#include "folder/file.hpp" lines: prints each folder's arrows, then fails when
the graph has a cycle or the frame (core/) or the platform reaches a mode.

    tools/include_graph.py [source root]
"""
import os
import re
import sys

# Longest first, so that platform/host is told from platform.
FOLDERS = sorted(['apps', 'core', 'typeinfo', 'split', 'display', 'videoprobe', 'viewer',
                  'platform', 'platform/host', 'platform/sim', 'fixtures', 'tests', 'fuzz',
                  'bench', 'tools', 'web', 'vistaloom'], key=len, reverse=True)
MODES = {'typeinfo', 'split', 'display', 'videoprobe'}
BOTTOM = {'core', 'platform', 'platform/host', 'platform/sim'}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    for folder in FOLDERS:
        if path.startswith(folder + '/'):
            return folder
    return None


def include_graph(root):
    arrows = {}
    for top in FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if not name.endswith(('.cpp', '.hpp')):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                source = folder_of(path)
                if source != top:
                    continue  # counted under its own, deeper folder
                with open(os.path.join(directory, name), encoding='utf-8',
                          errors='replace') as text:
                    for line in text:
                        match = INCLUDE.match(line)
                        target = folder_of(match.group(1)) if match else None
                        if target and target != source:
                            arrows.setdefault(source, {}).setdefault(target, path)
    return arrows


def find_cycle(arrows):
    state = {}

    def visit(node, trail):
        state[node] = 'open'
        for target in sorted(arrows.get(node, {})):
            if state.get(target) == 'open':
                return trail + [node, target]
            if target not in state:
                found = visit(target, trail + [node])
                if found:
                    return found
        state[node] = 'done'
        return None

    for node in sorted(arrows):
        if node not in state:
            found = visit(node, [])
            if found:
                return found[found.index(found[-1]):]
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    arrows = include_graph(root)
    for source in sorted(arrows):
        print(f'{source} -> {", ".join(sorted(arrows[source]))}')
    faults = []
    cycle = find_cycle(arrows)
    if cycle:
        faults.append('cycle: ' + ' -> '.join(cycle))
    for source in sorted(BOTTOM & arrows.keys()):
        for target in sorted(MODES & arrows[source].keys()):
            faults.append(f'{source} reaches the mode {target} ({arrows[source][target]})')
    for fault in faults:
        print('include_graph: ' + fault, file=sys.stderr)
    if not faults:
        print('include_graph: no cycle, and neither the frame nor the platform reaches a mode')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
