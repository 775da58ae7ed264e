<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>EditorDialogs</name>
    <message>
        <source>Have changes...</source>
        <translation>Есть изменения...</translation>
    </message>
    <message>
        <source>Save Changes?</source>
        <translation>Сохранить изменения?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Подтверждение</translation>
    </message>
    <message>
        <source>The version on disk goes to the backup files.</source>
        <translation>Версия на диске будет перенесена в резервные копии.</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Перезаписать</translation>
    </message>
    <message>
        <source>Select Main Directory</source>
        <translation>Выбор основной папки</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Marks files (*.kml *.kmz *.gpx *.wpt);;All Files (*)</source>
        <translation>Файлы меток (*.kml *.kmz *.gpx *.wpt);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Skip marks that are already there</source>
        <translation>Пропускать уже имеющиеся метки</translation>
    </message>
    <message>
        <source>Leave out a mark when the category holds one of the same name (in any letter case), the same kind of shape and every point within 10 m</source>
        <translation>Не добавлять метку, если в категории уже есть метка с тем же названием (в любом регистре), той же фигурой и всеми точками в пределах 10 м</translation>
    </message>
    <message>
        <source>Unsaved changes from %1 were found for this project.</source>
        <translation>Для этого проекта найдены несохранённые изменения от %1.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Отбросить</translation>
    </message>
</context>
<context>
    <name>waybook</name>
    <message>
        <source>%1 %2</source>
        <extracomment>An object of a file without a name: its kind and number (&quot;placemark 5&quot;).</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;</source>
        <extracomment>An object of a file: its kind and name (&quot;placemark &quot;Name&quot;&quot;).</extracomment>
        <translation>%1 «%2»</translation>
    </message>
    <message>
        <source>1 character has no Windows-1251 form and was stored without its marks</source>
        <translation>1 символ отсутствует в Windows-1251 и сохранён без диакритических знаков</translation>
    </message>
    <message numerus="yes">
        <source>%n characters have no Windows-1251 form and were stored without their marks</source>
        <translation>
            <numerusform>%n символ отсутствует в Windows-1251 и сохранён без диакритических знаков</numerusform>
            <numerusform>%n символа отсутствуют в Windows-1251 и сохранены без диакритических знаков</numerusform>
            <numerusform>%n символов отсутствуют в Windows-1251 и сохранены без диакритических знаков</numerusform>
        </translation>
    </message>
    <message>
        <source>1 character has no Windows-1251 form and became &quot;?&quot;</source>
        <translation>1 символ отсутствует в Windows-1251 и заменён на «?»</translation>
    </message>
    <message numerus="yes">
        <source>%n characters have no Windows-1251 form and became &quot;?&quot;</source>
        <translation>
            <numerusform>%n символ отсутствует в Windows-1251 и заменён на «?»</numerusform>
            <numerusform>%n символа отсутствуют в Windows-1251 и заменены на «?»</numerusform>
            <numerusform>%n символов отсутствуют в Windows-1251 и заменены на «?»</numerusform>
        </translation>
    </message>
    <message>
        <source>longitude outside -180..180</source>
        <translation>долгота вне диапазона -180..180</translation>
    </message>
    <message>
        <source>latitude outside -90..90</source>
        <translation>широта вне диапазона -90..90</translation>
    </message>
    <message>
        <source>waybook: the project folder &apos;%1&apos; does not exist or is not a folder
</source>
        <translation>waybook: папка проекта «%1» не существует или не является папкой
</translation>
    </message>
    <message>
        <source>Warning: a window left unsaved changes of this project in &apos;%1&apos;; open the project in the window to restore or discard them
</source>
        <translation>Предупреждение: в «%1» остались несохранённые изменения этого проекта из окна; откройте проект в окне, чтобы восстановить или отбросить их
</translation>
    </message>
    <message>
        <source>Application Error: %1
</source>
        <translation>Ошибка приложения: %1
</translation>
    </message>
    <message>
        <source>waybook: no display found; the batch switches run without one: -exportKMZ, -exportWPT, -exportMP, -exportGPX (see waybook --help)
</source>
        <translation>waybook: дисплей не найден; без него работают пакетные ключи -exportKMZ, -exportWPT, -exportMP, -exportGPX (см. waybook --help)
</translation>
    </message>
    <message>
        <source>%1: the record to undo is gone (id %2)</source>
        <translation>%1: отменяемой записи больше нет (id %2)</translation>
    </message>
    <message>
        <source>Key of the category; marks refer to it by this number</source>
        <translation>Ключ категории; метки ссылаются на категорию по этому номеру</translation>
    </message>
    <message>
        <source>Name of the category</source>
        <translation>Название категории</translation>
    </message>
    <message>
        <source>The category is visible: exports of the visible categories take its marks</source>
        <translation>Категория видима: экспорт видимых категорий включает её метки</translation>
    </message>
    <message>
        <source>Scale value of the category for the viewer</source>
        <translation>Масштаб категории для программы просмотра</translation>
    </message>
    <message>
        <source>Second scale value of the category for the viewer</source>
        <translation>Второй масштаб категории для программы просмотра</translation>
    </message>
    <message>
        <source>Key of the mark; renumbered by &quot;Reindex&quot;</source>
        <translation>Ключ метки; перенумеровывается командой «Перенумеровать»</translation>
    </message>
    <message>
        <source>Name of the mark (label, placemark or waypoint name)</source>
        <translation>Название метки (подпись, имя метки или путевой точки)</translation>
    </message>
    <message>
        <source>Description of the mark</source>
        <translation>Описание метки</translation>
    </message>
    <message>
        <source>First scale value of the mark for the viewer; the grid sorts by it, then by name</source>
        <translation>Первый масштаб метки для программы просмотра; таблица сортируется по нему, затем по названию</translation>
    </message>
    <message>
        <source>Second scale value of the mark for the viewer</source>
        <translation>Второй масштаб метки для программы просмотра</translation>
    </message>
    <message>
        <source>The mark&apos;s points</source>
        <translation>Точки метки</translation>
    </message>
    <message>
        <source>West bound of the mark&apos;s points</source>
        <translation>Западная граница точек метки</translation>
    </message>
    <message>
        <source>North bound of the mark&apos;s points</source>
        <translation>Северная граница точек метки</translation>
    </message>
    <message>
        <source>East bound of the mark&apos;s points</source>
        <translation>Восточная граница точек метки</translation>
    </message>
    <message>
        <source>South bound of the mark&apos;s points</source>
        <translation>Южная граница точек метки</translation>
    </message>
    <message>
        <source>Line colour of the mark (outline of an area)</source>
        <translation>Цвет линии метки (контура области)</translation>
    </message>
    <message>
        <source>Fill colour of an area</source>
        <translation>Цвет заливки области</translation>
    </message>
    <message>
        <source>The mark is shown; the Polish-format export writes only marks shown</source>
        <translation>Метка показывается; экспорт в польский формат записывает только показываемые метки</translation>
    </message>
    <message>
        <source>File name of the mark&apos;s icon in the folder MarksIcons, extension included</source>
        <translation>Имя файла значка метки в папке MarksIcons, с расширением</translation>
    </message>
    <message>
        <source>Key of the mark&apos;s category</source>
        <translation>Ключ категории метки</translation>
    </message>
    <message>
        <source>Category of the mark (search results)</source>
        <translation>Категория метки (результаты поиска)</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>неизвестный ключ «%1»</translation>
    </message>
    <message>
        <source>-import needs at least one file</source>
        <translation>после -import нужно указать хотя бы один файл</translation>
    </message>
    <message>
        <source>Usage: waybook [DIR]
       waybook -exportKMZ|-exportWPT|-exportMP|-exportGPX [-project DIR]
       waybook -import FILE... [-category NAME] [-skip-duplicates] [-project DIR]

  DIR                open the project in DIR (a folder holding Categorymarks.sml
                     and marks.sml) in the window
  -exportKMZ         write the visible categories&apos; marks to waybook.kmz
  -exportWPT         write them to waybook.wpt (OziExplorer waypoints)
  -exportMP          write them to waybook.mp (Polish-format map source)
  -exportGPX         write them to waybook.gpx (GPX 1.1)
  -import FILE... [-category NAME] [-skip-duplicates] [-project DIR]
                     add the marks of KML, KMZ, GPX and waypoint files to the category
                     NAME (created when missing; else the first category) and save
  -skip-duplicates   after -import: leave out the marks the category holds already
                     (the same name in any letter case, the same kind of shape and
                     every point within 10 m)
  -project DIR       after an export switch or -import: the tables come from DIR
                     instead of the program&apos;s folder; files are written in the
                     working folder
  --help             show this text
  --version          show the version
</source>
        <translation>Использование: waybook [ПАПКА]
       waybook -exportKMZ|-exportWPT|-exportMP|-exportGPX [-project ПАПКА]
       waybook -import ФАЙЛ... [-category ИМЯ] [-skip-duplicates] [-project ПАПКА]

  ПАПКА              открыть в окне проект из ПАПКИ (папки с Categorymarks.sml
                     и marks.sml)
  -exportKMZ         записать метки видимых категорий в waybook.kmz
  -exportWPT         записать их в waybook.wpt (путевые точки OziExplorer)
  -exportMP          записать их в waybook.mp (исходный текст карты в польском формате)
  -exportGPX         записать их в waybook.gpx (GPX 1.1)
  -import ФАЙЛ... [-category ИМЯ] [-skip-duplicates] [-project ПАПКА]
                     добавить метки из файлов KML, KMZ, GPX и путевых точек в категорию
                     ИМЯ (создаётся, если её нет; иначе в первую категорию) и сохранить
  -skip-duplicates   после -import: пропустить метки, которые уже есть в категории
                     (то же название в любом регистре, тот же вид фигуры и
                     все точки в пределах 10 м)
  -project ПАПКА     после ключа экспорта или -import: таблицы берутся из ПАПКИ
                     вместо папки программы; файлы записываются в
                     рабочую папку
  --help             показать эту справку
  --version          показать версию
</translation>
    </message>
    <message>
        <source>Cannot compress data: zlib error (%1)</source>
        <translation>Не удаётся сжать данные: ошибка zlib (%1)</translation>
    </message>
    <message>
        <source>Not enough memory to compress %1 bytes</source>
        <translation>Недостаточно памяти для сжатия %1 байт</translation>
    </message>
    <message>
        <source>Cannot write file &apos;%1&apos;: %2</source>
        <translation>Не удаётся записать файл «%1»: %2</translation>
    </message>
    <message>
        <source>The icon &quot;%1&quot; is not packed into &apos;%2&apos;: %3</source>
        <translation>Значок «%1» не упакован в «%2»: %3</translation>
    </message>
    <message>
        <source>its name does not end with &quot;.png&quot;</source>
        <translation>его имя не оканчивается на «.png»</translation>
    </message>
    <message>
        <source>Cannot read file %1</source>
        <translation>Не удаётся прочитать файл %1</translation>
    </message>
    <message>
        <source>the file &apos;%1&apos; is not a PNG image</source>
        <translation>файл «%1» не является изображением PNG</translation>
    </message>
    <message>
        <source>The mark &quot;%1&quot; is left out: its point (%2) is not a longitude and latitude within -180..180, -90..90</source>
        <translation>Метка «%1» пропущена: её точка (%2) не является долготой и широтой в пределах -180..180, -90..90</translation>
    </message>
    <message>
        <source>the point lat=&quot;%1&quot; lon=&quot;%2&quot; is not a pair of numbers</source>
        <translation>точка lat=&quot;%1&quot; lon=&quot;%2&quot; не является парой чисел</translation>
    </message>
    <message>
        <source>no points</source>
        <translation>нет точек</translation>
    </message>
    <message>
        <source>%1; skipped</source>
        <translation>%1; пропущено</translation>
    </message>
    <message>
        <source>waypoint</source>
        <translation>путевая точка</translation>
    </message>
    <message>
        <source>route</source>
        <translation>маршрут</translation>
    </message>
    <message>
        <source>track</source>
        <translation>трек</translation>
    </message>
    <message>
        <source>no track segment; skipped</source>
        <translation>нет сегментов трека; пропущено</translation>
    </message>
    <message>
        <source> segment %1</source>
        <translation> (сегмент %1)</translation>
    </message>
    <message>
        <source>%1: not a GPX document</source>
        <translation>%1: это не документ GPX</translation>
    </message>
    <message>
        <source>the scaled image cannot be written (%1)</source>
        <translation>не удаётся записать уменьшенное изображение (%1)</translation>
    </message>
    <message>
        <source>%1: files of this kind cannot be imported (.kml, .kmz, .gpx or .wpt)</source>
        <translation>%1: файлы такого типа не импортируются (только .kml, .kmz, .gpx и .wpt)</translation>
    </message>
    <message>
        <source>coordinate &quot;%1&quot; has no latitude</source>
        <translation>в координате «%1» нет широты</translation>
    </message>
    <message>
        <source>coordinate &quot;%1&quot; is not a number</source>
        <translation>координата «%1» не является числом</translation>
    </message>
    <message>
        <source>coordinate &quot;%1&quot;: %2</source>
        <translation>координата «%1»: %2</translation>
    </message>
    <message>
        <source>empty geometry</source>
        <translation>пустая геометрия</translation>
    </message>
    <message>
        <source>placemark</source>
        <translation>метка</translation>
    </message>
    <message>
        <source>the geometry %1 is not supported; skipped</source>
        <translation>геометрия %1 не поддерживается; пропущено</translation>
    </message>
    <message>
        <source>no geometry; skipped</source>
        <translation>нет геометрии; пропущено</translation>
    </message>
    <message>
        <source> part %1</source>
        <translation> (часть %1)</translation>
    </message>
    <message>
        <source>inner boundaries of a polygon are dropped</source>
        <translation>внутренние границы многоугольника отброшены</translation>
    </message>
    <message>
        <source>%1: not a KML document</source>
        <translation>%1: это не документ KML</translation>
    </message>
    <message>
        <source>the icon name &quot;%1&quot; is longer than %2 characters; marks get no icon for it</source>
        <translation>имя значка «%1» длиннее %2 символов; метки остаются без этого значка</translation>
    </message>
    <message>
        <source>%1: not a KMZ archive (%2)</source>
        <translation>%1: это не архив KMZ (%2)</translation>
    </message>
    <message>
        <source>%1: the entry &quot;%2&quot; cannot be read (%3)</source>
        <translation>%1: не удаётся прочитать элемент «%2» (%3)</translation>
    </message>
    <message>
        <source>%1: the entry &quot;%2&quot; would take the archive over the limit of %3 uncompressed; nothing is imported</source>
        <translation>%1: с элементом «%2» архив превысил бы предел в %3 в распакованном виде; ничего не импортировано</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 ГБ</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 байт</translation>
    </message>
    <message>
        <source>the icon &quot;%1&quot; is not a PNG file; not copied</source>
        <translation>значок «%1» не является файлом PNG; не скопирован</translation>
    </message>
    <message>
        <source>the icon &quot;%1&quot; is a symbolic link; not copied, its marks get no icon</source>
        <translation>значок «%1» — символическая ссылка; не скопирован, его метки остаются без значка</translation>
    </message>
    <message>
        <source>the icon &quot;%1...&quot; has a NUL byte in its name; not read</source>
        <translation>в имени значка «%1...» есть байт NUL; не прочитан</translation>
    </message>
    <message>
        <source>the icon &quot;%1&quot; lies outside the archive; not read</source>
        <translation>значок «%1» находится вне архива; не прочитан</translation>
    </message>
    <message>
        <source>the icon &quot;%1&quot; cannot be loaded (%2); not copied, its marks get no icon</source>
        <translation>не удаётся загрузить значок «%1» (%2); не скопирован, его метки остаются без значка</translation>
    </message>
    <message>
        <source>the entry &quot;%1&quot; has an unsafe name; not read</source>
        <translation>у элемента «%1» небезопасное имя; не прочитан</translation>
    </message>
    <message>
        <source>%1: the archive holds no KML document</source>
        <translation>%1: в архиве нет документа KML</translation>
    </message>
    <message>
        <source>%1: the field &apos;%2&apos; cannot hold imported values</source>
        <translation>%1: поле «%2» не может хранить импортированные значения</translation>
    </message>
    <message>
        <source>%1: %2 is no category id</source>
        <translation>%1: %2 не является идентификатором категории</translation>
    </message>
    <message>
        <source>%1: too many marks</source>
        <translation>%1: слишком много меток</translation>
    </message>
    <message>
        <source>%1: the automatic ids would run out</source>
        <translation>%1: не хватит автоматических идентификаторов</translation>
    </message>
    <message>
        <source>%1: the field &apos;picname&apos; is too narrow for icon names</source>
        <translation>%1: поле «picname» слишком узко для имён значков</translation>
    </message>
    <message>
        <source>1 mark name is longer than %1 characters and cut to that width</source>
        <translation>1 название метки длиннее %1 символов и обрезано до этой длины</translation>
    </message>
    <message numerus="yes">
        <source>%n mark names are longer than %1 characters and cut to that width</source>
        <translation>
            <numerusform>%n название метки длиннее %1 символов и обрезано до этой длины</numerusform>
            <numerusform>%n названия меток длиннее %1 символов и обрезаны до этой длины</numerusform>
            <numerusform>%n названий меток длиннее %1 символов и обрезаны до этой длины</numerusform>
        </translation>
    </message>
    <message>
        <source>Imported %1 marks from %2 files into &quot;%3&quot;</source>
        <translation>Импортировано меток: %1, из файлов: %2, в категорию «%3»</translation>
    </message>
    <message>
        <source> (%1 already there, skipped)</source>
        <translation> (уже имеющихся пропущено: %1)</translation>
    </message>
    <message>
        <source>%1: not an OziExplorer waypoint file (the first line is not &quot;%2 Version 1.1&quot;)</source>
        <translation>%1: это не файл путевых точек OziExplorer (первая строка не «%2 Version 1.1»)</translation>
    </message>
    <message>
        <source>the datum is &quot;%1&quot;, not WGS 84; coordinates are taken as they are</source>
        <translation>датум «%1», а не WGS 84; координаты взяты как есть</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>строка %1</translation>
    </message>
    <message>
        <source>fewer than 4 fields; skipped</source>
        <translation>меньше 4 полей; пропущено</translation>
    </message>
    <message>
        <source>the coordinates &quot;%1&quot;, &quot;%2&quot; are not numbers</source>
        <translation>координаты «%1», «%2» не являются числами</translation>
    </message>
    <message>
        <source>%1: the document holds %2 XML elements and texts and %3 attributes, more than an import reads (%4 MB in memory, the limit is %5 MB); nothing is imported</source>
        <translation>%1: в документе %2 элементов и текстов XML и %3 атрибутов, больше, чем читает импорт (%4 МБ в памяти, предел %5 МБ); ничего не импортировано</translation>
    </message>
    <message>
        <source>%1: not a well-formed XML document (%2 at byte %3)</source>
        <translation>%1: документ XML составлен неверно (%2 в байте %3)</translation>
    </message>
    <message>
        <source>%1: the XML document has no element</source>
        <translation>%1: в документе XML нет ни одного элемента</translation>
    </message>
    <message>
        <source>the document type declaration is ignored; its entities are not expanded</source>
        <translation>объявление типа документа пропущено; его сущности не раскрываются</translation>
    </message>
    <message>
        <source>the encoding &quot;%1&quot; is not known; the text is read as UTF-8</source>
        <translation>кодировка «%1» неизвестна; текст читается как UTF-8</translation>
    </message>
    <message>
        <source>Warning: %1
</source>
        <translation>Предупреждение: %1
</translation>
    </message>
    <message>
        <source>The project has no category to import into</source>
        <translation>В проекте нет категории для импорта</translation>
    </message>
    <message numerus="yes">
        <source>the category name is cut to %n characters: &quot;%1&quot;</source>
        <translation>
            <numerusform>название категории обрезано до %n символа: «%1»</numerusform>
            <numerusform>название категории обрезано до %n символов: «%1»</numerusform>
            <numerusform>название категории обрезано до %n символов: «%1»</numerusform>
        </translation>
    </message>
    <message>
        <source>en_US</source>
        <extracomment>The locale (language_COUNTRY) whose digit grouping and decimal separator the numbers shown on screen use.</extracomment>
        <translation>ru_RU</translation>
    </message>
    <message numerus="yes">
        <source>%n marks belong to no category and are not exported; open the project in the window to put them into the category &quot;%1&quot;</source>
        <translation>
            <numerusform>%n метка не относится ни к одной категории и не экспортируется; откройте проект в окне, чтобы поместить её в категорию «%1»</numerusform>
            <numerusform>%n метки не относятся ни к одной категории и не экспортируются; откройте проект в окне, чтобы поместить их в категорию «%1»</numerusform>
            <numerusform>%n меток не относятся ни к одной категории и не экспортируются; откройте проект в окне, чтобы поместить их в категорию «%1»</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>waybook::BulkEdits</name>
    <message>
        <source>Set icon…</source>
        <translation>Задать значок…</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Показывать</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Set scales…</source>
        <translation>Задать масштабы…</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Move to category</source>
        <translation>Перенести в категорию</translation>
    </message>
    <message>
        <source>show 1 mark</source>
        <translation>показ 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>show %n marks</source>
        <translation>
            <numerusform>показ %n метки</numerusform>
            <numerusform>показ %n меток</numerusform>
            <numerusform>показ %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>hide 1 mark</source>
        <translation>скрытие 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>hide %n marks</source>
        <translation>
            <numerusform>скрытие %n метки</numerusform>
            <numerusform>скрытие %n меток</numerusform>
            <numerusform>скрытие %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>move of 1 mark to &quot;%1&quot;</source>
        <translation>перенос 1 метки в «%1»</translation>
    </message>
    <message numerus="yes">
        <source>move of %n marks to &quot;%1&quot;</source>
        <translation>
            <numerusform>перенос %n метки в «%1»</numerusform>
            <numerusform>перенос %n меток в «%1»</numerusform>
            <numerusform>перенос %n меток в «%1»</numerusform>
        </translation>
    </message>
    <message>
        <source>set icon of 1 mark</source>
        <translation>смена значка 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>set icon of %n marks</source>
        <translation>
            <numerusform>смена значка %n метки</numerusform>
            <numerusform>смена значка %n меток</numerusform>
            <numerusform>смена значка %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>remove icon of 1 mark</source>
        <translation>удаление значка 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>remove icon of %n marks</source>
        <translation>
            <numerusform>удаление значка %n метки</numerusform>
            <numerusform>удаление значка %n меток</numerusform>
            <numerusform>удаление значка %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>set scales of 1 mark</source>
        <translation>смена масштабов 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>set scales of %n marks</source>
        <translation>
            <numerusform>смена масштабов %n метки</numerusform>
            <numerusform>смена масштабов %n меток</numerusform>
            <numerusform>смена масштабов %n меток</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>waybook::DataGrid</name>
    <message>
        <source>Delete all selected records?</source>
        <translation>Удалить все выделенные записи?</translation>
    </message>
    <message>
        <source>Delete record?</source>
        <translation>Удалить запись?</translation>
    </message>
</context>
<context>
    <name>waybook::EditCommands</name>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <comment>the step&apos;s name follows</comment>
        <translation>Отменить: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <comment>the step&apos;s name follows</comment>
        <translation>Повторить: %1</translation>
    </message>
</context>
<context>
    <name>waybook::EditHistory</name>
    <message>
        <source>move of 1 mark to &quot;%1&quot;</source>
        <translation>перенос 1 метки в «%1»</translation>
    </message>
    <message numerus="yes">
        <source>move of %n marks to &quot;%1&quot;</source>
        <translation>
            <numerusform>перенос %n метки в «%1»</numerusform>
            <numerusform>перенос %n меток в «%1»</numerusform>
            <numerusform>перенос %n меток в «%1»</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>edit of %n records</source>
        <translation>
            <numerusform>изменение %n записи</numerusform>
            <numerusform>изменение %n записей</numerusform>
            <numerusform>изменение %n записей</numerusform>
        </translation>
    </message>
    <message>
        <source>insert of %1</source>
        <translation>вставка %1</translation>
    </message>
    <message>
        <source>delete of %1</source>
        <translation>удаление %1</translation>
    </message>
    <message>
        <source>edit of %1</source>
        <translation>изменение %1</translation>
    </message>
    <message>
        <source>insert of category %1</source>
        <translation>вставка категории %1</translation>
    </message>
    <message>
        <source>delete of category %1</source>
        <translation>удаление категории %1</translation>
    </message>
    <message>
        <source>edit of category %1</source>
        <translation>изменение категории %1</translation>
    </message>
    <message numerus="yes">
        <source>insert of %n marks</source>
        <translation>
            <numerusform>вставка %n метки</numerusform>
            <numerusform>вставка %n меток</numerusform>
            <numerusform>вставка %n меток</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>delete of %n marks</source>
        <translation>
            <numerusform>удаление %n метки</numerusform>
            <numerusform>удаление %n меток</numerusform>
            <numerusform>удаление %n меток</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>edit of %n marks</source>
        <translation>
            <numerusform>изменение %n метки</numerusform>
            <numerusform>изменение %n меток</numerusform>
            <numerusform>изменение %n меток</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>insert of %n categories</source>
        <translation>
            <numerusform>вставка %n категории</numerusform>
            <numerusform>вставка %n категорий</numerusform>
            <numerusform>вставка %n категорий</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>delete of %n categories</source>
        <translation>
            <numerusform>удаление %n категории</numerusform>
            <numerusform>удаление %n категорий</numerusform>
            <numerusform>удаление %n категорий</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>edit of %n categories</source>
        <translation>
            <numerusform>изменение %n категории</numerusform>
            <numerusform>изменение %n категорий</numerusform>
            <numerusform>изменение %n категорий</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>waybook::FindBar</name>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>%1%2 of %3</source>
        <extracomment>Marks found, &quot;…&quot; while the search goes on, and all marks: &quot;12… of 1,000&quot;.</extracomment>
        <translation>%1%2 из %3</translation>
    </message>
</context>
<context>
    <name>waybook::IconPickerDialog</name>
    <message>
        <source>Set icon</source>
        <translation>Выбор значка</translation>
    </message>
    <message>
        <source>Type to filter by name</source>
        <translation>Введите часть имени для отбора</translation>
    </message>
    <message>
        <source>No icon</source>
        <translation>Без значка</translation>
    </message>
</context>
<context>
    <name>waybook::ScalesDialog</name>
    <message>
        <source>as it is</source>
        <translation>без изменений</translation>
    </message>
    <message>
        <source>Set scales</source>
        <translation>Задать масштабы</translation>
    </message>
</context>
<context>
    <name>waybook::UnsavedState</name>
    <message>
        <source>1 unsaved change</source>
        <translation>1 несохранённое изменение</translation>
    </message>
    <message numerus="yes">
        <source>%n unsaved changes</source>
        <translation>
            <numerusform>%n несохранённое изменение</numerusform>
            <numerusform>%n несохранённых изменения</numerusform>
            <numerusform>%n несохранённых изменений</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Saved %n marks in %1 s</source>
        <translation>
            <numerusform>Сохранена %n метка за %1 с</numerusform>
            <numerusform>Сохранено %n метки за %1 с</numerusform>
            <numerusform>Сохранено %n меток за %1 с</numerusform>
        </translation>
    </message>
</context>
</TS>
