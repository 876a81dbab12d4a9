#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the comment files of diagnosis.klb that are not text: a bitmap, an animated GIF, an
uncompressed AVI clip and an HTML page (cp1251). Everything is drawn here; run it again to
remake them."""
import math
import struct

W, H = 96, 64


def frame(t):
    """An RGB picture (rows top to bottom) of a throat-red circle moving across a light field."""
    cx = 20 + (W - 40) * (0.5 + 0.5 * math.sin(t))
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            d = math.hypot(x - cx, y - H / 2)
            if d < 14:
                row.append((200, 40, 40))
            elif d < 17:
                row.append((120, 20, 20))
            else:
                row.append((235, 240, 250) if (x // 8 + y // 8) % 2 else (220, 228, 242))
        rows.append(row)
    return rows


def bmp(rows):
    pad = (4 - (W * 3) % 4) % 4
    data = b"".join(bytes(c for px in row for c in (px[2], px[1], px[0])) + b"\0" * pad for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def gif(frames):
    # One palette of 128 colours (every colour quantised to 5 levels); 8-bit codes with a clear
    # code before the dictionary would widen them, so the data needs no real compression.
    levels = [0, 64, 128, 192, 255]
    palette = [(r, g, b) for r in levels for g in levels for b in levels][:125]
    palette += [(0, 0, 0)] * (128 - len(palette))

    def index(px):
        q = [min(range(5), key=lambda i: abs(levels[i] - c)) for c in px]
        return q[0] * 25 + q[1] * 5 + q[2]

    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF6, 0, 0))
    for c in palette:
        out += bytes(c)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for rows in frames:
        out += b"\x21\xf9\x04\x00\x08\x00\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, W, H, 0)
        codes = bytearray()
        pixels = [index(px) for row in rows for px in row]
        for i, p in enumerate(pixels):
            if i % 120 == 0:
                codes.append(128)  # clear
            codes.append(p)
        codes.append(129)  # end
        out += b"\x07"
        for i in range(0, len(codes), 255):
            block = codes[i:i + 255]
            out += bytes([len(block)]) + block
        out += b"\x00"
    out += b"\x3b"
    return bytes(out)


def avi(frames, fps=8):
    pad = (4 - (W * 3) % 4) % 4
    size = (W * 3 + pad) * H
    chunks = [b"".join(bytes(c for px in row for c in (px[2], px[1], px[0])) + b"\0" * pad for row in reversed(rows))
              for rows in frames]

    def chunk(tag, data):
        return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")

    def lst(tag, data):
        return b"LIST" + struct.pack("<I", len(data) + 4) + tag + data

    avih = struct.pack("<IIIIIIIIII4I", 1000000 // fps, size * fps, 0, 0x10, len(frames), 0, 1, size, W, H, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, fps, 0, len(frames), size,
                       0xFFFFFFFF, 0, 0, 0, W, H)
    strf = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, size, 0, 0, 0, 0)
    hdrl = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi_data = b""
    index = b""
    offset = 4
    for data in chunks:
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(data))
        c = chunk(b"00db", data)
        movi_data += c
        offset += len(c)
    movi = lst(b"movi", movi_data)
    body = b"AVI " + hdrl + movi + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


PAGE = """<html><head><title>Возраст</title></head><body>
<h2>Почему важен возраст</h2>
<p>Детям до 12 лет лекарства подбирает педиатр: дозы для взрослых им не подходят.</p>
<p>Введите полное число лет.</p>
</body></html>
"""

if __name__ == "__main__":
    frames = [frame(2 * math.pi * i / 12) for i in range(12)]
    open("gorlo.bmp", "wb").write(bmp(frames[3]))
    open("ves.gif", "wb").write(gif(frames[::2]))
    open("kartina.avi", "wb").write(avi(frames))
    open("vozrast.htm", "wb").write(PAGE.replace("\n", "\r\n").encode("cp1251"))
