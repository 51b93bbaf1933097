"""The driver's methods for the program's message boxes: read through the accessibility bus
(title, text, buttons and their places), answered with the real mouse or keyboard, and
counted as they come (BoxCounter, made by box_counter())."""

import time

from session import TIMEOUT, HarnessError, poll

FILE_ERROR = "Seekstrip could not use the file "


class MessagesDriver:
    def message_boxes(self):
        """The program's open message boxes: [{'title', 'text', 'buttons'}] via at-spi."""
        self.check_alive()
        return self.atspi("--boxes")

    def wait_message_box(self):
        return poll("a message box", self.message_boxes)[0]

    def box_windows(self, title="Seekstrip"):
        """The X windows of the program's open boxes with this title, found through X alone
        (also for a program that is not on the desktop's accessibility bus): its viewable
        windows so titled that are not the strip (a dialog, or taller than the strip)."""
        return [win for win in self.program_windows()
                if win["state"] == "IsViewable" and win["name"] == title
                and ("DIALOG" in win["type"] or win["h"] > 80)]

    def box_window(self, title):
        """The X window of a box with this title (a dialog, not the strip)."""
        return poll(f"the box window {title!r}", lambda: (self.box_windows(title) or [None])[0])

    def frame_off_centre(self, title):
        """How far (x, y) the centre of the box's window-manager frame, title bar
        included, lies from the screen's centre, in pixels."""
        x, y, w, h, _ = self.geometry(self.window_frame(self.box_window(title)["id"]))
        return (x + w / 2 - self.screen_w / 2, y + h / 2 - self.screen_h / 2)

    def press_box_default(self, box):
        """Presses the default button (OK) of a box from box_windows with a real key on its
        window; waits until the window is gone."""
        self.xdotool("windowactivate", "--sync", box["id"])
        self.xdotool("key", "--clearmodifiers", "Return")
        poll("the box to close", lambda: self.window_gone(box["id"]))

    def click_box_button(self, box, button):
        """Clicks a button of a box (from wait_message_box) with the real mouse."""
        x, y, w, h = box["places"][button]
        self.click(x + w // 2, y + h // 2)

        def same(b):
            return (b["title"], b["text"]) == (box["title"], box["text"])
        poll("the box to close", lambda: not any(map(same, self.message_boxes())))

    def answer_box(self, title, key="Return"):
        """Presses a box's default button with a real key press on its window."""
        win = self.box_window(title)
        self.xdotool("windowactivate", "--sync", win["id"])
        self.xdotool("key", "--clearmodifiers", key)
        poll("the box to close", lambda: not self.message_boxes())

    def assert_no_box(self, seconds=1.5):
        """Waits a while and asserts no message box came meanwhile (the program still runs)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            boxes = self.message_boxes()
            if boxes:
                raise AssertionError(f"unexpected message box: {boxes[0]['title']!r}: "
                                     f"{boxes[0]['text']!r}")
            time.sleep(0.2)

    def box_counter(self):
        """A BoxCounter that answers this program's boxes from now on."""
        return BoxCounter(self)

    # ----- the Yes/No questions and other alerts -----------------------------------------
    # The dialogs are accessible dialogs too; a message box is told apart by its role.
    def alerts(self):
        return [b for b in self.atspi("--boxes") if b["role"] == "alert"]

    def wait_alert(self):
        return poll("a message box", self.alerts)[0]

    def answer_alert(self, box, button):
        x, y, w, h = box["places"][button]
        self.click(x + w // 2, y + h // 2)
        poll("the message box to close", lambda: not self.alerts())

    def confirm(self, question, answer):
        """Waits for the Yes/No question with the exclamation icon and answers it."""
        box = self.wait_alert()
        seen = (box["title"], box["text"], sorted(box["buttons"]))
        if seen != ("Seekstrip", question, ["No", "Yes"]):
            raise AssertionError(f"expected the question {question!r} with Yes and No, "
                                 f"got {seen!r}")
        self.answer_alert(box, answer)


class BoxCounter:
    """Answers the program's message boxes as they come and keeps what they said."""

    def __init__(self, d):
        self.d = d
        self.seen = []   # (title, text) in the order they came

    def file_boxes(self):
        return [t for _, t in self.seen if t.startswith(FILE_ERROR)]

    def named(self, name):
        """The file-error boxes that name a file called `name`."""
        return [t for t in self.file_boxes()
                if t[len(FILE_ERROR):].split("\n", 1)[0].rstrip(".").endswith("/" + name)]

    def answer_until(self, what, probe, timeout=TIMEOUT):
        """Answers the boxes that come until probe() gives something truthy; returns it.
        (A box is modal: what the program does after it waits for the answer.)"""
        deadline = time.monotonic() + timeout
        while True:
            found = probe()
            if found:
                return found
            boxes = self.d.message_boxes()
            if boxes:
                box = boxes[0]
                self.seen.append((box["title"], box["text"]))
                self.d.click_box_button(box, box["buttons"][0])
                continue
            if time.monotonic() > deadline:
                raise HarnessError(f"timed out after {timeout:g}s waiting for {what}")
            time.sleep(0.2)

    def recorded(self, count, record_file=None):
        """Answers boxes until `count` addresses are recorded; returns the records."""
        return self.answer_until(f"{count} recorded address(es)", lambda: (
            lambda r: r if len(r) >= count else None)(self.d.recorded(record_file)))

    def answer_all(self, settle=1.5):
        """Answers every box that shows up until none has come for `settle` seconds."""
        quiet_since = time.monotonic()
        while time.monotonic() - quiet_since < settle:
            if self.d.program.poll() is not None:
                break
            try:
                boxes = self.d.message_boxes()
                if not boxes:
                    time.sleep(0.2)
                    continue
                box = boxes[0]
                self.seen.append((box["title"], box["text"]))
                self.d.click_box_button(box, box["buttons"][0])
            except HarnessError:
                if self.d.program.poll() is None:
                    raise
                break  # the answer let the program end (an Exit waiting on the box)
            quiet_since = time.monotonic()
        return self.seen
