"""A program that records its whole argument list, as a browser the program starts, and the
lists it recorded."""
import os
import shlex


def make_argv_recorder(path, record_file):
    """A program that records its whole argument list: the count, then each argument,
    every field ended by a NUL byte, so that an argument holding a line break still shows
    as one argument."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> " + shlex.quote(record_file) + "\n")
    os.chmod(path, 0o755)
    return path


def argv_records(record_file):
    """[[argument, ...], ...] per start of an argv recorder."""
    try:
        with open(record_file, "rb") as f:
            fields = f.read().split(b"\0")[:-1]
    except FileNotFoundError:
        return []
    starts = []
    while fields:
        count = int(fields[0])
        starts.append([a.decode("utf-8") for a in fields[1:1 + count]])
        fields = fields[1 + count:]
    return starts
