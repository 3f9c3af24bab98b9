#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The include graph of the tree, from the sources' #include "folder/file.hpp"
lines, between folders and between files: prints each folder's arrows, then
fails when either graph has a cycle or the frame (core/) or the platform
reaches a mode. A file is a header together with its source of the same name
(display/palette.hpp and display/palette.cpp), so that two sources that call
each other through their headers are a cycle.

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


def sources(root):
    """Each source file under the folders, as (path from the root, its includes)."""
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
                    matches = (INCLUDE.match(line) for line in text)
                    yield path, [match.group(1) for match in matches if match]


def folder_graph(files):
    arrows = {}
    for path, includes in files:
        source = folder_of(path)
        for include in includes:
            target = folder_of(include)
            if target and target != source:
                arrows.setdefault(source, {}).setdefault(target, path)
    return arrows


def file_graph(files):
    arrows = {}
    for path, includes in files:
        source = os.path.splitext(path)[0]
        for include in includes:
            target = os.path.splitext(include)[0]
            if folder_of(include) and target != source:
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
    files = list(sources(root))
    arrows = folder_graph(files)
    for source in sorted(arrows):
        print(f'{source} -> {", ".join(sorted(arrows[source]))}')
    faults = []
    cycle = find_cycle(arrows)
    if cycle:
        faults.append('cycle between folders: ' + ' -> '.join(cycle))
    between_files = file_graph(files)
    cycle = find_cycle(between_files)
    if cycle:
        steps = [f'{a} ({between_files[a][b]})' for a, b in zip(cycle, cycle[1:])]
        faults.append('cycle between files: ' + ' -> '.join(steps + [cycle[-1]]))
    for source in sorted(BOTTOM & arrows.keys()):
        for target in sorted(MODES & arrows[source].keys()):
            faults.append(f'{source} reaches the mode {target} ({arrows[source][target]})')
    for fault in faults:
        print('include_graph: ' + fault, file=sys.stderr)
    if not faults:
        print('include_graph: no cycle between folders or files, and neither the frame nor the platform reaches a mode')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
