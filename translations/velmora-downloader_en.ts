<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AddDialog</name>
    <message numerus="yes">
        <source>and %n more bad lines.</source>
        <translation>
            <numerusform>and %n more bad line.</numerusform>
            <numerusform>and %n more bad lines.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DoneNotice</name>
    <message numerus="yes">
        <source>All %n downloads have finished.</source>
        <translation>
            <numerusform>The download has finished.</numerusform>
            <numerusform>All %n downloads have finished.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n downloads have failed.</source>
        <translation>
            <numerusform>The download has failed.</numerusform>
            <numerusform>All %n downloads have failed.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Download</name>
    <message numerus="yes">
        <source>%1, again after %n fresh starts</source>
        <translation>
            <numerusform>%1, again after %n fresh start</numerusform>
            <numerusform>%1, again after %n fresh starts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloaderWindow</name>
    <message numerus="yes">
        <source>%Ln done</source>
        <extracomment>The window title&apos;s counts of rows, e.g. &quot;29 done, 2 running&quot;.</extracomment>
        <translation>
            <numerusform>%Ln done</numerusform>
            <numerusform>%Ln done</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln running</source>
        <translation>
            <numerusform>%Ln running</numerusform>
            <numerusform>%Ln running</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation>
            <numerusform>%Ln waiting</numerusform>
            <numerusform>%Ln waiting</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln paused</source>
        <translation>
            <numerusform>%Ln paused</numerusform>
            <numerusform>%Ln paused</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln failed</source>
        <translation>
            <numerusform>%Ln failed</numerusform>
            <numerusform>%Ln failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n downloads are still running.</source>
        <translation>
            <numerusform>A download is still running.</numerusform>
            <numerusform>%n downloads are still running.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n downloads are waiting to run.</source>
        <translation>
            <numerusform>A download is waiting to run.</numerusform>
            <numerusform>%n downloads are waiting to run.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n downloads</source>
        <translation>
            <numerusform>%n download</numerusform>
            <numerusform>%n downloads</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln saved downloads restored.</source>
        <translation>
            <numerusform>%Ln saved download restored.</numerusform>
            <numerusform>%Ln saved downloads restored.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln downloads: %1</source>
        <translation>
            <numerusform>%Ln download: %1</numerusform>
            <numerusform>%Ln downloads: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RetrySchedule</name>
    <message numerus="yes">
        <source>%1 (after %n retries)</source>
        <translation>
            <numerusform>%1 (after %n retry)</numerusform>
            <numerusform>%1 (after %n retries)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RowActions</name>
    <message numerus="yes">
        <source>Remove %n downloads?</source>
        <translation>
            <numerusform>Remove %n download?</numerusform>
            <numerusform>Remove %n downloads?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>What has arrived so far is in %n partial files (.part). Keep them, or delete them?</source>
        <translation>
            <numerusform>What has arrived so far is in a partial file (.part). Keep it, or delete it?</numerusform>
            <numerusform>What has arrived so far is in %n partial files (.part). Keep them, or delete them?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;Delete Partial Files</source>
        <translation>
            <numerusform>&amp;Delete Partial File</numerusform>
            <numerusform>&amp;Delete Partial Files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;Keep Partial Files</source>
        <translation>
            <numerusform>&amp;Keep Partial File</numerusform>
            <numerusform>&amp;Keep Partial Files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n downloads.</source>
        <translation>
            <numerusform>Removed %n download.</numerusform>
            <numerusform>Removed %n downloads.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Brought back %n downloads.</source>
        <translation>
            <numerusform>Brought back %n download.</numerusform>
            <numerusform>Brought back %n downloads.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n URLs.</source>
        <translation>
            <numerusform>Copied %n URL.</numerusform>
            <numerusform>Copied %n URLs.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n finished downloads; their files stay.</source>
        <translation>
            <numerusform>Removed %n finished download; its file stays.</numerusform>
            <numerusform>Removed %n finished downloads; their files stay.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n downloads read at most %1 each from now on.</source>
        <translation>
            <numerusform>%n download reads at most %1 from now on.</numerusform>
            <numerusform>%n downloads read at most %1 each from now on.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n downloads have no speed limit of their own now.</source>
        <translation>
            <numerusform>%n download has no speed limit of its own now.</numerusform>
            <numerusform>%n downloads have no speed limit of their own now.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RowFilter</name>
    <message numerus="yes">
        <source>Showing %1 of %Ln</source>
        <comment>rows the search shows, of all rows</comment>
        <translation>
            <numerusform>Showing %1 of %Ln</numerusform>
            <numerusform>Showing %1 of %Ln</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message numerus="yes">
        <source>%n days</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TerminalReport</name>
    <message numerus="yes">
        <source>%n downloading</source>
        <comment>files downloading at the moment</comment>
        <translation>
            <numerusform>%n downloading</numerusform>
            <numerusform>%n downloading</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n saved</source>
        <comment>files</comment>
        <translation>
            <numerusform>%n saved</numerusform>
            <numerusform>%n saved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <comment>files</comment>
        <translation>
            <numerusform>, %n failed</numerusform>
            <numerusform>, %n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n unfinished</source>
        <comment>files</comment>
        <translation>
            <numerusform>, %n unfinished</numerusform>
            <numerusform>, %n unfinished</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Tls</name>
    <message numerus="yes">
        <source>%1 and %n other names</source>
        <translation>
            <numerusform>%1 and %n other name</numerusform>
            <numerusform>%1 and %n other names</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UrlIntake</name>
    <message numerus="yes">
        <source>Added %n downloads.</source>
        <translation>
            <numerusform>Added %n download.</numerusform>
            <numerusform>Added %n downloads.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n were already in the list.</source>
        <translation>
            <numerusform>%n was already in the list.</numerusform>
            <numerusform>%n were already in the list.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lines cannot be downloaded, such as %1: %2</source>
        <translation>
            <numerusform>%n line cannot be downloaded, such as %1: %2</numerusform>
            <numerusform>%n lines cannot be downloaded, such as %1: %2</numerusform>
        </translation>
    </message>
</context>
</TS>
