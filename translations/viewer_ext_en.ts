<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>GraphFile</name>
    <message>
        <source>Graphs from %1: nothing loaded (%2); the plot is kept</source>
        <translation>Graphs from %1: nothing loaded (%2); the plot is kept</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>%1 records, more than the %2 points the plot holds</source>
        <translation>%1 records, more than the %2 points the plot holds</translation>
    </message>
    <message>
        <source>Graphs from %1: %2 points loaded, %3 records skipped</source>
        <translation>Graphs from %1: %2 points loaded, %3 records skipped</translation>
    </message>
    <message>
        <source>%1 with a slot outside 0..%2</source>
        <translation>%1 with a slot outside 0..%2</translation>
    </message>
    <message>
        <source>an incomplete record of %1 bytes at the end</source>
        <translation>an incomplete record of %1 bytes at the end</translation>
    </message>
    <message>
        <source>no record with a slot in 0..%1</source>
        <translation>no record with a slot in 0..%1</translation>
    </message>
    <message>
        <source>; the plot is kept</source>
        <translation>; the plot is kept</translation>
    </message>
    <message>
        <source>Ошибка: графики не сохранены: %1: %2</source>
        <translation>Error: graphs not saved: %1: %2</translation>
    </message>
    <message>
        <source>Графики сохранены: %1, %2</source>
        <translation>Graphs saved: %1, %2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Vandor ZidevuDuv</source>
        <translation>Vandor ZidevuDuv</translation>
    </message>
    <message>
        <source>Результат (D/V/SNR):</source>
        <translation>Result (D/V/SNR):</translation>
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
        <source>Параметры соединения</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Объекты</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>Отображать</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Сохранить графики</source>
        <translation>Save graphs</translation>
    </message>
    <message>
        <source>Загрузить графики из файла...</source>
        <translation>Load graphs from file...</translation>
    </message>
    <message>
        <source>Загрузить графики</source>
        <translation>Load graphs</translation>
    </message>
    <message>
        <source>Графики (*_graphs.bin)</source>
        <translation>Graphs (*_graphs.bin)</translation>
    </message>
    <message>
        <source>Vandor ZidevuDuv: графики</source>
        <translation>Vandor ZidevuDuv: graphs</translation>
    </message>
    <message>
        <source>Записывать в журнал каждый принятый блок байтов шестнадцатеричными числами</source>
        <translation>Write every received block of bytes to the log as hexadecimal numbers</translation>
    </message>
    <message>
        <source>После потери связи открывать тот же порт снова каждую секунду, пока связь не вернётся</source>
        <translation>After a lost link, open the same port again every second until the link is back</translation>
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
        <source>Показывать на графике расстояния до всех сопровождаемых объектов</source>
        <translation>Show the distances of all tracked objects on the plot</translation>
    </message>
</context>
<context>
    <name>ResultLabel</name>
    <message>
        <source>Резальтат (D/V/SNR): </source>
        <translation>Result (D/V/SNR): </translation>
    </message>
    <message>
        <source>%1(см) / </source>
        <translation>%1(cm) / </translation>
    </message>
    <message>
        <source>%1(м/с) / </source>
        <translation>%1(m/s) / </translation>
    </message>
    <message>
        <source>%1 </source>
        <translation>%1 </translation>
    </message>
</context>
<context>
    <name>SerialTop</name>
    <message>
        <source>Serial port initialized</source>
        <translation>Serial port initialized</translation>
    </message>
    <message>
        <source>Подключение...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Ошибка подключения к порту</source>
        <translation>Port connection error</translation>
    </message>
    <message>
        <source>Отключение...</source>
        <translation>Disconnecting...</translation>
    </message>
    <message>
        <source>Ошибка EndSequence!!!</source>
        <translation>EndSequence error!!!</translation>
    </message>
    <message>
        <source>Ошибка CRC!!!</source>
        <translation>CRC error!!!</translation>
    </message>
    <message>
        <source>неполных измерений: %1</source>
        <translation>incomplete measurements: %1</translation>
    </message>
    <message>
        <source>измерений с лишними объектами: %1</source>
        <translation>measurements with extra objects: %1</translation>
    </message>
    <message>
        <source>Ещё таких строк за секунду: %1 (%2)</source>
        <translation>%1 more such lines this second (%2)</translation>
    </message>
    <message>
        <source>Неполное измерение: объявлено объектов %1, пришло %2</source>
        <translation>Incomplete measurement: %1 objects announced, %2 arrived</translation>
    </message>
    <message>
        <source>Объекты сверх объявленных не показаны: %1 (объявлено %2)</source>
        <translation>Objects beyond the announced count not shown: %1 (%2 announced)</translation>
    </message>
</context>
<context>
    <name>graph_plotter</name>
    <message>
        <source>Высота, см</source>
        <translation>Height, cm</translation>
    </message>
    <message>
        <source>Время, чч:мм:сс</source>
        <translation>Time, hh:mm:ss</translation>
    </message>
    <message>
        <source>!!log/%1_graphs.txt</source>
        <translation>!!log/%1_graphs.txt</translation>
    </message>
    <message>
        <source>!!log/%1_graphs.bin</source>
        <translation>!!log/%1_graphs.bin</translation>
    </message>
    <message>
        <source>Объект, см</source>
        <translation>Object, cm</translation>
    </message>
    <message>
        <source>График %1</source>
        <translation>Graph %1</translation>
    </message>
    <message>
        <source>%1: %2
Время: %3</source>
        <translation>%1: %2
Time: %3</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Отображать принятые байты с запуска.</source>
        <translation>Show received bytes from the start.</translation>
    </message>
    <message>
        <source>Отображать объекты на графике с запуска.</source>
        <translation>Show the objects on the plot from the start.</translation>
    </message>
</context>
</TS>
