<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Save files in &lt;dir&gt; (default: %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dir</source>
        <extracomment>The value names (&quot;dir&quot;, &quot;n&quot;, &quot;file&quot;, &quot;url&quot;) are shown in angle brackets in the help, and the options&apos; texts name them so: keep them alike.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit once every download has finished or failed: 0 if all finished, 1 if any failed, 3 if the server stated no size for some, so that their completeness cannot be known. With URLs, deals with those alone: the saved list is neither shown nor changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry a dropped, refused or stalled connection and HTTP 408, 429, 500, 502, 503 and 504 up to &lt;n&gt; times, continuing where the file ends (default: 5).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>n</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run up to &lt;n&gt; downloads at once (default: 4).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Render the window to &lt;file&gt; (PNG) after a few seconds and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send every request through the proxy &lt;url&gt; (http://, socks5:// or socks5h://; port 1080 unless given) instead of the one http_proxy, https_proxy or all_proxy names; no_proxy still applies. &quot;&quot; for none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also trust the certificate authorities in &lt;file&gt; (PEM, one or more) for https; may be given more than once. SSL_CERT_FILE and SSL_CERT_DIR replace the system&apos;s authorities, as in OpenSSL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads URLs (http, https, file) into a folder, one table row each.
A URL without a scheme is taken as http, unless it names an existing local file.
Without a URL it shows the saved list, or a simulated demo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URLs to download.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--output-dir needs a folder; it is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot download &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 takes a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CredentialsDialog</name>
    <message>
        <source>Proxy password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The proxy %1 asks for a user name and password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The proxy %1 asks for a user name and password for “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 asks for a user name and password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 asks for a user name and password for “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last ones were refused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>They are kept until the program ends, and never written to disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Log in</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DoneNotice</name>
    <message numerus="yes">
        <source>All %n downloads have finished.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n downloads have failed.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Done: %1 finished, %2 failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Download</name>
    <message>
        <source>Unconfirmed: completed by %1 (%2 saved)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unconfirmed: the server did not state the size (%1 saved)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unsupported URL scheme &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finished (completed by %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another row of this window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting: already being downloaded by %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restarted: %1 had been replaced by a link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restarted: file URLs cannot resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restarted: the saved part cannot be checked against the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the proxy wants a user name and password (give them in the proxy URL: http://user:password@host:port)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the user name or password was refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the user name and password of this URL are not kept between runs; give the URL with them again, or put them in ~/.netrc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server wants a user name and password; none was in the URL or ~/.netrc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 had been replaced by a link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no usable name for %1 in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, not the %3 received</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was replaced by a link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file %1 vanished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot rename %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1, again after %n fresh starts</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>restarted: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a link; left alone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is being downloaded by %2; left alone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot delete %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>timed out: no data for %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>timed out: no complete response within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retrying (%1 of %2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>incomplete: %1 of %2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server sent %1 bytes, more than the %2 it stated</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadManager</name>
    <message>
        <source>empty URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unsupported scheme &quot;%1&quot; (http, https and file are supported)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no host name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>neither a URL nor an existing file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadTableBinding</name>
    <message>
        <source>%1 per second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving to: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulated: no data is transferred</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloaderWindow</name>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL to download (http, https or file)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the URL in the field (Enter)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ticked while the download runs: click the box, double-click the row or press Space to pause or resume it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding URLs: %L1 of %L2…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved download list could not be read: %1. Starting with an empty list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmora Downloader (simulated demo)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmora Downloader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulated demo: these rows transfer no data. URLs added above are saved to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving to %1. Space or a double-click pauses and resumes a row; right-click or the menu key for more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%Ln done</source>
        <extracomment>The window title&apos;s counts of rows, e.g. &quot;29 done, 2 running&quot;.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln running</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln paused</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln failed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%L1%</source>
        <comment>percent of the bytes</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>paused</source>
        <comment>the whole list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit all the same? What has arrived so far is kept, and the downloads go on when the downloader starts again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit all the same? What has arrived so far is kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n saved downloads restored.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n downloads are still running.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HttpResponse</name>
    <message>
        <source>connection refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connection closed by the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>host not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS handshake failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the network is not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too many redirects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>redirect from https to http refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>access denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server&apos;s response is not valid HTTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connection to the proxy refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>proxy not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the proxy requires authentication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server requires authentication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>network error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTTP %1 redirect without a Location header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTTP %1 redirect to an invalid URL: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTTP %1 redirect to %2 refused: only http and https are followed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Netrc</name>
    <message>
        <source>%1 belongs to another user; not used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 can be read or changed by others (mode %2); not used: &quot;chmod 600 %1&quot; makes it private</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PartFile</name>
    <message>
        <source>another program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another velmora-downloader, process %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another program (%1), process %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another program, process %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it was renamed or replaced while being opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file cannot be shared with another thread here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot rename</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProxyRules</name>
    <message>
        <source>not a proxy URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 proxies are not supported (http, socks5 and socks5h are)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResumeDecision</name>
    <message>
        <source>the saved part already held the whole file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the saved part was longer than the file on the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server could not continue the saved part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server resumed at the wrong place</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file changed on the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resumed at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restarted: the file changed on the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restarted: the server cannot resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server sent part of the file unasked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RetrySchedule</name>
    <message numerus="yes">
        <source>%1 (after %n retries)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Retrying in %1 s (%2 of %3): %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RowActions</name>
    <message>
        <source>Re&amp;try</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try the failed downloads again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected rows (Delete)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in &amp;folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove &amp;finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the rows of finished downloads; their files stay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause every download that is not done (Ctrl+Shift+P)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Resume All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume every paused download (Ctrl+Shift+R)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the rows of failed downloads; their partial files stay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring back the rows just removed (Ctrl+Z)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>&amp;Delete Partial Files</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;Keep Partial Files</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Removed, but %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause the selected downloads (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume the selected downloads (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Remove %n downloads?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>What has arrived so far is in %n partial files (.part). Keep them, or delete them?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n downloads.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Brought back %n downloads.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n URLs.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n finished downloads; their files stay.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SavedList</name>
    <message>
        <source>The download list could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimulatedTransfer</name>
    <message>
        <source>%1 (simulated)</source>
        <extracomment>A row of the demo, which moves no data: &quot;Downloading (simulated)&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connection reset by peer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StateFile</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged (not a state file of this version)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is locked by another process</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged (%2 at byte %3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>%1 left</source>
        <extracomment>The time a download still needs: &quot;3 min left&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resumed at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 received</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>byte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kibibyte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kibibytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mebibyte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mebibytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gibibyte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gibibytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tebibyte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tebibytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pebibyte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pebibytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exbibyte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exbibytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>of</source>
        <extracomment>Read aloud between two amounts: &quot;48 mebibytes of 200 mebibytes&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Tls</name>
    <message>
        <source>no host name at all</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n other names</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the certificate of host %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the certificate &quot;%1&quot; in the chain of host %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has expired (valid until %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not valid yet (valid from %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is self-signed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the certificate of host %1 leads to a self-signed authority that is not trusted (&quot;%2&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is signed by an unknown authority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is signed by an unknown authority (&quot;%2&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the certificate of host %1 is for %2, not %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has been revoked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is blacklisted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has a signature that does not verify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has unreadable validity dates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is signed by a certificate that is not an authority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the chain of host %1 is longer than its authority allows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not meant for a web server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not match the authority that is said to sign it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>host %1 sent no certificate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS: the certificate of host %1 was refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS: the server %1 only offers a protocol older than TLS 1.2, which is not safe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS: the server %1 only offers %2, which is not safe; TLS 1.2 or later is needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS: the server %1 does not speak TLS on this port (is it http?)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS: the server %1 and this client have no cipher in common</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS: the handshake with %1 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS: the handshake with %1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds no PEM certificate (&quot;-----BEGIN CERTIFICATE-----&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>Waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finishing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <extracomment>A failed row&apos;s status: the reason follows the colon.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UrlIntake</name>
    <message>
        <source>Cannot download %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already in the list: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Added %n downloads.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n were already in the list.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lines cannot be downloaded, such as %1: %2</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>cannot write %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; unfinished downloads of earlier runs start over</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
