"""The options dialog and the About box open in the middle of the screen as a whole: the
window manager's frame, title bar included, is centred, not only the inside of the
window. On openbox and on GNOME's mutter, whose title bars differ in height."""
import time

from dialogs_util import ABOUT, OPTIONS, DialogsTestCase
from program import main


class CentredByFrame:
    def frame_offset(self, title):
        """How far the centre of the box's frame lies from the screen's, in pixels."""
        d = self.d
        x, y, w, h, _ = d.geometry(d.window_frame(d.box_window(title)["id"]))
        return (x + w / 2 - d.screen_w / 2, y + h / 2 - d.screen_h / 2)

    def assert_centred(self, title):
        # The window manager places the box as it maps it: give the place time to settle.
        deadline = time.monotonic() + 5
        while True:
            offset = self.frame_offset(title)
            if abs(offset[0]) <= 1 and abs(offset[1]) <= 1:
                return
            if time.monotonic() > deadline:
                self.fail(f"{title!r} is off the screen's centre by {offset} pixels")
            time.sleep(0.1)

    def test_options_and_about_centred_with_their_frame(self):
        d = self.d
        d.start_program()
        d.strip_window()
        self.open_options()
        self.assert_centred(OPTIONS)
        self.close_options_with_ok()
        self.open_about()
        self.assert_centred(ABOUT)
        self.click(ABOUT, "push button", "OK")
        self.wait_window_gone(ABOUT)


class OpenboxDialogPlacesTest(CentredByFrame, DialogsTestCase):
    desktop_name = "places-openbox"


class MutterDialogPlacesTest(CentredByFrame, DialogsTestCase):
    desktop_name = "places-mutter"
    desktop_kind = "mutter"


if __name__ == "__main__":
    main()
