"""The options dialog and the About box open in the middle of the screen as a whole: the
window manager's frame, title bar included, is centred, not only the inside of the
window. On openbox and on GNOME's mutter, whose title bars differ in height."""
import time

from dialogs import ABOUT, OPTIONS
from program import ProgramTestCase, main


class CentredByFrame:
    def assert_centred(self, title):
        # The window manager places the box as it maps it: give the place time to settle.
        deadline = time.monotonic() + 5
        while True:
            offset = self.d.frame_off_centre(title)
            if abs(offset[0]) <= 1 and abs(offset[1]) <= 1:
                return
            if time.monotonic() > deadline:
                self.fail(f"{title!r} is off the screen's centre by {offset} pixels")
            time.sleep(0.1)

    def test_options_and_about_centred_with_their_frame(self):
        d = self.d
        d.start_program()
        d.strip_window()
        d.open_options()
        self.assert_centred(OPTIONS)
        d.close_options_with_ok()
        d.open_about()
        self.assert_centred(ABOUT)
        d.click_in(ABOUT, "push button", "OK")
        d.wait_window_gone(ABOUT)


class OpenboxDialogPlacesTest(CentredByFrame, ProgramTestCase):
    desktop_name = "places-openbox"


class MutterDialogPlacesTest(CentredByFrame, ProgramTestCase):
    desktop_name = "places-mutter"
    desktop_kind = "mutter"


if __name__ == "__main__":
    main()
