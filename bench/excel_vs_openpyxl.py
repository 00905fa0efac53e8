#!/usr/bin/python3
# Writes the same 100 000 rows x 10 columns (texts, numbers, dates as text)
# through the Excel class (bench_excel_export) and through openpyxl's
# write-only mode, and prints both times and the ratio; then the class's
# peak memory for 100 000 and 1 000 000 rows.
# Usage: bench/excel_vs_openpyxl.py [BUILD]   (Debian's /usr/bin/python3)
import datetime, os, subprocess, sys, tempfile, time
import openpyxl

build = sys.argv[1] if len(sys.argv) > 1 else "build"
program = os.path.join(build, "bench", "bench_excel_export")
ROWS = 100000
POOL = 1000


def pool():
    rows = []
    for i in range(POOL):
        date = datetime.date(2020 + i % 5, 1 + i % 12, 1 + i % 28)
        later = date + datetime.timedelta(days=30)
        rows.append(["%07d" % (1000000 + i * 37), "Kunde Nummer %d" % i,
                     "Musterstadt %d" % (i % 97), "Bemerkung zur Zeile %d" % i,
                     (i * 17 % 100000) / 100.0, float(i % 500), (i * 7 % 10000) / 1000.0,
                     date.strftime("%d.%m.%Y"), later.strftime("%d.%m.%Y"),
                     "Auftrag %d" % (i * 3)])
    return rows


def run_class(rows, folder):
    out = subprocess.run([program, "--rows=%d" % rows, "--out=" + os.path.join(folder, "k.xlsx")],
                         check=True, capture_output=True, text=True).stdout
    values = dict(line.split() for line in out.splitlines())
    return float(values["seconds"]), int(values["max_rss_kb"])


def run_openpyxl(rows, folder):
    data = pool()
    start = time.perf_counter()
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet()
    ws.append(["KONTO", "NAME", "ORT", "INFO", "BETRAG", "MENGE", "PREIS", "DATUM",
               "LIEFERUNG", "AUFTRAG"])
    for r in range(rows):
        ws.append(data[r % POOL])
    wb.save(os.path.join(folder, "o.xlsx"))
    return time.perf_counter() - start


with tempfile.TemporaryDirectory() as folder:
    ours, rss_small = run_class(ROWS, folder)
    theirs = run_openpyxl(ROWS, folder)
    print("rows               %d x 10" % ROWS)
    print("JUV_Excel_Class2   %.2f s" % ours)
    print("openpyxl write-only %.2f s" % theirs)
    print("ratio              %.1f" % (theirs / ours))
    _, rss_large = run_class(ROWS * 10, folder)
    print("peak memory        %d kB (100 000 rows), %d kB (1 000 000 rows), difference %d kB"
          % (rss_small, rss_large, rss_large - rss_small))
