#!/usr/bin/python3
"""The playing page in WebKitGTK (Safari's engine) under a virtual display.

A web view with its own data folder, through WebKit's GObject API: the title, a run started and played
by real clicks (X input through xdotool; WebKitGTK makes no touch events without a touch screen), the
result, retry, then a second process on the same data folder keeps the best streak; the page's title and
no page errors in both.

Usage: /usr/bin/python3 tests/web/webkit_test.py SITE-DIR OUT-DIR
"""
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

DESIGN_W, DESIGN_H = 640, 1136
PHONE_W, PHONE_H = 390, 844
BEST_KEY = "DKTypeIntegerPlayerDataShotSuccessStreak"
# As tests/web/aim.mjs: steps the held page until the marker (node 444/446) is within 40 units of the
# band (444/445) for a hit, or more than 250 from it for a miss.
STEP_TO_SHOT = """(() => {
  const y = (l) => Number(hoopstreakQuery(l).match(/ y=(\\S+)/)[1]);
  for (let frame = 0; frame < 2000; ++frame) {
    const d = Math.abs(y('node 444/446') - y('node 444/445'));
    if (%s) return true;
    if (!hoopstreakStep(1)) return false;
  }
  return false;
})()"""
# Before the page's scripts: what the page throws or logs as an error is kept for the test to read.
ERROR_WATCH = """window.__pageErrors = [];
addEventListener('error', (e) => __pageErrors.push(String(e.message)));
addEventListener('unhandledrejection', (e) => __pageErrors.push(String(e.reason)));
window.__releases = 0;
addEventListener('mouseup', () => ++__releases, true);
const __consoleError = console.error.bind(console);
console.error = (...a) => { __pageErrors.push(a.join(' ')); __consoleError(...a); };"""


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def to_screen(x, y):
    """Design units (origin bottom left) to the view's pixels, through the letterbox."""
    s = min(PHONE_W / DESIGN_W, PHONE_H / DESIGN_H)
    return ((PHONE_W - DESIGN_W * s) / 2 + x * s, (PHONE_H - DESIGN_H * s) / 2 + (DESIGN_H - y) * s)


class Page:
    """A window with one web view on a data folder of its own."""

    def __init__(self, data_dir):
        manager = WebKit2.WebsiteDataManager(base_data_directory=os.path.join(data_dir, "data"),
                                             base_cache_directory=os.path.join(data_dir, "cache"))
        context = WebKit2.WebContext.new_with_website_data_manager(manager)
        self.view = WebKit2.WebView.new_with_context(context)
        settings = self.view.get_settings()
        settings.set_enable_webgl(True)
        settings.set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.ALWAYS)
        settings.set_enable_write_console_messages_to_stdout(True)
        settings.set_media_playback_requires_user_gesture(False)
        content = self.view.get_user_content_manager()
        content.add_script(WebKit2.UserScript.new(ERROR_WATCH, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                                  WebKit2.UserScriptInjectionTime.START, None, None))
        self.window = Gtk.Window()
        self.window.set_decorated(False)
        self.window.set_default_size(PHONE_W, PHONE_H)
        self.window.move(0, 0)
        self.window.add(self.view)
        self.window.show_all()

    def wait(self, done, timeout, what):
        end = time.monotonic() + timeout
        while not done():
            if time.monotonic() > end:
                raise Failure("timed out waiting for " + what)
            Gtk.main_iteration_do(False)
            if not Gtk.events_pending():
                time.sleep(0.002)

    def goto(self, url):
        loaded = []
        handler = self.view.connect("load-changed",
                                    lambda _v, event: event == WebKit2.LoadEvent.FINISHED and loaded.append(1))
        self.view.load_uri(url)
        self.wait(lambda: loaded, 60, "the page to load")
        self.view.disconnect(handler)

    def eval(self, expression):
        """The expression's value in the page, as JSON makes it."""
        result = []
        script = "JSON.stringify((() => { return (%s); })())" % expression
        self.view.evaluate_javascript(script, -1, None, None, None,
                                      lambda v, r: result.append(self._finish(v, r)))
        self.wait(lambda: result, 30, expression)
        kind, value = result[0]
        if kind == "error":
            raise Failure("%s: %s" % (expression, value))
        return None if value in (None, "undefined") else json.loads(value)

    @staticmethod
    def _finish(view, result):
        try:
            return ("ok", view.evaluate_javascript_finish(result).to_string())
        except GLib.Error as e:
            return ("error", e.message)

    def wait_for(self, expression, timeout=30, what=None):
        end = time.monotonic() + timeout
        while not self.eval(expression):
            if time.monotonic() > end:
                raise Failure("timed out waiting for " + (what or expression))
            self.pause(0.05)

    def pause(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            Gtk.main_iteration_do(False)
            time.sleep(0.002)

    def click(self, x, y):
        """A real click at a design point: X input through the server, which WebKit gets as a user would."""
        sx, sy = to_screen(x, y)
        releases = self.eval("__releases")
        # No --sync: it waits for the pointer to move, which it does not when it is there already.
        subprocess.run(["xdotool", "mousemove", str(round(sx)), str(round(sy)),
                        "mousedown", "1", "sleep", "0.04", "mouseup", "1"], check=True)
        # X input reaches the page later, through two processes: wait for the release, so a held page's
        # next step takes the click.
        self.wait_for("__releases > %d" % releases, 10, "the click to reach the page")

    def screenshot(self, path):
        done = []
        self.view.get_snapshot(WebKit2.SnapshotRegion.VISIBLE, WebKit2.SnapshotOptions.NONE, None,
                               lambda v, r: done.append(v.get_snapshot_finish(r)))
        self.wait(lambda: done, 30, "a snapshot")
        done[0].write_to_png(path)

    def scene(self, name):
        self.wait_for("(() => { const s = hoopstreakQuery('scene'); return s.startsWith('scene %s ') && "
                      "s.includes('transition=0'); })()" % name, 30, name)

    def best(self):
        return int(re.search(r"=(-?\d+)", self.eval("hoopstreakQuery('save %s')" % BEST_KEY)).group(1))

    def aim_and_shoot(self, x, y, want_hit):
        """As tests/web/aim.mjs: steps the held page to the moment, clicks, and sees the throw taken."""
        self.eval("hoopstreakHold(true)")
        try:
            self.eval("hoopstreakQuery('audio')")  # the journal from here on
            if not self.eval(STEP_TO_SHOT % ("d < 40" if want_hit else "d > 250")):
                return False
            self.click(x, y)
            check(self.eval("hoopstreakStep(1)"), "the page would not step its frames")
            journal = self.eval("hoopstreakQuery('audio')")
            check('"sound_throw.ogg"' in journal, "the game took no shot from the click: " + journal)
            return True
        finally:
            self.eval("hoopstreakHold(false)")

    def frames_until(self, condition, what, max_frames=3000):
        """Steps the held page until the condition holds, as tests/web/aim.mjs framesUntil."""
        self.eval("hoopstreakHold(true)")
        try:
            reached = self.eval("(() => { for (let f = 0; f < %d; ++f) { if (%s) return true; "
                                "if (!hoopstreakStep(1)) return false; } return %s; })()"
                                % (max_frames, condition, condition))
            check(reached, "%s: not reached in %d frames" % (what, max_frames))
        finally:
            self.eval("hoopstreakHold(false)")

    def in_state(self, n, what):
        self.frames_until("hoopstreakQuery('state').startsWith('state %d\\n') && "
                          "hoopstreakQuery('scene').includes('transition=0')" % n, what)

    def play_frames(self, frames=90):
        """The game's own time after a shot, by frames, as tests/web/aim.mjs."""
        self.eval("hoopstreakHold(true)")
        try:
            check(self.eval("hoopstreakStep(%d)" % frames), "the page would not step its frames")
        finally:
            self.eval("hoopstreakHold(false)")

    def errors(self):
        return self.eval("window.__pageErrors")

    def start(self, url):
        self.goto(url)
        self.wait_for("window.hoopstreakReady === true", 60, "the game to start")
        self.scene("TitleScene")


def play(url, data_dir, out_dir, result_file):
    page = Page(data_dir)
    t0 = time.monotonic()
    stage = lambda what: print("webkit stage: %.1f %s" % (time.monotonic() - t0, what), flush=True)
    page.start(url)
    stage("started")
    page.play_frames()  # the title's entrance
    page.screenshot(os.path.join(out_dir, "webkit-title.png"))
    check(page.eval("document.title") == "Hoop Streak", "document.title: %r" % page.eval("document.title"))
    page.eval("window.clicksSeen = 0, addEventListener('mousedown', () => ++clicksSeen, true), 0")
    page.click(320, 448)
    page.in_state(23, "play")
    check(page.eval("clicksSeen") > 0, "the start was no click")
    stage("play")
    for _ in range(2):
        check(page.aim_and_shoot(320, 300, True), "no moment to hit")
        page.play_frames()
    check(page.aim_and_shoot(320, 300, False), "no moment to miss")
    stage("shots")
    page.in_state(25, "the result")
    stage("result")
    page.play_frames(150)  # the result panel's entrance
    page.screenshot(os.path.join(out_dir, "webkit-result.png"))
    best = page.best()
    check(best >= 2, "best streak after two hits: %d" % best)
    page.click(320, 448)  # retry
    page.in_state(23, "play again")
    page.screenshot(os.path.join(out_dir, "webkit-retry.png"))
    page.wait_for("!hoopstreakStorage().syncing && hoopstreakStorage().synced > 0", 10, "saves")
    check(page.eval("document.title") == "Hoop Streak", "document.title after the run")
    check(page.errors() == [], "page errors: %s" % page.errors())
    with open(result_file, "w") as f:
        f.write(str(best))


def again(url, data_dir, result_file):
    page = Page(data_dir)
    page.start(url)
    with open(result_file) as f:
        want = int(f.read())
    check(page.best() == want, "the best streak after a restart: %d, was %d" % (page.best(), want))
    check(page.errors() == [], "page errors: %s" % page.errors())


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    # A site without a leaderboard: no answer of the board's, so the page keeps its runs and says nothing.
    def no_board(self):
        self.send_response(204)
        self.end_headers()

    def do_GET(self):
        if self.path.startswith("/board/"):
            return self.no_board()
        return super().do_GET()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.rfile.read(length)
        return self.no_board()


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) == 6 and sys.argv[1] in ("play", "again"):  # one browser process of the test
        phase, url, data_dir, out_dir, result_file = sys.argv[1:]
        try:
            play(url, data_dir, out_dir, result_file) if phase == "play" else again(url, data_dir, result_file)
        except Failure as e:
            print("webkit test: %s: %s" % (phase, e), file=sys.stderr)
            return 1
        return 0
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    site, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out_dir, exist_ok=True)
    server = serve(site)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    data_dir = tempfile.mkdtemp(prefix="hoopstreak-webkit-")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    failed = 0
    try:
        display = ":" + xvfb.stdout.readline().decode().strip()
        env = dict(os.environ, DISPLAY=display)
        result_file = os.path.join(data_dir, "best")
        for phase in ("play", "again"):
            started = time.monotonic()
            # The page's console (WebKit writes it to the web process's output) and the test's own lines.
            log_path = os.path.join(out_dir, "webkit-%s-console.txt" % phase)
            with open(log_path, "w") as log:
                code = subprocess.run([sys.executable, __file__, phase, url, data_dir, out_dir, result_file],
                                      env=env, stdout=log, stderr=subprocess.STDOUT, timeout=300).returncode
            print("%s webkit: %s (%.1f s)" % ("ok" if code == 0 else "not ok", phase, time.monotonic() - started))
            if code != 0:
                with open(log_path) as log:
                    print("".join(line for line in log if line.startswith("webkit test:")), end="")
                failed = 1
                break
    finally:
        xvfb.terminate()
        server.shutdown()
        shutil.rmtree(data_dir, ignore_errors=True)
    return failed


if __name__ == "__main__":
    sys.exit(main())
