#!/usr/bin/env python3
"""Includes that run up the layers, planted into copies of the tree: the layer
check names each one, and the room targets refuse to compile them.

Usage: test_planted_includes.py SOURCE_DIR BUILD_DIR
"""
import json
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE_DIR = Path()
BUILD_DIR = Path()

# (file of src/, planted line, whether the layer check must refuse it)
CHECK_CASES = [
    ("library/snap.cpp", "#include <app/app_state.h>", True),
    ("library/snap.cpp", '#include "app/app_state.h"', True),
    ("support/log.cpp", '#include "../editor/editor_model.h"', True),
    ("capture/widgets/overlay_window.cpp", '#include "../../editor/editor_model.h"', True),
    ("editor/editor_model.cpp", '#  include "./../app/app_state.h"', True),
    # A private bundle, by name and by climbing to it.
    ("editor/editor_model.cpp", "#include <recognition/tesseract/tesseract_text_recognizer.h>", True),
    ("library/snap.cpp", '#include "../platform/x11/xcb_connection.h"', True),
    ("platform/x11/x11_platform_services.cpp", '#include "platform/sway/sway_ipc.h"', True),
    # Down the layers, in every form: allowed.
    ("editor/editor_model.cpp", "#include <support/log.h>", False),
    ("editor/widgets/editor_view.cpp", '#include "../../library/snap.h"', False),
    ("capture/widgets/overlay_window.cpp", '#include "../capture_manager.h"', False),
    ("app/app_state.cpp", '#include "../platform/portal/portal_request.h"', False),
    ("platform/portal/portal_platform_services.cpp", '#include "../sway/sway_ipc.h"', False),
]

# (room target, file of its tree, planted line): what the compiler must refuse.
COMPILE_CASES = [
    ("velkin_library", "library/snap.cpp", "#include <app/app_state.h>"),
    ("velkin_support", "support/log.cpp", '#include "../editor/editor_model.h"'),
    ("velkin_capture", "capture/capture_manager.cpp", '#include "capture/widgets/overlay_window.h"'),
]


def plant(path, line):
    """Appends LINE to the file at PATH (replacing a link by a file) and
    returns the line number it got."""
    text = path.read_text()
    if not text.endswith("\n"):
        text += "\n"
    path.unlink()
    path.write_text(text + line + "\n")
    return text.count("\n") + 1


class LayerCheck(unittest.TestCase):
    def run_check(self, root):
        return subprocess.run(["bash", str(SOURCE_DIR / "scripts/check_layers.sh"), str(root)],
                              capture_output=True, text=True)

    def test_planted_includes(self):
        with tempfile.TemporaryDirectory() as work:
            root = Path(work) / "src"
            shutil.copytree(SOURCE_DIR / "src", root)
            planted = [(plant(root / file, line), file, line, refused) for file, line, refused in CHECK_CASES]
            result = self.run_check(root)
            self.assertEqual(result.returncode, 1, result.stdout)
            for line_number, file, line, refused in planted:
                with self.subTest(file=file, line=line):
                    named = f"{root / file}:{line_number}: {line}" in result.stdout
                    self.assertEqual(named, refused, result.stdout)


class RoomTargets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        entries = json.loads((BUILD_DIR / "compile_commands.json").read_text())
        cls.commands = {entry["file"]: entry for entry in entries}

    def syntax_check(self, entry, tree, copy, source):
        """The build's own command for ENTRY, with TREE swapped for COPY and
        compiling SOURCE without writing anything."""
        arguments = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        if Path(arguments[0]).name == "ccache":
            arguments = arguments[1:]
        command, skip = [], False
        for argument in arguments:
            if skip:
                skip = False
                continue
            if argument in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
                continue
            if argument in ("-c", "-MD", "-MMD") or argument == entry["file"]:
                continue
            if argument in (str(tree), f"-I{tree}"):
                argument = argument.replace(str(tree), str(copy))
            command.append(argument)
        command += ["-fsyntax-only", str(source)]
        return subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)

    def test_upward_includes_do_not_compile(self):
        for target, file, line in COMPILE_CASES:
            with self.subTest(target=target, line=line), tempfile.TemporaryDirectory() as work:
                tree = BUILD_DIR / "rooms" / target
                entry = self.commands.get(str(tree / file))
                self.assertIsNotNone(entry, f"{target} does not compile {file} from its tree")
                copy = Path(work) / target
                shutil.copytree(tree, copy, symlinks=True)

                untouched = self.syntax_check(entry, tree, copy, copy / file)
                self.assertEqual(untouched.returncode, 0, untouched.stderr)

                plant(copy / file, line)
                planted = self.syntax_check(entry, tree, copy, copy / file)
                self.assertNotEqual(planted.returncode, 0, f"{line} compiles in {target}")
                included = line.split()[-1].strip('<>"')
                self.assertIn(f"{included}: No such file or directory", planted.stderr)


if __name__ == "__main__":
    SOURCE_DIR, BUILD_DIR = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    unittest.main(argv=sys.argv[:1], verbosity=2)
