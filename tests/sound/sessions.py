"""Private sound servers and displays for the sound tests: a PipeWire
session (pipewire, wireplumber and pipewire-pulse on a private D-Bus) or
PulseAudio 16, each with a null sink as its only output, in folders of
their own, so that nothing of the machine's own session is touched."""

import os
import shutil
import subprocess
import time

SINK = "zq_test"


def _wait_for(check, what, folder, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if check():
            return
        time.sleep(0.05)
    logs = ""
    for name in sorted(os.listdir(folder)):
        if name.endswith(".log"):
            with open(os.path.join(folder, name), errors="replace") as f:
                logs += f"--- {name}\n" + "".join(f.readlines()[-10:])
    raise RuntimeError(f"{what} did not come up in {seconds} s\n{logs}")


def _quiet(cmd, env, **kw):
    return subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


class Session:
    """A sound server in `folder`: env is what a client of it runs with."""

    def __init__(self, folder, kind):
        self.folder = folder
        self.kind = kind
        self.procs = []
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(folder, "config"),
                        XDG_STATE_HOME=os.path.join(folder, "state"),
                        XDG_DATA_HOME=os.path.join(folder, "data"),
                        PULSE_RUNTIME_PATH=os.path.join(runtime, "pulse"))
        for k in ("PULSE_SERVER", "PIPEWIRE_REMOTE", "DBUS_SESSION_BUS_ADDRESS",
                  "SDL_AUDIODRIVER", "WAYLAND_DISPLAY"):
            self.env.pop(k, None)
        self.dbus = None
        try:
            if kind == "pipewire":
                self._dbus()
            self.start()
        except BaseException:
            # Nothing is left running when the server does not come up.
            self.close()
            raise

    def _spawn(self, name, cmd):
        log = open(os.path.join(self.folder, name + ".log"), "ab")
        p = subprocess.Popen(cmd, env=self.env, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def _dbus(self):
        p = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             stdin=subprocess.DEVNULL, text=True)
        self.dbus = p
        self.env["DBUS_SESSION_BUS_ADDRESS"] = p.stdout.readline().strip()

    def _pulse_up(self):
        return _quiet(["pactl", "info"], self.env).returncode == 0

    def start(self):
        """Starts the server and its null sink, the default output."""
        if self.kind == "pipewire":
            self._spawn("pipewire", ["pipewire"])
            _wait_for(lambda: os.path.exists(os.path.join(self.env["XDG_RUNTIME_DIR"],
                                                          "pipewire-0")), "pipewire", self.folder)
            self._spawn("wireplumber", ["wireplumber"])
            self._spawn("pipewire-pulse", ["pipewire-pulse"])
            _wait_for(self._pulse_up, "pipewire-pulse", self.folder)
            _quiet(["pactl", "load-module", "module-null-sink", f"sink_name={SINK}"], self.env,
                   check=True)
        else:
            config = os.path.join(self.folder, "default.pa")
            with open(config, "w") as f:
                f.write("load-module module-native-protocol-unix\n"
                        f"load-module module-null-sink sink_name={SINK}\n"
                        f"set-default-sink {SINK}\n")
            self._spawn("pulseaudio", ["pulseaudio", "-n", "-F", config, "--daemonize=no",
                                       "--exit-idle-time=-1", "--use-pid-file=no",
                                       "--log-target=stderr"])
            _wait_for(self._pulse_up, "pulseaudio", self.folder)

        def sink_ready():
            out = subprocess.run(["pactl", "get-default-sink"], env=self.env,
                                 capture_output=True, text=True).stdout.strip()
            return out == SINK
        _wait_for(sink_ready, "the null sink", self.folder)

    def stop(self):
        """Ends the server (the sound server gone), D-Bus staying."""
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
        for p in self.procs:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        self.procs = []

    def force_quantum(self, n):
        _quiet(["pw-metadata", "-n", "settings", "0", "clock.force-quantum", str(n)], self.env,
               check=True)

    def close(self):
        self.stop()
        if self.dbus is not None:
            self.dbus.terminate()
            self.dbus.wait()
            self.dbus = None


class Display:
    """An Xvfb on a free display number, found by -displayfd."""

    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(w,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            self.name = ":" + f.readline().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def have_tools(kind):
    need = ["Xvfb", "pactl"] + (["pipewire", "wireplumber", "pipewire-pulse", "pw-metadata",
                                 "dbus-daemon"] if kind == "pipewire" else ["pulseaudio"])
    return [t for t in need if shutil.which(t) is None]
