"""What the benchmark scripts share: the encoder settings velora uses, running a command while
measuring it, making a test clip and counting its frames, ffmpeg's speed change."""
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def encoder_settings():
    """The x264 preset and CRF velora uses, read from its single source of truth."""
    text = open(os.path.join(ROOT, "media/export/EncoderSettings.h")).read()
    preset = re.search(r'kX264Preset = "(\w+)"', text).group(1)
    crf = re.search(r"kX264Crf = (\d+)", text).group(1)
    return preset, crf


def run(command):
    """Runs a command to its end; gives (wall s, cpu s, peak MiB, stdout). Exits on failure.

    The peak is the program's own, as /usr/bin/time reads it: the rusage of a process this script
    starts would also count the script's own pages (the high-water mark of the memory it is
    started from outlives the exec). The CPU time is the program's and time's together."""
    with tempfile.TemporaryDirectory(prefix="velora-run-") as folder:
        record = os.path.join(folder, "peak")
        with open(os.path.join(folder, "stderr"), "w+b") as errors:
            start = time.monotonic()
            process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", record, *command],
                                       stdout=subprocess.PIPE, stderr=errors)
            stdout = process.stdout.read().decode(errors="replace")
            _, status, usage = os.wait4(process.pid, 0)
            wall = time.monotonic() - start
            process.stdout.close()
            if os.waitstatus_to_exitcode(status) != 0:
                errors.seek(0)
                sys.exit(f"failed: {' '.join(command)}\n{errors.read().decode(errors='replace')}")
        peak_kib = int(open(record).read().split()[-1])
    return wall, usage.ru_utime + usage.ru_stime, peak_kib / 1024.0, stdout


def make_clip(path, width, height, seconds, gop=60, preset="medium"):
    """A 30 fps testsrc2 clip with a 440 Hz stereo tone, a key frame every `gop` frames."""
    subprocess.run(["ffmpeg", "-v", "error", "-y",
                    "-f", "lavfi", "-i", f"testsrc2=size={width}x{height}:rate=30:duration={seconds}",
                    "-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=48000:duration={seconds}",
                    "-ac", "2", "-c:v", "libx264", "-preset", preset, "-crf", "20", "-g", str(gop),
                    "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", path], check=True)


def frame_count(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                             "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path],
                            capture_output=True, text=True, check=True)
    return int(result.stdout.strip())


def build_tool(build, *parts):
    """The path of a program in the build tree; exits with a hint when it is not built."""
    path = os.path.join(build, *parts)
    if not os.access(path, os.X_OK):
        sys.exit(f"{path} is missing: build first (cmake --build {build})")
    return path


def atempo_chain(factor):
    # atempo takes 0.5 .. 2.0 per stage.
    stages = []
    while factor < 0.5:
        stages.append("atempo=0.5")
        factor /= 0.5
    stages.append(f"atempo={factor}")
    return ",".join(stages)


def ffmpeg_speed_command(clip, factor, output, preset, crf, same_frames, sound=True):
    """ffmpeg's re-encoding speed change (setpts + atempo) with velora's encoder settings."""
    command = ["ffmpeg", "-v", "error", "-y", "-i", clip, "-filter:v", f"setpts=PTS/{factor}",
               "-c:v", "libx264", "-preset", preset, "-crf", crf, "-pix_fmt", "yuv420p",
               "-movflags", "+faststart"]
    if sound:
        command += ["-filter:a", atempo_chain(factor), "-c:a", "aac", "-b:a", "192k"]
    else:
        command += ["-an"]
    if same_frames:
        # Every decoded frame goes out once at its scaled time: neither duplicated nor dropped.
        command += ["-fps_mode", "passthrough"]
    return command + [output]
