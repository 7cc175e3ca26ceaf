#ifndef DOWNLOADERWINDOW_H
#define DOWNLOADERWINDOW_H

#include <QMainWindow>

class DownloadList;
class MyQDownloadTable;

// The client's main window: the download table fills it.
class DownloaderWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DownloaderWindow(QWidget *parent = nullptr);

    MyQDownloadTable *table() const { return m_table; }
    DownloadList *list() const { return m_list; }

    // Fills the table with simulated transfers and says so in the window.
    void addSimulatedDemo();

private:
    MyQDownloadTable *m_table;
    DownloadList *m_list;
};

#endif // DOWNLOADERWINDOW_H
