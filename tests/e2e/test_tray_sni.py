"""The notification icon under a StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator
extension): the icon is an item on the session bus, Activate (a single click in those
hosts) brings the strip back, and the menu is exported for the host to draw."""
import re

from program import ProgramTestCase, main
from program_files import settings_lines
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]
ITEM = "org.kde.StatusNotifierItem"


class StatusNotifierTest(ProgramTestCase):
    desktop_name = "tray-sni"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The watcher is there before the program starts, as on such a desktop.
        cls.watcher = cls.d.start_sni_watcher()

    def test_activate_restores_and_the_menu_is_exported(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, SM="True", DE="Test"), ENGINES, [])
        d.start_program()
        service = d.sni_item(self.watcher)
        self.assertEqual(d.program_tray_icons(), [], "no icon docked in the XEmbed tray")
        self.assertEqual(d.shown_strips(), [], "the strip must not be on the screen")

        tip = d.gdbus_call(service, "/StatusNotifierItem",
                           "org.freedesktop.DBus.Properties.Get", ITEM, "ToolTip")
        self.assertIn("'Seekstrip'", tip)
        menu_path = re.search(r"objectpath '([^']+)'", d.gdbus_call(
            service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", ITEM,
            "Menu")).group(1)
        self.assertNotEqual(menu_path, "/NO_DBUSMENU")
        layout = d.gdbus_call(service, menu_path, "com.canonical.dbusmenu.GetLayout", "0",
                              "-1", "[]")
        # Each item: its properties, the label with "_" for the access key, a separator by
        # its type, a hidden one with visible false.
        entries = re.findall(r"<\(\d+, \{([^{}]*)\}, (?:@av )?\[\]\)>", layout)
        shown = []
        for props in entries:
            if "'visible': <false>" in props:
                continue
            label = re.search(r"'label': <'([^']*)'>", props)
            shown.append("-" if "'type': <'separator'>" in props else label and label.group(1))
        self.assertEqual(shown, ["_Options...", "_Restore", "-", "Online Help...", "_About...",
                                 "-", "E_xit"], layout)

        d.gdbus_call(service, "/StatusNotifierItem", f"{ITEM}.Activate", "0", "0")
        strip = d.strip_window()
        poll("the strip at its stored place", lambda: d.geometry(strip["id"])[:2] == (300, 40))
        d.wait_search_box_focused(strip)
        d.screenshot("restored-by-activate")

        # Shown again, the strip's own menu is the Part's and offers Minimize.
        names = [n for n, _ in d.open_strip_menu()]
        self.assertEqual(names, ["Options...", "Minimize", "Online Help...", "About...",
                                 "Exit"])
        d.key("Escape")


if __name__ == "__main__":
    main()
