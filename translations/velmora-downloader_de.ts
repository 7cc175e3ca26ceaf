<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AddDialog</name>
    <message>
        <source>Add URLs</source>
        <translation>URLs hinzufügen</translation>
    </message>
    <message>
        <source>&amp;URLs to download, one a line, each optionally followed by its checksum:</source>
        <translation>Herunterzuladende &amp;URLs, eine je Zeile, jede wahlweise gefolgt von ihrer Prüfsumme:</translation>
    </message>
    <message>
        <source>https://example.org/file.iso
https://example.org/other.tar.xz  sha256=…</source>
        <translation>https://example.org/datei.iso
https://example.org/andere.tar.xz  sha256=…</translation>
    </message>
    <message>
        <source>optional, for a single URL: sha256=…</source>
        <translation>wahlweise, für eine einzelne URL: sha256=…</translation>
    </message>
    <message>
        <source>The file&apos;s expected checksum (sha256, sha512, sha1 or md5), as the site publishes it. A file that does not match is not kept under its name.</source>
        <translation>Die erwartete Prüfsumme der Datei (sha256, sha512, sha1 oder md5), wie die Website sie veröffentlicht. Eine Datei, die nicht passt, wird nicht unter ihrem Namen behalten.</translation>
    </message>
    <message>
        <source>Save &amp;to:</source>
        <translation>Speichern &amp;in:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Add the URLs (Ctrl+Enter)</source>
        <translation>Die URLs hinzufügen (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation>Zeile %L1: %2</translation>
    </message>
    <message>
        <source>Checksum: %1</source>
        <translation>Prüfsumme: %1</translation>
    </message>
    <message>
        <source>The checksum field is for a single URL. For several, put each one&apos;s checksum after it on its line: URL  sha256=…</source>
        <translation>Das Prüfsummenfeld gilt für eine einzelne URL. Bei mehreren die Prüfsumme jeweils hinter die URL in ihre Zeile schreiben: URL  sha256=…</translation>
    </message>
    <message>
        <source>The URL&apos;s line and the checksum field give different checksums; keep one.</source>
        <translation>Die Zeile der URL und das Prüfsummenfeld nennen verschiedene Prüfsummen; bitte nur eine behalten.</translation>
    </message>
    <message>
        <source>and 1 more bad line.</source>
        <translation>und eine weitere fehlerhafte Zeile.</translation>
    </message>
    <message numerus="yes">
        <source>and %n more bad lines.</source>
        <translation>
            <numerusform>und %Ln weitere fehlerhafte Zeile.</numerusform>
            <numerusform>und %Ln weitere fehlerhafte Zeilen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing was added. Correct or remove these lines:</source>
        <translation>Es wurde nichts hinzugefügt. Bitte diese Zeilen berichtigen oder entfernen:</translation>
    </message>
    <message>
        <source>Type or paste the URLs to download, one a line.</source>
        <translation>Die herunterzuladenden URLs eingeben oder einfügen, eine je Zeile.</translation>
    </message>
    <message>
        <source>C&amp;hecksum:</source>
        <translation>Prüf&amp;summe:</translation>
    </message>
</context>
<context>
    <name>Checksum</name>
    <message>
        <source>no checksum algorithm</source>
        <translation>kein Prüfsummenverfahren</translation>
    </message>
    <message>
        <source>the %1 checksum is empty</source>
        <translation>die %1-Prüfsumme ist leer</translation>
    </message>
    <message>
        <source>the %1 checksum has &quot;%2&quot; at position %3, not a hex digit</source>
        <translation>die %1-Prüfsumme hat an Stelle %L3 „%2“, keine Hexadezimalziffer</translation>
    </message>
    <message>
        <source>a %1 checksum has %2 hex digits, this one has %3</source>
        <translation>eine %1-Prüfsumme hat %L2 Hexadezimalziffern, diese hat %L3</translation>
    </message>
    <message>
        <source>a checksum reads ALGORITHM=HEX, such as sha256=%1, not &quot;%2&quot;</source>
        <translation>eine Prüfsumme lautet VERFAHREN=HEX, etwa sha256=%1, nicht „%2“</translation>
    </message>
    <message>
        <source>unknown checksum algorithm &quot;%1&quot; (%2 are known)</source>
        <translation>unbekanntes Prüfsummenverfahren „%1“ (bekannt sind %2)</translation>
    </message>
    <message>
        <source>the file ends at byte %1 of %2</source>
        <translation>die Datei endet bei Byte %L1 von %L2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Save files in &lt;dir&gt; (default: %1).</source>
        <translation>Dateien in &lt;ordner&gt; speichern (Vorgabe: %1).</translation>
    </message>
    <message>
        <source>dir</source>
        <extracomment>The value names (&quot;dir&quot;, &quot;n&quot;, &quot;file&quot;, &quot;url&quot;) are shown in angle brackets in the help, and the options&apos; texts name them so: keep them alike.</extracomment>
        <translation>ordner</translation>
    </message>
    <message>
        <source>Retry a dropped, refused or stalled connection and HTTP 408, 429, 500, 502, 503 and 504 up to &lt;n&gt; times, continuing where the file ends (default: 5).</source>
        <translation>Eine abgebrochene, abgelehnte oder hängende Verbindung sowie HTTP 408, 429, 500, 502, 503 und 504 bis zu &lt;n&gt;-mal erneut versuchen und dort fortsetzen, wo die Datei endet (Vorgabe: 5).</translation>
    </message>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <source>Run up to &lt;n&gt; downloads at once (default: 4).</source>
        <translation>Bis zu &lt;n&gt; Downloads gleichzeitig ausführen (Vorgabe: 4).</translation>
    </message>
    <message>
        <source>Render the window to &lt;file&gt; (PNG) after a few seconds and exit.</source>
        <translation>Das Fenster nach einigen Sekunden als Bild in &lt;datei&gt; (PNG) speichern und beenden.</translation>
    </message>
    <message>
        <source>file</source>
        <translation>datei</translation>
    </message>
    <message>
        <source>Send every request through the proxy &lt;url&gt; (http://, socks5:// or socks5h://; port 1080 unless given) instead of the one http_proxy, https_proxy or all_proxy names; no_proxy still applies. &quot;&quot; for none.</source>
        <translation>Jede Anfrage über den Proxy &lt;url&gt; senden (http://, socks5:// oder socks5h://; Port 1080, sofern nicht angegeben) statt über den, den http_proxy, https_proxy oder all_proxy nennt; no_proxy gilt weiterhin. &quot;&quot; für keinen.</translation>
    </message>
    <message>
        <source>url</source>
        <translation>url</translation>
    </message>
    <message>
        <source>Also trust the certificate authorities in &lt;file&gt; (PEM, one or more) for https; may be given more than once. SSL_CERT_FILE and SSL_CERT_DIR replace the system&apos;s authorities, as in OpenSSL.</source>
        <translation>Für https zusätzlich den Zertifizierungsstellen in &lt;datei&gt; vertrauen (PEM, eine oder mehrere); darf mehrfach angegeben werden. SSL_CERT_FILE und SSL_CERT_DIR ersetzen die Zertifizierungsstellen des Systems, wie bei OpenSSL.</translation>
    </message>
    <message>
        <source>--output-dir needs a folder; it is empty</source>
        <translation>--output-dir braucht einen Ordner; die Angabe ist leer</translation>
    </message>
    <message>
        <source>cannot download &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht heruntergeladen werden: %2</translation>
    </message>
    <message>
        <source>--%1 takes a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>--%1 erwartet eine ganze Zahl von %L2 bis %L3, nicht „%4“</translation>
    </message>
    <message>
        <source>Fetch each file over up to &lt;n&gt; connections at once (1 to 16; default: 1), each a range of it, where the server sends ranges and names the file&apos;s version (ETag or Last-Modified), for files of 2 MiB or more. A range that fails is retried on its own; a server that refuses ranges gets one connection.</source>
        <translation>Jede Datei über bis zu &lt;n&gt; Verbindungen gleichzeitig holen (1 bis 16; Vorgabe: 1), jede für einen Bereich davon, wo der Server Bereiche sendet und die Version der Datei nennt (ETag oder Last-Modified), bei Dateien ab 2 MiB. Ein fehlgeschlagener Bereich wird für sich wiederholt; ein Server, der Bereiche ablehnt, bekommt eine Verbindung.</translation>
    </message>
    <message>
        <source>Open a window of its own even when one of this user is open. Without it, URLs go to the open window, which comes forward, and the program exits 0 once the window has them; not with --quit-when-done, an --output-dir other than the window&apos;s folder, or options such as --proxy or --retries: those run on their own (and beside the window, leave the saved list to it).</source>
        <translation>Ein eigenes Fenster öffnen, auch wenn eines dieses Benutzers offen ist. Ohne diese Option gehen URLs an das offene Fenster, das nach vorn kommt, und das Programm endet mit 0, sobald das Fenster sie hat; nicht mit --quit-when-done, einem anderen --output-dir als dem Ordner des Fensters oder Optionen wie --proxy oder --retries: diese laufen für sich (und überlassen neben dem Fenster diesem die gespeicherte Liste).</translation>
    </message>
    <message>
        <source>Also write debug lines on stderr, such as the table&apos;s trace of every status it shows.</source>
        <translation>Zusätzlich Debug-Zeilen auf stderr schreiben, etwa die Spur der Tabelle von jedem Status, den sie zeigt.</translation>
    </message>
    <message>
        <source>With --quit-when-done, stdout gets a line for each file as it is saved or fails (&quot;saved a.iso, 700 MiB in 12 s&quot;, &quot;failed b.bin: HTTP 404 Not Found&quot;) and a summary at the end, and on a terminal a progress line that is redrawn in place. --quiet writes none of that: errors alone, on stderr.</source>
        <translation>Mit --quit-when-done bekommt stdout eine Zeile für jede Datei, sobald sie gespeichert ist oder fehlschlägt („a.iso gespeichert, 700 MiB in 12 s“, „b.bin fehlgeschlagen: HTTP 404 Not Found“), und am Ende eine Zusammenfassung, auf einem Terminal außerdem eine Fortschrittszeile, die an Ort und Stelle neu gezeichnet wird. --quiet schreibt nichts davon: nur Fehler, auf stderr.</translation>
    </message>
    <message>
        <source>URLs to download.</source>
        <translation>Herunterzuladende URLs.</translation>
    </message>
    <message>
        <source>sum</source>
        <translation>summe</translation>
    </message>
    <message>
        <source>--checksum %1: %2</source>
        <translation>--checksum %1: %2</translation>
    </message>
    <message>
        <source>--checksum %1 and --checksum %2 both stand before one URL</source>
        <translation>--checksum %1 und --checksum %2 stehen beide vor derselben URL</translation>
    </message>
    <message>
        <source>--checksum %1 is followed by no URL; it checks the URL after it (in an input file, write it after the URL on its line)</source>
        <translation>auf --checksum %1 folgt keine URL; es prüft die URL danach (in einer Eingabedatei hinter die URL in ihre Zeile schreiben)</translation>
    </message>
    <message>
        <source>(standard input)</source>
        <translation>(Standardeingabe)</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1: more bad lines after these, %2 in all</source>
        <translation>%1: nach diesen weitere fehlerhafte Zeilen, %L2 insgesamt</translation>
    </message>
    <message>
        <source>Also download the URLs in &lt;file&gt;, one a line, each optionally followed by white space and a checksum (&quot;URL  sha256=HEX&quot;); blank lines and lines that start with # are skipped. &quot;-&quot; reads standard input. A bad line is named with its number and nothing starts.</source>
        <translation>Auch die URLs in &lt;datei&gt; herunterladen, eine je Zeile, jede wahlweise gefolgt von Leerraum und einer Prüfsumme („URL  sha256=HEX“); leere Zeilen und solche, die mit # beginnen, werden übersprungen. „-“ liest die Standardeingabe. Eine fehlerhafte Zeile wird mit ihrer Nummer genannt, und nichts startet.</translation>
    </message>
    <message>
        <source>Download at most &lt;rate&gt; bytes per second, all downloads together, shared evenly; k means KiB and M MiB, as in wget (200k, 1.5M); 0 for no limit. Overrides the speed limit of the settings for this run without changing it.</source>
        <translation>Höchstens &lt;rate&gt; Bytes pro Sekunde herunterladen, alle Downloads zusammen, gleichmäßig aufgeteilt; k steht für KiB und M für MiB, wie bei wget (200k, 1.5M); 0 für keine Begrenzung. Ersetzt für diesen Lauf die Geschwindigkeitsbegrenzung der Einstellungen, ohne sie zu ändern.</translation>
    </message>
    <message>
        <source>rate</source>
        <translation>rate</translation>
    </message>
    <message>
        <source>--limit-rate &quot;%1&quot;: %2; give bytes per second such as 200k or 1.5M (k: KiB, M: MiB), or 0 for no limit</source>
        <translation>--limit-rate „%1“: %2; Bytes pro Sekunde angeben, etwa 200k oder 1.5M (k: KiB, M: MiB), oder 0 für keine Begrenzung</translation>
    </message>
    <message>
        <source>Save files in &lt;dir&gt; (default: %1, as saved in Preferences).</source>
        <translation>Dateien in &lt;ordner&gt; speichern (Vorgabe: %1, wie in den Einstellungen gespeichert).</translation>
    </message>
    <message>
        <source>Retry a dropped, refused or stalled connection and HTTP 408, 429, 500, 502, 503 and 504 up to &lt;n&gt; times, continuing where the file ends (default: %1, as saved in Preferences).</source>
        <translation>Eine abgebrochene, abgelehnte oder hängende Verbindung sowie HTTP 408, 429, 500, 502, 503 und 504 bis zu &lt;n&gt;-mal erneut versuchen und dort fortsetzen, wo die Datei endet (Vorgabe: %1, wie in den Einstellungen gespeichert).</translation>
    </message>
    <message>
        <source>Run up to &lt;n&gt; downloads at once (default: %1, as saved in Preferences).</source>
        <translation>Bis zu &lt;n&gt; Downloads gleichzeitig ausführen (Vorgabe: %1, wie in den Einstellungen gespeichert).</translation>
    </message>
    <message>
        <source>Fetch each file over up to &lt;n&gt; connections at once (1 to 16; default: %1, as saved in Preferences), each a range of it, where the server sends ranges and names the file&apos;s version (ETag or Last-Modified), for files of 2 MiB or more. A range that fails is retried on its own; a server that refuses ranges gets one connection.</source>
        <translation>Jede Datei über bis zu &lt;n&gt; Verbindungen gleichzeitig holen (1 bis 16; Vorgabe: %1, wie in den Einstellungen gespeichert), jede für einen Bereich davon, wo der Server Bereiche sendet und die Version der Datei nennt (ETag oder Last-Modified), bei Dateien ab 2 MiB. Ein fehlgeschlagener Bereich wird für sich wiederholt; ein Server, der Bereiche ablehnt, bekommt eine Verbindung.</translation>
    </message>
    <message>
        <source>Also show six simulated rows that transfer no data and advance on a timer, to see the window at work (they are not kept in the saved list).</source>
        <translation>Außerdem sechs simulierte Zeilen zeigen, die keine Daten übertragen und nach einem Zeitgeber fortschreiten, um das Fenster bei der Arbeit zu sehen (sie werden nicht in der gespeicherten Liste behalten).</translation>
    </message>
    <message>
        <source>Downloads URLs (http, https, file) into a folder, one table row each.
A URL without a scheme is taken as http, unless it names an existing local file.
Without a URL it shows the saved list, or an empty one.</source>
        <translation>Lädt URLs (http, https, file) in einen Ordner herunter, jede in einer eigenen Tabellenzeile.
Eine URL ohne Schema gilt als http, sofern sie keine vorhandene lokale Datei nennt.
Ohne URL zeigt es die gespeicherte Liste oder eine leere.</translation>
    </message>
    <message>
        <source>Exit once every download has finished or failed: 0 if all finished, 1 if any failed, 3 if the server stated no size for some, so that their completeness cannot be known, 4 if --checksum auto could not check some (their folder&apos;s list could not be read or does not name them). With URLs, deals with those alone: the saved list is neither shown nor changed.</source>
        <translation>Beenden, sobald jeder Download fertig oder fehlgeschlagen ist: 0, wenn alle fertig sind, 1, wenn einer fehlschlug, 3, wenn der Server bei einigen keine Größe nannte, sodass ihre Vollständigkeit nicht feststeht, 4, wenn --checksum auto einige nicht prüfen konnte (die Liste ihres Ordners war nicht lesbar oder nennt sie nicht). Mit URLs nur diese bearbeiten: die gespeicherte Liste wird weder gezeigt noch geändert.</translation>
    </message>
    <message>
        <source>Wait at most &lt;n&gt; seconds before a retry that the server asked to put off (Retry-After; 0 to %1, default: %2), then retry, which counts as one of the retries. The row, and stderr, say what is waited for and until when.</source>
        <translation>Höchstens &lt;n&gt; Sekunden warten, wenn der Server einen neuen Versuch aufschieben lässt (Retry-After; 0 bis %1, Vorgabe: %2), dann erneut versuchen; das zählt als einer der Versuche. Die Zeile und stderr sagen, worauf und bis wann gewartet wird.</translation>
    </message>
    <message>
        <source>Retry a download, from what it has, that gets less than &lt;rate&gt; bytes per second over --lowest-speed-time, as a server that trickles a byte a second is never silent (k means KiB and M MiB; default: 1k; 0 for no bound). Not while a speed limit of yours keeps the download below it.</source>
        <translation>Einen Download, der über --lowest-speed-time weniger als &lt;rate&gt; Bytes pro Sekunde bekommt, ab dem Vorhandenen erneut versuchen, denn ein Server, der ein Byte pro Sekunde tröpfeln lässt, schweigt nie (k heißt KiB und M MiB; Vorgabe: 1k; 0 für keine Grenze). Nicht, solange eine eigene Geschwindigkeitsbegrenzung den Download darunter hält.</translation>
    </message>
    <message>
        <source>Measure --lowest-speed over &lt;n&gt; seconds (1 to %1; default: %2).</source>
        <translation>--lowest-speed über &lt;n&gt; Sekunden messen (1 bis %1; Vorgabe: %2).</translation>
    </message>
    <message>
        <source>Check the file of the URL that follows against &lt;sum&gt;, as ALGORITHM=HEX: sha256=..., sha512=..., sha1=... or md5=...; given before each URL it is for, or anywhere with a single URL. The digest is taken as the data arrives. A file that does not match is not given its name: it stays &lt;name&gt;.part, its row fails, and Retry downloads it again. &quot;auto&quot; checks every other download against the SHA256SUMS (or SHA512SUMS) its folder publishes, where there is one; a file the list names twice with two digests fails, and one it cannot be checked against is saved and reported (exit status 4).</source>
        <translation>Die Datei der folgenden URL mit &lt;summe&gt; prüfen, als VERFAHREN=HEX: sha256=..., sha512=..., sha1=... oder md5=...; vor jeder URL anzugeben, für die sie gilt, oder irgendwo bei einer einzelnen URL. Die Prüfsumme wird gebildet, während die Daten ankommen. Eine Datei, die nicht passt, bekommt ihren Namen nicht: sie bleibt &lt;name&gt;.part, ihre Zeile schlägt fehl, und Wiederholen lädt sie erneut herunter. „auto“ prüft jeden anderen Download mit der SHA256SUMS (oder SHA512SUMS), die sein Ordner veröffentlicht, wo es eine gibt; eine Datei, die die Liste zweimal mit zwei Prüfsummen nennt, schlägt fehl, und eine, die sich damit nicht prüfen lässt, wird gespeichert und gemeldet (Rückgabewert 4).</translation>
    </message>
    <message>
        <source>--lowest-speed &quot;%1&quot;: %2; give bytes per second such as 1k (k: KiB, M: MiB), or 0 for no bound</source>
        <translation>--lowest-speed „%1“: %2; Bytes pro Sekunde angeben, etwa 1k (k: KiB, M: MiB), oder 0 für keine Grenze</translation>
    </message>
    <message>
        <source>Wait at most &lt;n&gt; seconds before a retry that the server asked to put off (Retry-After; 0 to %1, default: %2, as saved in the settings), then retry, which counts as one of the retries. The row, and stderr, say what is waited for and until when.</source>
        <translation>Höchstens &lt;n&gt; Sekunden warten, wenn der Server einen neuen Versuch aufschieben lässt (Retry-After; 0 bis %1, Vorgabe: %2, wie in den Einstellungen gespeichert), dann erneut versuchen; das zählt als einer der Versuche. Die Zeile und stderr sagen, worauf und bis wann gewartet wird.</translation>
    </message>
    <message>
        <source>Run without a window, driven over aria2&apos;s JSON-RPC interface (HTTP POST and WebSocket at /jsonrpc), so that aria2&apos;s front ends and client libraries can add, pause and remove downloads. Needs --rpc-secret. Files go to the output folder and folders inside it alone.</source>
        <translation>Ohne Fenster laufen, gesteuert über die JSON-RPC-Schnittstelle von aria2 (HTTP POST und WebSocket unter /jsonrpc), sodass die Oberflächen und Client-Bibliotheken von aria2 Downloads hinzufügen, anhalten und entfernen können. Braucht --rpc-secret. Dateien kommen nur in den Zielordner und Ordner darin.</translation>
    </message>
    <message>
        <source>With --daemon, listen on port &lt;port&gt; (default: 6800; 0 picks a free one, and the program says which).</source>
        <translation>Mit --daemon auf Port &lt;port&gt; lauschen (Vorgabe: 6800; 0 wählt einen freien, und das Programm sagt, welchen).</translation>
    </message>
    <message>
        <source>port</source>
        <translation>port</translation>
    </message>
    <message>
        <source>With --daemon, listen on every network interface, not on loopback (127.0.0.1 and ::1) alone. Calls are not encrypted: over a network, put a TLS proxy in front.</source>
        <translation>Mit --daemon auf jeder Netzwerkschnittstelle lauschen, nicht nur auf Loopback (127.0.0.1 und ::1). Aufrufe sind nicht verschlüsselt: über ein Netzwerk einen TLS-Proxy davorsetzen.</translation>
    </message>
    <message>
        <source>With --daemon, refuse every call that does not carry &lt;token&gt; (&quot;token:&lt;token&gt;&quot; as its first parameter, as aria2&apos;s clients send it). Required: without it any web page the user opens could drive the client.</source>
        <translation>Mit --daemon jeden Aufruf ablehnen, der &lt;token&gt; nicht mitführt („token:&lt;token&gt;“ als ersten Parameter, wie die Clients von aria2 es senden). Pflicht: ohne es könnte jede Webseite, die der Benutzer öffnet, das Programm steuern.</translation>
    </message>
    <message>
        <source>token</source>
        <translation>token</translation>
    </message>
    <message>
        <source>--%1 needs --daemon</source>
        <translation>--%1 braucht --daemon</translation>
    </message>
    <message>
        <source>--daemon runs until it is stopped: not with --quit-when-done or --screenshot</source>
        <translation>--daemon läuft, bis es beendet wird: nicht mit --quit-when-done oder --screenshot</translation>
    </message>
    <message>
        <source>--daemon needs --rpc-secret: a token every call must carry</source>
        <translation>--daemon braucht --rpc-secret: ein Token, das jeder Aufruf mitführen muss</translation>
    </message>
</context>
<context>
    <name>CredentialsDialog</name>
    <message>
        <source>Proxy password</source>
        <translation>Proxy-Passwort</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>The proxy %1 asks for a user name and password.</source>
        <translation>Der Proxy %1 verlangt einen Benutzernamen und ein Passwort.</translation>
    </message>
    <message>
        <source>The proxy %1 asks for a user name and password for “%2”.</source>
        <translation>Der Proxy %1 verlangt einen Benutzernamen und ein Passwort für „%2“.</translation>
    </message>
    <message>
        <source>%1 asks for a user name and password.</source>
        <translation>%1 verlangt einen Benutzernamen und ein Passwort.</translation>
    </message>
    <message>
        <source>%1 asks for a user name and password for “%2”.</source>
        <translation>%1 verlangt einen Benutzernamen und ein Passwort für „%2“.</translation>
    </message>
    <message>
        <source>The last ones were refused.</source>
        <translation>Die zuletzt eingegebenen wurden abgelehnt.</translation>
    </message>
    <message>
        <source>They are kept until the program ends, and never written to disk.</source>
        <translation>Sie werden bis zum Programmende behalten und nie auf die Festplatte geschrieben.</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Benutzername:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>&amp;Log in</source>
        <translation>&amp;Anmelden</translation>
    </message>
</context>
<context>
    <name>DoneNotice</name>
    <message numerus="yes">
        <source>All %n downloads have finished.</source>
        <translation>
            <numerusform>Der Download ist fertig.</numerusform>
            <numerusform>Alle %Ln Downloads sind fertig.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n downloads have failed.</source>
        <translation>
            <numerusform>Der Download ist fehlgeschlagen.</numerusform>
            <numerusform>Alle %Ln Downloads sind fehlgeschlagen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Done: %1 finished, %2 failed.</source>
        <translation>Erledigt: %L1 fertig, %L2 fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>Download</name>
    <message>
        <source>Unconfirmed: completed by %1 (%2 saved)</source>
        <translation>Unbestätigt: fertiggestellt von %1 (%2 gespeichert)</translation>
    </message>
    <message>
        <source>Unconfirmed: the server did not state the size (%1 saved)</source>
        <translation>Unbestätigt: der Server hat die Größe nicht genannt (%1 gespeichert)</translation>
    </message>
    <message>
        <source>unsupported URL scheme &quot;%1&quot;</source>
        <translation>nicht unterstütztes URL-Schema „%1“</translation>
    </message>
    <message>
        <source>cannot create folder %1: %2</source>
        <translation>Ordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Finished (completed by %1)</source>
        <translation>Fertig (fertiggestellt von %1)</translation>
    </message>
    <message>
        <source>another row of this window</source>
        <translation>einer anderen Zeile dieses Fensters</translation>
    </message>
    <message>
        <source>Waiting: already being downloaded by %1</source>
        <translation>Wartet: wird bereits heruntergeladen von %1</translation>
    </message>
    <message>
        <source>restarted: %1 had been replaced by a link</source>
        <translation>neu begonnen: %1 war durch einen Link ersetzt worden</translation>
    </message>
    <message>
        <source>restarted: file URLs cannot resume</source>
        <translation>neu begonnen: file-URLs lassen sich nicht fortsetzen</translation>
    </message>
    <message>
        <source>restarted: the saved part cannot be checked against the server</source>
        <translation>neu begonnen: der gespeicherte Teil lässt sich nicht mit dem Server abgleichen</translation>
    </message>
    <message>
        <source>the proxy wants a user name and password (give them in the proxy URL: http://user:password@host:port)</source>
        <translation>der Proxy verlangt einen Benutzernamen und ein Passwort (in der Proxy-URL angeben: http://benutzer:passwort@host:port)</translation>
    </message>
    <message>
        <source>the user name or password was refused</source>
        <translation>der Benutzername oder das Passwort wurde abgelehnt</translation>
    </message>
    <message>
        <source>the user name and password of this URL are not kept between runs; give the URL with them again, or put them in ~/.netrc</source>
        <translation>Benutzername und Passwort dieser URL werden zwischen zwei Läufen nicht aufbewahrt; die URL erneut mit ihnen angeben oder sie in ~/.netrc eintragen</translation>
    </message>
    <message>
        <source>the server wants a user name and password; none was in the URL or ~/.netrc</source>
        <translation>der Server verlangt einen Benutzernamen und ein Passwort; weder die URL noch ~/.netrc enthielt welche</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1 had been replaced by a link</source>
        <translation>%1 war durch einen Link ersetzt worden</translation>
    </message>
    <message>
        <source>no usable name for %1 in %2</source>
        <translation>kein verwendbarer Name für %1 in %2</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, not the %3 received</source>
        <translation>%1 enthält %L2 Bytes, nicht die empfangenen %L3</translation>
    </message>
    <message>
        <source>%1 was replaced by a link</source>
        <translation>%1 wurde durch einen Link ersetzt</translation>
    </message>
    <message>
        <source>the file %1 vanished</source>
        <translation>die Datei %1 ist verschwunden</translation>
    </message>
    <message>
        <source>cannot rename %1: %2</source>
        <translation>%1 kann nicht umbenannt werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1, again after %n fresh starts</source>
        <translation>
            <numerusform>%1, auch nach %Ln Neuanfang</numerusform>
            <numerusform>%1, auch nach %Ln Neuanfängen</numerusform>
        </translation>
    </message>
    <message>
        <source>restarted: %1</source>
        <translation>neu begonnen: %1</translation>
    </message>
    <message>
        <source>%1 is a link; left alone</source>
        <translation>%1 ist ein Link; unverändert gelassen</translation>
    </message>
    <message>
        <source>%1 is being downloaded by %2; left alone</source>
        <translation>%1 wird von %2 heruntergeladen; unverändert gelassen</translation>
    </message>
    <message>
        <source>cannot delete %1: %2</source>
        <translation>%1 kann nicht gelöscht werden: %2</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>timed out: no data for %1 s</source>
        <translation>Zeitüberschreitung: seit %1 s keine Daten</translation>
    </message>
    <message>
        <source>timed out: no complete response within %1 s</source>
        <translation>Zeitüberschreitung: keine vollständige Antwort innerhalb von %1 s</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%L1 Bytes</translation>
    </message>
    <message>
        <source>Retrying (%1 of %2): %3</source>
        <translation>Neuer Versuch (%L1 von %L2): %3</translation>
    </message>
    <message>
        <source>incomplete: %1 of %2 bytes</source>
        <translation>unvollständig: %L1 von %L2 Bytes</translation>
    </message>
    <message>
        <source>the server sent %1 bytes, more than the %2 it stated</source>
        <translation>der Server hat %L1 Bytes gesendet, mehr als die angekündigten %L2</translation>
    </message>
    <message>
        <source>the saved part was longer than the file on the server</source>
        <translation>der gespeicherte Teil war länger als die Datei auf dem Server</translation>
    </message>
    <message>
        <source>Connecting (looking for %1)</source>
        <translation>Verbindet (sucht %1)</translation>
    </message>
    <message>
        <source>%1 ok</source>
        <translation>%1 in Ordnung</translation>
    </message>
    <message>
        <source>%1 ok per %2</source>
        <translation>%1 in Ordnung laut %2</translation>
    </message>
    <message>
        <source>not checked: %1 does not list %2</source>
        <translation>nicht geprüft: %1 führt %2 nicht auf</translation>
    </message>
    <message>
        <source>not checked: no %1 in the folder</source>
        <translation>nicht geprüft: kein %1 im Ordner</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>not checked: %1</source>
        <translation>nicht geprüft: %1</translation>
    </message>
    <message>
        <source>Downloading (reading the saved part for its checksum)</source>
        <translation>Wird heruntergeladen (der gespeicherte Teil wird für die Prüfsumme gelesen)</translation>
    </message>
    <message>
        <source> (restarted: the checksum did not match)</source>
        <translation> (neu begonnen: die Prüfsumme passte nicht)</translation>
    </message>
    <message>
        <source>cannot read %1 for its checksum: %2</source>
        <translation>%1 kann für die Prüfsumme nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source> (%1)</source>
        <comment>what the checksum check found, after Finished</comment>
        <translation> (%1)</translation>
    </message>
    <message>
        <source> (as %1 lists it)</source>
        <translation> (wie %1 sie aufführt)</translation>
    </message>
    <message>
        <source>checksum mismatch: expected %1 %2%3, got %4</source>
        <translation>Prüfsumme passt nicht: erwartet %1 %2%3, erhalten %4</translation>
    </message>
    <message>
        <source>Connecting (retrying %1 of %2 connections: %3)</source>
        <translation>Verbindet (wiederholt %L1 von %L2 Verbindungen: %3)</translation>
    </message>
    <message>
        <source>Downloading (retrying %1 of %2 connections: %3)</source>
        <translation>Wird heruntergeladen (wiederholt %L1 von %L2 Verbindungen: %3)</translation>
    </message>
    <message>
        <source>%1, where a redirect led, wants a user name and password; ~/.netrc has none for it, or they were refused</source>
        <translation>%1, wohin eine Weiterleitung führte, verlangt Benutzername und Passwort; ~/.netrc hat keine dafür, oder sie wurden abgelehnt</translation>
    </message>
</context>
<context>
    <name>DownloadManager</name>
    <message>
        <source>empty URL</source>
        <translation>leere URL</translation>
    </message>
    <message>
        <source>not a URL</source>
        <translation>keine URL</translation>
    </message>
    <message>
        <source>unsupported scheme &quot;%1&quot; (http, https and file are supported)</source>
        <translation>nicht unterstütztes Schema „%1“ (unterstützt werden http, https und file)</translation>
    </message>
    <message>
        <source>no host name</source>
        <translation>kein Hostname</translation>
    </message>
    <message>
        <source>neither a URL nor an existing file</source>
        <translation>weder eine URL noch eine vorhandene Datei</translation>
    </message>
</context>
<context>
    <name>DownloadTableBinding</name>
    <message>
        <source>%1 per second</source>
        <translation>%1 pro Sekunde</translation>
    </message>
    <message>
        <source>URL: %1</source>
        <translation>URL: %1</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Datei: %1</translation>
    </message>
    <message>
        <source>Saving to: %1</source>
        <translation>Speichern in: %1</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Ordner: %1</translation>
    </message>
    <message>
        <source>Simulated: no data is transferred</source>
        <translation>Simuliert: es werden keine Daten übertragen</translation>
    </message>
    <message>
        <source>Speed limit: %1 for this download</source>
        <translation>Geschwindigkeitsbegrenzung: %1 für diesen Download</translation>
    </message>
</context>
<context>
    <name>DownloaderWindow</name>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>URL to download (http, https or file)</source>
        <translation>Herunterzuladende URL (http, https oder file)</translation>
    </message>
    <message>
        <source>Add the URL in the field (Enter)</source>
        <translation>Die URL im Feld hinzufügen (Eingabetaste)</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausieren</translation>
    </message>
    <message>
        <source>&amp;Downloads</source>
        <translation>&amp;Downloads</translation>
    </message>
    <message>
        <source>Adding URLs: %L1 of %L2…</source>
        <translation>URLs werden hinzugefügt: %L1 von %L2 …</translation>
    </message>
    <message>
        <source>The saved download list could not be read: %1. Starting with an empty list.</source>
        <translation>Die gespeicherte Download-Liste konnte nicht gelesen werden: %1. Es wird mit einer leeren Liste begonnen.</translation>
    </message>
    <message>
        <source>Velmora Downloader (simulated demo)</source>
        <translation>Velmora Downloader (simulierte Vorführung)</translation>
    </message>
    <message>
        <source>Velmora Downloader</source>
        <translation>Velmora Downloader</translation>
    </message>
    <message>
        <source>Simulated demo: these rows transfer no data. URLs added above are saved to %1.</source>
        <translation>Simulierte Vorführung: diese Zeilen übertragen keine Daten. Oben hinzugefügte URLs werden in %1 gespeichert.</translation>
    </message>
    <message>
        <source>Saving to %1. Space or a double-click pauses and resumes a row; right-click or the menu key for more.</source>
        <translation>Speichern in %1. Leertaste oder Doppelklick pausiert eine Zeile und setzt sie fort; Rechtsklick oder Menütaste für mehr.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln done</source>
        <extracomment>The window title&apos;s counts of rows, e.g. &quot;29 done, 2 running&quot;.</extracomment>
        <translation>
            <numerusform>%Ln fertig</numerusform>
            <numerusform>%Ln fertig</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln running</source>
        <translation>
            <numerusform>%Ln läuft</numerusform>
            <numerusform>%Ln laufen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation>
            <numerusform>%Ln wartet</numerusform>
            <numerusform>%Ln warten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln paused</source>
        <translation>
            <numerusform>%Ln pausiert</numerusform>
            <numerusform>%Ln pausiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln failed</source>
        <translation>
            <numerusform>%Ln fehlgeschlagen</numerusform>
            <numerusform>%Ln fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message>
        <source>%L1%</source>
        <comment>percent of the bytes</comment>
        <translation>%L1 %</translation>
    </message>
    <message>
        <source>idle</source>
        <translation>im Leerlauf</translation>
    </message>
    <message>
        <source>paused</source>
        <comment>the whole list</comment>
        <translation>pausiert</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Quit all the same? What has arrived so far is kept, and the downloads go on when the downloader starts again.</source>
        <translation>Trotzdem beenden? Was bisher angekommen ist, bleibt erhalten, und die Downloads gehen beim nächsten Start weiter.</translation>
    </message>
    <message>
        <source>Quit all the same? What has arrived so far is kept.</source>
        <translation>Trotzdem beenden? Was bisher angekommen ist, bleibt erhalten.</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads are still running.</source>
        <translation>
            <numerusform>Ein Download läuft noch.</numerusform>
            <numerusform>%Ln Downloads laufen noch.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen …</translation>
    </message>
    <message>
        <source>&amp;Add URLs…</source>
        <translation>URLs &amp;hinzufügen …</translation>
    </message>
    <message>
        <source>Add several URLs at once, into a folder of their own</source>
        <translation>Mehrere URLs auf einmal hinzufügen, in einen eigenen Ordner</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>E&amp;instellungen</translation>
    </message>
    <message>
        <source>Preferences saved.</source>
        <translation>Einstellungen gespeichert.</translation>
    </message>
    <message>
        <source>Close the window and end the downloader; it asks first while downloads are not done</source>
        <translation>Schließt das Fenster und beendet den Downloader; solange Downloads nicht fertig sind, fragt er vorher</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads are waiting to run.</source>
        <translation>
            <numerusform>Ein Download wartet auf den Start.</numerusform>
            <numerusform>%Ln Downloads warten auf den Start.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 running and %2 waiting.</source>
        <extracomment>The quit prompt&apos;s counts: &quot;2 downloads running and 1 download waiting.&quot;</extracomment>
        <translation>Laufend: %1, wartend: %2.</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads</source>
        <translation>
            <numerusform>%Ln Download</numerusform>
            <numerusform>%Ln Downloads</numerusform>
        </translation>
    </message>
    <message>
        <source>Operation</source>
        <comment>column</comment>
        <translation>Vorgang</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>column</comment>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <comment>column</comment>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Progress</source>
        <comment>column</comment>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Rate</source>
        <comment>column</comment>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>column</comment>
        <translation>Status</translation>
    </message>
    <message numerus="yes">
        <source>%Ln saved downloads restored.</source>
        <translation>
            <numerusform>%Ln gespeicherter Download wiederhergestellt.</numerusform>
            <numerusform>%Ln gespeicherte Downloads wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>Said to a screen reader after Space: a row&apos;s name or a count, and what its box says now.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>%Ln downloads: %1</source>
        <translation>
            <numerusform>%Ln Download: %1</numerusform>
            <numerusform>%Ln Downloads: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EmptyListHint</name>
    <message>
        <source>No downloads yet: press %1 or paste a link (%2) to add one, or drop it here.</source>
        <translation>Noch keine Downloads: %1 drücken oder einen Link einfügen (%2), um einen hinzuzufügen, oder ihn hierher ziehen.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
</context>
<context>
    <name>FolderField</name>
    <message>
        <source>&amp;Browse…</source>
        <translation>&amp;Durchsuchen …</translation>
    </message>
    <message>
        <source>Folder for Downloads</source>
        <translation>Ordner für Downloads</translation>
    </message>
    <message>
        <source>Choose a folder to save the downloads in.</source>
        <translation>Einen Ordner wählen, in dem die Downloads gespeichert werden.</translation>
    </message>
    <message>
        <source>“%1” is not a full path: start it with / (or ~ for your home folder).</source>
        <translation>„%1“ ist kein vollständiger Pfad: bitte mit / beginnen (oder ~ für den persönlichen Ordner).</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder.</source>
        <translation>%1 ist eine Datei, kein Ordner.</translation>
    </message>
    <message>
        <source>%1 cannot be created: %2 is a file, not a folder.</source>
        <translation>%1 kann nicht angelegt werden: %2 ist eine Datei, kein Ordner.</translation>
    </message>
    <message>
        <source>%1 cannot be created.</source>
        <translation>%1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>%1 cannot be created: you may not write in %2.</source>
        <translation>%1 kann nicht angelegt werden: Sie dürfen in %2 nicht schreiben.</translation>
    </message>
    <message>
        <source>You may not write in %1.</source>
        <translation>Sie dürfen in %1 nicht schreiben.</translation>
    </message>
</context>
<context>
    <name>HttpResponse</name>
    <message>
        <source>connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>connection closed by the server</source>
        <translation>Verbindung vom Server geschlossen</translation>
    </message>
    <message>
        <source>host not found</source>
        <translation>Host nicht gefunden</translation>
    </message>
    <message>
        <source>timed out</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>TLS handshake failed</source>
        <translation>TLS-Handshake fehlgeschlagen</translation>
    </message>
    <message>
        <source>the network is not available</source>
        <translation>das Netzwerk ist nicht verfügbar</translation>
    </message>
    <message>
        <source>too many redirects</source>
        <translation>zu viele Weiterleitungen</translation>
    </message>
    <message>
        <source>redirect from https to http refused</source>
        <translation>Weiterleitung von https auf http abgelehnt</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>the server&apos;s response is not valid HTTP</source>
        <translation>die Antwort des Servers ist kein gültiges HTTP</translation>
    </message>
    <message>
        <source>connection to the proxy refused</source>
        <translation>Verbindung zum Proxy abgelehnt</translation>
    </message>
    <message>
        <source>proxy not found</source>
        <translation>Proxy nicht gefunden</translation>
    </message>
    <message>
        <source>the proxy requires authentication</source>
        <translation>der Proxy verlangt eine Anmeldung</translation>
    </message>
    <message>
        <source>the server requires authentication</source>
        <translation>der Server verlangt eine Anmeldung</translation>
    </message>
    <message>
        <source>network error %1</source>
        <translation>Netzwerkfehler %1</translation>
    </message>
    <message>
        <source>HTTP %1 redirect without a Location header</source>
        <translation>HTTP-%1-Weiterleitung ohne Location-Header</translation>
    </message>
    <message>
        <source>HTTP %1 redirect to an invalid URL: %2</source>
        <translation>HTTP-%1-Weiterleitung auf eine ungültige URL: %2</translation>
    </message>
    <message>
        <source>HTTP %1 redirect to %2 refused: only http and https are followed</source>
        <translation>HTTP-%1-Weiterleitung auf %2 abgelehnt: nur http und https werden verfolgt</translation>
    </message>
</context>
<context>
    <name>InstanceProtocol</name>
    <message>
        <source>not a velmora-downloader message</source>
        <translation>keine Nachricht von velmora-downloader</translation>
    </message>
    <message>
        <source>a message of %1 bytes, more than the %2 allowed</source>
        <translation>eine Nachricht von %L1 Bytes, mehr als die erlaubten %L2</translation>
    </message>
    <message>
        <source>a message of unknown type %1</source>
        <translation>eine Nachricht unbekannten Typs %1</translation>
    </message>
</context>
<context>
    <name>LowSpeedWatch</name>
    <message>
        <source>too slow: less than %1 for %2 s</source>
        <translation>zu langsam: weniger als %1 über %2 s</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>velmora-downloader is already open (process %1).</source>
        <translation>velmora-downloader ist bereits offen (Prozess %1).</translation>
    </message>
    <message>
        <source>URLs handed to the open velmora-downloader (process %1): %2</source>
        <translation>URLs an den offenen velmora-downloader übergeben (Prozess %1): %2</translation>
    </message>
    <message>
        <source>%1; unfinished downloads of earlier runs start over</source>
        <translation>%1; unfertige Downloads früherer Läufe beginnen von vorn</translation>
    </message>
    <message>
        <source>Remote control (aria2 JSON-RPC at /jsonrpc) on %1, port %2</source>
        <translation>Fernsteuerung (aria2 JSON-RPC unter /jsonrpc) auf %1, Port %2</translation>
    </message>
</context>
<context>
    <name>Netrc</name>
    <message>
        <source>%1 belongs to another user; not used</source>
        <translation>%1 gehört einem anderen Benutzer; nicht verwendet</translation>
    </message>
    <message>
        <source>%1 can be read or changed by others (mode %2); not used: &quot;chmod 600 %1&quot; makes it private</source>
        <translation>%1 kann von anderen gelesen oder geändert werden (Modus %2); nicht verwendet: „chmod 600 %1“ macht sie privat</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>OperationBox</name>
    <message>
        <source>Ticked while the download runs or waits to, and once it has finished; clear while it is paused or has failed. Click the box, double-click the row or press Space to pause or resume it, or to try a failed one again</source>
        <translation>Angekreuzt, solange der Download läuft oder darauf wartet, und wenn er fertig ist; leer, solange er pausiert oder fehlgeschlagen ist. Zum Pausieren oder Fortsetzen, oder um einen fehlgeschlagenen erneut zu versuchen, das Kästchen anklicken, die Zeile doppelklicken oder die Leertaste drücken</translation>
    </message>
    <message>
        <source>Waiting — Space pauses</source>
        <extracomment>What a row&apos;s Operation box says to a screen reader: its state, then what a key does to it.</extracomment>
        <translation>Wartet — Leertaste pausiert</translation>
    </message>
    <message>
        <source>Running — Space pauses</source>
        <translation>Läuft — Leertaste pausiert</translation>
    </message>
    <message>
        <source>Finishing — cannot be paused now</source>
        <translation>Wird abgeschlossen — jetzt nicht pausierbar</translation>
    </message>
    <message>
        <source>Paused — Space resumes</source>
        <translation>Pausiert — Leertaste setzt fort</translation>
    </message>
    <message>
        <source>Failed — Space tries again</source>
        <translation>Fehlgeschlagen — Leertaste versucht es erneut</translation>
    </message>
    <message>
        <source>Finished — Enter opens the file</source>
        <translation>Fertig — Eingabetaste öffnet die Datei</translation>
    </message>
</context>
<context>
    <name>PartDigest</name>
    <message>
        <source>the file ends at byte %1 of %2</source>
        <translation>die Datei endet bei Byte %L1 von %L2</translation>
    </message>
</context>
<context>
    <name>PartFile</name>
    <message>
        <source>another program</source>
        <translation>einem anderen Programm</translation>
    </message>
    <message>
        <source>another velmora-downloader, process %1</source>
        <translation>einem anderen velmora-downloader, Prozess %1</translation>
    </message>
    <message>
        <source>another program (%1), process %2</source>
        <translation>einem anderen Programm (%1), Prozess %2</translation>
    </message>
    <message>
        <source>another program, process %1</source>
        <translation>einem anderen Programm, Prozess %1</translation>
    </message>
    <message>
        <source>it was renamed or replaced while being opened</source>
        <translation>sie wurde beim Öffnen umbenannt oder ersetzt</translation>
    </message>
    <message>
        <source>the file is not open</source>
        <translation>die Datei ist nicht geöffnet</translation>
    </message>
</context>
<context>
    <name>ProxyRules</name>
    <message>
        <source>not a proxy URL</source>
        <translation>keine Proxy-URL</translation>
    </message>
    <message>
        <source>%1 proxies are not supported (http, socks5 and socks5h are)</source>
        <translation>%1-Proxys werden nicht unterstützt (wohl aber http, socks5 und socks5h)</translation>
    </message>
</context>
<context>
    <name>PublishedChecksums</name>
    <message>
        <source>%1 lists %2 with an unusable digest: %3</source>
        <translation>%1 führt %2 mit einer unbrauchbaren Prüfsumme auf: %3</translation>
    </message>
    <message>
        <source>%1 lists %2 twice, with two digests</source>
        <translation>%1 führt %2 zweimal auf, mit zwei Prüfsummen</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB</source>
        <translation>%1 ist größer als %L2 MiB</translation>
    </message>
</context>
<context>
    <name>QCoreApplication</name>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
</context>
<context>
    <name>RateLimiter</name>
    <message>
        <source>not a number of bytes per second</source>
        <translation>keine Anzahl Bytes pro Sekunde</translation>
    </message>
    <message>
        <source>less than 1 byte per second</source>
        <translation>weniger als 1 Byte pro Sekunde</translation>
    </message>
    <message>
        <source>more than 1 TiB per second</source>
        <translation>mehr als 1 TiB pro Sekunde</translation>
    </message>
</context>
<context>
    <name>ResumeDecision</name>
    <message>
        <source>the saved part already held the whole file</source>
        <translation>der gespeicherte Teil enthielt bereits die ganze Datei</translation>
    </message>
    <message>
        <source>the saved part was longer than the file on the server</source>
        <translation>der gespeicherte Teil war länger als die Datei auf dem Server</translation>
    </message>
    <message>
        <source>the server could not continue the saved part</source>
        <translation>der Server konnte den gespeicherten Teil nicht fortsetzen</translation>
    </message>
    <message>
        <source>the server resumed at the wrong place</source>
        <translation>der Server hat an der falschen Stelle fortgesetzt</translation>
    </message>
    <message>
        <source>the file changed on the server</source>
        <translation>die Datei hat sich auf dem Server geändert</translation>
    </message>
    <message>
        <source>resumed at %1</source>
        <translation>fortgesetzt bei %1</translation>
    </message>
    <message>
        <source>restarted: the file changed on the server</source>
        <translation>neu begonnen: die Datei hat sich auf dem Server geändert</translation>
    </message>
    <message>
        <source>restarted: the server cannot resume</source>
        <translation>neu begonnen: der Server kann nicht fortsetzen</translation>
    </message>
    <message>
        <source>the server sent part of the file unasked</source>
        <translation>der Server hat ungefragt einen Teil der Datei gesendet</translation>
    </message>
</context>
<context>
    <name>RetrySchedule</name>
    <message numerus="yes">
        <source>%1 (after %n retries)</source>
        <translation>
            <numerusform>%1 (nach %Ln Wiederholung)</numerusform>
            <numerusform>%1 (nach %Ln Wiederholungen)</numerusform>
        </translation>
    </message>
    <message>
        <source>Retrying in %1 s (%2 of %3): %4</source>
        <translation>Neuer Versuch in %L1 s (%L2 von %L3): %4</translation>
    </message>
    <message>
        <source>; the server asked for %1 s (Retry-After), cut to the %2 s allowed, until %3</source>
        <translation>; der Server bat um %1 s (Retry-After), gekürzt auf die erlaubten %2 s, bis %3</translation>
    </message>
    <message>
        <source>; the server asked for this pause (Retry-After), until %1</source>
        <translation>; der Server bat um diese Pause (Retry-After), bis %1</translation>
    </message>
</context>
<context>
    <name>RowActions</name>
    <message>
        <source>Re&amp;try</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Try the failed downloads again</source>
        <translation>Die fehlgeschlagenen Downloads erneut versuchen</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Remove the selected rows (Delete)</source>
        <translation>Die ausgewählten Zeilen entfernen (Entf)</translation>
    </message>
    <message>
        <source>&amp;Open file</source>
        <translation>Datei &amp;öffnen</translation>
    </message>
    <message>
        <source>Show in &amp;folder</source>
        <translation>Im &amp;Ordner zeigen</translation>
    </message>
    <message>
        <source>&amp;Copy URL</source>
        <translation>URL &amp;kopieren</translation>
    </message>
    <message>
        <source>Remove &amp;finished</source>
        <translation>Fer&amp;tige entfernen</translation>
    </message>
    <message>
        <source>Remove the rows of finished downloads; their files stay</source>
        <translation>Die Zeilen fertiger Downloads entfernen; ihre Dateien bleiben</translation>
    </message>
    <message>
        <source>&amp;Pause All</source>
        <translation>&amp;Alle pausieren</translation>
    </message>
    <message>
        <source>Pause every download that is not done (Ctrl+Shift+P)</source>
        <translation>Jeden noch nicht erledigten Download pausieren (Strg+Umschalt+P)</translation>
    </message>
    <message>
        <source>&amp;Resume All</source>
        <translation>Alle fort&amp;setzen</translation>
    </message>
    <message>
        <source>Resume every paused download (Ctrl+Shift+R)</source>
        <translation>Jeden pausierten Download fortsetzen (Strg+Umschalt+R)</translation>
    </message>
    <message>
        <source>&amp;Clear Failed</source>
        <translation>Feh&amp;lgeschlagene entfernen</translation>
    </message>
    <message>
        <source>Remove the rows of failed downloads; their partial files stay</source>
        <translation>Die Zeilen fehlgeschlagener Downloads entfernen; ihre Teildateien bleiben</translation>
    </message>
    <message>
        <source>&amp;Undo Remove</source>
        <translation>Entfernen &amp;rückgängig machen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Bring back the rows just removed (Ctrl+Z)</source>
        <translation>Die eben entfernten Zeilen zurückholen (Strg+Z)</translation>
    </message>
    <message>
        <source>Remove downloads</source>
        <translation>Downloads entfernen</translation>
    </message>
    <message>
        <source>Remove “%1”?</source>
        <translation>„%1“ entfernen?</translation>
    </message>
    <message numerus="yes">
        <source>&amp;Delete Partial Files</source>
        <translation>
            <numerusform>Teildatei &amp;löschen</numerusform>
            <numerusform>Teildateien &amp;löschen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;Keep Partial Files</source>
        <translation>
            <numerusform>Teildatei &amp;behalten</numerusform>
            <numerusform>Teildateien &amp;behalten</numerusform>
        </translation>
    </message>
    <message>
        <source>Removed, but %1</source>
        <translation>Entfernt, aber %1</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>%1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>%1 kopiert</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausieren</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>Pause the selected downloads (%1)</source>
        <translation>Die ausgewählten Downloads pausieren (%1)</translation>
    </message>
    <message>
        <source>Resume the selected downloads (%1)</source>
        <translation>Die ausgewählten Downloads fortsetzen (%1)</translation>
    </message>
    <message numerus="yes">
        <source>Remove %n downloads?</source>
        <translation>
            <numerusform>%Ln Download entfernen?</numerusform>
            <numerusform>%Ln Downloads entfernen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>What has arrived so far is in %n partial files (.part). Keep them, or delete them?</source>
        <translation>
            <numerusform>Was bisher angekommen ist, liegt in einer Teildatei (.part). Behalten oder löschen?</numerusform>
            <numerusform>Was bisher angekommen ist, liegt in %Ln Teildateien (.part). Behalten oder löschen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n downloads.</source>
        <translation>
            <numerusform>%Ln Download entfernt.</numerusform>
            <numerusform>%Ln Downloads entfernt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Brought back %n downloads.</source>
        <translation>
            <numerusform>%Ln Download zurückgeholt.</numerusform>
            <numerusform>%Ln Downloads zurückgeholt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n URLs.</source>
        <translation>
            <numerusform>%Ln URL kopiert.</numerusform>
            <numerusform>%Ln URLs kopiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n finished downloads; their files stay.</source>
        <translation>
            <numerusform>%Ln fertigen Download entfernt; seine Datei bleibt.</numerusform>
            <numerusform>%Ln fertige Downloads entfernt; ihre Dateien bleiben.</numerusform>
        </translation>
    </message>
    <message>
        <source>Speed &amp;Limit</source>
        <translation>&amp;Geschwindigkeitsbegrenzung</translation>
    </message>
    <message>
        <source>The download reads at most %1 from now on.</source>
        <translation>Der Download liest ab jetzt höchstens %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads read at most %1 each from now on.</source>
        <translation>
            <numerusform>%Ln Download liest ab jetzt höchstens %1.</numerusform>
            <numerusform>%Ln Downloads lesen ab jetzt jeweils höchstens %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The download has no speed limit of its own now.</source>
        <translation>Der Download hat jetzt keine eigene Geschwindigkeitsbegrenzung mehr.</translation>
    </message>
    <message numerus="yes">
        <source>%n downloads have no speed limit of their own now.</source>
        <translation>
            <numerusform>%Ln Download hat jetzt keine eigene Geschwindigkeitsbegrenzung mehr.</numerusform>
            <numerusform>%Ln Downloads haben jetzt keine eigene Geschwindigkeitsbegrenzung mehr.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RowFilter</name>
    <message>
        <source>Search the names and URLs of the list</source>
        <translation>Die Namen und URLs der Liste durchsuchen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Shows only the rows whose name or URL holds this text; Enter goes to them, Escape shows all rows again</source>
        <translation>Zeigt nur die Zeilen, deren Name oder URL diesen Text enthält; die Eingabetaste springt zu ihnen, Escape zeigt wieder alle Zeilen</translation>
    </message>
    <message>
        <source>Close the search and show all rows (Escape)</source>
        <translation>Die Suche schließen und alle Zeilen zeigen (Escape)</translation>
    </message>
    <message>
        <source>Close the search</source>
        <translation>Die Suche schließen</translation>
    </message>
    <message>
        <source>F&amp;ind…</source>
        <translation>Such&amp;en …</translation>
    </message>
    <message>
        <source>Find rows by name or URL (%1)</source>
        <translation>Zeilen nach Name oder URL suchen (%1)</translation>
    </message>
    <message numerus="yes">
        <source>Showing %1 of %Ln</source>
        <comment>rows the search shows, of all rows</comment>
        <translation>
            <numerusform>%1 von %Ln angezeigt</numerusform>
            <numerusform>%1 von %Ln angezeigt</numerusform>
        </translation>
    </message>
    <message>
        <source>Search:</source>
        <translation>Suchen:</translation>
    </message>
</context>
<context>
    <name>RowOpener</name>
    <message>
        <source>“%1” has no file to open: this row is simulated.</source>
        <translation>„%1“ hat keine Datei zum Öffnen: diese Zeile ist simuliert.</translation>
    </message>
    <message>
        <source>Cannot open %1: the file is no longer there (moved or deleted).</source>
        <translation>%1 kann nicht geöffnet werden: die Datei ist nicht mehr da (verschoben oder gelöscht).</translation>
    </message>
    <message>
        <source>Cannot open %1: the desktop found no application to open it with.</source>
        <translation>%1 kann nicht geöffnet werden: die Arbeitsumgebung hat keine Anwendung dafür gefunden.</translation>
    </message>
</context>
<context>
    <name>SavedList</name>
    <message>
        <source>The download list could not be saved: %1</source>
        <translation>Die Download-Liste konnte nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>SegmentRequest</name>
    <message>
        <source>the file on the server changed</source>
        <translation>die Datei auf dem Server hat sich geändert</translation>
    </message>
    <message>
        <source>the file on the server changed its size from %1 to %2 bytes</source>
        <translation>die Datei auf dem Server hat ihre Größe von %L1 auf %L2 Bytes geändert</translation>
    </message>
    <message>
        <source>the server sent another range than the one asked for</source>
        <translation>der Server hat einen anderen Bereich als den angefragten gesendet</translation>
    </message>
    <message>
        <source>the server no longer says which version of the file it sends</source>
        <translation>der Server sagt nicht mehr, welche Version der Datei er sendet</translation>
    </message>
    <message>
        <source>the file on the server is shorter than it was</source>
        <translation>die Datei auf dem Server ist kürzer als zuvor</translation>
    </message>
    <message>
        <source>timed out: no data for %1 s</source>
        <translation>Zeitüberschreitung: seit %1 s keine Daten</translation>
    </message>
    <message>
        <source>the server refused a range of the file</source>
        <translation>der Server hat einen Bereich der Datei abgelehnt</translation>
    </message>
</context>
<context>
    <name>SegmentedFetch</name>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>incomplete: the connection ended at byte %1 of the range %2 to %3</source>
        <translation>unvollständig: die Verbindung endete bei Byte %L1 des Bereichs %L2 bis %L3</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>&amp;Verify against the SHA256SUMS published beside a file</source>
        <translation>Mit der neben einer Datei veröffentlichten SHA256SUMS &amp;prüfen</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>How many downloads run at once; the others wait their turn.</source>
        <translation>Wie viele Downloads gleichzeitig laufen; die übrigen warten, bis sie an der Reihe sind.</translation>
    </message>
    <message>
        <source>How often a dropped connection or a busy server is tried again before the download fails.</source>
        <translation>Wie oft eine abgebrochene Verbindung oder ein ausgelasteter Server erneut versucht wird, bevor der Download fehlschlägt.</translation>
    </message>
    <message>
        <source>A server that sends parts of a file is asked for this many parts at once.</source>
        <translation>Ein Server, der Teile einer Datei sendet, wird um so viele Teile gleichzeitig gebeten.</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Keine Begrenzung</translation>
    </message>
    <message>
        <source>The most all downloads together may receive each second; 0 for no limit.</source>
        <translation>Das Höchste, was alle Downloads zusammen je Sekunde empfangen dürfen; 0 für keine Begrenzung.</translation>
    </message>
    <message>
        <source>KiB/s</source>
        <translation>KiB/s</translation>
    </message>
    <message>
        <source>MiB/s</source>
        <translation>MiB/s</translation>
    </message>
    <message>
        <source>Speed limit unit</source>
        <translation>Einheit der Geschwindigkeitsbegrenzung</translation>
    </message>
    <message>
        <source>Where the folder of a download publishes a SHA256SUMS file, as most mirrors do, the file is checked against it before it is kept.</source>
        <translation>Wo der Ordner eines Downloads eine SHA256SUMS-Datei veröffentlicht, wie die meisten Spiegelserver, wird die Datei damit geprüft, bevor sie behalten wird.</translation>
    </message>
    <message>
        <source>Save downloads &amp;to:</source>
        <translation>Downloads speichern &amp;in:</translation>
    </message>
    <message>
        <source>&amp;Parallel downloads:</source>
        <translation>&amp;Gleichzeitige Downloads:</translation>
    </message>
    <message>
        <source>&amp;Retries:</source>
        <translation>&amp;Wiederholungen:</translation>
    </message>
    <message>
        <source>&amp;Speed limit:</source>
        <translation>Geschwindigkeits&amp;begrenzung:</translation>
    </message>
    <message>
        <source>Parallel downloads, retries and the speed limit apply at once, to running downloads too (with fewer parallel downloads, those running finish first). The folder is for downloads added from now on; connections per file and the checksum check apply to downloads as they start.</source>
        <translation>Gleichzeitige Downloads, Wiederholungen und die Geschwindigkeitsbegrenzung gelten sofort, auch für laufende Downloads (bei weniger gleichzeitigen Downloads werden die laufenden zuerst fertig). Der Ordner gilt für ab jetzt hinzugefügte Downloads; Verbindungen je Datei und die Prüfsummenprüfung gelten für Downloads, sobald sie starten.</translation>
    </message>
    <message>
        <source>the folder</source>
        <translation>den Ordner</translation>
    </message>
    <message>
        <source>parallel downloads</source>
        <translation>die gleichzeitigen Downloads</translation>
    </message>
    <message>
        <source>retries</source>
        <translation>die Wiederholungen</translation>
    </message>
    <message>
        <source>connections per file</source>
        <translation>die Verbindungen je Datei</translation>
    </message>
    <message>
        <source>the speed limit</source>
        <translation>die Geschwindigkeitsbegrenzung</translation>
    </message>
    <message>
        <source>the checksum check</source>
        <translation>die Prüfsummenprüfung</translation>
    </message>
    <message>
        <source>The command line set %1 for this run only. Saved, they stay as they were unless you change them here.</source>
        <translation>Die Befehlszeile hat %1 nur für diesen Lauf festgelegt. Gespeichert bleiben sie, wie sie waren, sofern Sie sie hier nicht ändern.</translation>
    </message>
    <message>
        <source>The settings cannot be saved to %1. Nothing was changed.</source>
        <translation>Die Einstellungen können nicht in %1 gespeichert werden. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Co&amp;nnections per file:</source>
        <translation>&amp;Verbindungen je Datei:</translation>
    </message>
</context>
<context>
    <name>SimulatedTransfer</name>
    <message>
        <source>%1 (simulated)</source>
        <extracomment>A row of the demo, which moves no data: &quot;Downloading (simulated)&quot;.</extracomment>
        <translation>%1 (simuliert)</translation>
    </message>
    <message>
        <source>connection reset by peer</source>
        <translation>Verbindung von der Gegenstelle zurückgesetzt</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>cannot reach the running window (%1); this one runs on its own</source>
        <translation>das laufende Fenster ist nicht erreichbar (%1); dieses läuft für sich</translation>
    </message>
    <message>
        <source>cannot listen on %1 (%2); later starts open windows of their own</source>
        <translation>an %1 kann nicht gelauscht werden (%2); spätere Starts öffnen eigene Fenster</translation>
    </message>
    <message>
        <source>the folder&apos;s name is too long to hand to the running window; this one runs on its own</source>
        <translation>der Name des Ordners ist zu lang, um ihn dem laufenden Fenster zu übergeben; dieses läuft für sich</translation>
    </message>
    <message>
        <source>a URL is too long to hand to the running window; this one runs on its own</source>
        <translation>eine URL ist zu lang, um sie dem laufenden Fenster zu übergeben; dieses läuft für sich</translation>
    </message>
    <message>
        <source>the running window did not take the URLs (%1); this one runs on its own</source>
        <translation>das laufende Fenster hat die URLs nicht angenommen (%1); dieses läuft für sich</translation>
    </message>
    <message>
        <source>it is another version of velmora-downloader</source>
        <translation>es ist eine andere Version von velmora-downloader</translation>
    </message>
    <message>
        <source>its answer is garbled</source>
        <translation>seine Antwort ist verstümmelt</translation>
    </message>
    <message>
        <source>the running window saves to %1; this one runs on its own</source>
        <translation>das laufende Fenster speichert in %1; dieses läuft für sich</translation>
    </message>
    <message>
        <source>it closed the connection</source>
        <translation>es hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>keine Antwort innerhalb von %1 s</translation>
    </message>
    <message>
        <source>the running window fetches with its own settings, not with this start&apos;s %1; this one runs on its own</source>
        <translation>das laufende Fenster lädt mit seinen eigenen Einstellungen, nicht mit %1 dieses Starts; dieses läuft für sich</translation>
    </message>
</context>
<context>
    <name>SpeedLimitControl</name>
    <message>
        <source>Speed Li&amp;mit for All</source>
        <translation>&amp;Geschwindigkeitsbegrenzung für alle</translation>
    </message>
    <message>
        <source>Speed limit: %1</source>
        <translation>Geschwindigkeitsbegrenzung: %1</translation>
    </message>
    <message>
        <source>Speed limit: none</source>
        <translation>Geschwindigkeitsbegrenzung: keine</translation>
    </message>
    <message>
        <source>All downloads together read at most %1, shared evenly.</source>
        <translation>Alle Downloads zusammen lesen höchstens %1, gleichmäßig aufgeteilt.</translation>
    </message>
    <message>
        <source>Downloads run as fast as the network allows.</source>
        <translation>Downloads laufen so schnell, wie das Netzwerk es erlaubt.</translation>
    </message>
    <message>
        <source>Set by --limit-rate for this run; the saved limit stays as it was unless you choose one here.</source>
        <translation>Von --limit-rate für diesen Lauf gesetzt; die gespeicherte Begrenzung bleibt, wie sie war, sofern Sie hier keine wählen.</translation>
    </message>
    <message>
        <source>Click to change it; it is kept for later runs.</source>
        <translation>Zum Ändern klicken; die Begrenzung bleibt für spätere Läufe erhalten.</translation>
    </message>
</context>
<context>
    <name>SpeedLimitDialog</name>
    <message>
        <source>&amp;Bytes per second, with k for KiB or M for MiB (200k, 1.5M); 0 for no limit:</source>
        <translation>&amp;Bytes pro Sekunde, mit k für KiB oder M für MiB (200k, 1.5M); 0 für keine Begrenzung:</translation>
    </message>
    <message>
        <source>for example 500k</source>
        <translation>zum Beispiel 500k</translation>
    </message>
    <message>
        <source>No limit.</source>
        <translation>Keine Begrenzung.</translation>
    </message>
    <message>
        <source>At most %1.</source>
        <translation>Höchstens %1.</translation>
    </message>
</context>
<context>
    <name>SpeedLimitMenu</name>
    <message>
        <source>%1 MiB/s</source>
        <translation>%1 MiB/s</translation>
    </message>
    <message>
        <source>%1 KiB/s</source>
        <translation>%1 KiB/s</translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>&amp;No limit</source>
        <translation>&amp;Keine Begrenzung</translation>
    </message>
    <message>
        <source>&amp;Other (%1)…</source>
        <translation>&amp;Andere (%1) …</translation>
    </message>
    <message>
        <source>&amp;Other…</source>
        <translation>&amp;Andere …</translation>
    </message>
</context>
<context>
    <name>StateFile</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is damaged (not a state file of this version)</source>
        <translation>%1 ist beschädigt (keine Zustandsdatei dieser Version)</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>%1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>%1 is locked by another process</source>
        <translation>%1 ist von einem anderen Prozess gesperrt</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1 is damaged (%2 at byte %3)</source>
        <translation>%1 ist beschädigt (%2 bei Byte %L3)</translation>
    </message>
    <message>
        <source>%1; it is kept as %2</source>
        <translation>%1; sie wird als %2 aufbewahrt</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>%1 left</source>
        <extracomment>The time a download still needs: &quot;3 min left&quot;.</extracomment>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>resumed at %1</source>
        <translation>fortgesetzt bei %1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 received</source>
        <translation>%1 empfangen</translation>
    </message>
    <message>
        <source>byte</source>
        <translation>Byte</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Byte</translation>
    </message>
    <message>
        <source>kibibyte</source>
        <translation>Kibibyte</translation>
    </message>
    <message>
        <source>kibibytes</source>
        <translation>Kibibyte</translation>
    </message>
    <message>
        <source>mebibyte</source>
        <translation>Mebibyte</translation>
    </message>
    <message>
        <source>mebibytes</source>
        <translation>Mebibyte</translation>
    </message>
    <message>
        <source>gibibyte</source>
        <translation>Gibibyte</translation>
    </message>
    <message>
        <source>gibibytes</source>
        <translation>Gibibyte</translation>
    </message>
    <message>
        <source>tebibyte</source>
        <translation>Tebibyte</translation>
    </message>
    <message>
        <source>tebibytes</source>
        <translation>Tebibyte</translation>
    </message>
    <message>
        <source>pebibyte</source>
        <translation>Pebibyte</translation>
    </message>
    <message>
        <source>pebibytes</source>
        <translation>Pebibyte</translation>
    </message>
    <message>
        <source>exbibyte</source>
        <translation>Exbibyte</translation>
    </message>
    <message>
        <source>exbibytes</source>
        <translation>Exbibyte</translation>
    </message>
    <message>
        <source>second</source>
        <translation>Sekunde</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>of</source>
        <extracomment>Read aloud between two amounts: &quot;48 mebibytes of 200 mebibytes&quot;.</extracomment>
        <translation>von</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%L1 s</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%L1 min</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%L1 h</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%L1 h %L2 min</translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation>
            <numerusform>%Ln Tag</numerusform>
            <numerusform>%Ln Tage</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TerminalReport</name>
    <message numerus="yes">
        <source>%n downloading</source>
        <comment>files downloading at the moment</comment>
        <translation>
            <numerusform>%Ln wird heruntergeladen</numerusform>
            <numerusform>%Ln werden heruntergeladen</numerusform>
        </translation>
    </message>
    <message>
        <source>[%1/%2] %3</source>
        <comment>[files done/files in all] name</comment>
        <translation>[%1/%2] %3</translation>
    </message>
    <message>
        <source>saved %1, %2 in %3</source>
        <comment>file name, size, time</comment>
        <translation>%1 gespeichert, %2 in %3</translation>
    </message>
    <message>
        <source>saved %1, %2</source>
        <comment>file name, size</comment>
        <translation>%1 gespeichert, %2</translation>
    </message>
    <message>
        <source>, %1</source>
        <comment>a note after a saved file&apos;s line</comment>
        <translation>, %1</translation>
    </message>
    <message>
        <source>failed %1: %2</source>
        <comment>file name, reason</comment>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n saved</source>
        <comment>files</comment>
        <translation>
            <numerusform>%Ln gespeichert</numerusform>
            <numerusform>%Ln gespeichert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <comment>files</comment>
        <translation>
            <numerusform>, %Ln fehlgeschlagen</numerusform>
            <numerusform>, %Ln fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n unfinished</source>
        <comment>files</comment>
        <translation>
            <numerusform>, %Ln unfertig</numerusform>
            <numerusform>, %Ln unfertig</numerusform>
        </translation>
    </message>
    <message>
        <source>Done: %1; %2 in %3</source>
        <comment>counts, bytes, time</comment>
        <translation>Erledigt: %1; %2 in %3</translation>
    </message>
    <message>
        <source> (%1/s)</source>
        <comment>average rate</comment>
        <translation> (%1/s)</translation>
    </message>
    <message>
        <source>%1 s</source>
        <comment>seconds</comment>
        <translation>%L1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%L1 h %L2 min</translation>
    </message>
    <message>
        <source>%1%</source>
        <comment>percent</comment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>bytes received of bytes in all</comment>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1/s</source>
        <comment>rate</comment>
        <translation>%1/s</translation>
    </message>
</context>
<context>
    <name>Tls</name>
    <message>
        <source>no host name at all</source>
        <translation>überhaupt keinen Hostnamen</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n other names</source>
        <translation>
            <numerusform>%1 und %Ln weiteren Namen</numerusform>
            <numerusform>%1 und %Ln weitere Namen</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>the certificate of host %1</source>
        <translation>das Zertifikat von Host %1</translation>
    </message>
    <message>
        <source>the certificate &quot;%1&quot; in the chain of host %2</source>
        <translation>das Zertifikat „%1“ in der Kette von Host %2</translation>
    </message>
    <message>
        <source>%1 has expired (valid until %2)</source>
        <translation>%1 ist abgelaufen (gültig bis %2)</translation>
    </message>
    <message>
        <source>%1 is not valid yet (valid from %2)</source>
        <translation>%1 ist noch nicht gültig (gültig ab %2)</translation>
    </message>
    <message>
        <source>%1 is self-signed</source>
        <translation>%1 ist selbstsigniert</translation>
    </message>
    <message>
        <source>the certificate of host %1 leads to a self-signed authority that is not trusted (&quot;%2&quot;)</source>
        <translation>das Zertifikat von Host %1 führt zu einer selbstsignierten Zertifizierungsstelle, der nicht vertraut wird („%2“)</translation>
    </message>
    <message>
        <source>%1 is signed by an unknown authority</source>
        <translation>%1 ist von einer unbekannten Zertifizierungsstelle signiert</translation>
    </message>
    <message>
        <source>%1 is signed by an unknown authority (&quot;%2&quot;)</source>
        <translation>%1 ist von einer unbekannten Zertifizierungsstelle signiert („%2“)</translation>
    </message>
    <message>
        <source>the certificate of host %1 is for %2, not %1</source>
        <translation>das Zertifikat von Host %1 gilt für %2, nicht für %1</translation>
    </message>
    <message>
        <source>%1 has been revoked</source>
        <translation>%1 wurde widerrufen</translation>
    </message>
    <message>
        <source>%1 is blacklisted</source>
        <translation>%1 steht auf einer Sperrliste</translation>
    </message>
    <message>
        <source>%1 has a signature that does not verify</source>
        <translation>%1 hat eine ungültige Signatur</translation>
    </message>
    <message>
        <source>%1 has unreadable validity dates</source>
        <translation>%1 hat unlesbare Gültigkeitsdaten</translation>
    </message>
    <message>
        <source>%1 is signed by a certificate that is not an authority</source>
        <translation>%1 ist von einem Zertifikat signiert, das keine Zertifizierungsstelle ist</translation>
    </message>
    <message>
        <source>the chain of host %1 is longer than its authority allows</source>
        <translation>die Kette von Host %1 ist länger, als ihre Zertifizierungsstelle erlaubt</translation>
    </message>
    <message>
        <source>%1 is not meant for a web server</source>
        <translation>%1 ist nicht für einen Webserver bestimmt</translation>
    </message>
    <message>
        <source>%1 does not match the authority that is said to sign it</source>
        <translation>%1 passt nicht zu der Zertifizierungsstelle, die es signiert haben soll</translation>
    </message>
    <message>
        <source>host %1 sent no certificate</source>
        <translation>Host %1 hat kein Zertifikat gesendet</translation>
    </message>
    <message>
        <source>TLS: the certificate of host %1 was refused</source>
        <translation>TLS: das Zertifikat von Host %1 wurde abgelehnt</translation>
    </message>
    <message>
        <source>TLS: the server %1 only offers a protocol older than TLS 1.2, which is not safe</source>
        <translation>TLS: der Server %1 bietet nur ein Protokoll älter als TLS 1.2 an, und das ist nicht sicher</translation>
    </message>
    <message>
        <source>TLS: the server %1 only offers %2, which is not safe; TLS 1.2 or later is needed</source>
        <translation>TLS: der Server %1 bietet nur %2 an, und das ist nicht sicher; nötig ist TLS 1.2 oder neuer</translation>
    </message>
    <message>
        <source>TLS: the server %1 does not speak TLS on this port (is it http?)</source>
        <translation>TLS: der Server %1 spricht auf diesem Port kein TLS (ist es http?)</translation>
    </message>
    <message>
        <source>TLS: the server %1 and this client have no cipher in common</source>
        <translation>TLS: der Server %1 und dieses Programm haben kein Verschlüsselungsverfahren gemeinsam</translation>
    </message>
    <message>
        <source>TLS: the handshake with %1 failed</source>
        <translation>TLS: der Handshake mit %1 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>TLS: the handshake with %1 failed: %2</source>
        <translation>TLS: der Handshake mit %1 ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 holds no PEM certificate (&quot;-----BEGIN CERTIFICATE-----&quot;)</source>
        <translation>%1 enthält kein PEM-Zertifikat („-----BEGIN CERTIFICATE-----“)</translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindet</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Wird heruntergeladen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>Finishing</source>
        <translation>Wird abgeschlossen</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <extracomment>A failed row&apos;s status: the reason follows the colon.</extracomment>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>UrlIntake</name>
    <message>
        <source>Cannot download %1: %2</source>
        <translation>%1 kann nicht heruntergeladen werden: %2</translation>
    </message>
    <message>
        <source>Already in the list: %1</source>
        <translation>Bereits in der Liste: %1</translation>
    </message>
    <message numerus="yes">
        <source>Added %n downloads.</source>
        <translation>
            <numerusform>%Ln Download hinzugefügt.</numerusform>
            <numerusform>%Ln Downloads hinzugefügt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n were already in the list.</source>
        <translation>
            <numerusform>%Ln war bereits in der Liste.</numerusform>
            <numerusform>%Ln waren bereits in der Liste.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lines cannot be downloaded, such as %1: %2</source>
        <translation>
            <numerusform>%Ln Zeile kann nicht heruntergeladen werden, etwa %1: %2</numerusform>
            <numerusform>%Ln Zeilen können nicht heruntergeladen werden, etwa %1: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Added 1 download.</source>
        <translation>Ein Download hinzugefügt.</translation>
    </message>
    <message>
        <source>1 was already in the list.</source>
        <translation>Einer war bereits in der Liste.</translation>
    </message>
</context>
<context>
    <name>UrlLine</name>
    <message>
        <source>no URL</source>
        <translation>keine URL</translation>
    </message>
    <message>
        <source>a checksum without a URL</source>
        <translation>eine Prüfsumme ohne URL</translation>
    </message>
    <message>
        <source>more than one checksum for one URL</source>
        <translation>mehr als eine Prüfsumme für eine URL</translation>
    </message>
</context>
</TS>
