#!/usr/bin/env python3
"""Unwraps a WOFF 1.0 font into the plain TrueType/OpenType file it carries.

Qt loads TTF/OTF everywhere, WOFF only where its FreeType was built with zlib, so the program ships
the unwrapped file. WOFF is a lossless container (each table zlib-compressed or stored as is), so
the output is the original font, byte for byte in every table.
    scripts/woff_to_ttf.py input.woff output.ttf
"""
import struct
import sys
import zlib


def unwrap(data: bytes) -> bytes:
    signature, flavor, length, num_tables = struct.unpack(">4sIIH", data[:14])
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    entries = []
    for i in range(num_tables):
        tag, offset, comp_len, orig_len, checksum = struct.unpack(">4sIIII", data[44 + 20 * i: 64 + 20 * i])
        raw = data[offset: offset + comp_len]
        table = zlib.decompress(raw) if comp_len < orig_len else raw
        if len(table) != orig_len:
            raise ValueError(f"table {tag!r}: {len(table)} bytes, expected {orig_len}")
        entries.append((tag, checksum, table))

    entry_selector = max(num_tables.bit_length() - 1, 0)
    search_range = (1 << entry_selector) * 16
    out = bytearray(struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector,
                                num_tables * 16 - search_range))
    offset = 12 + 16 * num_tables
    directory, body = bytearray(), bytearray()
    for tag, checksum, table in sorted(entries, key=lambda e: e[0]):
        directory += struct.pack(">4sIII", tag, checksum, offset + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    return bytes(out + directory + body)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        ttf = unwrap(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(ttf)
