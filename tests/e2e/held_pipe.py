#!/usr/bin/python3
"""Keeps a writer of a FIFO waiting until told to let it go: makes the FIFO's buffer one page,
fills that page and keeps only a reader open, so that a writer opens it at once and then
finds no room. Writes READY once the page is full. Once the file GO exists, reads the filler
and everything else until the last writer closes, and writes what came after the filler to
OUTPUT.

usage: held_pipe.py FIFO READY GO OUTPUT"""
import fcntl
import os
import sys
import time

F_SETPIPE_SZ = 1031
PAGE = 4096

fifo, ready, go, output = sys.argv[1:5]
both = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
fcntl.fcntl(both, F_SETPIPE_SZ, PAGE)
filled = 0
try:
    while True:
        filled += os.write(both, b"-" * PAGE)
except BlockingIOError:
    pass
reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
os.close(both)
with open(ready, "w") as note:
    note.write(f"{filled}\n")

while not os.path.exists(go):
    time.sleep(0.05)
os.set_blocking(reader, True)
received = bytearray()
while chunk := os.read(reader, 65536):
    received += chunk
if received[:filled] != b"-" * filled:
    sys.exit("the filler did not come back first")
with open(output, "wb") as out:
    out.write(received[filled:])
