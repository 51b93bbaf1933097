"""The desktop itself, proven with a small Qt probe before the program is judged on it."""
import os
import unittest

from program import Desktop
from session import group_members, poll


class DesktopTest(unittest.TestCase):
    def test_tray_boxes_handler_and_cleanup(self):
        with Desktop("desktop") as d:
            # The recording handler is the system's default for web addresses.
            d.run(["gio", "open", "http://example.com/x?q=a+b"])
            self.assertEqual(d.wait_recorded(1), ["http://example.com/x?q=a+b"])

            probe = d.start_program(os.environ["SEEKSTRIP_PROBE"])
            box = d.wait_message_box()
            self.assertEqual(box["title"], "Seekstrip")
            self.assertIn("Probe text.", box["text"])
            self.assertEqual(box["buttons"], ["OK"])
            self.assertIn("tray-available 1", d.log("seekstrip"))

            # The icon is docked in trayer through XEmbed, and a real double-click reaches it.
            icon = poll("the probe's icon in the tray", d.program_tray_icons)[0]
            self.assertGreater(icon["y"], 700, "trayer sits at the bottom edge")
            d.screenshot("probe")
            d.answer_box("Seekstrip")
            poll("the answer", lambda: "answered 1024" in d.log("seekstrip"))
            d.xdotool("mousemove", icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2,
                      "click", "--repeat", "2", "--delay", "80", "1")
            poll("the double-click", lambda: "activated 2" in d.log("seekstrip"))

            pids = [p.pid for _, p in d.procs]
        # Every process the desktop started is gone afterwards.
        for pid in pids:  # each was the leader of its own process group
            self.assertEqual(group_members(pid), [], f"processes of group {pid} still run")
        self.assertIsNotNone(probe.returncode)


if __name__ == "__main__":
    unittest.main()
