<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Clipboard</name>
    <message>
        <source>%1: there is no connection to the display.</source>
        <translation>%1: нет соединения с дисплеем.</translation>
    </message>
    <message>
        <source>The clipboard could not be emptied</source>
        <translation>Не удалось очистить буфер обмена</translation>
    </message>
    <message>
        <source>The text could not be put on the clipboard</source>
        <translation>Не удалось поместить текст в буфер обмена</translation>
    </message>
    <message>
        <source>%1: another program holds the clipboard.</source>
        <translation>%1: буфер обмена занят другой программой.</translation>
    </message>
</context>
<context>
    <name>ColorDialog</name>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
</context>
<context>
    <name>CommonDialog</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>Файл %1 уже существует.
Заменить его?</translation>
    </message>
</context>
<context>
    <name>DialogControlHost</name>
    <message>
        <source>out of memory</source>
        <translation>недостаточно памяти</translation>
    </message>
    <message>
        <source>Register it with:
%1 %2</source>
        <translation>Зарегистрируйте его командой:
%1 %2</translation>
    </message>
    <message>
        <source>The dialog component &quot;%1&quot; is missing: %2 (%3)
%4</source>
        <translation>Компонент диалогов «%1» отсутствует: %2 (%3)
%4</translation>
    </message>
    <message>
        <source>it cannot be created</source>
        <translation>его не удаётся создать</translation>
    </message>
    <message>
        <source>it is not a control</source>
        <translation>он не является элементом управления</translation>
    </message>
    <message>
        <source>its saved data cannot be read</source>
        <translation>его сохранённые данные не удаётся прочитать</translation>
    </message>
    <message>
        <source>it cannot be loaded</source>
        <translation>его не удаётся загрузить</translation>
    </message>
</context>
<context>
    <name>DriveList</name>
    <message>
        <source>&amp;Connect to Server...</source>
        <translation>&amp;Подключиться к серверу…</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Отключить</translation>
    </message>
    <message>
        <source>Server or archive to open as a drive, for instance sftp://user@server/folder, smb://server/share, ftp://server, davs://server/folder or /home/me/files.zip:</source>
        <translation>Сервер или архив, который открыть как диск, например sftp://пользователь@сервер/папка, smb://сервер/ресурс, ftp://сервер, davs://сервер/папка или /home/я/файлы.zip:</translation>
    </message>
    <message>
        <source>Connect to Server</source>
        <translation>Подключение к серверу</translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>Папка:</translation>
    </message>
    <message>
        <source>Up one level</source>
        <translation>На уровень вверх</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Файлы</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Имя файла:</translation>
    </message>
    <message>
        <source>Files of type:</source>
        <translation>Тип файлов:</translation>
    </message>
    <message>
        <source>Save as type:</source>
        <translation>Тип файла:</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Открыть</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сохранить</translation>
    </message>
    <message>
        <source>%1
is a folder. Choose a file.</source>
        <translation>%1
— это папка. Выберите файл.</translation>
    </message>
    <message>
        <source>%1
Path does not exist.
Check the path and try again.</source>
        <translation>%1
Путь не существует.
Проверьте путь и повторите попытку.</translation>
    </message>
    <message>
        <source>%1
File not found.
Check the file name and try again.</source>
        <translation>%1
Файл не найден.
Проверьте имя файла и повторите попытку.</translation>
    </message>
    <message>
        <source>Too many files are selected: their names do not fit.
Select fewer files and try again.</source>
        <translation>Выбрано слишком много файлов: их имена не помещаются.
Выберите меньше файлов и повторите попытку.</translation>
    </message>
    <message>
        <source>The file name is too long.
Choose a shorter name and try again.</source>
        <translation>Имя файла слишком длинное.
Выберите более короткое имя и повторите попытку.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>Файл %1</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 байт</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 байт</numerusform>
            <numerusform>%1 байта</numerusform>
            <numerusform>%1 байт</numerusform>
        </translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Изменён</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Домашняя папка</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Файловая система</translation>
    </message>
    <message>
        <source>Up one level (Alt+Up)</source>
        <translation>На уровень вверх (Alt+Вверх)</translation>
    </message>
    <message>
        <source>Places</source>
        <translation>Места</translation>
    </message>
    <message>
        <source>Show &amp;Hidden Files</source>
        <translation>Показать &amp;скрытые файлы</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>FileOperation</name>
    <message>
        <source>Copying the file</source>
        <translation>Копирование файла</translation>
    </message>
    <message>
        <source>Copying the folder</source>
        <translation>Копирование папки</translation>
    </message>
    <message>
        <source>Deleting the file</source>
        <translation>Удаление файла</translation>
    </message>
    <message>
        <source>Deleting the folder</source>
        <translation>Удаление папки</translation>
    </message>
    <message>
        <source>Moving the file</source>
        <translation>Перемещение файла</translation>
    </message>
    <message>
        <source>Moving the folder</source>
        <translation>Перемещение папки</translation>
    </message>
    <message>
        <source>From: %1
To: %2</source>
        <translation>Откуда: %1
Куда: %2</translation>
    </message>
    <message>
        <source>The File %1  Has Been successfully Copyed To  %2</source>
        <translation>Файл %1 успешно скопирован в %2</translation>
    </message>
    <message>
        <source>The Folder  %1Has Been successfully Copyed To %2</source>
        <translation>Папка %1 успешно скопирована в %2</translation>
    </message>
    <message>
        <source>The File  %1Has Been successfully Deleted</source>
        <translation>Файл %1 успешно удалён</translation>
    </message>
    <message>
        <source>The Folder %1  Has Been successfully Deleted</source>
        <translation>Папка %1 успешно удалена</translation>
    </message>
    <message>
        <source>The File %1  Has Been successfully Moved To  %2</source>
        <translation>Файл %1 успешно перемещён в %2</translation>
    </message>
    <message>
        <source>The Folder %1  Has Been successfully Moved To  %2</source>
        <translation>Папка %1 успешно перемещена в %2</translation>
    </message>
    <message>
        <source>%1 was cancelled.

%2</source>
        <translation>%1 отменено.

%2</translation>
    </message>
    <message>
        <source>%1 failed.

%2

%3</source>
        <translation>%1 не удалось.

%2

%3</translation>
    </message>
</context>
<context>
    <name>FolderReader</name>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation>Не удаётся открыть папку %1: %2</translation>
    </message>
    <message>
        <source>Cannot read the folder %1: %2</source>
        <translation>Не удаётся прочитать папку %1: %2</translation>
    </message>
</context>
<context>
    <name>FontPicker</name>
    <message>
        <source>There is no font with that name.
Choose a font from the list of fonts.</source>
        <translation>Шрифта с таким именем нет.
Выберите шрифт из списка.</translation>
    </message>
    <message>
        <source>Size must be between %1 and %2 points.</source>
        <translation>Размер должен быть от %1 до %2 пунктов.</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Чёрный</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Тёмно-бордовый</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Зелёный</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Оливковый</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Тёмно-синий</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Фиолетовый</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Сине-зелёный</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Серый</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Серебристый</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Красный</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Лаймовый</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Жёлтый</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Синий</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Фуксия</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Морская волна</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Белый</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>&amp;Шрифт:</translation>
    </message>
    <message>
        <source>Font st&amp;yle:</source>
        <translation>&amp;Начертание:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>&amp;Размер:</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Видоизменение</translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation>&amp;Зачёркнутый</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Подчёркнутый</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Другой</translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation>&amp;Цвет:</translation>
    </message>
    <message>
        <source>Size must be a number of whole or half points, such as 10 or 10.5.</source>
        <translation>Размер должен быть целым или половинным числом пунктов, например 10 или 10,5.</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Шрифт:</translation>
    </message>
    <message>
        <source>Font style:</source>
        <translation>Начертание:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Размер:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Цвет:</translation>
    </message>
</context>
<context>
    <name>GraphicalSession</name>
    <message>
        <source>%1 is not set</source>
        <translation>%1 не задана</translation>
    </message>
    <message>
        <source>answers</source>
        <translation>отвечает</translation>
    </message>
    <message>
        <source>does not answer</source>
        <translation>не отвечает</translation>
    </message>
    <message>
        <source>-display %1 does not answer</source>
        <translation>-display %1 не отвечает</translation>
    </message>
    <message>
        <source>needs a graphical session and found none (%1)</source>
        <translation>требуется графический сеанс, но он не найден (%1)</translation>
    </message>
</context>
<context>
    <name>NetworkDrives</name>
    <message>
        <source>Cannot connect to &quot;%1&quot;: %2</source>
        <translation>Не удаётся подключиться к «%1»: %2</translation>
    </message>
    <message>
        <source>Connecting to %1…</source>
        <translation>Подключение к %1…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>this session has no virtual file system to mount it with (%1)</source>
        <translation>в этом сеансе нет виртуальной файловой системы, чтобы его подключить (%1)</translation>
    </message>
    <message>
        <source>the server has no folder &quot;%1&quot;.</source>
        <translation>на сервере нет папки «%1».</translation>
    </message>
    <message>
        <source>it is mounted, but the session&apos;s FUSE folder, through which this program reaches it, is not there (is gvfsd-fuse running?).</source>
        <translation>он подключён, но FUSE-папки сеанса, через которую программа к нему обращается, нет (запущен ли gvfsd-fuse?).</translation>
    </message>
    <message>
        <source>Cannot disconnect &quot;%1&quot;: %2</source>
        <translation>Не удаётся отключить «%1»: %2</translation>
    </message>
    <message>
        <source>only an archive file (.zip, .tar.gz, ...) can be opened as a drive.</source>
        <translation>как диск можно открыть только файл архива (.zip, .tar.gz, ...).</translation>
    </message>
    <message>
        <source>no location was given.</source>
        <translation>адрес не указан.</translation>
    </message>
    <message>
        <source>this is not a location; write it as sftp://user@server/folder, smb://server/share, ftp://server or a path to an archive file.</source>
        <translation>это не адрес; запишите его как sftp://пользователь@сервер/папка, smb://сервер/ресурс, ftp://сервер или как путь к файлу архива.</translation>
    </message>
    <message>
        <source>the location names no server.</source>
        <translation>в адресе не указан сервер.</translation>
    </message>
    <message>
        <source>Connect to %1</source>
        <translation>Подключение к %1</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Пользователь:</translation>
    </message>
    <message>
        <source>&amp;Domain:</source>
        <translation>&amp;Домен:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Пароль:</translation>
    </message>
    <message>
        <source>Connect &amp;anonymously</source>
        <translation>Подключиться &amp;анонимно</translation>
    </message>
    <message>
        <source>C&amp;onnect</source>
        <translation>&amp;Подключить</translation>
    </message>
    <message>
        <source>&quot;%1&quot; locations cannot be opened as a drive.</source>
        <translation>адреса вида &quot;%1&quot; нельзя открыть как диск.</translation>
    </message>
    <message>
        <source>The server did not accept the login. Check the user name and the password.</source>
        <translation>Сервер не принял вход. Проверьте имя пользователя и пароль.</translation>
    </message>
</context>
<context>
    <name>OpenFiles</name>
    <message>
        <source>Text Files Only | *.txt|</source>
        <extracomment>The open dialog&apos;s filter: a description, then the pattern after the bar, kept as it is.</extracomment>
        <translation>Только текстовые файлы | *.txt|</translation>
    </message>
    <message>
        <source> No Text Found</source>
        <translation> Текст не найден</translation>
    </message>
    <message>
        <source>An earlier save of &quot;%1&quot; did not finish; its old content is kept in &quot;%2&quot;.</source>
        <translation>Предыдущее сохранение «%1» не завершилось; прежнее содержимое сохранено в «%2».</translation>
    </message>
</context>
<context>
    <name>PrintDialog</name>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>%1
is not a printer of this system.
Choose one of its printers and try again.</source>
        <translation>%1
не является принтером этой системы.
Выберите один из её принтеров и повторите попытку.</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Progress</source>
        <translation>Ход выполнения</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Отменяется…</translation>
    </message>
    <message numerus="yes">
        <source>%1 items, %2 done</source>
        <translation>
            <numerusform>%1 элемент, выполнено %2</numerusform>
            <numerusform>%1 элемента, выполнено %2</numerusform>
            <numerusform>%1 элементов, выполнено %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Another operation is still running.</source>
        <translation>Другая операция ещё выполняется.</translation>
    </message>
</context>
<context>
    <name>ProgressText</name>
    <message>
        <source>1 item</source>
        <translation>1 элемент</translation>
    </message>
    <message numerus="yes">
        <source>%1 items</source>
        <translation>
            <numerusform>%1 элемент</numerusform>
            <numerusform>%1 элемента</numerusform>
            <numerusform>%1 элементов</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 done; counting the rest: %2 in %3 so far</source>
        <translation>Выполнено: %1; подсчёт остального: пока %2, %3</translation>
    </message>
    <message>
        <source>%1 of %2, %3</source>
        <comment>bytes, items</comment>
        <translation>%1 из %2, %3</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 с</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 мин %2 с</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 ч %2 мин</translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation>%1/с</translation>
    </message>
    <message>
        <source>%1 items/s</source>
        <translation>%1 элем./с</translation>
    </message>
    <message>
        <source>%1, about %2 left</source>
        <translation>%1, осталось около %2</translation>
    </message>
    <message>
        <source>%1 of 1 item</source>
        <translation>%1 из 1 элемента</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 items</source>
        <translation>
            <numerusform>%1 из %2 элемента</numerusform>
            <numerusform>%1 из %2 элементов</numerusform>
            <numerusform>%1 из %2 элементов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RichTextBox</name>
    <message>
        <source>Opening %1</source>
        <translation>Открытие %1</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Чтение %1</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>Cannot open &quot;%1&quot;: %2.</source>
        <translation>Не удаётся открыть «%1»: %2.</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2.</source>
        <translation>Не удаётся прочитать «%1»: %2.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: %2.</source>
        <translation>Не удаётся сохранить «%1»: %2.</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>именованный канал</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>сокет</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>устройство</translation>
    </message>
    <message>
        <source>something else</source>
        <translation>что-то иное</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is %2, not a regular file.</source>
        <translation>Не удаётся открыть «%1»: это %2, а не обычный файл.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: it is %2, not a regular file.</source>
        <translation>Не удаётся сохранить «%1»: это %2, а не обычный файл.</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: the file (%2 MiB) is larger than the memory this program may use.</source>
        <translation>Не удаётся открыть «%1»: файл (%2 МиБ) больше памяти, доступной этой программе.</translation>
    </message>
    <message>
        <source> Its old content is kept in &quot;%1&quot;.</source>
        <translation> Прежнее содержимое сохранено в «%1».</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: the file is read-only.</source>
        <translation>Не удаётся сохранить «%1»: файл доступен только для чтения.</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: another program changed the file while it was being read. Open it again.</source>
        <translation>Не удаётся открыть «%1»: другая программа изменила файл во время чтения. Откройте его снова.</translation>
    </message>
    <message>
        <source>Another program has replaced or removed &quot;%1&quot; since it was opened. The text shown is still the one that was opened.</source>
        <translation>Другая программа заменила или удалила «%1» после открытия. Показан по-прежнему открытый текст.</translation>
    </message>
    <message>
        <source>Another program has added to &quot;%1&quot; since it was opened. The text shown ends where the file ended when it was opened.</source>
        <translation>Другая программа дописала в «%1» после открытия. Показанный текст кончается там, где кончался файл при открытии.</translation>
    </message>
    <message>
        <source>Another program has rewritten or shortened &quot;%1&quot; since it was opened. Parts of the text shown may be wrong or missing; open the file again to see what it holds now.</source>
        <translation>Другая программа перезаписала или укоротила «%1» после открытия. Части показанного текста могут быть неверны или отсутствовать; откройте файл снова, чтобы увидеть его нынешнее содержимое.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: another program rewrote or shortened the file the text was opened from, and the text can no longer be read whole.</source>
        <translation>Не удаётся сохранить «%1»: другая программа перезаписала или укоротила файл, из которого открыт текст, и текст больше нельзя прочитать целиком.</translation>
    </message>
    <message>
        <source>Save over it with this text?</source>
        <translation>Записать поверх него этот текст?</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: the file is saved into itself, which needs a copy of its old content first, and its volume has no room for it (%2 MiB needed, %3 MiB free). Nothing was written.</source>
        <translation>Не удаётся сохранить «%1»: файл сохраняется в самого себя, для чего сначала нужна копия его прежнего содержимого, а на его томе для неё нет места (нужно %2 МиБ, свободно %3 МиБ). Ничего не записано.</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: the file the text was read from was cut short by another program meanwhile.</source>
        <translation>Не удаётся сохранить «%1»: другая программа тем временем укоротила файл, из которого читался текст.</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>Сохранение %1</translation>
    </message>
    <message>
        <source>Another program changed &quot;%1&quot; while it was being read. Only part of its text is shown, and it cannot be edited, searched or saved. Open it again.</source>
        <translation>Другая программа изменила «%1», пока файл читался. Показана только часть его текста, и её нельзя ни редактировать, ни искать в ней, ни сохранить. Откройте файл снова.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>A two-pane file manager: copy, move and delete files and folders, and write, find and replace text in its editor.</source>
        <translation>Двухпанельный файловый менеджер: копирование, перемещение и удаление файлов и папок, набор, поиск и замена текста во встроенном редакторе.</translation>
    </message>
    <message>
        <source>files</source>
        <translation>файлы</translation>
    </message>
    <message>
        <source>Text files to open in the editor.</source>
        <translation>Текстовые файлы, открываемые в редакторе.</translation>
    </message>
    <message>
        <source>[FILE...]</source>
        <translation>[ФАЙЛ...]</translation>
    </message>
</context>
<context>
    <name>vostrel::Form1</name>
    <message>
        <source>From:</source>
        <translation>Откуда:</translation>
    </message>
    <message>
        <source>&amp;Copy </source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Delete </source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;Move File/Folder</source>
        <translation>&amp;Переместить</translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation>&amp;Создать</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>&amp;Открыть</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Куда:</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
    <message>
        <source>%1 drive</source>
        <translation>%1 диск</translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation>%1 папки</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 файлы</translation>
    </message>
    <message>
        <source>Copy A File Or Folder</source>
        <translation>Копировать файл или папку</translation>
    </message>
    <message>
        <source>Delete A File Or Folder</source>
        <translation>Удалить файл или папку</translation>
    </message>
    <message>
        <source>Move A File Or Folder</source>
        <translation>Переместить файл или папку</translation>
    </message>
    <message>
        <source>Create Text Files And Save Them</source>
        <translation>Создать и сохранить текстовые файлы</translation>
    </message>
    <message>
        <source>Open A text File</source>
        <translation>Открыть текстовый файл</translation>
    </message>
    <message>
        <source>Select A Dir Path</source>
        <translation>Выберите папку</translation>
    </message>
    <message>
        <source>The drive %1 is not ready or cannot be opened.

%2</source>
        <translation>Диск %1 не готов или не может быть открыт.

%2</translation>
    </message>
</context>
<context>
    <name>vostrel::Form2</name>
    <message>
        <source>Create File</source>
        <translation>Создание файла</translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation>&amp;Создать</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>&amp;Copy To Clipboard</source>
        <translation>В &amp;буфер обмена</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Отмена</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Create File</source>
        <translation>&amp;Создать файл</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
</context>
<context>
    <name>vostrel::Form3</name>
    <message>
        <source>Enter The Word You Wish To Find:</source>
        <translation>Введите слово для поиска:</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Найти</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Отмена</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Заменить</translation>
    </message>
    <message>
        <source>No Match Found</source>
        <translation>Совпадений не найдено</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>With What Word To Replace The Current One?</source>
        <translation>На какое слово заменить текущее?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Замена</translation>
    </message>
    <message>
        <source>Searching for &quot;%1&quot;</source>
        <translation>Поиск «%1»</translation>
    </message>
</context>
</TS>
