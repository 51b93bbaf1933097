"""Small file systems of the tests' making (a tmpfs that is read-only or full) and records
of a folder's files, to show what the program wrote there or left alone."""
import os
import subprocess
import time

from session import HarnessError


def mount_tmpfs(test, folder, size):
    """A tmpfs of `size` at `folder`, unmounted when the test ends; skips the test where
    this machine does not let the test mount (not root, a container without the right)."""
    os.makedirs(folder, exist_ok=True)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=755", "tmpfs", folder],
                       capture_output=True, text=True)
    if r.returncode != 0:
        test.skipTest("cannot mount a tmpfs here: " + r.stderr.strip())
    test.addCleanup(unmount, folder)
    return folder


def remount_read_only(folder):
    subprocess.run(["mount", "-o", "remount,ro", folder], check=True, capture_output=True)


def unmount(folder):
    for _ in range(50):  # the program may still be ending
        if subprocess.run(["umount", folder], capture_output=True).returncode == 0:
            return
        time.sleep(0.1)
    subprocess.run(["umount", "-l", folder], capture_output=True)


def fill_up(folder):
    """Fills the file system holding `folder` until a write fails for want of space."""
    path = os.path.join(folder, "filler")
    with open(path, "wb", buffering=0) as f:
        while True:
            try:
                f.write(b"\0" * 1024)
            except OSError:
                break
    # Nothing more fits, not even one byte of a new file.
    try:
        with open(os.path.join(folder, "probe"), "wb", buffering=0) as f:
            f.write(b"x")
        raise HarnessError("the file system is not full")
    except OSError:
        pass
    finally:
        if os.path.exists(os.path.join(folder, "probe")):
            os.remove(os.path.join(folder, "probe"))
    return path


def snapshot(folder):
    """name -> bytes of every file in a folder (folders inside it are left out)."""
    out = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


def folder_state(folder):
    """Every file of a folder: name -> (bytes, modification time in ns)."""
    state = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            state[name] = (f.read(), os.stat(path).st_mtime_ns)
    return state
