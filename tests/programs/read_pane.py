#!/usr/bin/python3
"""A screen reader's view of the window, through AT-SPI.

read_pane.py PID NAME: the text that the accessible object named NAME of
process PID offers, its caret and its selection, as one JSON object; exits 1
when the object is not found.
read_pane.py --names PID: the role and the name of every accessible object of
the process, as a JSON list of pairs."""
import json
import sys

import pyatspi


def find(node, name, depth=0):
    if node is None or depth > 60:
        return None
    try:
        if node.name == name and node.getRole() == pyatspi.ROLE_TEXT:
            try:
                node.queryText()
                return node
            except NotImplementedError:
                pass
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), name, depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def names(node, out, depth=0):
    if node is None or depth > 60:
        return
    try:
        out.append([node.getRoleName(), node.name])
        for i in range(node.childCount):
            names(node.getChildAtIndex(i), out, depth + 1)
    except Exception:
        pass


def main():
    listing = sys.argv[1] == "--names"
    pid = int(sys.argv[2] if listing else sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            if listing:
                out = []
                names(app, out)
                print(json.dumps(out))
                return 0
            pane = find(app, sys.argv[2])
            if pane is not None:
                text = pane.queryText()
                selection = list(text.getSelection(0)) if text.getNSelections() > 0 else None
                print(json.dumps({"text": text.getText(0, -1), "caret": text.caretOffset,
                                  "characters": text.characterCount, "selection": selection}))
                return 0
    return 1


sys.exit(main())
