"""`cmake --install` into a temporary prefix: every file where a desktop looks for it, the
icons at their real sizes, and the desktop entry and metadata accepted by the validators."""

import configparser
import os
import shutil
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET

from installtools import (APP_ID, ICON_SIZES, VERSION, expected_files, install_into,
                          installed_files, require_tool, temp_root)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


class InstallFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = temp_root("install")
        cls.prefix = os.path.join(cls.root, "prefix")
        install_into(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, rel):
        return os.path.join(self.prefix, rel)

    def test_every_file_is_installed_and_nothing_else(self):
        self.assertEqual(installed_files(self.prefix), expected_files())
        self.assertTrue(os.access(self.path("bin/seekstrip"), os.X_OK))
        with open(self.path("share/doc/seekstrip/LICENSE")) as f:
            licence = f.read()
        self.assertIn("MIT License", licence)
        self.assertIn("Copyright (c) 2026 The Seekstrip developers", licence)

    def test_icons_have_the_size_of_their_folder(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                icon = self.path(f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
                self.assertEqual(png_size(icon), (size, size))
        svg = ET.parse(self.path(f"share/icons/hicolor/scalable/apps/{APP_ID}.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_desktop_entry_validates_and_names_the_program_and_icon(self):
        entry = self.path(f"share/applications/{APP_ID}.desktop")
        r = subprocess.run([require_tool("desktop-file-validate"), entry],
                           capture_output=True, text=True, timeout=60)
        # desktop-file-validate reports errors and hints on its output; both count.
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(entry)
        d = parser["Desktop Entry"]
        self.assertEqual(d["Name"], "Seekstrip")
        self.assertTrue(d["Comment"])
        self.assertIn("Utility", d["Categories"].split(";"))
        # The entry starts the program found in PATH, as installed in bin/.
        self.assertEqual(d["Exec"].split()[0], "seekstrip")
        self.assertEqual(d["Icon"], APP_ID)

    def test_metadata_validates_and_matches_the_entry(self):
        meta = self.path(f"share/metainfo/{APP_ID}.metainfo.xml")
        r = subprocess.run([require_tool("appstreamcli"), "validate", "--no-net", meta],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        root = ET.parse(meta).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual(root.findtext("provides/binary"), "seekstrip")
        self.assertEqual(root.findtext("project_license"), "MIT")
        self.assertEqual([r.get("version") for r in root.iterfind("releases/release")],
                         [VERSION])


if __name__ == "__main__":
    unittest.main(verbosity=2)
