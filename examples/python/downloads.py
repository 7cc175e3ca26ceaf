#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
"""Three simulated downloads; a double-click pauses or resumes one.
The same code runs on PyQt5 with PyQt5 in place of PyQt6."""
import sys

from PyQt6.QtCore import QTimer
from PyQt6.QtWidgets import QApplication
from VelmoraUI.QtVelmora import MyQDownloadTable

app = QApplication(sys.argv)
table = MyQDownloadTable()
table.resize(720, 150)
sizes, percent, paused = [700 << 20, 48 << 20, 180 << 20], [30, 65, 5], set()
for row, name in enumerate(["debian-12.iso", "photos.zip", "talk.webm"]):
    table.AddNewRow(name)
    table.ModifySize(row, sizes[row])
    table.ModifyState(row, "Downloading")


def tick():  # four times a second: 1% more of each running download
    for row, size in enumerate(sizes):
        running = row not in paused and percent[row] < 100
        if running:
            percent[row] += 1
        table.ModifyProgress(row, percent[row])
        table.ModifyRate(row, size // 25 if running else 0)
        if running and percent[row] == 100:
            table.ModifyState(row, "Done")
            table.LockOperation(row)  # nothing left to pause or resume


def pause(row):
    paused.add(row)
    table.ModifyState(row, "Paused")


def resume(row):
    paused.discard(row)
    table.ModifyState(row, "Downloading")


table.SiStopDownload.connect(pause)
table.SiStartDownload.connect(resume)
timer = QTimer(timeout=tick, interval=250)
timer.start()
table.show()
sys.exit(app.exec())
