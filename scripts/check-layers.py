#!/usr/bin/env python3
"""Fails when an #include crosses the layers the wrong way.

Each folder may include the folders below it, as CONTRIBUTING.md draws them;
an include of a header of a folder that is not listed for it (an arrow
running up, or sideways into another module's insides) is reported with its
file and line. A folder whose insides others must not reach names the headers
it shows them.
"""
import os
import re
import sys

# folder: the folders whose headers it may include
allowed = {
    "encoder": set(),
    "platform": set(),
    "output": {"encoder", "platform"},
    "archiver": {"platform"},
    "restore": {"platform", "archiver", "output", "encoder"},
    "app": {"encoder", "platform", "output", "archiver", "restore"},
    "cli": {"app", "output", "platform"},
}

# folder: the only headers other folders may include (none listed: all).
# The archiver is a module: its C interface and the format's checksum only.
# restore/ shows the client side of its modules and the set's pure parts,
# never a module's insides.
public = {
    "archiver": {"unlha.h", "crc16.h"},
    "restore": {"restore_module.h", "set_assembly.h", "recovery_symbol.h", "erasure_code.h",
                "set_shares.h", "symbol_check.h", "restored_name.h", "safe_name.h"},
}

# (from, to): the only headers of `to` that `from` may include. The tool
# reaches platform/ only for its messages' language and its start-up limit,
# and output/ only for the image types its options name.
narrowed = {
    ("cli", "platform"): {"translated_text.h", "time_text.h", "file_size_limit.h"},
    ("cli", "output"): {"image_type.h", "sheet_format.h", "sheet_layout.h", "symbol_file_name.h"},
}

include = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def headers_by_name(root):
    where = {}
    for folder in allowed:
        for path, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(".h"):
                    where.setdefault(name, set()).add(folder)
    return where


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    where = headers_by_name(root)
    faults = []
    for folder, may in allowed.items():
        for path, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                file = os.path.join(path, name)
                with open(file, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        found = include.match(line)
                        if not found:
                            continue
                        header = os.path.basename(found.group(1))
                        owners = where.get(header, set())
                        if not owners or folder in owners:
                            continue
                        owner = sorted(owners)[0]
                        relative = os.path.relpath(file, root)
                        if owner not in may:
                            faults.append(f"{relative}:{number}: {folder}/ may not include {owner}/{header}")
                        elif (folder, owner) in narrowed and header not in narrowed[(folder, owner)]:
                            faults.append(f"{relative}:{number}: {folder}/ includes of {owner}/ only "
                                          f"{', '.join(sorted(narrowed[(folder, owner)]))}")
                        elif owner in public and header not in public[owner]:
                            faults.append(
                                f"{relative}:{number}: {owner}/{header} is inside {owner}/; "
                                f"include {', '.join(sorted(public[owner]))}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
