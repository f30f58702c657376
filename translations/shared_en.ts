<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>AutoReconnect</name>
    <message>
        <source>Переподключение к порту %1 каждую секунду...</source>
        <translation>Reconnecting to port %1 every second...</translation>
    </message>
    <message>
        <source>Связь с портом %1 восстановлена</source>
        <translation>Link to port %1 restored</translation>
    </message>
    <message>
        <source>Связь с портом %1 рвётся, обрывов за минуту: %2; переподключение через %3 с (другой клиент того же сервера? см. kickolduser в руководстве)</source>
        <translation>The link to port %1 keeps dropping, drops in a minute: %2; reconnecting in %3 s (another client of the same server? see kickolduser in the manual)</translation>
    </message>
</context>
<context>
    <name>CaptureControls</name>
    <message>
        <source>%1 КБ</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 МБ</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Запись принятых байтов и воспроизведение записи</source>
        <translation>Record the received bytes and play a recording</translation>
    </message>
    <message>
        <source>Записывать принятые байты…</source>
        <translation>Record received bytes…</translation>
    </message>
    <message>
        <source>Остановить запись</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Открыть запись…</source>
        <translation>Open recording…</translation>
    </message>
    <message>
        <source>Скорость воспроизведения</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>Остановить воспроизведение</source>
        <translation>Stop playback</translation>
    </message>
    <message>
        <source>Сразу целиком</source>
        <translation>All at once</translation>
    </message>
    <message>
        <source>Как записано (×1)</source>
        <translation>As recorded (×1)</translation>
    </message>
    <message>
        <source>×%1</source>
        <translation>×%1</translation>
    </message>
    <message>
        <source>Запись: %1</source>
        <translation>Recording: %1</translation>
    </message>
    <message>
        <source>Записывать принятые байты</source>
        <translation>Record received bytes</translation>
    </message>
    <message>
        <source>Записи принятых байтов (*.vcap);;Все файлы (*)</source>
        <translation>Recordings of received bytes (*.vcap);;All files (*)</translation>
    </message>
    <message>
        <source>Открыть запись</source>
        <translation>Open recording</translation>
    </message>
    <message>
        <source>&amp;Запись</source>
        <translation>&amp;Recording</translation>
    </message>
</context>
<context>
    <name>CapturePlayer</name>
    <message>
        <source>сразу целиком</source>
        <translation>all at once</translation>
    </message>
    <message>
        <source>скорость ×%1</source>
        <translation>speed ×%1</translation>
    </message>
    <message>
        <source>Неверная скорость воспроизведения: %1</source>
        <translation>Invalid playback speed: %1</translation>
    </message>
    <message>
        <source>Не удалось открыть запись %1: %2</source>
        <translation>Could not open recording %1: %2</translation>
    </message>
    <message>
        <source>Воспроизведение записи %1 (%2)</source>
        <translation>Playing recording %1 (%2)</translation>
    </message>
    <message>
        <source>%1 фрагментов, %2 байт, %3 с записи</source>
        <translation>%1 chunks, %2 bytes, %3 s of recording</translation>
    </message>
    <message>
        <source>Воспроизведение прервано: %1, %2</source>
        <translation>Playback interrupted: %1, %2</translation>
    </message>
    <message>
        <source>Воспроизведение остановлено на повреждении файла %1: %2; воспроизведено: %3</source>
        <translation>Playback stopped at damage in file %1: %2; played: %3</translation>
    </message>
    <message>
        <source>Воспроизведение окончено: %1, %2</source>
        <translation>Playback finished: %1, %2</translation>
    </message>
    <message>
        <source>Запись %1 не воспроизводится: время её начала (%2 мс от 1970 года) вне лет 1-9999</source>
        <translation>Recording %1 cannot be replayed: its start time (%2 ms from 1970) is outside the years 1-9999</translation>
    </message>
    <message>
        <source>Воспроизведение остановлено в %1: время записи вне лет 1-9999; воспроизведено: %2</source>
        <translation>Replay stopped in %1: a record&apos;s time is outside the years 1-9999; replayed: %2</translation>
    </message>
    <message>
        <source>Запись %1 не воспроизводится: она ещё пишется; её можно открыть после остановки записи</source>
        <translation>Recording %1 cannot be replayed: it is still being written; open it once the recording has stopped</translation>
    </message>
    <message>
        <source>Запись %1 не проиндексирована: %2; переход по ней невозможен</source>
        <translation>Recording %1 not indexed: %2; it cannot be sought</translation>
    </message>
    <message>
        <source>Переход к %1 (%2 с от начала записи)</source>
        <translation>Going to %1 (%2 s from the start of the recording)</translation>
    </message>
</context>
<context>
    <name>CaptureRecorder</name>
    <message>
        <source>Не удалось начать запись в %1: %2</source>
        <translation>Could not start recording to %1: %2</translation>
    </message>
    <message>
        <source>Запись принятых байтов в %1</source>
        <translation>Recording received bytes to %1</translation>
    </message>
    <message>
        <source>Запись остановлена из-за ошибки записи в %1: %2 (в файле %3 байт)</source>
        <translation>Recording stopped by a write error in %1: %2 (%3 bytes in the file)</translation>
    </message>
    <message>
        <source>Запись остановлена: %1, %2 байт принято, файл %3 байт</source>
        <translation>Recording stopped: %1, %2 bytes received, file %3 bytes</translation>
    </message>
    <message>
        <source>Запись остановлена, но не получила имя %1: %2; %3 байт записаны в %4</source>
        <translation>Recording stopped but could not be named %1: %2; %3 bytes are in %4</translation>
    </message>
    <message>
        <source>Запись остановлена перед воспроизведением: %1, %2 байт принято, файл %3 байт</source>
        <translation>Recording stopped before the replay: %1, %2 bytes received, file %3 bytes</translation>
    </message>
    <message>
        <source>Запись в %1 не начата: в этот файл уже идёт запись в другом окне</source>
        <translation>Recording to %1 not started: another window is already recording into this file</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Порт, выбранный при запуске.</source>
        <translation>Port selected at start.</translation>
    </message>
    <message>
        <source>имя</source>
        <translation>name</translation>
    </message>
    <message>
        <source>Подключиться сразу после запуска (к порту из --port или к выбранному в списке).</source>
        <translation>Connect right after start (to the port from --port or the one selected in the list).</translation>
    </message>
    <message>
        <source>Воспроизвести запись принятых байтов при запуске.</source>
        <translation>Play a recording of received bytes at start.</translation>
    </message>
    <message>
        <source>файл</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Скорость воспроизведения: 1 - как записано, 2 - вдвое быстрее, 0 - сразу целиком (по умолчанию 1).</source>
        <translation>Playback speed: 1 - as recorded, 2 - twice as fast, 0 - all at once (default 1).</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>Язык интерфейса: ru или en (по умолчанию английский, если он язык системы, иначе русский).</source>
        <translation>Interface language: ru or en (default: English if it is the system language, else Russian).</translation>
    </message>
    <message>
        <source>язык</source>
        <translation>language</translation>
    </message>
    <message>
        <source>Неизвестный язык: %1 (ru или en)</source>
        <translation>Unknown language: %1 (ru or en)</translation>
    </message>
    <message>
        <source>Неверная скорость воспроизведения: %1 (число от 0, 0 - сразу целиком)</source>
        <translation>Invalid playback speed: %1 (a number from 0, 0 - all at once)</translation>
    </message>
    <message>
        <source>Пустое имя порта в --port</source>
        <translation>Empty port name in --port</translation>
    </message>
    <message>
        <source>Пустое имя файла в --replay</source>
        <translation>Empty file name in --replay</translation>
    </message>
    <message>
        <source>--replay можно указать только один раз</source>
        <translation>--replay may be given only once</translation>
    </message>
    <message>
        <source>Лишний аргумент: %1 (запись воспроизводится с --replay файл)</source>
        <translation>Unexpected argument: %1 (a recording is replayed with --replay file)</translation>
    </message>
    <message>
        <source>--help, --help-all и --version не могут быть значением параметра</source>
        <translation>--help, --help-all and --version cannot be the value of an option</translation>
    </message>
    <message>
        <source>Открыть запись из --replay на паузе в этот момент: секунды от её начала, дата и время ISO 8601 (как в CSV) или ЧЧ:ММ:СС.</source>
        <translation>Open the recording of --replay paused at this moment: seconds from its start, an ISO 8601 date and time (as in the CSV) or HH:MM:SS.</translation>
    </message>
    <message>
        <source>время</source>
        <translation>time</translation>
    </message>
    <message>
        <source>--replay-at идёт вместе с --replay файл</source>
        <translation>--replay-at goes with --replay file</translation>
    </message>
    <message>
        <source>Неверное время в --replay-at: %1 (секунды от начала записи, дата и время ISO 8601 или ЧЧ:ММ:СС)</source>
        <translation>Invalid time in --replay-at: %1 (seconds from the start of the recording, an ISO 8601 date and time or HH:MM:SS)</translation>
    </message>
</context>
<context>
    <name>CsvWriter</name>
    <message>
        <source>CSV сохранён: %1, строк данных: %2</source>
        <translation>CSV saved: %1, data rows: %2</translation>
    </message>
    <message>
        <source>Ошибка: CSV не сохранён: %1: %2</source>
        <translation>Error: CSV not saved: %1: %2</translation>
    </message>
</context>
<context>
    <name>FileClaim</name>
    <message>
        <source>это ссылка</source>
        <translation>it is a link</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>файл с этим именем появился, пока шло сохранение</source>
        <translation>a file of this name appeared while saving</translation>
    </message>
</context>
<context>
    <name>LinkController</name>
    <message>
        <source>Нет доступных COM портов</source>
        <translation>No COM ports available</translation>
    </message>
</context>
<context>
    <name>LinkMessages</name>
    <message>
        <source>Сервер %1 прислал команду telnet без конца; она отброшена после %2 байт, данные после неё принимаются</source>
        <translation>Server %1 sent a telnet command without its end; it was dropped after %2 bytes and the data after it is received</translation>
    </message>
    <message>
        <source>Сервер %1 сообщил неправдоподобные настройки линии: %2</source>
        <translation>Server %1 reports implausible line settings: %2</translation>
    </message>
    <message>
        <source>Сервер %1 не ответил за %2 с на запрос настроек своей линии</source>
        <translation>Server %1 did not answer the query for its line settings in %2 s</translation>
    </message>
    <message>
        <source>устройство отключено или перестало отвечать: %1</source>
        <translation>the device was unplugged or stopped answering: %1</translation>
    </message>
    <message>
        <source>доступ к порту потерян: %1</source>
        <translation>access to the port was taken away: %1</translation>
    </message>
    <message>
        <source>порт не читается: %1</source>
        <translation>the port cannot be read: %1</translation>
    </message>
    <message>
        <source>сервер закрыл соединение</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>сервер или сеть перестали отвечать: %1</source>
        <translation>the server or the network stopped answering: %1</translation>
    </message>
    <message>
        <source>ошибка сети: %1</source>
        <translation>network error: %1</translation>
    </message>
    <message>
        <source>порт %1 не найден</source>
        <translation>port %1 not found</translation>
    </message>
    <message>
        <source>порт %1 занят другой программой</source>
        <translation>port %1 is busy in another program</translation>
    </message>
    <message>
        <source>нет доступа к порту %1; добавьте пользователя в группу dialout (sudo usermod -aG dialout $USER) и войдите в систему заново</source>
        <translation>no access to port %1; add the user to the group dialout (sudo usermod -aG dialout $USER) and log in again</translation>
    </message>
    <message>
        <source>порт %1 не открывается (%2)</source>
        <translation>port %1 does not open (%2)</translation>
    </message>
    <message>
        <source>Ошибка подключения к порту</source>
        <translation>Port connection error</translation>
    </message>
    <message>
        <source>Связь с портом %1 потеряна (%2)</source>
        <translation>Link to port %1 lost (%2)</translation>
    </message>
    <message>
        <source>Примечание: у линии %1 нет линий управления модемом, DTR не выставлен</source>
        <translation>Note: line %1 has no modem control lines, DTR not raised</translation>
    </message>
    <message>
        <source>адрес %1 не понят: нужен tcp://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ, порт от 1 до 65535</source>
        <translation>address %1 not understood: tcp://HOST:PORT or rfc2217://HOST:PORT expected, port from 1 to 65535</translation>
    </message>
    <message>
        <source>сервер %1 не найден (%2)</source>
        <translation>server %1 not found (%2)</translation>
    </message>
    <message>
        <source>сервер %1 отказал в подключении: на этом порту ничего не слушает (%2)</source>
        <translation>server %1 refused the connection: nothing listens on that port (%2)</translation>
    </message>
    <message>
        <source>сервер %1 не отвечает, попытка прекращена (%2)</source>
        <translation>server %1 does not answer, attempt given up (%2)</translation>
    </message>
    <message>
        <source>Сервер %1 сообщил настройки своей линии: %2 бод, %3%4%5</source>
        <translation>Server %1 reports its line settings: %2 baud, %3%4%5</translation>
    </message>
</context>
<context>
    <name>LogLine</name>
    <message>
        <source>… (%1 байт)</source>
        <translation>… (%1 bytes)</translation>
    </message>
</context>
<context>
    <name>PlotControl</name>
    <message>
        <source>ПАУЗА (пробел — продолжить)</source>
        <translation>PAUSED (Space to resume)</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Вписать по данным</source>
        <translation>Fit to data</translation>
    </message>
    <message>
        <source>Исходный вид</source>
        <translation>Reset view</translation>
    </message>
    <message>
        <source>Сохранить изображение…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>Изображение PNG (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>Документ PDF (*.pdf)</source>
        <translation>PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>Рисунок SVG (*.svg)</source>
        <translation>SVG drawing (*.svg)</translation>
    </message>
    <message>
        <source>Сохранить изображение графика</source>
        <translation>Save plot picture</translation>
    </message>
    <message>
        <source>Ошибка: изображение не сохранено: %1: %2</source>
        <translation>Error: picture not saved: %1: %2</translation>
    </message>
    <message>
        <source>нет графика</source>
        <translation>no plot</translation>
    </message>
    <message>
        <source>неизвестный формат, нужно .png, .pdf или .svg</source>
        <translation>unknown format, use .png, .pdf or .svg</translation>
    </message>
    <message>
        <source>запись не удалась</source>
        <translation>writing failed</translation>
    </message>
    <message>
        <source>Изображение сохранено: %1</source>
        <translation>Picture saved: %1</translation>
    </message>
    <message>
        <source>Следить за данными</source>
        <translation>Follow data</translation>
    </message>
    <message>
        <source>Вписывать оси значений по данным при каждом обновлении графика</source>
        <translation>Fit the value axes to the data at every update of the plot</translation>
    </message>
    <message>
        <source>Очистить график</source>
        <translation>Clear plot</translation>
    </message>
    <message>
        <source>График очищен: удалено точек: %1</source>
        <translation>Plot cleared: %1 points removed</translation>
    </message>
</context>
<context>
    <name>PlotMenu</name>
    <message>
        <source>Экспорт CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>Экспорт CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Таблица CSV (*.csv)</source>
        <translation>CSV table (*.csv)</translation>
    </message>
</context>
<context>
    <name>RecordingExport</name>
    <message>
        <source>Ошибка: CSV не сохранён: %1: идёт предыдущий экспорт записи</source>
        <translation>Error: CSV not saved: %1: the previous export of the recording is still running</translation>
    </message>
    <message>
        <source>Ошибка: CSV не сохранён: %1: программа vandor-decode не найдена</source>
        <translation>Error: CSV not saved: %1: the program vandor-decode was not found</translation>
    </message>
    <message>
        <source>CSV сохранён: %1, строк данных: %2</source>
        <translation>CSV saved: %1, data rows: %2</translation>
    </message>
    <message>
        <source>Ошибка: CSV не сохранён: %1: %2</source>
        <translation>Error: CSV not saved: %1: %2</translation>
    </message>
</context>
<context>
    <name>ReplayBar</name>
    <message>
        <source>Пуск и пауза воспроизведения</source>
        <translation>Play and pause the replay</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Скорость воспроизведения</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>Предыдущая проблема (PgUp)</source>
        <translation>Previous problem (PgUp)</translation>
    </message>
    <message>
        <source>«!</source>
        <translation>«!</translation>
    </message>
    <message>
        <source>Шаг назад (Shift+←)</source>
        <translation>Step back (Shift+←)</translation>
    </message>
    <message>
        <source>◀|</source>
        <translation>◀|</translation>
    </message>
    <message>
        <source>Начало записи</source>
        <translation>Start of the recording</translation>
    </message>
    <message>
        <source>Место в записи; отметки: проблемы линии</source>
        <translation>Position in the recording; marks: problems of the line</translation>
    </message>
    <message>
        <source>Конец записи</source>
        <translation>End of the recording</translation>
    </message>
    <message>
        <source>Шаг вперёд (Shift+→)</source>
        <translation>Step forward (Shift+→)</translation>
    </message>
    <message>
        <source>|▶</source>
        <translation>|▶</translation>
    </message>
    <message>
        <source>Следующая проблема (PgDown)</source>
        <translation>Next problem (PgDown)</translation>
    </message>
    <message>
        <source>!»</source>
        <translation>!»</translation>
    </message>
    <message>
        <source>Время записи и время от её начала</source>
        <translation>Recorded time and time since the start</translation>
    </message>
    <message>
        <source>Перейти ко времени: ЧЧ:ММ:СС, дата и время ISO 8601 или секунды от начала; Enter</source>
        <translation>Go to a time: HH:MM:SS, an ISO 8601 date and time or seconds from the start; Enter</translation>
    </message>
    <message>
        <source>перейти к…</source>
        <translation>go to…</translation>
    </message>
    <message>
        <source>Закрыть запись</source>
        <translation>Close the recording</translation>
    </message>
    <message>
        <source>✕</source>
        <translation>✕</translation>
    </message>
    <message>
        <source>сразу</source>
        <translation>at once</translation>
    </message>
    <message>
        <source>индекс %1%</source>
        <translation>index %1%</translation>
    </message>
    <message>
        <source>индекс…</source>
        <translation>index…</translation>
    </message>
    <message>
        <source>Пуск</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Не понято время «%1»: нужны секунды от начала записи, ЧЧ:ММ:СС или дата и время ISO 8601</source>
        <translation>Time “%1” not understood: seconds from the start of the recording, HH:MM:SS or an ISO 8601 date and time are needed</translation>
    </message>
    <message>
        <source>Больше проблем в этой стороне записи нет</source>
        <translation>No more problems in this direction of the recording</translation>
    </message>
    <message>
        <source>Проблема %1 из %2 в %3 (+%4 с): %5</source>
        <translation>Problem %1 of %2 at %3 (+%4 s): %5</translation>
    </message>
    <message>
        <source>ошибки CRC: %1</source>
        <translation>CRC errors: %1</translation>
    </message>
    <message>
        <source>ошибки EndSequence: %1</source>
        <translation>EndSequence errors: %1</translation>
    </message>
    <message>
        <source>неполные измерения: %1</source>
        <translation>incomplete measurements: %1</translation>
    </message>
    <message>
        <source>потеряна граница записей: %1 раз(а)</source>
        <translation>record boundary lost: %1 time(s)</translation>
    </message>
    <message>
        <source>пауза в приёме %1 с</source>
        <translation>silence of %1 s</translation>
    </message>
    <message>
        <source>запись повреждена, дальше не читается</source>
        <translation>the recording is damaged and cannot be read further</translation>
    </message>
</context>
<context>
    <name>ReplayExportDialog</name>
    <message>
        <source>Экспорт CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Что показано сейчас (график и последнее измерение)</source>
        <translation>What is shown now (the plot and the last measurement)</translation>
    </message>
    <message>
        <source>Вся запись: строка на каждый кадр или запись, как у vandor-decode</source>
        <translation>The whole recording: a row per frame or record, as vandor-decode writes it</translation>
    </message>
    <message>
        <source>Часть записи, как у vandor-decode:</source>
        <translation>A part of the recording, as vandor-decode writes it:</translation>
    </message>
    <message>
        <source>от</source>
        <translation>from</translation>
    </message>
    <message>
        <source>Дата и время ISO 8601, как time_iso в CSV, или секунды от начала записи</source>
        <translation>An ISO 8601 date and time, as time_iso in the CSV, or seconds from the start of the recording</translation>
    </message>
    <message>
        <source>до</source>
        <translation>to</translation>
    </message>
</context>
<context>
    <name>StaleView</name>
    <message>
        <source>Значения устарели: последние данные приняты в %1</source>
        <translation>Old values: the last data arrived at %1</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Отключено</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Подключено: %1</source>
        <translation>Connected: %1</translation>
    </message>
    <message>
        <source>Связь потеряна: %1</source>
        <translation>Link lost: %1</translation>
    </message>
    <message>
        <source>Байт: %1</source>
        <translation>Bytes: %1</translation>
    </message>
    <message>
        <source>Записей: %1</source>
        <translation>Records: %1</translation>
    </message>
    <message>
        <source>Кадров: %1</source>
        <translation>Frames: %1</translation>
    </message>
    <message>
        <source>%1 зап/с</source>
        <translation>%1 rec/s</translation>
    </message>
    <message>
        <source>%1 кадр/с</source>
        <translation>%1 frames/s</translation>
    </message>
    <message>
        <source>Ошибки CRC: %1</source>
        <translation>CRC errors: %1</translation>
    </message>
    <message>
        <source>Ошибки конца: %1</source>
        <translation>End errors: %1</translation>
    </message>
    <message>
        <source>Ресинхр.: %1</source>
        <translation>Resync: %1</translation>
    </message>
    <message>
        <source>Нет данных %1 с</source>
        <translation>No data for %1 s</translation>
    </message>
    <message>
        <source>Последний кадр: %1 с назад</source>
        <translation>Last frame: %1 s ago</translation>
    </message>
    <message>
        <source>Воспроизведение %1%: %2</source>
        <translation>Playback %1%: %2</translation>
    </message>
    <message>
        <source>Нет верных кадров %1 с</source>
        <translation>No valid frames for %1 s</translation>
    </message>
    <message>
        <source>Подключено: %1, настройки линии задаёт сервер</source>
        <translation>Connected: %1, line settings set by the server</translation>
    </message>
    <message>
        <source>%1: сетевой порт, настройки линии задаёт сервер</source>
        <translation>%1: network port, line settings set by the server</translation>
    </message>
</context>
<context>
    <name>WindowActions</name>
    <message>
        <source>&amp;Связь</source>
        <translation>&amp;Link</translation>
    </message>
    <message>
        <source>Подключить / отключить</source>
        <translation>Connect / disconnect</translation>
    </message>
    <message>
        <source>Обновить список портов</source>
        <translation>Refresh the port list</translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>%1, версия %2

Настройки линии: %3.
Программа только читает порт и ничего не отправляет устройству.</source>
        <translation>%1, version %2

Line settings: %3.
The program only reads the port and sends nothing to the device.</translation>
    </message>
    <message>
        <source>О программе %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>%1, версия %2

Настройки линии: задаёт сервер, к которому ведёт сетевой порт %3 (у последовательного порта: %4).
Программа только читает порт и ничего не отправляет устройству.</source>
        <translation>%1, version %2

Line settings: set by the server that network port %3 leads to (on a serial port: %4).
The program only reads the port and sends nothing to the device.</translation>
    </message>
    <message>
        <source>без чётности</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>чётность</source>
        <translation>even parity</translation>
    </message>
    <message>
        <source>нечётность</source>
        <translation>odd parity</translation>
    </message>
    <message>
        <source>бит чётности 0</source>
        <translation>space parity</translation>
    </message>
    <message>
        <source>бит чётности 1</source>
        <translation>mark parity</translation>
    </message>
    <message>
        <source>1 стоповый бит</source>
        <translation>1 stop bit</translation>
    </message>
    <message>
        <source>2 стоповых бита</source>
        <translation>2 stop bits</translation>
    </message>
    <message>
        <source>1,5 стоповых бита</source>
        <translation>1.5 stop bits</translation>
    </message>
    <message>
        <source>без управления потоком</source>
        <translation>no flow control</translation>
    </message>
    <message>
        <source>аппаратное управление потоком</source>
        <translation>hardware flow control</translation>
    </message>
    <message>
        <source>программное управление потоком</source>
        <translation>software flow control</translation>
    </message>
    <message>
        <source>%1 бод, %2 (%3 бит данных, %4, %5), %6</source>
        <translation>%1 baud, %2 (%3 data bits, %4, %5), %6</translation>
    </message>
</context>
<context>
    <name>WindowSettings</name>
    <message>
        <source>это ссылка</source>
        <translation>it is a link</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>файл больше %1 байт</source>
        <translation>the file is larger than %1 bytes</translation>
    </message>
    <message>
        <source>Настройки не читаются и не сохраняются: %1: %2</source>
        <translation>Settings are neither read nor saved: %1: %2</translation>
    </message>
    <message>
        <source>Настройки не сохранены: %1: %2</source>
        <translation>Settings not saved: %1: %2</translation>
    </message>
    <message>
        <source>временный файл не записывается</source>
        <translation>the temporary file cannot be written</translation>
    </message>
    <message>
        <source>папка не создаётся</source>
        <translation>the folder cannot be created</translation>
    </message>
    <message>
        <source>файл не читается</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>Настройки отложены: %1: %2; они сохранены как %3, новые пишутся заново</source>
        <translation>Settings set aside: %1: %2; they are kept as %3, new ones are written</translation>
    </message>
    <message>
        <source>Настройки не отложены: %1: %2</source>
        <translation>Settings not set aside: %1: %2</translation>
    </message>
    <message>
        <source>с новыми настройками файл стал бы больше %1 байт</source>
        <translation>with the new settings the file would be larger than %1 bytes</translation>
    </message>
    <message>
        <source>старый файл не откладывается</source>
        <translation>the old file cannot be set aside</translation>
    </message>
</context>
<context>
    <name>WindowShell</name>
    <message>
        <source>Запись</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Ошибка: CSV не сохранён: %1: запись не открыта</source>
        <translation>Error: CSV not saved: %1: no recording is open</translation>
    </message>
</context>
</TS>
