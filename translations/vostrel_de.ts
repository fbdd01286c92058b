<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Clipboard</name>
    <message>
        <source>%1: there is no connection to the display.</source>
        <translation>%1: Es besteht keine Verbindung zur Anzeige.</translation>
    </message>
    <message>
        <source>The clipboard could not be emptied</source>
        <translation>Die Zwischenablage konnte nicht geleert werden</translation>
    </message>
    <message>
        <source>The text could not be put on the clipboard</source>
        <translation>Der Text konnte nicht in die Zwischenablage gelegt werden</translation>
    </message>
    <message>
        <source>%1: another program holds the clipboard.</source>
        <translation>%1: Ein anderes Programm belegt die Zwischenablage.</translation>
    </message>
</context>
<context>
    <name>ColorDialog</name>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
</context>
<context>
    <name>CommonDialog</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
</context>
<context>
    <name>DialogControlHost</name>
    <message>
        <source>out of memory</source>
        <translation>nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Register it with:
%1 %2</source>
        <translation>Registrieren Sie sie mit:
%1 %2</translation>
    </message>
    <message>
        <source>The dialog component &quot;%1&quot; is missing: %2 (%3)
%4</source>
        <translation>Die Dialogkomponente „%1“ fehlt: %2 (%3)
%4</translation>
    </message>
    <message>
        <source>it cannot be created</source>
        <translation>sie kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>it is not a control</source>
        <translation>sie ist kein Steuerelement</translation>
    </message>
    <message>
        <source>its saved data cannot be read</source>
        <translation>ihre gespeicherten Daten können nicht gelesen werden</translation>
    </message>
    <message>
        <source>it cannot be loaded</source>
        <translation>sie kann nicht geladen werden</translation>
    </message>
</context>
<context>
    <name>DriveList</name>
    <message>
        <source>&amp;Connect to Server...</source>
        <translation>Mit &amp;Server verbinden …</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>Server or archive to open as a drive, for instance sftp://user@server/folder, smb://server/share, ftp://server, davs://server/folder or /home/me/files.zip:</source>
        <translation>Server oder Archiv, das als Laufwerk geöffnet werden soll, zum Beispiel sftp://benutzer@server/ordner, smb://server/freigabe, ftp://server, davs://server/ordner oder /home/ich/dateien.zip:</translation>
    </message>
    <message>
        <source>Connect to Server</source>
        <translation>Mit Server verbinden</translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>Suchen in:</translation>
    </message>
    <message>
        <source>Up one level</source>
        <translation>Eine Ebene nach oben</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Files of type:</source>
        <translation>Dateityp:</translation>
    </message>
    <message>
        <source>Save as type:</source>
        <translation>Dateityp:</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>%1
is a folder. Choose a file.</source>
        <translation>%1
ist ein Ordner. Wählen Sie eine Datei.</translation>
    </message>
    <message>
        <source>%1
Path does not exist.
Check the path and try again.</source>
        <translation>%1
Der Pfad ist nicht vorhanden.
Überprüfen Sie den Pfad, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>%1
File not found.
Check the file name and try again.</source>
        <translation>%1
Die Datei wurde nicht gefunden.
Überprüfen Sie den Dateinamen, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Too many files are selected: their names do not fit.
Select fewer files and try again.</source>
        <translation>Es sind zu viele Dateien ausgewählt: Ihre Namen passen nicht hinein.
Wählen Sie weniger Dateien aus, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The file name is too long.
Choose a shorter name and try again.</source>
        <translation>Der Dateiname ist zu lang.
Wählen Sie einen kürzeren Namen, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1-Datei</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 Byte</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 Byte</numerusform>
            <numerusform>%1 Byte</numerusform>
        </translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Persönlicher Ordner</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Dateisystem</translation>
    </message>
    <message>
        <source>Up one level (Alt+Up)</source>
        <translation>Eine Ebene nach oben (Alt+Hoch)</translation>
    </message>
    <message>
        <source>Places</source>
        <translation>Orte</translation>
    </message>
    <message>
        <source>Show &amp;Hidden Files</source>
        <translation>&amp;Versteckte Dateien anzeigen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>FileOperation</name>
    <message>
        <source>Copying the file</source>
        <translation>Kopieren der Datei</translation>
    </message>
    <message>
        <source>Copying the folder</source>
        <translation>Kopieren des Ordners</translation>
    </message>
    <message>
        <source>Deleting the file</source>
        <translation>Löschen der Datei</translation>
    </message>
    <message>
        <source>Deleting the folder</source>
        <translation>Löschen des Ordners</translation>
    </message>
    <message>
        <source>Moving the file</source>
        <translation>Verschieben der Datei</translation>
    </message>
    <message>
        <source>Moving the folder</source>
        <translation>Verschieben des Ordners</translation>
    </message>
    <message>
        <source>From: %1
To: %2</source>
        <translation>Von: %1
Nach: %2</translation>
    </message>
    <message>
        <source>The File %1  Has Been successfully Copyed To  %2</source>
        <translation>Die Datei %1 wurde erfolgreich nach %2 kopiert</translation>
    </message>
    <message>
        <source>The Folder  %1Has Been successfully Copyed To %2</source>
        <translation>Der Ordner %1 wurde erfolgreich nach %2 kopiert</translation>
    </message>
    <message>
        <source>The File  %1Has Been successfully Deleted</source>
        <translation>Die Datei %1 wurde erfolgreich gelöscht</translation>
    </message>
    <message>
        <source>The Folder %1  Has Been successfully Deleted</source>
        <translation>Der Ordner %1 wurde erfolgreich gelöscht</translation>
    </message>
    <message>
        <source>The File %1  Has Been successfully Moved To  %2</source>
        <translation>Die Datei %1 wurde erfolgreich nach %2 verschoben</translation>
    </message>
    <message>
        <source>The Folder %1  Has Been successfully Moved To  %2</source>
        <translation>Der Ordner %1 wurde erfolgreich nach %2 verschoben</translation>
    </message>
    <message>
        <source>%1 was cancelled.

%2</source>
        <translation>%1 wurde abgebrochen.

%2</translation>
    </message>
    <message>
        <source>%1 failed.

%2

%3</source>
        <translation>%1 ist fehlgeschlagen.

%2

%3</translation>
    </message>
</context>
<context>
    <name>FolderReader</name>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation>Der Ordner %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Cannot read the folder %1: %2</source>
        <translation>Der Ordner %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>FontPicker</name>
    <message>
        <source>There is no font with that name.
Choose a font from the list of fonts.</source>
        <translation>Es gibt keine Schriftart mit diesem Namen.
Wählen Sie eine Schriftart aus der Liste.</translation>
    </message>
    <message>
        <source>Size must be between %1 and %2 points.</source>
        <translation>Der Schriftgrad muss zwischen %1 und %2 Punkt liegen.</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Kastanienbraun</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olivgrün</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aquamarin</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>Schrift&amp;art:</translation>
    </message>
    <message>
        <source>Font st&amp;yle:</source>
        <translation>Schrifts&amp;til:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Schrift&amp;grad:</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effekte</translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation>&amp;Durchgestrichen</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Unterstrichen</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation>&amp;Farbe:</translation>
    </message>
    <message>
        <source>Size must be a number of whole or half points, such as 10 or 10.5.</source>
        <translation>Der Schriftgrad muss eine ganze oder halbe Punktzahl sein, etwa 10 oder 10,5.</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Schriftart:</translation>
    </message>
    <message>
        <source>Font style:</source>
        <translation>Schriftstil:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Schriftgrad:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
</context>
<context>
    <name>GraphicalSession</name>
    <message>
        <source>%1 is not set</source>
        <translation>%1 ist nicht gesetzt</translation>
    </message>
    <message>
        <source>answers</source>
        <translation>antwortet</translation>
    </message>
    <message>
        <source>does not answer</source>
        <translation>antwortet nicht</translation>
    </message>
    <message>
        <source>-display %1 does not answer</source>
        <translation>-display %1 antwortet nicht</translation>
    </message>
    <message>
        <source>needs a graphical session and found none (%1)</source>
        <translation>benötigt eine grafische Sitzung und hat keine gefunden (%1)</translation>
    </message>
</context>
<context>
    <name>NetworkDrives</name>
    <message>
        <source>Cannot connect to &quot;%1&quot;: %2</source>
        <translation>Verbindung mit „%1“ nicht möglich: %2</translation>
    </message>
    <message>
        <source>Connecting to %1…</source>
        <translation>Verbindung mit %1 wird hergestellt …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindung wird hergestellt</translation>
    </message>
    <message>
        <source>this session has no virtual file system to mount it with (%1)</source>
        <translation>diese Sitzung hat kein virtuelles Dateisystem, um es einzuhängen (%1)</translation>
    </message>
    <message>
        <source>the server has no folder &quot;%1&quot;.</source>
        <translation>der Server hat keinen Ordner „%1“.</translation>
    </message>
    <message>
        <source>it is mounted, but the session&apos;s FUSE folder, through which this program reaches it, is not there (is gvfsd-fuse running?).</source>
        <translation>es ist eingehängt, aber der FUSE-Ordner der Sitzung, über den dieses Programm es erreicht, fehlt (läuft gvfsd-fuse?).</translation>
    </message>
    <message>
        <source>Cannot disconnect &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht getrennt werden: %2</translation>
    </message>
    <message>
        <source>only an archive file (.zip, .tar.gz, ...) can be opened as a drive.</source>
        <translation>nur eine Archivdatei (.zip, .tar.gz, ...) kann als Laufwerk geöffnet werden.</translation>
    </message>
    <message>
        <source>no location was given.</source>
        <translation>es wurde kein Ort angegeben.</translation>
    </message>
    <message>
        <source>this is not a location; write it as sftp://user@server/folder, smb://server/share, ftp://server or a path to an archive file.</source>
        <translation>das ist kein Ort; schreiben Sie ihn als sftp://benutzer@server/ordner, smb://server/freigabe, ftp://server oder als Pfad zu einer Archivdatei.</translation>
    </message>
    <message>
        <source>the location names no server.</source>
        <translation>der Ort nennt keinen Server.</translation>
    </message>
    <message>
        <source>Connect to %1</source>
        <translation>Mit %1 verbinden</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Benutzer:</translation>
    </message>
    <message>
        <source>&amp;Domain:</source>
        <translation>&amp;Domäne:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>Connect &amp;anonymously</source>
        <translation>&amp;Anonym verbinden</translation>
    </message>
    <message>
        <source>C&amp;onnect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&quot;%1&quot; locations cannot be opened as a drive.</source>
        <translation>Orte der Art &quot;%1&quot; können nicht als Laufwerk geöffnet werden.</translation>
    </message>
    <message>
        <source>The server did not accept the login. Check the user name and the password.</source>
        <translation>Der Server hat die Anmeldung nicht angenommen. Prüfen Sie den Benutzernamen und das Passwort.</translation>
    </message>
</context>
<context>
    <name>OpenFiles</name>
    <message>
        <source>Text Files Only | *.txt|</source>
        <extracomment>The open dialog&apos;s filter: a description, then the pattern after the bar, kept as it is.</extracomment>
        <translation>Nur Textdateien | *.txt|</translation>
    </message>
    <message>
        <source> No Text Found</source>
        <translation> Kein Text gefunden</translation>
    </message>
    <message>
        <source>An earlier save of &quot;%1&quot; did not finish; its old content is kept in &quot;%2&quot;.</source>
        <translation>Ein früheres Speichern von „%1“ wurde nicht abgeschlossen; der alte Inhalt bleibt in „%2“ erhalten.</translation>
    </message>
</context>
<context>
    <name>PrintDialog</name>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>%1
is not a printer of this system.
Choose one of its printers and try again.</source>
        <translation>%1
ist kein Drucker dieses Systems.
Wählen Sie einen seiner Drucker und versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen …</translation>
    </message>
    <message numerus="yes">
        <source>%1 items, %2 done</source>
        <translation>
            <numerusform>%1 Element, %2 erledigt</numerusform>
            <numerusform>%1 Elemente, %2 erledigt</numerusform>
        </translation>
    </message>
    <message>
        <source>Another operation is still running.</source>
        <translation>Ein anderer Vorgang läuft noch.</translation>
    </message>
</context>
<context>
    <name>ProgressText</name>
    <message>
        <source>1 item</source>
        <translation>1 Element</translation>
    </message>
    <message numerus="yes">
        <source>%1 items</source>
        <translation>
            <numerusform>%1 Element</numerusform>
            <numerusform>%1 Elemente</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 done; counting the rest: %2 in %3 so far</source>
        <translation>%1 erledigt; der Rest wird gezählt: bisher %2, %3</translation>
    </message>
    <message>
        <source>%1 of %2, %3</source>
        <comment>bytes, items</comment>
        <translation>%1 von %2, %3</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>%1 items/s</source>
        <translation>%1 Elemente/s</translation>
    </message>
    <message>
        <source>%1, about %2 left</source>
        <translation>%1, noch etwa %2</translation>
    </message>
    <message>
        <source>%1 of 1 item</source>
        <translation>%1 von 1 Element</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 items</source>
        <translation>
            <numerusform>%1 von %2 Element</numerusform>
            <numerusform>%1 von %2 Elementen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RichTextBox</name>
    <message>
        <source>Opening %1</source>
        <translation>%1 wird geöffnet</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>%1 wird gelesen</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>Cannot open &quot;%1&quot;: %2.</source>
        <translation>„%1“ kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2.</source>
        <translation>„%1“ kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: %2.</source>
        <translation>„%1“ kann nicht gespeichert werden: %2.</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>eine benannte Pipe</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>something else</source>
        <translation>etwas anderes</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is %2, not a regular file.</source>
        <translation>„%1“ kann nicht geöffnet werden: Es ist %2, keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: it is %2, not a regular file.</source>
        <translation>„%1“ kann nicht gespeichert werden: Es ist %2, keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: the file (%2 MiB) is larger than the memory this program may use.</source>
        <translation>„%1“ kann nicht geöffnet werden: Die Datei (%2 MiB) ist größer als der Speicher, den dieses Programm nutzen darf.</translation>
    </message>
    <message>
        <source> Its old content is kept in &quot;%1&quot;.</source>
        <translation> Der alte Inhalt bleibt in „%1“ erhalten.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: the file is read-only.</source>
        <translation>„%1“ kann nicht gespeichert werden: Die Datei ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: another program changed the file while it was being read. Open it again.</source>
        <translation>„%1“ kann nicht geöffnet werden: Ein anderes Programm hat die Datei geändert, während sie gelesen wurde. Öffnen Sie sie erneut.</translation>
    </message>
    <message>
        <source>Another program has replaced or removed &quot;%1&quot; since it was opened. The text shown is still the one that was opened.</source>
        <translation>Ein anderes Programm hat „%1“ ersetzt oder entfernt, seit die Datei geöffnet wurde. Der angezeigte Text ist weiterhin der geöffnete.</translation>
    </message>
    <message>
        <source>Another program has added to &quot;%1&quot; since it was opened. The text shown ends where the file ended when it was opened.</source>
        <translation>Ein anderes Programm hat „%1“ erweitert, seit die Datei geöffnet wurde. Der angezeigte Text endet dort, wo die Datei beim Öffnen endete.</translation>
    </message>
    <message>
        <source>Another program has rewritten or shortened &quot;%1&quot; since it was opened. Parts of the text shown may be wrong or missing; open the file again to see what it holds now.</source>
        <translation>Ein anderes Programm hat „%1“ überschrieben oder gekürzt, seit die Datei geöffnet wurde. Teile des angezeigten Textes können falsch sein oder fehlen; öffnen Sie die Datei erneut, um ihren jetzigen Inhalt zu sehen.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: another program rewrote or shortened the file the text was opened from, and the text can no longer be read whole.</source>
        <translation>„%1“ kann nicht gespeichert werden: Ein anderes Programm hat die Datei, aus der der Text geöffnet wurde, überschrieben oder gekürzt; der Text kann nicht mehr vollständig gelesen werden.</translation>
    </message>
    <message>
        <source>Save over it with this text?</source>
        <translation>Mit diesem Text überschreiben?</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: the file is saved into itself, which needs a copy of its old content first, and its volume has no room for it (%2 MiB needed, %3 MiB free). Nothing was written.</source>
        <translation>„%1“ kann nicht gespeichert werden: Die Datei wird in sich selbst gespeichert, wofür zuerst eine Kopie ihres alten Inhalts nötig ist, und auf ihrem Datenträger ist dafür kein Platz (%2 MiB nötig, %3 MiB frei). Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: the file the text was read from was cut short by another program meanwhile.</source>
        <translation>„%1“ kann nicht gespeichert werden: Ein anderes Programm hat die Datei, aus der der Text gelesen wurde, inzwischen gekürzt.</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>%1 wird gespeichert</translation>
    </message>
    <message>
        <source>Another program changed &quot;%1&quot; while it was being read. Only part of its text is shown, and it cannot be edited, searched or saved. Open it again.</source>
        <translation>Ein anderes Programm hat „%1“ geändert, während die Datei gelesen wurde. Nur ein Teil ihres Textes wird angezeigt, und er kann weder bearbeitet noch durchsucht noch gespeichert werden. Öffnen Sie die Datei erneut.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>A two-pane file manager: copy, move and delete files and folders, and write, find and replace text in its editor.</source>
        <translation>Ein Dateimanager mit zwei Bereichen: Dateien und Ordner kopieren, verschieben und löschen, in seinem Editor Text schreiben, suchen und ersetzen.</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Text files to open in the editor.</source>
        <translation>Textdateien, die im Editor geöffnet werden.</translation>
    </message>
    <message>
        <source>[FILE...]</source>
        <translation>[DATEI...]</translation>
    </message>
</context>
<context>
    <name>vostrel::Form1</name>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>&amp;Copy </source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Delete </source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Move File/Folder</source>
        <translation>&amp;Verschieben</translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation>&amp;Erstellen</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Nach:</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>%1 drive</source>
        <translation>%1 Laufwerk</translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation>%1 Ordner</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>Copy A File Or Folder</source>
        <translation>Eine Datei oder einen Ordner kopieren</translation>
    </message>
    <message>
        <source>Delete A File Or Folder</source>
        <translation>Eine Datei oder einen Ordner löschen</translation>
    </message>
    <message>
        <source>Move A File Or Folder</source>
        <translation>Eine Datei oder einen Ordner verschieben</translation>
    </message>
    <message>
        <source>Create Text Files And Save Them</source>
        <translation>Textdateien erstellen und speichern</translation>
    </message>
    <message>
        <source>Open A text File</source>
        <translation>Eine Textdatei öffnen</translation>
    </message>
    <message>
        <source>Select A Dir Path</source>
        <translation>Einen Ordner wählen</translation>
    </message>
    <message>
        <source>The drive %1 is not ready or cannot be opened.

%2</source>
        <translation>Das Laufwerk %1 ist nicht bereit oder kann nicht geöffnet werden.

%2</translation>
    </message>
</context>
<context>
    <name>vostrel::Form2</name>
    <message>
        <source>Create File</source>
        <translation>Datei erstellen</translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation>&amp;Erstellen</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>&amp;Copy To Clipboard</source>
        <translation>&amp;Zwischenablage</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Create File</source>
        <translation>Datei &amp;erstellen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>vostrel::Form3</name>
    <message>
        <source>Enter The Word You Wish To Find:</source>
        <translation>Geben Sie das gesuchte Wort ein:</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>No Match Found</source>
        <translation>Keine Übereinstimmung gefunden</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>With What Word To Replace The Current One?</source>
        <translation>Durch welches Wort soll das aktuelle ersetzt werden?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Searching for &quot;%1&quot;</source>
        <translation>Suche nach „%1“</translation>
    </message>
</context>
</TS>
