#!/usr/bin/python3
"""Prints a checksum of the pointer's image as the X server shows it now, from its XFIXES
extension: the same image gives the same line."""
import hashlib

from Xlib import display

screen = display.Display()
screen.xfixes_query_version()
image = screen.xfixes_get_cursor_image(screen.screen().root)
pixels = repr((image.width, image.height, image.xhot, image.yhot, list(image.cursor_image)))
print(hashlib.md5(pixels.encode()).hexdigest())
