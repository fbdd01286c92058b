<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Clipboard</name>
    <message>
        <source>%1: there is no connection to the display.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The clipboard could not be emptied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The text could not be put on the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: another program holds the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorDialog</name>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommonDialog</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DialogControlHost</name>
    <message>
        <source>out of memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register it with:
%1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The dialog component &quot;%1&quot; is missing: %2 (%3)
%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its saved data cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be loaded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up one level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files of type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
is a folder. Choose a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
Path does not exist.
Check the path and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
File not found.
Check the file name and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many files are selected: their names do not fit.
Select fewer files and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name is too long.
Choose a shorter name and try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileOperation</name>
    <message>
        <source>Copying the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copying the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moving the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moving the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: %1
To: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The File %1  Has Been successfully Copyed To  %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Folder  %1Has Been successfully Copyed To %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The File  %1Has Been successfully Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Folder %1  Has Been successfully Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The File %1  Has Been successfully Moved To  %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Folder %1  Has Been successfully Moved To  %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was cancelled.

%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed.

%2

%3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FolderReader</name>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FontPicker</name>
    <message>
        <source>There is no font with that name.
Choose a font from the list of fonts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size must be between %1 and %2 points.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Regular</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Olive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Navy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Silver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font st&amp;yle:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpenFiles</name>
    <message>
        <source>Text Files Only | *.txt|</source>
        <extracomment>The open dialog&apos;s filter: a description, then the pattern after the bar, kept as it is.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> No Text Found</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 items, %2 done</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Another operation is still running.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressText</name>
    <message>
        <source>1 item</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 items</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 done; counting the rest: %2 in %3 so far</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>items</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2, %3</source>
        <comment>bytes, items</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, about %2 left</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>Cannot open &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a socket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>something else</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is %2, not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: it is %2, not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: the file (%2 MiB) is larger than the memory this program may use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Its old content is kept in &quot;%1~&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>A two-pane file manager: copy, move and delete files and folders, and write, find and replace text in its editor.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vostrel::Form1</name>
    <message>
        <source>From:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Move File/Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy A File Or Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete A File Or Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move A File Or Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Text Files And Save Them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open A text File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select A Dir Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The drive %1 is not ready or cannot be opened.

%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vostrel::Form2</name>
    <message>
        <source>Create File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy To Clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Create File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vostrel::Form3</name>
    <message>
        <source>Enter The Word You Wish To Find:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Match Found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With What Word To Replace The Current One?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
