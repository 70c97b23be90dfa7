#!/usr/bin/python3
"""Archive sizes of the archiver module against jlha (level 0, -lh5-) and
gzip -9 on text and source inputs of 1 to 3 KB.

Usage: compare_sizes.py BUILD_DIR [--markdown]

The inputs are cut from files every Debian system has (licence texts, C
headers) and from this repository's own sources, so that the table can be
made again anywhere. All sizes are whole files in bytes; "gzip data" is the
deflate stream, gzip -9 -n minus its 18 bytes of header and trailer, and
"data" columns are the member data (archive minus header and end marker).
"""
import ctypes
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

INPUTS = [
    # name, source file, bytes
    ("gpl-1000.txt", "/usr/share/common-licenses/GPL-3", 1000),
    ("gpl-2000.txt", "/usr/share/common-licenses/GPL-3", 2000),
    ("gpl-3000.txt", "/usr/share/common-licenses/GPL-3", 3000),
    ("apache-2000.txt", "/usr/share/common-licenses/Apache-2.0", 2000),
    ("artistic-2500.txt", "/usr/share/common-licenses/Artistic", 2500),
    ("stdio-2900.h", "/usr/include/stdio.h", 2900),
    ("string-1500.h", "/usr/include/string.h", 1500),
    ("parser-2900.cpp", os.path.join(REPO, "archiver/lh5_parser.cpp"), 2900),
    ("crc16-1000.cpp", os.path.join(REPO, "archiver/crc16.cpp"), 1000),
    ("cmake-1200.txt", os.path.join(REPO, "archiver/CMakeLists.txt"), 1200),
]


def pack_ours(module, archive, path):
    if os.path.exists(archive):
        os.remove(archive)
    buffer = ctypes.create_string_buffer(128)
    line = 'a -a1 -ji0 "%s" "%s"' % (archive, path)
    result = module.Unlha(None, line.encode(), buffer, 128)
    if result != 0:
        raise RuntimeError("Unlha failed: %d %s" % (result, buffer.value))
    return os.path.getsize(archive)


def pack_jlha(folder, name):
    archive = os.path.join(folder, "jlha.lzh")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["jlha", "c0q", archive, name], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.getsize(archive)


def gzip_data(path):
    out = subprocess.run(["gzip", "-9", "-n", "-c", path], check=True, stdout=subprocess.PIPE)
    return len(out.stdout) - 18


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    module = ctypes.CDLL(os.path.join(sys.argv[1], "bin", "unlha32.so"))
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for name, source, size in INPUTS:
            with open(source, "rb") as f:
                data = f.read(size)
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            overhead = 25 + len(name)
            ours = pack_ours(module, os.path.join(folder, "ours.lzh"), path)
            jlha = pack_jlha(folder, name)
            rows.append((name, len(data), ours, ours - overhead, jlha, jlha - overhead,
                         gzip_data(path)))
    header = ("input", "bytes", "ours", "ours data", "jlha", "jlha data", "gzip data")
    if "--markdown" in sys.argv:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for row in rows:
            print("| " + " | ".join(str(x) for x in row) + " |")
    else:
        print("%-18s %6s %6s %9s %6s %9s %9s" % header)
        for row in rows:
            print("%-18s %6d %6d %9d %6d %9d %9d" % row)
    total = [sum(r[i] for r in rows) for i in (3, 5, 6)]
    print("total data: ours %d, jlha %d, gzip %d" % tuple(total))


if __name__ == "__main__":
    main()
