#!/usr/bin/python3
"""A screen reader's view of the pane: through AT-SPI, the text that the
accessible object named "Extracted text" of process PID offers, and its caret.
Prints one JSON object; exits 1 when the object is not found."""
import json
import sys

import pyatspi


def find(node, depth=0):
    if node is None or depth > 60:
        return None
    try:
        if node.name == "Extracted text":
            try:
                node.queryText()
                return node
            except NotImplementedError:
                pass
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            pane = find(app)
            if pane is not None:
                text = pane.queryText()
                print(json.dumps({"text": text.getText(0, -1), "caret": text.caretOffset,
                                  "characters": text.characterCount}))
                return 0
    return 1


sys.exit(main())
