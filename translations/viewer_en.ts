<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>HeightPlot</name>
    <message>
        <source>Высота, м</source>
        <translation>Height, m</translation>
    </message>
    <message>
        <source>Высота: %1 м
Запись %2</source>
        <translation>Height: %1 m
Record %2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Vandor Viewer</source>
        <translation>Vandor Viewer</translation>
    </message>
    <message>
        <source>Высота, м</source>
        <translation>Height, m</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Подключить</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Отображать принятые байты</source>
        <translation>Show received bytes</translation>
    </message>
    <message>
        <source>Переподключаться</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>Connected to </source>
        <translation>Connected to </translation>
    </message>
    <message>
        <source>Отключить</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Disconnected of </source>
        <translation>Disconnected of </translation>
    </message>
    <message>
        <source>Устройство отключено</source>
        <translation>Device disconnected</translation>
    </message>
    <message>
        <source>Потеряна граница записей высоты, поиск заново: %1 раз(а), всего %2</source>
        <translation>Lost the height record boundary, searching again: %1 time(s), %2 in all</translation>
    </message>
    <message>
        <source>Высота: %1 м</source>
        <translation>Height: %1 m</translation>
    </message>
    <message>
        <source>Горит, пока с порта приходят байты</source>
        <translation>Lit while bytes arrive from the port</translation>
    </message>
    <message>
        <source>Обновить список портов (F5)</source>
        <translation>Refresh the port list (F5)</translation>
    </message>
    <message>
        <source>Подключиться к выбранному порту или отключиться (Ctrl+O)</source>
        <translation>Connect to the selected port or disconnect (Ctrl+O)</translation>
    </message>
    <message>
        <source>Записывать в журнал каждый принятый блок байтов шестнадцатеричными числами</source>
        <translation>Write every received block of bytes to the log as hexadecimal numbers</translation>
    </message>
    <message>
        <source>После потери связи открывать тот же порт снова каждую секунду, пока связь не вернётся</source>
        <translation>After a lost link, open the same port again every second until the link is back</translation>
    </message>
</context>
<context>
    <name>SerialTop</name>
    <message>
        <source>Serial port initialized</source>
        <translation>Serial port initialized</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Отображать принятые байты с запуска.</source>
        <translation>Show received bytes from the start.</translation>
    </message>
</context>
</TS>
