#!/usr/bin/python3
"""Asks a window to close as a window manager does (WM_DELETE_WINDOW), then pings it and waits
for the answer, or for the window to go. The program answers the ping only once it has read
what came before it, so once this returns the program has the close in hand (to act on it
then or to hold it back), or has already acted on it.

usage: close_window.py WINDOW"""
import select
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

ANSWER_WAIT = 20  # seconds
STAMP = 0x6B78  # any time stamp that tells this ping's answer from others

screen = display.Display()
window = screen.create_resource_object("window", int(sys.argv[1], 0))
root = screen.screen().root
protocols = screen.intern_atom("WM_PROTOCOLS")
delete = screen.intern_atom("WM_DELETE_WINDOW")
ping = screen.intern_atom("_NET_WM_PING")
# The answer goes to the root window, for those who watch its structure; the window's own
# structure tells when it goes.
root.change_attributes(event_mask=X.StructureNotifyMask)
window.change_attributes(event_mask=X.StructureNotifyMask)


def send(data):
    window.send_event(event.ClientMessage(window=window, client_type=protocols, data=(32, data)))


send([delete, X.CurrentTime, 0, 0, 0])
send([ping, STAMP, window.id, 0, 0])
screen.flush()

deadline = time.monotonic() + ANSWER_WAIT
while time.monotonic() < deadline:
    while screen.pending_events():
        answer = screen.next_event()
        if (answer.type == X.ClientMessage and answer.client_type == protocols and
                answer.data[1][0] == ping and answer.data[1][1] == STAMP):
            sys.exit(0)
        if answer.type == X.DestroyNotify and answer.window.id == window.id:
            sys.exit(0)
    select.select([screen.fileno()], [], [], 0.1)
sys.exit("the window did not answer the ping")
