#!/usr/bin/python3
"""What a screen reader is told of text changes, through AT-SPI.

text_changes.py PID SECONDS: listens to the text-changed events of process
PID for SECONDS; prints "listening" once it does, then, at the end, the
events as a JSON list of [type, offset, length, characters of the object]."""
import json
import sys

import pyatspi
from gi.repository import GLib


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2])
    events = []

    def changed(event):
        try:
            if event.host_application.get_process_id() != pid:
                return
            count = event.source.queryText().characterCount
        except Exception:
            count = -1
        events.append([event.type, event.detail1, event.detail2, count])

    pyatspi.Registry.registerEventListener(changed, "object:text-changed")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    print("listening", flush=True)
    pyatspi.Registry.start()
    print(json.dumps(events), flush=True)
    return 0


sys.exit(main())
