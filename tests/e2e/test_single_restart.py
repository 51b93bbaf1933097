"""One copy per program folder, not one for everybody: a copy killed outright frees its
folder for the next start, a copy that cannot answer still keeps a second one out, a start
from another environment reaches the running copy, clients that send a byte at a time
hold the strip up no more, a copy started with its standard descriptors closed still ends
on a signal, and copies in two folders run side by side."""
import os
import signal

from program import ACCESSIBLE, ProgramTestCase, main
from program_files import settings_lines, write_crlf
from file_systems import folder_state
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]


class SingleRestartTest(ProgramTestCase):
    desktop_name = "single-restart"

    def test_start_after_the_running_copy_was_killed(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, [])
        first = d.start_strip()
        killed = d.program
        killed.send_signal(signal.SIGKILL)
        self.assertEqual(killed.wait(20), -signal.SIGKILL)
        poll("the killed copy's strip to go", lambda: d.window_gone(first["id"]))

        strip = d.start_strip()  # starts normally: its strip appears, ready for typing
        poll("the strip at its place", lambda: d.geometry(strip["id"])[:2] == (300, 40))
        self.assertEqual([s["pid"] for s in d.wait_strips(1)], [d.program.pid])
        # And it is the one copy now.
        self.assertEqual(d.start_again(), 0)
        self.assertEqual([s["id"] for s in d.wait_strips(1)], [strip["id"]])

    def test_a_copy_that_cannot_answer_still_keeps_a_second_one_out(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, ["kept"])
        strip = d.start_strip()
        before = folder_state(d.program_dir())
        d.program.send_signal(signal.SIGSTOP)
        listener = d.root_messages()
        try:
            # Whatever happens to the files now is the later start's doing. It says why it
            # ends, ends with a failure, and ends its launcher's busy cursor, as no window
            # of its own will.
            startup_id = f"e2e-launcher/stopped/{os.getpid()}_TIME{listener.server_time()}"
            self.assertNotEqual(d.start_again({"DESKTOP_STARTUP_ID": startup_id}), 0)
            listener.wait_text(f'remove: ID="{startup_id}"')
            self.assertIn("did not answer", d.log("seekstrip-again"))
            self.assertEqual(folder_state(d.program_dir()), before)
        finally:
            listener.close()
            d.program.send_signal(signal.SIGCONT)
        d.wait_search_box_focused(strip)
        self.assertEqual([s["id"] for s in d.wait_strips(1)], [strip["id"]])

    def test_starts_from_other_environments_reach_the_running_copy(self):
        # The desktop's start against one from ssh, su -, cron or an autostart entry, whose
        # runtime folder is another or none at all: never a second copy on the same files.
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, [])
        strip = d.start_strip()
        other_runtime = os.path.join(d.tmp, "runtime-2")
        os.makedirs(other_runtime, mode=0o700, exist_ok=True)
        for name, change, unset in (("no runtime folder", {}, ("XDG_RUNTIME_DIR",)),
                                    ("another runtime folder",
                                     {"XDG_RUNTIME_DIR": other_runtime}, ())):
            with self.subTest(name):
                self.assertEqual(d.start_again(change, unset), 0)
                self.assertEqual([s["id"] for s in d.wait_strips(1)], [strip["id"]])

    def test_clients_sending_a_byte_at_a_time_hold_up_nothing(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, [])
        strip = d.start_strip()
        dribblers = d.dribblers(8)
        try:
            poll("the slow clients connected", lambda: dribblers.connections >= 8)
            # The strip searches, and a later start is answered, while they go on.
            d.search("while they dribble")
            self.assertEqual(d.wait_recorded(1),
                             ["http://search.example/find?q=while+they+dribble"])
            self.assertEqual(d.start_again(), 0)
            self.assertEqual([s["id"] for s in d.wait_strips(1)], [strip["id"]])
            self.assertTrue(all(t.is_alive() for t in dribblers.threads))
        finally:
            dribblers.stop()

    def test_closed_standard_descriptors_still_end_on_a_signal(self):
        # Started as cron or an autostart entry may: standard input, output and error
        # closed, and no runtime folder, so that a warning is written to standard error
        # early on. Had a file or the X server's connection taken number 2, the warning
        # would go there.
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, [])
        env = {k: v for k, v in dict(d.env, **ACCESSIBLE).items() if k != "XDG_RUNTIME_DIR"}
        d.start_strip(env=env, wrapper=("sh", "-c", 'exec "$0" <&- >&- 2>&-'))
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)

    def test_copies_in_two_folders_run_side_by_side(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, [])
        first = d.start_strip()
        second_folder = os.path.join(d.tmp, "program-2")
        os.makedirs(second_folder, exist_ok=True)
        write_crlf(os.path.join(second_folder, "seekstrip.ini"),
                   settings_lines(L=4500, T=4500, DE="Test"))
        write_crlf(os.path.join(second_folder, "engines.dat"), ENGINES)
        second = d.start_program(folder=second_folder, label="seekstrip-2", under_test=False)
        try:
            other = d.wait_strips(1, pid=second.pid)[0]
            self.assertEqual((other["x"], other["y"]), (300, 300))
            self.assertEqual(sorted(s["pid"] for s in d.wait_strips(2)),
                             sorted([d.program.pid, second.pid]))
            d.screenshot("two-folders")
            # A later start for the first folder does not reach the second copy's strip.
            self.assertEqual(d.start_again(), 0)
            self.assertEqual(len(d.wait_strips(2)), 2)
            self.assertIsNone(second.poll())
            self.assertEqual(d.geometry(first["id"])[:2], (300, 40))
        finally:
            os.killpg(second.pid, signal.SIGTERM)
            second.wait(20)


if __name__ == "__main__":
    main()
