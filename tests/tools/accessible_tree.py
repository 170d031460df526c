#!/usr/bin/python3
"""Prints the accessible objects of one running application as JSON, as a
screen reader sees them over AT-SPI: role, name, description, extents on the
screen, and whether each is showing or checked.

Usage: accessible_tree.py APPLICATION-NAME
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def describe(node, out):
    try:
        extents = node.get_extents(Atspi.CoordType.SCREEN)
        states = node.get_state_set()
        out.append({
            "role": node.get_role_name(),
            "name": node.get_name() or "",
            "description": node.get_description() or "",
            "x": extents.x, "y": extents.y, "width": extents.width, "height": extents.height,
            "showing": states.contains(Atspi.StateType.SHOWING),
            "checked": states.contains(Atspi.StateType.CHECKED),
        })
        for i in range(node.get_child_count()):
            describe(node.get_child_at_index(i), out)
    except gi.repository.GLib.Error:
        pass  # gone while being read


def main():
    wanted = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    nodes = []
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is not None and application.get_name() == wanted:
            # Read everything afresh: texts change while the app runs.
            application.set_cache_mask(Atspi.Cache.NONE)
            application.clear_cache()
            describe(application, nodes)
    json.dump(nodes, sys.stdout)
    return 0 if nodes else 1


if __name__ == "__main__":
    sys.exit(main())
