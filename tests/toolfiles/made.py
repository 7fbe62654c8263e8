# made.py TOOL ARGS... OUT: the files of the table made with Python's own
# modules: Pillow's BMP writer, the standard wave module and mido.
import math
import sys
import wave


def pillow(mode, src, out):
    from PIL import Image
    im = Image.open(src)
    if mode == "RGB13":
        im = im.convert("RGB").resize((13, 13))
    elif mode == "RGBA0":  # every alpha byte 0, as 32-bit pixels with no alpha are written
        im = im.convert("RGBA")
        im.putalpha(0)
    elif mode != "P":
        im = im.convert(mode)
    im.save(out, "BMP")


def sine(bits, channels, rate, out):
    bits, channels, rate = int(bits), int(channels), int(rate)
    frames = rate * 3 // 10 | 1  # an odd number of frames
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        data = bytearray()
        for i in range(frames):
            v = math.sin(2 * math.pi * 440 * i / rate)
            s = bytes([int(128 + 100 * v)]) if bits == 8 else int(20000 * v).to_bytes(2, "little", signed=True)
            data += s * channels
        w.writeframes(bytes(data))


def song(kind, *args):
    import mido
    out = args[-1]
    f = mido.MidiFile(type=2 if kind == "type2" else 0 if kind == "type0" else 1, ticks_per_beat=480)

    def tune(channel=0, start=0, notes=(60, 62, 64, 65, 67), program=0):
        t = mido.MidiTrack()
        t.append(mido.Message("program_change", channel=channel, program=program, time=start))
        for n in notes:
            t.append(mido.Message("note_on", channel=channel, note=n, velocity=90, time=0))
            t.append(mido.Message("note_off", channel=channel, note=n, velocity=0, time=240))
        t.append(mido.MetaMessage("end_of_track", time=0))
        return t

    tempo = mido.MidiTrack([mido.MetaMessage("set_tempo", tempo=500000, time=0),
                            mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0),
                            mido.MetaMessage("end_of_track", time=1920)])
    if kind == "type0":
        t = tune()
        t.insert(0, mido.MetaMessage("set_tempo", tempo=600000, time=0))
        f.tracks.append(t)
    elif kind in ("type1", "type2"):
        f.tracks += [tempo, tune(), tune(1, 120, (48, 52, 55), 32)]
    elif kind == "late":
        f.tracks += [tempo, tune(), tune(1, int(args[0]), (72, 74, 76))]
    elif kind == "latedrums":
        drums = tune(9, int(args[0]), (35, 38, 42, 38))
        del drums[0]
        drums[0].time = int(args[0])
        f.tracks += [tempo, tune(), drums]
    elif kind == "setup":
        t = mido.MidiTrack([mido.Message("sysex", data=[0x7e, 0x7f, 0x09, 0x01], time=0)])
        for c in range(16):
            for ctrl, v in ((0, 0), (32, 0), (7, 100), (10, 64), (11, 127), (64, 0), (91, 40), (93, 0), (101, 0), (100, 0)):
                t.append(mido.Message("control_change", channel=c, control=ctrl, value=v, time=0))
        t += tune()[:-1]
        t.append(mido.MetaMessage("end_of_track", time=0))
        f.tracks += [tempo, t]
    elif kind == "low":
        t = tune(0, 0, (0, 1, 0, 1, 24))
        if args[0] != "none":
            t.insert(1, mido.Message("pitchwheel", channel=0, pitch=4096 if args[0] == "up" else -8192, time=0))
        f.tracks += [tempo, t]
    f.save(out)


tool, args = sys.argv[1], sys.argv[2:]
{"pillow": pillow, "wave": sine, "mido": song}[tool](*args)
