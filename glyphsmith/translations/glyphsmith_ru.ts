<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>TfrmMainTYP</name>
    <message>
        <source>Create TYP waybook.txt</source>
        <translation>Создать TYP waybook.txt</translation>
    </message>
    <message>
        <source> Icon Size</source>
        <translation> Размер значков</translation>
    </message>
    <message>
        <source>Reindex MarkIcons</source>
        <translation>Переиндексировать MarkIcons</translation>
    </message>
    <message>
        <source>Garmin Palette</source>
        <translation>Палитра Garmin</translation>
    </message>
</context>
<context>
    <name>glyphsmith</name>
    <message>
        <source>Invalid colour string &quot;%1&quot;</source>
        <translation>Неверная строка цвета «%1»</translation>
    </message>
    <message>
        <source>No pixel code of %1 character(s) for colour index %2</source>
        <translation>Нет кода пикселя из %1 символ(ов) для цвета с индексом %2</translation>
    </message>
    <message>
        <source>The colour list holds no colour %1</source>
        <translation>В списке цветов нет цвета %1</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Не удаётся создать файл «%1». %2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Не удаётся открыть файл «%1». %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Не удаётся прочитать файл «%1». %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. It is not a regular file</source>
        <translation>Не удаётся прочитать файл «%1». Это не обычный файл</translation>
    </message>
    <message>
        <source>Not enough memory to read &quot;%1&quot; (%2 bytes)</source>
        <translation>Недостаточно памяти, чтобы прочитать «%1» (%2 байт)</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Не удаётся записать файл «%1». %2</translation>
    </message>
    <message>
        <source>Usage: glyphsmith [DIR] [-dir DIR] [-garmincolor] [-16x16 | -20x20 | -reindex]

  -16x16        write the TYP source waybookTYP.TXT from the 16x16 bitmaps and end
  -20x20        the same from the 20x20 bitmaps
  -reindex      give every icon of ../MarksIcons a type code in Icons.ini and end
  -garmincolor  reduce the icons&apos; colours to the Garmin palette
  -dir DIR      work in DIR in place of the program&apos;s own folder: its 16x16 and
                20x20 bitmaps, its waybookTYP.TXT and DIR/../MarksIcons/Icons.ini
  DIR           the same, given as the first argument (when it is a folder)
  --help        show this text
  --version     show the version
Without a switch that acts, the window opens (on DIR when one is given).
</source>
        <translation>Использование: glyphsmith [ПАПКА] [-dir ПАПКА] [-garmincolor] [-16x16 | -20x20 | -reindex]

  -16x16         записать исходный текст TYP waybookTYP.TXT по значкам 16x16 и выйти
  -20x20         то же по значкам 20x20
  -reindex       дать каждому значку из ../MarksIcons код типа в Icons.ini и выйти
  -garmincolor   свести цвета значков к палитре Garmin
  -dir ПАПКА     работать в ПАПКЕ вместо папки программы: её значки 16x16 и 20x20,
                 её waybookTYP.TXT и ПАПКА/../MarksIcons/Icons.ini
  ПАПКА          то же, если папка указана первым аргументом
  --help         показать эту справку
  --version      показать версию
Без ключа, выполняющего действие, открывается окно (с ПАПКОЙ, если она указана).
</translation>
    </message>
    <message>
        <source>glyphsmith: unknown option &apos;%1&apos;
</source>
        <translation>glyphsmith: неизвестный ключ «%1»
</translation>
    </message>
    <message>
        <source>glyphsmith: no display found; the switches run without one: -16x16, -20x20, -reindex (see glyphsmith --help)
</source>
        <translation>glyphsmith: дисплей не найден; без него работают ключи -16x16, -20x20, -reindex (см. glyphsmith --help)
</translation>
    </message>
    <message>
        <source>Application Error: %1</source>
        <translation>Ошибка приложения: %1</translation>
    </message>
    <message>
        <source>the folder &apos;%1&apos; does not exist or is not a folder</source>
        <translation>папка «%1» не существует или не является папкой</translation>
    </message>
    <message>
        <source>the folder &apos;%1&apos; cannot be reached: %2</source>
        <translation>папка «%1» недоступна: %2</translation>
    </message>
    <message>
        <source>-dir needs a folder</source>
        <translation>после -dir нужно указать папку</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. No such file or directory</source>
        <translation>Не удаётся открыть файл «%1». Нет такого файла или каталога</translation>
    </message>
    <message>
        <source>Bitmap image is not valid: &quot;%1&quot;</source>
        <translation>Недопустимое растровое изображение: «%1»</translation>
    </message>
    <message>
        <source>Empty bitmap for %1</source>
        <translation>Пустое изображение для %1</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>Индекс списка вне допустимого диапазона (%1)</translation>
    </message>
</context>
</TS>
