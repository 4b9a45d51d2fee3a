#!/usr/bin/env python3
"""Sends SIGTERM into runs of KXDocuvane on hostile files, in every output format, and tells for each
how long the run took to end after the signal, what it left behind (in its temporary directory and
beside its output) and whether the output that was there before is still there as it was.

  run-cancel-bench.py PROGRAM FILE... [--after 2] [--when TEXT] [--formats docx,pptx,...] [--limit 60]

Each run gets a temporary directory of its own (TMPDIR) and a destination folder that holds an
older output at the output path: a file for one-file formats, a folder with one file for page images
and CSV. A run still going `--limit` seconds after the signal is killed (and counted as such).
"""
import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FORMATS = ["docx", "pptx", "xlsx", "csv", "txt", "rtf", "html",
           "png", "jpeg", "bmp", "gif", "tiff", "tga", "jp2"]
FOLDER_FORMATS = {"csv", "png", "jpeg", "jpg", "bmp", "gif", "tiff", "tga", "jp2"}


def tree(path):
    """Every file and folder under path, relative, with a digest of each file."""
    found = {}
    for root, dirs, files in os.walk(path):
        for d in dirs:
            found[os.path.relpath(os.path.join(root, d), path) + "/"] = ""
        for f in files:
            full = os.path.join(root, f)
            try:
                with open(full, "rb") as h:
                    found[os.path.relpath(full, path)] = hashlib.sha1(h.read()).hexdigest()
            except OSError:
                found[os.path.relpath(full, path)] = "?"
    return found


def one_run(program, pdf, fmt, after, limit, when=None):
    work = tempfile.mkdtemp(prefix="cancel-bench-")
    tmp = os.path.join(work, "tmp")
    dest = os.path.join(work, "dest")
    os.makedirs(tmp)
    os.makedirs(dest)
    out = os.path.join(dest, "out" if fmt in FOLDER_FORMATS else "out." + fmt)
    if fmt in FOLDER_FORMATS:
        os.makedirs(out)
        with open(os.path.join(out, "older.txt"), "w") as f:
            f.write("an older output\n")
    else:
        with open(out, "w") as f:
            f.write("an older output\n")
    before = tree(dest)
    env = dict(os.environ, TMPDIR=tmp)
    start = time.monotonic()
    log = open(os.path.join(work, "log"), "w+b")
    proc = subprocess.Popen([program, "-i", pdf, "-o", out, "-f", fmt], env=env, stdout=log, stderr=subprocess.STDOUT)
    ended_early = False
    if when:
        # First the line that says the run has got there, then the delay.
        while proc.poll() is None:
            log.seek(0)
            if when.encode() in log.read():
                break
            time.sleep(0.02)
        log.seek(0, 2)
    try:
        proc.wait(timeout=after)
        ended_early = True
    except subprocess.TimeoutExpired:
        pass
    sent = time.monotonic()
    killed = False
    if not ended_early:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            killed = True
    end = time.monotonic()
    log.seek(0)
    output = log.read().decode("utf-8", "replace")
    log.close()
    left_tmp = sorted(tree(tmp))
    after_dest = tree(dest)
    intact = all(after_dest.get(k) == v for k, v in before.items())
    extra = sorted(k for k in after_dest if k not in before)
    shutil.rmtree(work, ignore_errors=True)
    return {
        "ended_early": ended_early,
        "seconds": end - sent if not ended_early else end - start,
        "killed": killed,
        "status": proc.returncode,
        "tmp_left": len([k for k in left_tmp if not k.endswith("/")]),
        "dirs_left": len([k for k in left_tmp if k.endswith("/")]),
        "extra": extra,
        "intact": intact,
        "last": output.strip().splitlines()[-1] if output.strip() else "",
    }


def main():
    p = argparse.ArgumentParser()
    p.add_argument("program")
    p.add_argument("files", nargs="+")
    p.add_argument("--after", type=float, default=2.0)
    p.add_argument("--limit", type=float, default=60.0)
    p.add_argument("--formats", default=",".join(FORMATS))
    p.add_argument("--when", default=None,
                   help="count --after from the first output line holding this text (e.g. willSaveDoc)")
    a = p.parse_args()
    print("| file | format | seconds to end after TERM | exit | left in TMPDIR (files/folders) | new beside the output | older output intact | last line |")
    print("|---|---|---|---|---|---|---|---|")
    for pdf in a.files:
        for fmt in a.formats.split(","):
            r = one_run(a.program, pdf, fmt, a.after, a.limit, a.when)
            if r["ended_early"]:
                secs = "ended before TERM (%.1f s)" % r["seconds"]
            elif r["killed"]:
                secs = "> %.0f (killed)" % a.limit
            else:
                secs = "%.2f" % r["seconds"]
            status = r["status"]
            status = "signal %d" % -status if status is not None and status < 0 else str(status)
            print("| %s | %s | %s | %s | %d/%d | %s | %s | %s |" % (
                os.path.basename(pdf), fmt, secs, status, r["tmp_left"], r["dirs_left"],
                ", ".join(r["extra"][:3]) + (" …%d" % len(r["extra"]) if len(r["extra"]) > 3 else "") or "nothing",
                "yes" if r["intact"] else "NO", r["last"][:70].replace("|", "/")), flush=True)


if __name__ == "__main__":
    sys.exit(main())
