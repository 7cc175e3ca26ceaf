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
percent, paused = [30, 65, 5], set()
for row, name in enumerate(["debian-12.iso", "photos.zip", "talk.webm"]):
    table.AddNewRow(name)
    table.ModifySize(row, [700 << 20, 48 << 20, 180 << 20][row])
    table.ModifyState(row, "Downloading")


def tick():  # four times a second: 1% more of each running download
    for row in range(3):
        running = row not in paused and percent[row] < 100
        if running:
            percent[row] += 1
        table.ModifyProgress(row, percent[row])
        table.ModifyRate(row, (3 << 20) if running else 0)
        if percent[row] == 100 and running:
            table.ModifyState(row, "Done")
            table.LockOperation(row)  # nothing left to pause or resume


def pause(row, paused_now):
    (paused.add if paused_now else paused.discard)(row)
    table.ModifyState(row, "Paused" if paused_now else "Downloading")


table.SiStopDownload.connect(lambda row: pause(row, True))
table.SiStartDownload.connect(lambda row: pause(row, False))
timer = QTimer(timeout=tick, interval=250)
timer.start()
table.show()
sys.exit(app.exec())
