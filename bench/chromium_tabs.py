#!/usr/bin/env python3
"""One headless Chromium that reads every page of a list in JOBS tabs it
reuses, over its DevTools protocol: each tab loads a page, waits for its load
event, and reads document.documentElement.outerHTML, as --dump does for its
HTML view. Usage: chromium_tabs.py CHROMIUM LIST JOBS. Exits 0 when every page
was read."""
import json
import os
import subprocess
import sys
import tempfile
import time

import websocket


def main():
    chromium, list_path, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(list_path) as f:
        addresses = [line.strip() for line in f if line.strip()]
    profile = tempfile.mkdtemp(prefix="chromium-tabs-")
    browser = subprocess.Popen(
        [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-port=0",
         "--user-data-dir=" + profile, "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and len(open(port_file).read().split()) == 2:
                break
            time.sleep(0.05)
        port, path = open(port_file).read().split()
        socket = websocket.create_connection("ws://127.0.0.1:%s%s" % (port, path), timeout=60)
        ids = iter(range(1, 1 << 30))

        def send(method, params=None, session=None):
            message = {"id": next(ids), "method": method, "params": params or {}}
            if session:
                message["sessionId"] = session
            socket.send(json.dumps(message))
            return message["id"]

        def wait_reply(wanted):
            while True:
                message = json.loads(socket.recv())
                if message.get("id") == wanted:
                    return message.get("result", {})

        sessions = []
        for _ in range(jobs):
            target = wait_reply(send("Target.createTarget", {"url": "about:blank"}))["targetId"]
            session = wait_reply(send("Target.attachToTarget",
                                      {"targetId": target, "flatten": True}))["sessionId"]
            wait_reply(send("Page.enable", session=session))
            sessions.append(session)

        pending = list(reversed(addresses))
        state = {}  # session: ("loading", None) or ("reading", request id)
        read = 0

        def start(session):
            if pending:
                send("Page.navigate", {"url": pending.pop()}, session)
                state[session] = ("loading", None)
            else:
                state.pop(session, None)

        for session in sessions:
            start(session)
        while state:
            message = json.loads(socket.recv())
            session = message.get("sessionId")
            if message.get("method") == "Page.loadEventFired" and session in state:
                request = send("Runtime.evaluate",
                               {"expression": "document.documentElement.outerHTML",
                                "returnByValue": True}, session)
                state[session] = ("reading", request)
            elif "id" in message and session in state and state[session] == ("reading", message["id"]):
                if "result" in message.get("result", {}):
                    read += 1
                start(session)
        socket.close()
        return 0 if read == len(addresses) else 1
    finally:
        browser.terminate()
        browser.wait()


if __name__ == "__main__":
    sys.exit(main())
