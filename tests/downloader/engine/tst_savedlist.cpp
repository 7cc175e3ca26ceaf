// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "download.h"
#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "savedlist.h"
#include "statefile.h"
#include "statustext.h"

#include <QtTest>

#include <QTemporaryDir>
#include <QTranslator>

#include <memory>
#include <vector>

// SavedList: the download list kept between runs, read back from the state
// file on disk after every write.
class tst_SavedList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void restoreBringsRowsBackAsTheyWere();
    void saveWritesTheRowsInOrder();
    void nothingIsWrittenWithoutRows();
    void stateChangesAreSavedSoon();
    void failedSaveIsReported();
    void speedLimitOfARowIsKept();
    void unconfirmedFileStaysUnconfirmedInAnyLanguage();
    void statusValuesComeBackInTheReadersLanguage();

private:
    // The state file sits in a folder of its own below the temporary one, so
    // failedSaveIsReported() can replace that folder with a plain file and leave the rest alone.
    QString statePath() const { return m_tmp->filePath(QStringLiteral("state/state.json")); }
    // Reads through a StateFile of its own, so the checks see what reached the disk and not what
    // the manager holds in memory. A file that does not load gives an empty list as well, so an
    // empty result alone does not tell the two cases apart.
    QList<StateFile::Row> savedRows() const
    {
        StateFile file(statePath());
        return file.load() ? file.rows() : QList<StateFile::Row>();
    }

    // The next run: a new manager, and the rows it brings back of the state
    // file.
    std::vector<std::unique_ptr<Download>> restoreInNextRun()
    {
        // reset() builds the new manager before it deletes the old one. The old one is gone by the
        // time the state file is set below, but downloads made with it must have been deleted by
        // the caller before this.
        m_manager.reset(new DownloadManager);
        std::vector<std::unique_ptr<Download>> downloads;
        if (!m_manager->setStateFile(statePath())) {
            // The caller's count check fails; say why it did.
            qWarning("the next run cannot use the state file %s", qPrintable(statePath()));
            return downloads;
        }
        // This list lives only for the length of the call. The downloads it restores outlive it,
        // while the manager they were made with stays in m_manager.
        SavedList again(m_manager.get());
        // restore() hands out plain pointers that the caller has to delete, so each goes straight
        // into a unique_ptr.
        for (Download *download : again.restore())
            downloads.emplace_back(download);
        return downloads;
    }

    // Declared before the manager, so that even without cleanup() the manager would be destroyed
    // first and the folder last.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<DownloadManager> m_manager;
};

void tst_SavedList::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    // The folder has to exist before setStateFile() is given a path inside it.
    QVERIFY(QDir(m_tmp->path()).mkdir(QStringLiteral("state")));
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_tmp->path());
    QString error;
    QVERIFY(m_manager->setStateFile(statePath(), &error));
}

void tst_SavedList::cleanup()
{
    // The manager goes before the folder that holds its state file and its output.
    m_manager.reset();
    m_tmp.reset();
}

void tst_SavedList::restoreBringsRowsBackAsTheyWere()
{
    // Nothing is fetched: port 1 refuses, and none of these starts anyway.
    const QUrl url(QStringLiteral("http://127.0.0.1:1/old.bin"));
    // The rows are put into the state file directly, without SavedList::save(), so this checks
    // reading alone. The last two numbers of a row are the total and the received bytes; a total
    // of -1 is a size nobody knows.
    QVERIFY(m_manager->stateFile()->setRows(
        { { url, m_tmp->path(), QStringLiteral("old.bin"), QStringLiteral("Finished"),
            QStringLiteral("Finished"), 1000, 1000 },
          { url, m_tmp->path(), QString(), QStringLiteral("Failed"),
            QStringLiteral("Failed: HTTP 404 Not Found"), -1, 0 },
          { url, m_tmp->path(), QStringLiteral("later.bin"), QStringLiteral("Paused"),
            QStringLiteral("Paused"), 4000, 1000 } }));

    SavedList list(m_manager.get());
    const QList<Download *> downloads = list.restore();
    QCOMPARE(downloads.size(), 3);
    // The three are owned from here on. They are locals, so they are deleted before cleanup()
    // takes the manager away.
    std::unique_ptr<Download> finished(downloads.at(0));
    std::unique_ptr<Download> failed(downloads.at(1));
    std::unique_ptr<Download> paused(downloads.at(2));
    QCOMPARE(finished->state(), Transfer::State::Finished);
    QCOMPARE(finished->name(), QStringLiteral("old.bin"));
    QCOMPARE(finished->percent(), 100);
    QCOMPARE(failed->state(), Transfer::State::Failed);
    // The row carries a ready sentence and no separate reason, and that sentence is shown
    // unchanged.
    QCOMPARE(StatusText::sentence(*failed), QStringLiteral("Failed: HTTP 404 Not Found"));
    QCOMPARE(paused->state(), Transfer::State::Paused);
    // 1000 of 4000 bytes is 25 percent, so both numbers came back and in the right places.
    QCOMPARE(paused->percent(), 25);
    QCOMPARE(paused->directory(), QDir(m_tmp->path()).absolutePath());
    // Nothing of these starts by itself.
    QTest::qWait(200);
    // The wait above runs the event loop, so a start that was merely queued would have shown
    // itself by now.
    QCOMPARE(paused->state(), Transfer::State::Paused);
    QCOMPARE(failed->state(), Transfer::State::Failed);
}

void tst_SavedList::saveWritesTheRowsInOrder()
{
    // It gets no link, which is what keeps it out of the file below.
    FakeTransfer simulated(QStringLiteral("demo.iso"), 100);
    FakeTransfer first(QStringLiteral("a.bin"), 4000);
    first.link = QUrl(QStringLiteral("http://127.0.0.1:1/a.bin"));
    first.file = m_tmp->filePath(QStringLiteral("a.bin"));
    first.folder = m_tmp->path();
    first.progress(1000);
    first.set(Transfer::State::Paused);
    // No size is given and no file is set, which is why its row is expected with a total of -1 and
    // an empty file name.
    FakeTransfer second(QStringLiteral("b.bin"));
    second.link = QUrl(QStringLiteral("http://127.0.0.1:1/b.bin"));
    second.folder = m_tmp->path();
    second.set(Transfer::State::Failed, QStringLiteral("Failed: HTTP 404 Not Found"));

    SavedList list(m_manager.get());
    // The order differs from the one the transfers were made in, and the simulated one stands in
    // the middle: the file must follow this function's order and close the gap. The function holds
    // references, so the transfers have to outlive every save that calls it.
    list.setRows([&] { return QVector<Transfer *> { &second, &simulated, &first }; });
    QVERIFY(list.save());
    const QList<StateFile::Row> rows = savedRows();
    // The simulated demo, which has no URL, is not kept.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).url, second.link);
    QCOMPARE(rows.at(0).directory, m_tmp->path());
    QCOMPARE(rows.at(0).state, QStringLiteral("Failed"));
    QCOMPARE(rows.at(0).statusText, QStringLiteral("Failed: HTTP 404 Not Found"));
    QCOMPARE(rows.at(0).fileName, QString());
    QCOMPARE(rows.at(0).total, qint64(-1));
    QCOMPARE(rows.at(1).url, first.link);
    QCOMPARE(rows.at(1).fileName, QStringLiteral("a.bin"));
    QCOMPARE(rows.at(1).state, QStringLiteral("Paused"));
    QCOMPARE(rows.at(1).total, qint64(4000));
    QCOMPARE(rows.at(1).received, qint64(1000));
}

void tst_SavedList::nothingIsWrittenWithoutRows()
{
    const QUrl url(QStringLiteral("http://127.0.0.1:1/old.bin"));
    QVERIFY(m_manager->stateFile()->setRows({ { url, m_tmp->path(), QStringLiteral("old.bin"),
                                                QStringLiteral("Finished"),
                                                QStringLiteral("Finished"), 10, 10 } }));
    // Taken after the row is written, so any later change to the file shows up as a difference in
    // bytes.
    const QByteArray before = fileContents(statePath());
    SavedList list(m_manager.get());
    // No row function has been set yet. save() still reports success, because having nothing to
    // ask is not an error.
    QVERIFY(list.save());
    list.setRows([] { return QVector<Transfer *> {}; });
    // An empty function means the rows are unknown, which is different from a function that
    // returns no rows. The first leaves the file as it is; the second, once saved, empties it, as
    // stateChangesAreSavedSoon() shows. No save runs between these two calls, so the old row has
    // to survive.
    list.setRows({}); // as a window does when it goes
    QVERIFY(list.save());
    QCOMPARE(fileContents(statePath()), before);
    QCOMPARE(savedRows().size(), 1);
}

void tst_SavedList::stateChangesAreSavedSoon()
{
    FakeTransfer transfer(QStringLiteral("a.bin"), 100);
    transfer.link = QUrl(QStringLiteral("http://127.0.0.1:1/a.bin"));
    transfer.folder = m_tmp->path();
    // Set before the list starts to watch, so the pause further down is the first state change it
    // sees.
    transfer.set(Transfer::State::Downloading);
    // Changes are gathered for as long as the state file's write interval.
    m_manager->stateFile()->setWriteIntervalMs(50);
    SavedList list(m_manager.get());
    list.setRows([&] { return QVector<Transfer *> { &transfer }; });
    list.saveOnStateChanges(&transfer);

    // Progress alone is not worth a write.
    transfer.progress(50);
    // No event loop has run since the change, so a save that had been scheduled would still be
    // pending here.
    QVERIFY(!list.isSavePending());
    transfer.set(Transfer::State::Paused);
    QVERIFY(list.isSavePending());
    // Keeps the event loop running until the delayed write has happened and the row can be read
    // back.
    QTRY_COMPARE(savedRows().size(), 1);
    QCOMPARE(savedRows().at(0).state, QStringLiteral("Paused"));
    // The 50 bytes scheduled no write of their own, yet they are in the file: the row is read when
    // the save runs, not when it is asked for.
    QCOMPARE(savedRows().at(0).received, qint64(50));

    // A removed row: the list says so, and the file follows.
    list.setRows([] { return QVector<Transfer *> {}; });
    // The transfer itself changes no state when its row is dropped, so the save has to be asked
    // for.
    list.scheduleSave();
    QTRY_VERIFY(savedRows().isEmpty());
    QVERIFY(!list.isSavePending());
}

void tst_SavedList::failedSaveIsReported()
{
    FakeTransfer transfer(QStringLiteral("a.bin"), 100);
    transfer.link = QUrl(QStringLiteral("http://127.0.0.1:1/a.bin"));
    SavedList list(m_manager.get());
    list.setRows([&] { return QVector<Transfer *> { &transfer }; });
    // The spy must be connected before the save, since the signal comes during the call.
    QSignalSpy failed(&list, &SavedList::saveFailed);
    // The state file's folder becomes a plain file: nothing can be written
    // there, not even by root.
    QVERIFY(QDir(m_tmp->filePath(QStringLiteral("state"))).removeRecursively());
    QVERIFY(writeFile(m_tmp->filePath(QStringLiteral("state")), "not a folder"));
    QVERIFY(!list.save());
    // One failed save gives one signal, in addition to the false that save() returns.
    QCOMPARE(failed.size(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.startsWith(QStringLiteral("The download list could not be saved: ")),
             qPrintable(message));
    // The reason after the fixed words varies with the system, so it is only required to be there.
    QVERIFY(message.size() > int(qstrlen("The download list could not be saved: ")));
}

// A row's own speed limit goes to the state file with it and comes back
// with the row; a row without one writes none.
void tst_SavedList::speedLimitOfARowIsKept()
{
    m_manager->setMaxActive(1);
    {
        // The block ends the life of both downloads before restoreInNextRun() replaces the manager
        // that created them.
        std::unique_ptr<Download> limited(
            m_manager->create(QUrl(QStringLiteral("http://127.0.0.1:1/l.bin"))));
        std::unique_ptr<Download> free(
            m_manager->create(QUrl(QStringLiteral("http://127.0.0.1:1/f.bin"))));
        // Both are paused before control returns to the event loop, and it is as paused rows that
        // they are saved.
        limited->pause();
        free->pause();
        limited->setRateLimit(300 * 1024);
        SavedList list(m_manager.get());
        list.setRows([&] { return QVector<Transfer *> { limited.get(), free.get() }; });
        QVERIFY(list.save());
        QCOMPARE(savedRows().size(), 2);
        QCOMPARE(savedRows().at(0).rateLimit, qint64(300 * 1024));
        QCOMPARE(savedRows().at(1).rateLimit, qint64(0));
        // The parsed row reads 0 whether the key is missing or holds 0, so only the raw text can
        // tell them apart. The other row's 307200 does not match this pattern.
        QVERIFY(!fileContents(statePath()).contains("\"rateLimit\": 0"));
        // The function refers to downloads that go at the end of this block. Once cleared, a later
        // save would leave the file alone and not touch them.
        list.setRows({});
    }

    const auto downloads = restoreInNextRun();
    QCOMPARE(downloads.size(), size_t(2));
    QCOMPARE(downloads[0]->rateLimit(), qint64(300 * 1024));
    QCOMPARE(downloads[1]->rateLimit(), qint64(0));
}

// A finished file whose size no one stated stays unconfirmed in the next
// run, whatever language the run that saved it spoke: its text here is a
// German run's, which this English run cannot read.
void tst_SavedList::unconfirmedFileStaysUnconfirmedInAnyLanguage()
{
    const QString german = QStringLiteral(
        "Unbest\u00e4tigt: der Server hat die Gr\u00f6\u00dfe nicht genannt (10 Bytes gespeichert)");
    FakeTransfer unsure(QStringLiteral("u.bin"));
    unsure.link = QUrl(QStringLiteral("http://127.0.0.1:1/u.bin"));
    unsure.folder = m_tmp->path();
    unsure.progress(10);
    // The flag is set apart from the text, and it is the flag that must survive.
    unsure.confirm(false);
    unsure.set(Transfer::State::Finished, german);
    FakeTransfer sure(QStringLiteral("s.bin"), 10);
    sure.link = QUrl(QStringLiteral("http://127.0.0.1:1/s.bin"));
    sure.folder = m_tmp->path();
    sure.progress(10);
    // Also a German sentence, but confirmed: unreadable text by itself must not make a row
    // unconfirmed.
    sure.set(Transfer::State::Finished, QStringLiteral("Fertig (sha256 ok)"));
    {
        SavedList list(m_manager.get());
        list.setRows([&] { return QVector<Transfer *> { &unsure, &sure }; });
        QVERIFY(list.save());
        const QByteArray json = fileContents(statePath());
        // Exactly one of the two rows carries the flag, so it is written for the unsure file and
        // not for the other.
        QCOMPARE(json.count("\"unconfirmed\": true"), 1);
        list.setRows({});
    }

    const auto downloads = restoreInNextRun();
    QCOMPARE(downloads.size(), size_t(2));
    QCOMPARE(downloads[0]->state(), Transfer::State::Finished);
    // A sentence given as plain text has no values to be worded anew from, so it comes back in the
    // language it was saved in.
    QCOMPARE(StatusText::sentence(*downloads[0]), german);
    QVERIFY(!downloads[0]->isConfirmed());
    QVERIFY(downloads[1]->isConfirmed());
}

// A list saved by a German run and restored by an English one: every row
// comes back with its state, its reason and whether it is confirmed, and
// reads as this run words them, for the file keeps values, not texts.
void tst_SavedList::statusValuesComeBackInTheReadersLanguage()
{
#ifndef VELMORA_TEST_TRANSLATIONS_DIR
    QSKIP("built without translations");
#else
    QTranslator german;
    QVERIFY(german.load(QStringLiteral("velmora-downloader_de"),
                        QStringLiteral(VELMORA_TEST_TRANSLATIONS_DIR)));
    // Gives each transfer a URL ending in its own name. Without a URL a row is not saved, and the
    // rows restored later would no longer match by index.
    const auto link = [this](FakeTransfer *transfer) {
        transfer->link = QUrl(QStringLiteral("http://127.0.0.1:1/") + transfer->name());
        transfer->folder = m_tmp->path();
    };
    FakeTransfer notFound(QStringLiteral("gone.bin"));
    notFound.set(Transfer::State::Failed,
                 TransferStatus::failed(QStringLiteral("HTTP 404 Not Found"), 404));
    TransferStatus refused = TransferStatus::failed(QStringLiteral("connection refused"));
    refused.retry = 5;
    FakeTransfer retried(QStringLiteral("refused.bin"));
    retried.set(Transfer::State::Failed, refused);
    FakeTransfer removed(QStringLiteral("removed.bin"));
    removed.set(Transfer::State::Failed, TransferStatus::of(TransferStatus::Reason::Cancelled));
    // This status carries two things at once, a note and a checksum result, and both have to come
    // back.
    TransferStatus checked = TransferStatus::withNote(TransferStatus::Note::AlreadyWhole);
    checked.checksum.kind = ChecksumOutcome::Kind::Matched;
    checked.checksum.algorithm = QStringLiteral("sha256");
    FakeTransfer whole(QStringLiteral("whole.iso"), 10);
    whole.progress(10);
    whole.set(Transfer::State::Finished, checked);
    FakeTransfer unsure(QStringLiteral("unsure.bin"));
    unsure.progress(3);
    unsure.confirm(false);
    unsure.set(Transfer::State::Finished);
    TransferStatus byOther = TransferStatus::of(TransferStatus::Reason::CompletedElsewhere);
    byOther.holder = QStringLiteral("velmora-downloader (process 42)");
    FakeTransfer elsewhere(QStringLiteral("elsewhere.bin"), 5);
    elsewhere.progress(5);
    elsewhere.set(Transfer::State::Finished, byOther);
    FakeTransfer paused(QStringLiteral("later.bin"), 4000);
    paused.progress(1000);
    paused.set(Transfer::State::Paused);
    // The order matters: english, the saved rows and the restored downloads are all compared by
    // index in this list.
    const QVector<Transfer *> rows { &notFound, &retried,   &removed, &whole,
                                     &unsure,   &elsewhere, &paused };
    QStringList english;
    for (Transfer *transfer : rows) {
        link(static_cast<FakeTransfer *>(transfer));
        // Worded before the German translator is installed, because sentence() uses the language
        // in force when it is called.
        english << StatusText::sentence(*transfer);
    }
    QCOMPARE(english.at(0), QStringLiteral("Failed: HTTP 404 Not Found"));
    QCOMPARE(english.at(4),
             QStringLiteral("Unconfirmed: the server did not state the size (3 bytes saved)"));

    // The German run shows them in German, and saves them.
    QVERIFY(QCoreApplication::installTranslator(&german));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Kept for the comparison below, since the same call would give English again once the
    // translator is removed.
    const QString inGerman = StatusText::sentence(notFound);
    {
        SavedList list(m_manager.get());
        list.setRows([&rows] { return rows; });
        QVERIFY(list.save());
        list.setRows({});
    }
    // English is put back before the comparisons that follow, because a failed one leaves the
    // function at once and would pass German on to the next test.
    QCoreApplication::removeTranslator(&german);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(inGerman, QStringLiteral("Fehlgeschlagen: HTTP 404 Not Found"));
    const QByteArray json = fileContents(statePath());
    // Looks for the German words for failed and finished in the raw file, where a saved sentence
    // would show even if it were ignored on reading.
    QVERIFY2(!json.contains("Fehlgeschlagen") && !json.contains("Fertig"), json.constData());

    const auto downloads = restoreInNextRun();
    QCOMPARE(downloads.size(), size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const Download &restored = *downloads.at(size_t(i));
        QCOMPARE(restored.name(), rows.at(i)->name());
        QCOMPARE(restored.state(), rows.at(i)->state());
        QCOMPARE(restored.isConfirmed(), rows.at(i)->isConfirmed());
        // Paused rows start over; the others say why, as before.
        if (restored.state() != Transfer::State::Paused)
            QCOMPARE(restored.status(), rows.at(i)->status());
        // Paused rows are held to this as well: their status is not compared, but they must read
        // as they did before.
        QCOMPARE(StatusText::sentence(restored), english.at(i));
    }
#endif
}

// Runs with a QCoreApplication and no display; its event loop drives the delayed saves and the
// waits.
QTEST_GUILESS_MAIN(tst_SavedList)
#include "tst_savedlist.moc"
