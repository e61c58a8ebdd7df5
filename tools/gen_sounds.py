#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/ProjectRes/Sounds with sox and lame.

Run by hand (python3 tools/gen_sounds.py); the output is committed. Every sound is made from
oscillators and filtered noise, mono at 22050 Hz; sox runs with -R so noise is the same on
every run.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

RATE = "22050"
OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "ProjectRes" / "Sounds"


def sox(*args):
    subprocess.run(["sox", "-R", *args], check=True)


def synth(path, seconds, *effects):
    """One synth chain: sox -n <path> synth <seconds> <effects...>."""
    sox("-n", "-r", RATE, "-c", "1", "-b", "16", str(path), "synth", str(seconds), *effects)


def notes(path, tones, note_seconds, voice="pluck", gain="-6"):
    """A melody: one note per tone (a frequency or 'rest'), joined end to end."""
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for i, tone in enumerate(tones):
            part = pathlib.Path(tmp) / f"{i:03}.wav"
            if tone == "rest":
                synth(part, note_seconds, "sine", "0", "vol", "0")
            else:
                synth(part, note_seconds, voice, str(tone), "fade", "0", str(note_seconds),
                      str(note_seconds * 0.6), "gain", gain)
            parts.append(str(part))
        sox(*parts, str(path))


def mp3(wav, name):
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--noreplaygain", str(wav),
                    str(OUT / name)], check=True)


def main():
    for tool in ("sox", "lame"):
        if shutil.which(tool) is None:
            sys.exit(f"gen_sounds: {tool} is missing (apt-get install sox lame)")
    OUT.mkdir(parents=True, exist_ok=True)

    synth(OUT / "click.wav", 0.06, "sine", "1400", "fade", "0", "0.06", "0.04", "gain", "-8")
    synth(OUT / "dropbomb.wav", 0.25, "sine", "420-140", "fade", "0.005", "0.25", "0.12",
          "gain", "-4")
    synth(OUT / "bomb.wav", 0.9, "brownnoise", "vol", "0.6", "lowpass", "900", "fade", "0", "0.9",
          "0.8")
    synth(OUT / "invisible.wav", 0.5, "sine", "600-1800", "tremolo", "18", "60", "fade", "0.05",
          "0.5", "0.3", "gain", "-8")
    synth(OUT / "hat.wav", 0.35, "pinknoise", "bandpass", "1200", "400", "fade", "0.05", "0.35",
          "0.25", "gain", "-2")
    synth(OUT / "teleport.wav", 0.3, "sine", "300-2200", "fade", "0", "0.3", "0.1", "gain", "-6")
    synth(OUT / "darts.wav", 0.18, "whitenoise", "vol", "0.3", "highpass", "3000", "fade", "0", "0.18",
          "0.15")

    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        notes(work / "getprop.wav", [1047, 1319, 1568, 2093], 0.09, voice="square", gain="-14")
        mp3(work / "getprop.wav", "getprop.mp3")
        synth(work / "dead.wav", 0.8, "triangle", "660-110", "fade", "0", "0.8", "0.4", "gain",
              "-6")
        mp3(work / "dead.wav", "dead.mp3")
        synth(work / "redAlert.wav", 0.6, "square", "880:660", "tremolo", "6", "40", "fade", "0",
              "0.6", "0.1", "gain", "-16")
        mp3(work / "redAlert.wav", "redAlert.mp3")
        # Eight seconds that loop: a bass line under a pentatonic tune.
        bass = [131, 131, 196, 196, 175, 175, 147, 196] * 2
        tune = [523, 587, 659, 784, 659, 587, 523, "rest", 440, 523, 587, 659, 587, 523, 440,
                "rest"] * 2
        notes(work / "bass.wav", bass, 0.5, gain="-10")
        notes(work / "tune.wav", tune, 0.25, gain="-14")
        sox("-m", str(work / "bass.wav"), str(work / "tune.wav"), str(work / "bgm.wav"))
        mp3(work / "bgm.wav", "bgm.mp3")


if __name__ == "__main__":
    main()
