"""What the install tests share: the build to install from, a temporary prefix, and
running a command as the user the installed program would run as."""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile

BUILD_DIR = os.environ.get("SEEKSTRIP_BUILD_DIR", "")
CMAKE = os.environ.get("SEEKSTRIP_CMAKE", "cmake")
CPACK = os.environ.get("SEEKSTRIP_CPACK", "cpack")
APP_ID = "org.seekstrip.Seekstrip"
VERSION = os.environ.get("SEEKSTRIP_VERSION", "1.10")
ICON_SIZES = (16, 32, 48)
PROGRAM_FILES = ("seekstrip.ini", "engines.dat", "history.dat")

# The desktop of the end-to-end tests (Xvfb, openbox, trayer) is reused as it stands.
sys.path.insert(0, os.environ.get("SEEKSTRIP_E2E_DIR", ""))
from session import as_user  # noqa: E402 (found through the path set just above)


def require_tool(name):
    path = shutil.which(name)
    if not path:
        raise AssertionError(f"{name} is not installed (scripts/deps.sh test installs it)")
    return path


def check_build_dir():
    if not os.path.isfile(os.path.join(BUILD_DIR, "cmake_install.cmake")):
        raise AssertionError(f"SEEKSTRIP_BUILD_DIR is not a configured build: {BUILD_DIR!r}")


def temp_root(name):
    """A temporary folder that every user may enter (mkdtemp makes it private)."""
    root = tempfile.mkdtemp(prefix=f"seekstrip-{name}-")
    os.chmod(root, 0o755)
    return root


def install_into(prefix):
    """`cmake --install` of the built tree into `prefix`; returns its output."""
    check_build_dir()
    r = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix],
                       capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise AssertionError(f"cmake --install failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return r.stdout


def installed_files(prefix):
    """Every file below `prefix`, as paths relative to it."""
    found = set()
    for folder, _, names in os.walk(prefix):
        for n in names:
            found.add(os.path.relpath(os.path.join(folder, n), prefix))
    return found


def expected_files():
    """What an install must hold, relative to its prefix."""
    files = {"bin/seekstrip", "share/seekstrip/help.html",
             f"share/applications/{APP_ID}.desktop",
             f"share/metainfo/{APP_ID}.metainfo.xml",
             f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
             "share/doc/seekstrip/LICENSE", "share/doc/seekstrip/copyright",
             "lib/seekstrip/libseekstrip-network.so"}
    files |= {f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES}
    return files


class RunAs:
    """The user the program runs as in these tests.

    Root may write into any folder, so a root-owned bin/ would not stop a program run by
    root: as root the program runs as `nobody`, for whom a root-owned folder is read-only.
    Anyone else runs it as themselves and the test takes the write bit off the folder.
    """

    def __init__(self):
        self.as_root = os.geteuid() == 0
        if self.as_root:
            pw = pwd.getpwnam("nobody")
            self.uid, self.gid = pw.pw_uid, pw.pw_gid
        else:
            self.uid, self.gid = os.getuid(), os.getgid()

    def argv(self, argv):
        if not self.as_root:
            return list(argv)
        require_tool("setpriv")
        return as_user(self.uid, self.gid, argv)

    def give(self, path):
        """Makes `path` the running user's own (a folder the program may write to)."""
        os.chown(path, self.uid, self.gid)

    def read_only(self, folder):
        """Takes away the running user's right to write into `folder`."""
        if self.as_root:
            os.chown(folder, 0, 0)
            os.chmod(folder, 0o755)
        else:
            os.chmod(folder, 0o555)

    def can_write(self, folder):
        """Whether the running user may create a file in `folder` (asked as that user)."""
        r = subprocess.run(self.argv(["test", "-w", folder]), timeout=30)
        return r.returncode == 0
