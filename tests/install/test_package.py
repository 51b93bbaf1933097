"""The Debian package, packed by CPack from the program already built: its name, its
control data with the runtime packages it needs, its files, and that apt would install it."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from installtools import (BUILD_DIR, CPACK, VERSION, check_build_dir, expected_files,
                          require_tool)

# The libraries the program links, by the Debian 12 packages that hold them. Qt's X11
# platform plugin ships in libqt6gui6.
RUNTIME_PACKAGES = ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libglib2.0-0",
                    "libxcb1")


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=300, **kw)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        check_build_dir()
        require_tool("dpkg-shlibdeps")  # CPack asks it for the library packages
        cls.out = tempfile.mkdtemp(prefix="seekstrip-package-")
        r = run([CPACK, "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                 "-G", "DEB", "-B", cls.out])
        if r.returncode != 0:
            raise AssertionError(f"cpack failed ({r.returncode}):\n{r.stdout}{r.stderr}")
        cls.cpack_output = r.stdout + r.stderr
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.deb = os.path.join(cls.out, f"seekstrip_{VERSION}_{arch}.deb")
        cls.arch = arch

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name):
        r = run(["dpkg-deb", "-f", self.deb, name])
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.strip()

    def test_package_is_named_for_its_version_and_architecture(self):
        debs = [n for n in os.listdir(self.out) if n.endswith(".deb")]
        self.assertEqual(debs, [os.path.basename(self.deb)], self.cpack_output)
        self.assertEqual(self.field("Package"), "seekstrip")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), self.arch)
        self.assertTrue(self.field("Maintainer"))
        self.assertTrue(self.field("Description").startswith("Search the web"))

    def test_depends_names_the_qt6_and_glib_runtime(self):
        depends = self.field("Depends")
        names = {re.match(r"\s*([a-z0-9][a-z0-9+.-]*)", alt).group(1)
                 for dep in depends.split(",") for alt in dep.split("|")}
        for package in RUNTIME_PACKAGES:
            self.assertIn(package, names, depends)

    def test_holds_the_installed_files_under_usr(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files = {line.split()[-1] for line in listing if line.startswith("-")}
        self.assertEqual(files, {"./usr/" + f for f in expected_files()})
        # The program itself, stripped of the build's debugging data.
        unpacked = os.path.join(self.out, "unpacked")
        self.assertEqual(run(["dpkg-deb", "-x", self.deb, unpacked]).returncode, 0)
        binary = os.path.join(unpacked, "usr", "bin", "seekstrip")
        self.assertTrue(os.access(binary, os.X_OK))
        sections = run(["readelf", "-S", "-W", binary]).stdout
        self.assertIn(".text", sections)
        self.assertNotIn(".debug_info", sections)

    def test_apt_would_install_it_here(self):
        r = run(["apt-get", "install", "--simulate", "--no-install-recommends", self.deb])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertRegex(r.stdout, r"(?m)^Inst seekstrip ")


if __name__ == "__main__":
    unittest.main(verbosity=2)
