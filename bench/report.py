#!/usr/bin/env python3
"""Turns the results.tsv of bench/side_by_side.sh into table.md (seconds per picture from
paint to paint, medians of the runs, one row a set) and speed.png (the same as bars,
drawn by gnuplot with bench/speed_chart.gp), both beside results.tsv.

    bench/report.py RESULTS_FOLDER
"""
import csv
import os
import statistics
import subprocess
import sys

KINDS = {
    "jpeg6000": "JPEG",
    "jpeg1080": "JPEG",
    "portrait": "JPEG",
    "jpegprog": "progressive JPEG",
    "jpegrestart": "JPEG with restart markers",
    "png4000": "PNG",
    "pngalpha": "PNG with alpha",
    "pnginterlaced": "interlaced PNG",
    "webp": "lossy WebP",
    "tiff": "LZW TIFF",
    "gif": "GIF",
    "heic": "HEIC",
    "avif": "AVIF",
    "jxl": "JPEG XL",
    "phone24": "PNG",
    "phone12": "PNG",
    "heic24": "HEIC",
    "avif24": "AVIF",
    "jxl24": "JPEG XL",
    "jxl12": "JPEG XL",
    "jxljpeg": "JPEG kept in JPEG XL",
}
LINE_ORDER = ["feh-step", "feh-slideshow", "nsxiv-step", "qimgv-step", "vistrama-step",
              "vistrama-slideshow"]
# The lines that measure a wait, not a pace: the key pressed a second after a picture
# appeared, to the next picture; and the timer's ticks, a second apart, to their pictures.
# Their own table, in milliseconds.
WAIT_ORDER = ["feh-pause", "nsxiv-pause", "qimgv-pause", "vistrama-pause", "vistrama-timer"]
TIMER_INTERVAL_S = {"vistrama-timer": 1.0}


def timer_lateness(events_file, interval):
    """The median of how much later than picture 1 plus whole intervals each picture
    appeared. The timer starts when picture 1 is first on the screen, a little before the
    screen is read, so the figure is the wait from the tick less that constant lag."""
    seen = {}
    with open(events_file) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and fields[1] == "show":
                seen.setdefault(int(fields[2]), float(fields[0]))
    if 1 not in seen or len(seen) < 2:
        return None
    return statistics.median(seen[n] - seen[1] - (n - 1) * interval for n in seen if n > 1)
# Each line keeps its colour whichever viewers a batch lacks: the peers in greys and
# blues, Vistrama in orange.
COLOURS = {"feh-step": "#8c8c8c", "feh-slideshow": "#c8c8c8", "nsxiv-step": "#5b84b8",
           "qimgv-step": "#a3c0e2", "vistrama-step": "#d95f02", "vistrama-slideshow": "#fdae6b"}


def number(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if value >= 0 else None


def median(rows, field):
    values = [v for v in (number(r[field]) for r in rows) if v is not None]
    return statistics.median(values) if values else None


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "results.tsv"), newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    if not rows:
        sys.exit("report: no results in " + folder)
    sets = list(dict.fromkeys(r["set"] for r in rows))
    present = set(r["line"] for r in rows)
    waits = [l for l in WAIT_ORDER if l in present]
    lines = [l for l in LINE_ORDER if l in present] + sorted(
        present - set(LINE_ORDER) - set(WAIT_ORDER))

    def runs(set_name, line):
        return [r for r in rows if r["set"] == set_name and r["line"] == line]

    # A run counts when it painted every picture in order without a key pressed again.
    def painted(runs_of):
        return [r for r in runs_of if r["inorder"] == "yes" and r.get("retries", "0") == "0"]

    def label(set_name):
        first = next(r for r in rows if r["set"] == set_name)
        base, slow = set_name.split("@")[0], set_name.endswith("@slow")
        return "%s × %s×%s %s%s" % (first["pictures"], first["width"], first["height"],
                                    KINDS.get(base, base), ", slow storage" if slow else "")

    head = ["set"] + lines + ["Vistrama / feh", "peak RSS, Vistrama / feh"]
    table = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    chart = ["set " + " ".join(lines)]
    for set_name in sets:
        cells, bars = [], []
        for line in lines:
            all_runs = runs(set_name, line)
            good = painted(all_runs)
            seconds = median(good, "steady")
            bars.append("%.4f" % seconds if seconds is not None else "NaN")
            if not all_runs:
                cells.append("–")
            elif seconds is None:
                cells.append("not painted")
            else:
                note = "" if len(good) == len(all_runs) else " (%d of %d runs)" % (
                    len(good), len(all_runs))
                cells.append("%.3f%s" % (seconds, note))
        step = median(painted(runs(set_name, "vistrama-step")), "steady")
        feh = median(painted(runs(set_name, "feh-step")), "steady")
        ratio = "%.2f" % (step / feh) if step and feh else "–"
        rss = median(painted(runs(set_name, "vistrama-step")), "maxrss_kb")
        feh_rss = median(painted(runs(set_name, "feh-step")), "maxrss_kb")
        memory = ("%.0f / %.0f MiB (%.2f)" % (rss / 1024, feh_rss / 1024, rss / feh_rss)
                  if rss and feh_rss else "–")
        table.append("| " + " | ".join([label(set_name)] + cells + [ratio, memory]) + " |")
        chart.append('"%s" %s' % (label(set_name), " ".join(bars)))

    if waits:
        head = ["set"] + waits
        table += ["", "Waits, ms: key pressed a second after a picture to the next picture"
                  " (median); each picture after the timer's tick, less the constant lag of"
                  " the timer's start behind picture 1 (median):", "",
                  "| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
        for set_name in sets:
            cells = []
            for line in waits:
                good = painted(runs(set_name, line))
                if line in TIMER_INTERVAL_S:
                    late = [timer_lateness(os.path.join(folder, "logs", "%s.%s.%s.events" % (
                        set_name, line, r["run"])), TIMER_INTERVAL_S[line]) for r in good]
                    late = [v for v in late if v is not None]
                    gap = statistics.median(late) if late else None
                else:
                    gap = median(good, "medgap")
                cells.append("–" if gap is None else "%.0f" % (1000 * gap))
            table.append("| " + " | ".join([label(set_name)] + cells) + " |")

    with open(os.path.join(folder, "table.md"), "w") as f:
        f.write("\n".join(table) + "\n")
    with open(os.path.join(folder, "speed.dat"), "w") as f:
        f.write("\n".join(chart) + "\n")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "speed_chart.gp")
    colours = " ".join(COLOURS.get(line, "#555555") for line in lines)
    subprocess.run(["gnuplot", "-e", "data='%s'; output='%s'; columns=%d; colours='%s'" % (
        os.path.join(folder, "speed.dat"), os.path.join(folder, "speed.png"), len(lines) + 1,
        colours), script], check=True)
    print("\n".join(table))


if __name__ == "__main__":
    main()
