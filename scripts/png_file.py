"""The PNG container shared by the content scripts: filtered scanlines in, file bytes out."""
import struct
import zlib


def png_bytes(width, height, scanlines, colour_type=6):
    """scanlines: every row's filter byte followed by its pixels (colour type 6 RGBA, 2 RGB)."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(scanlines), 9))
            + chunk(b"IEND", b""))
